"""The functions of libCorvaneEngine.so in their ordinal order: the 24
(ordinals 1 to 24; every argument 32 bits by value), then the extensions
(ordinals 25 and up, which add pointers to the caller's buffers). For each:
C name, Python name, arguments and the one-line contract of CorvaneEngine.h.
Every result is an int32."""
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


class CvObjRecord(ctypes.Structure):
    """One object as cvGetAllPoses writes it: 64 bytes, no padding."""
    _fields_ = [("slot", ctypes.c_int32), ("shape", ctypes.c_int32), ("asleep", ctypes.c_int32),
                ("position", ctypes.c_float * 3), ("orientation", ctypes.c_float * 4),
                ("linearVelocity", ctypes.c_float * 3), ("angularVelocity", ctypes.c_float * 3)]


assert ctypes.sizeof(CvObjRecord) == 64

# The argument types of the tables below, by the name used there.
_TYPES = {"int32": INT32, "float": FLOAT,
          "float*": ctypes.POINTER(ctypes.c_float), "uint8*": ctypes.POINTER(ctypes.c_uint8),
          "CvObjRecord*": ctypes.POINTER(CvObjRecord), "char*": ctypes.POINTER(ctypes.c_char),
          "const char*": ctypes.c_char_p}
# Arguments the Python names leave out: the binding makes the buffer (and
# passes its capacity) itself. A const char* (a file name) stays, as a str.
_BUFFERS = (ctypes.POINTER(ctypes.c_float), ctypes.POINTER(ctypes.c_uint8), ctypes.POINTER(CvObjRecord),
            ctypes.POINTER(ctypes.c_char))


class Export(NamedTuple):
    ordinal: int
    name: str                           # the C name, e.g. "cvSetObjPos"
    python_name: str                    # e.g. "set_obj_pos"
    arguments: Tuple[Tuple[str, type], ...]  # (argument name, ctypes type) of the C function
    doc: str
    extension: bool = False             # ordinal 25 and up

    @property
    def python_arguments(self):
        """The arguments of the Python name: the C arguments without the
        caller's buffers and their capacities."""
        return tuple((name, ctype) for name, ctype in self.arguments
                     if ctype not in _BUFFERS and name != "capacity")


def _args(text):
    """"int32 shape, float* out7" -> (("shape", INT32), ("out7", POINTER(c_float)))."""
    pairs = []
    for item in filter(None, (part.strip() for part in text.split(","))):
        *kind, name = item.split()
        pairs.append((name, _TYPES[" ".join(kind)]))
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

# ---- Extensions: ordinals 25 and up, after the 24 -------------------------
# Their Python names return Python values (see corvane.calls): tuples, bytes,
# None for an empty slot or a refusal.
_EXTENSIONS = [
    # Objects
    ("cvGetObjCount", "get_obj_count", "",
     "Extension. The number of objects in the table (0..10000); -1 only when refused (another thread)."),
    ("cvGetObjShape", "get_obj_shape", "int32 index",
     "Extension. The shape code (CV_SHAPE_*) of the object in slot index; CV_NO_OBJECT for an empty slot, CV_REFUSED_QUERY when refused."),
    ("cvGetObjPose", "get_obj_pose", "int32 index, float* out7",
     "Extension. Writes the object's position and orientation to out7: x, y, z, qw, qx, qy, qz (a unit quaternion); 1, or 0 when refused (index, empty slot, null)."),
    ("cvGetObjVelocity", "get_obj_velocity", "int32 index, float* out6",
     "Extension. Writes the object's linear and angular velocity to out6: vx, vy, vz, wx, wy, wz; 1, or 0 when refused (index, empty slot, null)."),
    ("cvIsObjAsleep", "is_obj_asleep", "int32 index",
     "Extension. 1 when the object in slot index is asleep (resting, not stepped), 0 when awake; CV_NO_OBJECT for an empty slot, CV_REFUSED_QUERY when refused."),
    ("cvGetAllPoses", "get_all_poses", "CvObjRecord* records, int32 capacity",
     "Extension. Writes one CvObjRecord per object, by slot, into records (room for capacity records); the number written, or -1 when refused (null, capacity below cvGetObjCount)."),
    # The frame
    ("cvGetFrameWidth", "get_frame_width", "",
     "Extension. The frame's width in pixels (640 in the engine's window); 0 without a window."),
    ("cvGetFrameHeight", "get_frame_height", "",
     "Extension. The frame's height in pixels (480 in the engine's window); 0 without a window."),
    ("cvReadFrame", "read_frame", "uint8* pixels, int32 capacity",
     "Extension. Copies the frame being drawn as RGB bytes into pixels (room for capacity bytes, at least width x height x 3); the bytes written, or 0 when refused."),
    ("cvSaveFrame", "save_frame", "const char* path",
     "Extension. Writes the frame being drawn to the PNG file path (8-bit RGB; the system's narrow encoding); 1, or 0 when refused or not written."),
    # Camera
    ("cvSetCameraUp", "set_camera_up", "float x, float y, float z",
     "Extension. Sets the view's up vector from the next cvBeginScene on ((0,-1,0) until set and after InitCorvaneEngine); 1, or 0 when refused (NaN/inf, zero)."),
    # Refusals
    ("cvGetRefusalCount", "get_refusal_count", "",
     "Extension. How many calls the calling thread has had refused so far (counting from 0, wrapping past 2^31-1)."),
    ("cvGetLastRefusal", "get_last_refusal", "char* text, int32 capacity",
     'Extension. Copies the calling thread\'s last refusal line (no line break; "" before any) into text, cut to capacity-1 bytes and ended by a 0 byte; returns its full length (null or capacity 0: nothing written).'),
]

ORIGINAL_EXPORTS = tuple(Export(ordinal, name, python_name, _args(args), doc)
                         for ordinal, (name, python_name, args, doc) in enumerate(_TABLE, start=1))
EXTENSION_EXPORTS = tuple(Export(ordinal, name, python_name, _args(args), doc, extension=True)
                          for ordinal, (name, python_name, args, doc)
                          in enumerate(_EXTENSIONS, start=len(ORIGINAL_EXPORTS) + 1))
EXPORTS = ORIGINAL_EXPORTS + EXTENSION_EXPORTS

# Shape codes of cvCreateObj and cvCreateObjEx.
SHAPE_BOX = 0
SHAPE_SPHERE = 1
SHAPE_CAPSULE = 2

# Number of object slots; spawns past it recycle the oldest slot.
OBJECT_CAPACITY = 10000

# cvGetObjShape and cvIsObjAsleep: the slot holds no object; refused.
NO_OBJECT = -1
REFUSED_QUERY = -2
