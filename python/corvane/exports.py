"""The 24 functions of libCorvaneEngine.so, in the order of CorvaneEngine.h
(their ordinal order): C name, Python name, arguments and the one-line
contract. Every argument is 32 bits by value and every result an int32."""
import ctypes
from typing import NamedTuple, Tuple

class INT32(ctypes.c_int32):
    """An int32 argument. ctypes alone would cut a larger Python int to its
    low 32 bits (2**40 would become 0); this one refuses it instead."""

    @classmethod
    def from_param(cls, value):
        if isinstance(value, int) and not -2**31 <= value < 2**31:
            raise ValueError(f"{value} does not fit in a 32-bit integer")
        return ctypes.c_int32.from_param(value)


FLOAT = ctypes.c_float
RESULT = ctypes.c_int32


class Export(NamedTuple):
    ordinal: int
    name: str                           # the C name, e.g. "cvSetObjPos"
    python_name: str                    # e.g. "set_obj_pos"
    arguments: Tuple[Tuple[str, type], ...]  # (argument name, ctypes type)
    doc: str


def _args(text):
    """"int32 shape, float x" -> (("shape", INT32), ("x", FLOAT))."""
    types = {"int32": INT32, "float": FLOAT}
    pairs = []
    for item in filter(None, (part.strip() for part in text.split(","))):
        kind, name = item.split()
        pairs.append((name, types[kind]))
    return tuple(pairs)


_TABLE = [
    ("InitCorvaneEngine", "init_corvane_engine", "",
     "Asks whether to run fullscreen, opens the 640x480 window; 1 when the window and its GL context exist, else 0."),
    ("cvSetObjPosx", "set_obj_posx", "float x",
     'Shows "SetPosObject x<x>" in a message box and returns 1 once it is closed; stores nothing.'),
    ("cvShutdown", "shutdown", "",
     "Closes the window unless already shut down, sets the shutdown flag; returns the wParam of the last message taken (0 if none)."),
    ("cvRender", "render", "",
     "Ends a frame: fps line once a second, one window message, present; Escape quits, F1 toggles fullscreen. Result not meaningful."),
    ("cvBeginScene", "begin_scene", "",
     "Starts a frame: light, clear, frame clock, camera view; always 1."),
    ("cvCreateBox", "create_box",
     "int32 a, int32 b, int32 c, int32 d, int32 e, int32 f, int32 g",
     "Ignores its seven arguments, creates nothing; always 1."),
    ("cvCreateObj", "create_obj",
     "int32 shape, float x, float y, float z, float ax, float ay, float az, float angle, float sx, float sy, float sz",
     "Spawns a shape at (x,y,z) turned by angle radians about (ax,ay,az) with sizes (sx,sy,sz); returns its slot 0..9999, or -1 when refused. Recycling wakes what touched the released object."),
    ("cvSimulationStep", "simulation_step", "int32 pause",
     "Finds contacts (at most 100000 joints a step) and, when pause is 0, advances the world by 0.02; 1, or 0 when refused (before cvInitPhysics) or out of memory."),
    ("cvInitPhysics", "init_physics", "",
     "Creates a new physics world (gravity -1.5 along z) and empties the object table; always 1."),
    ("cvDrawObjs", "draw_objs", "",
     "Draws every object with its shadow, in yellow; always 1."),
    ("cvSetCameraPos", "set_camera_pos", "float x, float y, float z",
     "Sets the eye point from the next cvBeginScene on; 1, or 0 when refused (NaN/inf)."),
    ("cvSetCameraLookAt", "set_camera_look_at", "float x, float y, float z",
     "Sets the point looked at from the next cvBeginScene on; 1, or 0 when refused (NaN/inf)."),
    ("cvIncCameraPos", "inc_camera_pos", "float dx, float dy, float dz",
     "Moves the eye by (dx,dy,dz) per 10000 ms of the last frame time; 1, or 0 when refused (NaN/inf)."),
    ("cvDrawGround", "draw_ground", "",
     "Draws the 200x200 ground square at z = 0. Result not meaningful."),
    ("cvAddForce", "add_force", "int32 index, float fx, float fy, float fz",
     "Adds the world-space force (fx,fy,fz) to the object in slot index for the next step, waking it if asleep; 1, or 0 when refused."),
    ("cvDSetColor", "d_set_color", "float r, float g, float b",
     "Sets the drawing colour (objects are always drawn yellow). Result not meaningful."),
    ("cvIsShutdown", "is_shutdown", "",
     "1 once the engine has shut down, else 0."),
    ("cvSetObjPos", "set_obj_pos", "float x, float y, float z",
     "Sets the pending spawn position of cvCreateObjEx; 1, or 0 when refused (NaN/inf)."),
    ("cvSetObjRot", "set_obj_rot", "float ax, float ay, float az, float angle",
     "Sets the pending spawn rotation: angle radians about (ax,ay,az); 1, or 0 when refused (NaN/inf)."),
    ("cvSetObjSize", "set_obj_size", "float sx, float sy, float sz",
     "Sets the pending spawn sizes; 1, or 0 when refused (NaN/inf)."),
    ("cvCreateObjEx", "create_obj_ex", "int32 shape",
     "Spawns a shape from the pending position, rotation and sizes; returns its slot, or -1 when refused."),
    ("cvCreateGround", "create_ground", "",
     "Adds a ground plane z = 0 to the world; always 1. Every plane costs each step a test against every object (a note on stderr at the 17th)."),
    ("cvSetDensity", "set_density", "float density",
     "Sets the density of later spawns (0.5 at start); 1, or 0 when refused (not finite and above 0)."),
    ("cvAddForcex", "add_forcex", "int32 ignored, float fx, float fy, float fz",
     "Adds the force (fx,fy,fz) to the object in slot 1, whatever the first argument, waking it if asleep; 1, or 0 when refused."),
]

EXPORTS = tuple(Export(ordinal, name, python_name, _args(args), doc)
                for ordinal, (name, python_name, args, doc) in enumerate(_TABLE, start=1))

# Shape codes of cvCreateObj and cvCreateObjEx.
SHAPE_BOX = 0
SHAPE_SPHERE = 1
SHAPE_CAPSULE = 2

# Number of object slots; spawns past it recycle the oldest slot.
OBJECT_CAPACITY = 10000
