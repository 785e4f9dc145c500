"""Finding libCorvaneEngine.so and binding its 24 functions with ctypes."""
import ctypes
import inspect
import os

from .exports import EXPORTS, INT32, OBJECT_CAPACITY

LIBRARY_NAME = "libCorvaneEngine.so"
LIBRARY_VARIABLE = "CORVANE_LIBRARY"


class LibraryNotFound(OSError):
    """No libCorvaneEngine.so could be loaded from any of the places tried."""


def _installed_candidates():
    """The library that cmake --install put into the same tree as this
    package (installed_location.py is written by the install; the source
    tree has none)."""
    try:
        from .installed_location import LIBRARY
    except ImportError:
        return []
    return [os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), LIBRARY))]


def _source_tree_candidates():
    """Build folders of the source tree this package lies in (python/corvane):
    CORVANE_BUILD_DIR, as the project's scripts use it, then build/."""
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    folders = []
    if os.environ.get("CORVANE_BUILD_DIR"):
        folders.append(os.path.join(root, os.environ["CORVANE_BUILD_DIR"]))
    folders.append(os.path.join(root, "build"))
    return [os.path.join(folder, "engine", LIBRARY_NAME) for folder in folders]


def open_library(path=None):
    """Loads the engine library and returns the ctypes.CDLL.

    Tried in this order: `path` if given; the file named by the environment
    variable CORVANE_LIBRARY if set; for a package installed by cmake
    --install, the library installed with it; the name libCorvaneEngine.so
    through the system's library search (LD_LIBRARY_PATH, the ldconfig cache,
    /usr/lib); the build folder of the source tree this package belongs to.
    An explicit path (argument or variable) is the only one tried when
    given."""
    explicit = path or os.environ.get(LIBRARY_VARIABLE) or None
    candidates = ([explicit] if explicit else
                  _installed_candidates() + [LIBRARY_NAME] + _source_tree_candidates())
    problems = []
    for candidate in candidates:
        if candidate != LIBRARY_NAME and not os.path.exists(candidate):
            problems.append(f"{candidate}: no such file")
            continue
        try:
            return ctypes.CDLL(candidate)
        except OSError as error:
            problems.append(str(error))
    raise LibraryNotFound(f"CorvaneEngine library ({LIBRARY_NAME}) not found; tried:\n  "
                          + "\n  ".join(problems)
                          + f"\nSet {LIBRARY_VARIABLE} to the path of {LIBRARY_NAME} (for example "
                            f"{LIBRARY_VARIABLE}=/path/to/build/engine/{LIBRARY_NAME}), or LD_LIBRARY_PATH "
                            "to its folder, or install the engine (cmake --install) and run ldconfig.")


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
