"""Finding the engine library (libCorvaneEngine.so, or CorvaneEngine.dll on
Windows) and binding its functions with ctypes."""
import ctypes
import os
import sys

from . import calls
from .exports import EXPORTS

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
    scripts use it, then build/ (scripts/run-tests.sh's) and build-demo/
    (scripts/run-demo.sh's); on Windows the Windows build of the same width
    as this Python."""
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
    folders += [os.path.join(root, "build"), os.path.join(root, "build-demo")]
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
    last, for a package in the source tree, the tree's build folders. An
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


class Engine:
    """The loaded engine library. Each function (the 24 and the extensions)
    is an attribute under its C name (the C arguments, buffers included, and
    the int32 result) and under its Python name (keywords; the extensions
    make their buffers and return Python values):

        engine = Engine()
        engine.cvInitPhysics()
        engine.set_obj_pos(0.1, 0.1, z=10.25)
        position, orientation = engine.get_obj_pose(0)

    Arguments are checked before they reach the engine: a wrong type or an
    unknown keyword raises TypeError, an integer beyond 32 bits or an index
    outside 0..9999 ValueError, each naming the function and the parameter.
    With raise_on_refusal true (or after engine.raise_on_refusal = True) a
    call that the engine refuses raises corvane.Refused with the engine's
    line, through the Python names; otherwise it returns the refusal result
    (0, -1; None for the extensions' Python values).

    The engine keeps one window and one physics world per process, whichever
    Engine object calls it."""

    def __init__(self, path=None, raise_on_refusal=False):
        self.cdll = open_library(path)
        self.path = self.cdll._name
        self.raise_on_refusal = raise_on_refusal
        for export in EXPORTS:
            c_function = getattr(self.cdll, export.name)
            calls.declare(c_function, export)
            setattr(self, export.name, calls.c_name_function(c_function, export))
        for python_name, function in calls.python_name_functions(self).items():
            setattr(self, python_name, function)

    def last_refusal(self):
        """The engine's line for the last call refused on this thread ("" if none)."""
        length = self.cdll.cvGetLastRefusal(None, 0)
        text = ctypes.create_string_buffer(length + 1)
        self.cdll.cvGetLastRefusal(text, length + 1)
        return text.value.decode("utf-8", "replace")

    def __repr__(self):
        return f"<corvane.Engine {self.path!r}>"
