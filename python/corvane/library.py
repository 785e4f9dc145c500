"""Finding libCorvaneEngine.so and binding its functions with ctypes."""
import ctypes
import os

from . import calls
from .exports import EXPORTS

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
