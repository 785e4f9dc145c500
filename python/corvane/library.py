"""Finding the engine library (libCorvaneEngine.so, or CorvaneEngine.dll on
Windows) and binding its functions with ctypes."""
import ctypes
import inspect
import os
import sys

from .exports import EXPORTS, INT32, OBJECT_CAPACITY

LIBRARY_VARIABLE = "CORVANE_LIBRARY"


def library_name(system=sys.platform):
    """The engine library's file name on `system` (a sys.platform value)."""
    return "CorvaneEngine.dll" if system == "win32" else "libCorvaneEngine.so"


LIBRARY_NAME = library_name()


def loader_name(system=sys.platform, pointer_size=ctypes.sizeof(ctypes.c_void_p)):
    """The ctypes class that calls the library's functions the way they are
    exported: 32-bit Windows exports them stdcall (WinDLL); everywhere else
    there is one C convention (CDLL)."""
    return "WinDLL" if system == "win32" and pointer_size == 4 else "CDLL"


class LibraryNotFound(OSError):
    """No engine library could be loaded from any of the places tried."""


def _package_folder():
    return os.path.dirname(os.path.abspath(__file__))


def _installed_candidates():
    """The library that cmake --install put into the same tree as this
    package (installed_location.py is written by the install, and by the
    Windows release; the source tree has none)."""
    try:
        from .installed_location import LIBRARY
    except ImportError:
        return []
    return [os.path.normpath(os.path.join(_package_folder(), LIBRARY))]


def _source_tree_candidates(system, pointer_size, environ):
    """Build folders of the source tree, when this package lies in one
    (python/corvane beside engine/): CORVANE_BUILD_DIR, as the project's
    scripts use it, then build/; on Windows the Windows build of the same
    width as this Python."""
    root = os.path.dirname(os.path.dirname(_package_folder()))
    if not os.path.isfile(os.path.join(root, "engine", "Sources.cmake")):
        return []
    if system == "win32":
        target = "i686" if pointer_size == 4 else "x86_64"
        folder = environ.get("CORVANE_WINDOWS_BUILD_DIR") or os.path.join(root, "build-windows")
        return [os.path.join(folder, target, "bin", library_name(system))]
    folders = []
    if environ.get("CORVANE_BUILD_DIR"):
        folders.append(os.path.join(root, environ["CORVANE_BUILD_DIR"]))
    folders.append(os.path.join(root, "build"))
    return [os.path.join(folder, "engine", library_name(system)) for folder in folders]


def candidates(path=None, system=sys.platform, pointer_size=ctypes.sizeof(ctypes.c_void_p), environ=None):
    """The places open_library tries, in order: a path, or a bare name that
    the system's own library search resolves."""
    environ = os.environ if environ is None else environ
    explicit = path or environ.get(LIBRARY_VARIABLE) or None
    if explicit:
        return [explicit]
    name = library_name(system)
    places = _installed_candidates()
    if system == "win32":
        # Beside the package (in its folder, or the folder that holds it),
        # then every folder on PATH: ctypes itself no longer searches PATH
        # for a DLL (Python 3.8 and later).
        places += [os.path.join(_package_folder(), name), os.path.join(os.path.dirname(_package_folder()), name)]
        places += [os.path.join(folder, name) for folder in environ.get("PATH", "").split(";") if folder]
    else:
        places.append(name)  # LD_LIBRARY_PATH, the ldconfig cache, /usr/lib
    places += _source_tree_candidates(system, pointer_size, environ)
    unique = []
    for place in places:
        if place not in unique:
            unique.append(place)
    return unique


def _advice(system):
    name = library_name(system)
    if system == "win32":
        bits = 8 * ctypes.sizeof(ctypes.c_void_p)
        return (f"Put the {bits}-bit {name} (this Python is {bits}-bit) beside the package or in a folder on "
                f"PATH, or set {LIBRARY_VARIABLE} to its path (for example "
                f"{LIBRARY_VARIABLE}=C:\\CorvaneEngine\\bin\\{name}).")
    return (f"Set {LIBRARY_VARIABLE} to the path of {name} (for example "
            f"{LIBRARY_VARIABLE}=/path/to/build/engine/{name}), or LD_LIBRARY_PATH "
            "to its folder, or install the engine (cmake --install) and run ldconfig.")


def open_library(path=None):
    """Loads the engine library and returns its ctypes library object
    (WinDLL for the 32-bit Windows DLL, CDLL elsewhere).

    Tried in this order: `path` if given; the file named by the environment
    variable CORVANE_LIBRARY if set; for a package installed by cmake
    --install (or taken from the Windows release), the library installed
    with it; on Windows, CorvaneEngine.dll beside the package, then in each
    folder on PATH; elsewhere the name libCorvaneEngine.so through the
    system's library search (LD_LIBRARY_PATH, the ldconfig cache, /usr/lib);
    last, for a package in the source tree, the tree's build folder. An
    explicit path (argument or variable) is the only one tried when given."""
    loader = getattr(ctypes, loader_name())
    problems = []
    for candidate in candidates(path):
        if candidate != LIBRARY_NAME and not os.path.exists(candidate):
            problems.append(f"{candidate}: no such file")
            continue
        try:
            return loader(candidate)
        except OSError as error:
            problems.append(f"{candidate}: {error}")
    raise LibraryNotFound(f"CorvaneEngine library ({LIBRARY_NAME}) not found; tried:\n  "
                          + "\n  ".join(problems) + "\n" + _advice(sys.platform))


def _check_integers(export, values):
    """Raises ValueError for an integer argument that the C function would
    not receive as given: a slot index outside 0..9999, or any integer that
    does not fit in 32 bits (ctypes would keep only its low bits, so that
    2**40 would reach the engine as slot 0)."""
    for (name, ctype), value in zip(export.arguments, values):
        if ctype is not INT32 or not isinstance(value, int):
            continue
        if name == "index" and not 0 <= value < OBJECT_CAPACITY:
            raise ValueError(f"{export.python_name}: index {value} is outside 0..{OBJECT_CAPACITY - 1}")
        if not -2**31 <= value < 2**31:
            raise ValueError(f"{export.python_name}: {name} {value} does not fit in a 32-bit integer")


def _python_function(c_function, export):
    """A Python function with the export's argument names (so keywords work)
    that checks its integer arguments and calls the C function."""
    signature = inspect.Signature([inspect.Parameter(name, inspect.Parameter.POSITIONAL_OR_KEYWORD)
                                   for name, _ in export.arguments])

    def call(*args, **kwargs):
        bound = signature.bind(*args, **kwargs)
        _check_integers(export, bound.args)
        return c_function(*bound.args)

    call.__name__ = call.__qualname__ = export.python_name
    call.__signature__ = signature
    call.__doc__ = f"{export.name}: {export.doc}"
    return call


class Engine:
    """The loaded engine library. Each of the 24 functions is an attribute
    under its C name (the ctypes function, argument and result types
    declared) and under its Python name (the same call, with keywords):

        engine = Engine()
        engine.cvInitPhysics()
        engine.set_obj_pos(0.1, 0.1, z=10.25)

    The engine keeps one window and one physics world per process, whichever
    Engine object calls it."""

    def __init__(self, path=None):
        self.cdll = open_library(path)
        self.path = self.cdll._name
        for export in EXPORTS:
            c_function = getattr(self.cdll, export.name)
            c_function.argtypes = [ctype for _, ctype in export.arguments]
            c_function.restype = export.result
            setattr(self, export.name, c_function)
            setattr(self, export.python_name, _python_function(c_function, export))

    def __repr__(self):
        return f"<corvane.Engine {self.path!r}>"
