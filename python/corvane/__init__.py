"""CorvaneEngine from Python: the functions of libCorvaneEngine.so (the 24
and the extensions) through ctypes, under their C names (cvInitPhysics, ...)
and under Python names (init_physics, ..., get_obj_pose, save_frame).

    import corvane
    corvane.init_corvane_engine()      # window (offscreen without a display)
    corvane.init_physics()
    corvane.create_ground()
    slot = corvane.create_obj(corvane.SHAPE_BOX, 0, 0, 5, 0, 0, 1, 0.3, 1, 1, 1)
    for frame in range(300):           # until Escape or a closed window on a display
        if corvane.is_shutdown():
            break
        corvane.begin_scene(); corvane.draw_ground(); corvane.draw_objs()
        corvane.render()
        corvane.simulation_step(0); corvane.simulation_step(0)
    print(corvane.get_obj_pose(slot).position)   # resting on the ground
    corvane.shutdown()

The module-level functions call one Engine, loaded at the first call (see
open_library for where the library is looked for) or by load(path).
raise_on_refusal(True) makes refused calls raise Refused with the engine's
line; `with trace_to(path):` keeps the engine's trace off standard output. __version__ is the version of the engine this package belongs to.
"""
import contextlib as _contextlib
import os as _os

from .calls import ObjRecord, Pose, Refused, Velocity
from .exports import (EXPORTS, NO_OBJECT, OBJECT_CAPACITY, REFUSED_QUERY, SHAPE_BOX, SHAPE_CAPSULE, SHAPE_SPHERE,
                      CvObjRecord, Export)
from .library import LIBRARY_NAME, LIBRARY_VARIABLE, Engine, LibraryNotFound, open_library


def _read_version():
    """The engine's version: the copy of VERSION that an installed package
    carries, or in the source tree the file VERSION two folders up (a plain
    file, so that a checkout without symbolic links works too)."""
    package = _os.path.dirname(_os.path.abspath(__file__))
    for path in (_os.path.join(package, "VERSION"), _os.path.join(package, _os.pardir, _os.pardir, "VERSION")):
        if _os.path.isfile(path):
            with open(path) as version_file:
                return version_file.read().strip()
    raise ImportError(f"corvane: no VERSION file in {package} or two folders above it")


__version__ = _read_version()
_engine = None


_raise_on_refusal = False


def load(path=None):
    """Loads the library (from `path` if given) as the one that the
    module-level functions call, and returns its Engine."""
    global _engine
    _engine = Engine(path, raise_on_refusal=_raise_on_refusal)
    return _engine


def raise_on_refusal(enabled=True):
    """From now on the module-level functions raise Refused (carrying the
    engine's line) for every call that the engine refuses, instead of
    returning its refusal result; raise_on_refusal(False) turns it off."""
    global _raise_on_refusal
    _raise_on_refusal = bool(enabled)
    if _engine is not None:
        _engine.raise_on_refusal = _raise_on_refusal


def engine():
    """The Engine that the module-level functions call, loaded if need be."""
    return _engine if _engine is not None else load()


@_contextlib.contextmanager
def trace_to(path=_os.devnull):
    """Within the block, the engine's trace (the texts it writes to standard
    output: "init engine...ok", "ReceivePos x...", "fps N") is appended to
    the file `path` instead (by default os.devnull: dropped), while the
    program's own prints stay on standard output. Afterwards the trace goes
    where it went before the block (standard output, or the file that
    CORVANE_TRACE_FILE named). Refusals stay on standard error.

        with corvane.trace_to("trace.txt"):
            corvane.init_physics()
        print("only this line on standard output")
    """
    engine_in_use = engine()
    if engine_in_use.cdll.cvSetTraceFile(_os.fsencode(path)) != 1:
        raise OSError(f"corvane.trace_to: {engine_in_use.last_refusal()}")
    try:
        yield path
    finally:
        engine_in_use.cdll.cvSetTraceFile(b"")


_NAMES = frozenset(name for export in EXPORTS for name in (export.name, export.python_name))


def __getattr__(name):
    if name in _NAMES:
        return getattr(engine(), name)
    raise AttributeError(f"module 'corvane' has no attribute {name!r}")


def __dir__():
    return sorted(set(globals()) | _NAMES)


__all__ = ["__version__", "Engine", "Export", "EXPORTS", "LibraryNotFound", "load", "engine", "open_library",
           "LIBRARY_NAME", "LIBRARY_VARIABLE", "SHAPE_BOX", "SHAPE_SPHERE", "SHAPE_CAPSULE",
           "OBJECT_CAPACITY", "NO_OBJECT", "REFUSED_QUERY", "Refused", "raise_on_refusal", "trace_to", "Pose", "Velocity", "ObjRecord",
           "CvObjRecord"] + sorted(_NAMES)
