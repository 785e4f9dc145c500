"""Made by scripts/generate-bindings.py from include/CorvaneEngine.toml; edit that file, not this one.

CorvaneEngine from Python: the engine's functions under their Python
names (returning Python values, raising corvane.Refused for a refused
call after raise_on_refusal(True)) and under their C names (raw int32
results, the caller's ctypes buffers)."""
import ctypes
import os
from typing import Any, ContextManager, List, NamedTuple, Optional, Tuple, Union

StrPath = Union[str, bytes, os.PathLike]
__version__: str
LIBRARY_NAME: str
LIBRARY_VARIABLE: str

SHAPE_BOX: int  # shape code: a box; sizes: side lengths sx, sy, sz
SHAPE_SPHERE: int  # shape code: a sphere; sizes: diameter sx
SHAPE_CAPSULE: int  # shape code: a capsule; sizes: diameter sx, cylinder length sy, along z
OBJECT_CAPACITY: int  # number of object slots; spawns past it recycle the oldest slot
NO_OBJECT: int  # cvGetObjShape and cvIsObjAsleep: the slot holds no object (no line)
REFUSED_QUERY: int  # cvGetObjShape and cvIsObjAsleep: refused (index outside 0..9999, another thread)

class Refused(Exception):
    """A call the engine refused (nothing changed): the engine's line, the C name, the result."""
    function: str
    line: str
    result: int

class LibraryNotFound(OSError): ...

class Pose(NamedTuple):
    position: Tuple[float, float, float]
    orientation: Tuple[float, float, float, float]  # unit quaternion w, x, y, z

class Velocity(NamedTuple):
    linear: Tuple[float, float, float]
    angular: Tuple[float, float, float]  # radians per unit of time, world axes

class ObjRecord(NamedTuple):
    """One object as cvGetAllPoses writes it: 64 bytes, sixteen 4-byte fields, no padding."""
    slot: int  # the object's slot, 0..9999
    shape: int  # its shape code (CV_SHAPE_*)
    asleep: bool  # 1 asleep, 0 awake
    position: Tuple[float, float, float]  # position x, y, z
    orientation: Tuple[float, float, float, float]  # orientation, a unit quaternion w, x, y, z
    linear_velocity: Tuple[float, float, float]  # linear velocity x, y, z
    angular_velocity: Tuple[float, float, float]  # angular velocity x, y, z (radians per unit of time, world axes)

class CvObjRecord(ctypes.Structure): ...

def load(path: Optional[StrPath] = None) -> Any: ...
def engine() -> Any: ...
def raise_on_refusal(enabled: bool = True) -> None: ...
def trace_to(path: StrPath = ...) -> ContextManager[StrPath]: ...
def open_library(path: Optional[StrPath] = None) -> ctypes.CDLL: ...

def init_corvane_engine() -> int:
    """Asks whether to run fullscreen, opens the 640x480 window; 1 when the window and its GL context exist, else 0. Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: InitCorvaneEngine)"""
def set_obj_posx(x: float) -> int:
    """Shows "SetPosObject x<x>" in a message box and returns 1 once it is closed; stores nothing. Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvSetObjPosx)"""
def shutdown() -> int:
    """Closes the window unless already shut down, sets the shutdown flag; returns the wParam of the last message taken (0 if none). Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvShutdown)"""
def render() -> int:
    """Ends a frame: fps line once a second, one window message, present; Escape quits, F1 toggles fullscreen. Result not meaningful. Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvRender)"""
def begin_scene() -> int:
    """Starts a frame: light, clear, frame clock, camera view; always 1. Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvBeginScene)"""
def create_box(a: int, b: int, c: int, d: int, e: int, f: int, g: int) -> int:
    """Ignores its seven arguments, creates nothing; always 1. Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvCreateBox)"""
def create_obj(shape: int, x: float, y: float, z: float, ax: float, ay: float, az: float, angle: float, sx: float, sy: float, sz: float) -> int:
    """Spawns a shape at (x,y,z) turned by angle radians about (ax,ay,az) with sizes (sx,sy,sz); returns its slot 0..9999, or -1 when refused (past the limits above). Recycling wakes what touched the released object. Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvCreateObj)"""
def simulation_step(pause: int) -> int:
    """Finds contacts (at most 100000 joints a step between objects, the ground's always) and, when pause is 0, advances the world by 0.02; 1, or 0 when refused (before cvInitPhysics) or out of memory. Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvSimulationStep)"""
def init_physics() -> int:
    """Creates a new physics world (gravity -1.5 along z) and empties the object table; always 1. Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvInitPhysics)"""
def draw_objs() -> int:
    """Draws every object with its shadow, in yellow; always 1. Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvDrawObjs)"""
def set_camera_pos(x: float, y: float, z: float) -> int:
    """Sets the eye point from the next cvBeginScene on; 1, or 0 when refused (NaN/inf). Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvSetCameraPos)"""
def set_camera_look_at(x: float, y: float, z: float) -> int:
    """Sets the point looked at from the next cvBeginScene on; 1, or 0 when refused (NaN/inf). Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvSetCameraLookAt)"""
def inc_camera_pos(dx: float, dy: float, dz: float) -> int:
    """Moves the eye by (dx,dy,dz) per 10000 ms of the last frame time; 1, or 0 when refused (NaN/inf). Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvIncCameraPos)"""
def draw_ground() -> int:
    """Draws the 200x200 ground square at z = 0. Result not meaningful. Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvDrawGround)"""
def add_force(index: int, fx: float, fy: float, fz: float) -> int:
    """Adds the world-space force (fx,fy,fz) to the object in slot index for the next step, waking it if asleep; 1, or 0 when refused (above 1e5 times its mass). Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvAddForce)"""
def d_set_color(r: float, g: float, b: float) -> int:
    """Sets the drawing colour (objects are always drawn yellow). Result not meaningful. Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvDSetColor)"""
def is_shutdown() -> int:
    """1 once the engine has shut down, else 0. Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvIsShutdown)"""
def set_obj_pos(x: float, y: float, z: float) -> int:
    """Sets the pending spawn position of cvCreateObjEx; 1, or 0 when refused (NaN/inf). Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvSetObjPos)"""
def set_obj_rot(ax: float, ay: float, az: float, angle: float) -> int:
    """Sets the pending spawn rotation: angle radians about (ax,ay,az); 1, or 0 when refused (NaN/inf). Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvSetObjRot)"""
def set_obj_size(sx: float, sy: float, sz: float) -> int:
    """Sets the pending spawn sizes; 1, or 0 when refused (NaN/inf). Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvSetObjSize)"""
def create_obj_ex(shape: int) -> int:
    """Spawns a shape from the pending position, rotation and sizes; returns its slot, or -1 when refused. Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvCreateObjEx)"""
def create_ground() -> int:
    """Adds a ground plane z = 0 to the world; 1, or 0 when refused (the world has its 4 planes: each costs every step a test against every object). Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvCreateGround)"""
def set_density(density: float) -> int:
    """Sets the density of later spawns (0.5 at start); 1, or 0 when refused (outside 1e-6..1e6). Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvSetDensity)"""
def add_forcex(ignored: int, fx: float, fy: float, fz: float) -> int:
    """Adds the force (fx,fy,fz) to the object in slot 1, whatever the first argument, waking it if asleep; 1, or 0 when refused (above 1e5 times its mass). Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvAddForcex)"""
def get_obj_count() -> int:
    """Extension. The number of objects in the table (0..10000); -1 only when refused (another thread). Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvGetObjCount)"""
def get_obj_shape(index: int) -> Optional[int]:
    """The shape code (SHAPE_BOX, SHAPE_SPHERE, SHAPE_CAPSULE) of the object in slot index; None for an empty slot or when refused. Returns int | None; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvGetObjShape)"""
def get_obj_pose(index: int) -> Optional[Pose]:
    """The object's Pose: position (x, y, z) and orientation, a unit quaternion (w, x, y, z); None for an empty slot or when refused. Returns Pose | None; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvGetObjPose)"""
def get_obj_velocity(index: int) -> Optional[Velocity]:
    """The object's Velocity: linear (vx, vy, vz) and angular (wx, wy, wz, radians per unit of time); None for an empty slot or when refused. Returns Velocity | None; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvGetObjVelocity)"""
def is_obj_asleep(index: int) -> Optional[bool]:
    """True when the object in slot index is asleep (resting, not stepped), False when awake; None for an empty slot or when refused. Returns bool | None; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvIsObjAsleep)"""
def get_all_poses() -> Optional[List[ObjRecord]]:
    """One ObjRecord per object, by slot; None when refused. Returns list[ObjRecord] | None; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvGetAllPoses)"""
def get_frame_width() -> int:
    """Extension. The frame's width in pixels (640 in the engine's window); 0 without a window. Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvGetFrameWidth)"""
def get_frame_height() -> int:
    """Extension. The frame's height in pixels (480 in the engine's window); 0 without a window. Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvGetFrameHeight)"""
def read_frame() -> Optional[bytes]:
    """The frame being drawn as RGB bytes, rows top to bottom (get_frame_width() x get_frame_height() x 3); None when refused (outside a frame). Returns bytes | None; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvReadFrame)"""
def save_frame(path: StrPath) -> int:
    """Extension. Writes the frame being drawn to the PNG file path (8-bit RGB; the system's narrow encoding), whole or not at all: a new file takes the name in one step, replacing an existing regular file; 1, or 0 when refused (a name of a link, folder, FIFO or device) or not written. Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvSaveFrame)"""
def set_camera_up(x: float, y: float, z: float) -> int:
    """Extension. Sets the view's up vector from the next cvBeginScene on ((0,-1,0) until set and after InitCorvaneEngine); 1, or 0 when refused (NaN/inf, zero). Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvSetCameraUp)"""
def get_refusal_count() -> int:
    """Extension. How many calls the calling thread has had refused so far (counting from 0, wrapping past 2^31-1). Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvGetRefusalCount)"""
def get_last_refusal() -> str:
    """The calling thread's last refusal line (no line break; "" before any). Returns str; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvGetLastRefusal)"""
def get_obj_size(index: int) -> Optional[Tuple[float, float, float]]:
    """The object's sizes (sx, sy, sz) as create_obj takes them for its shape: a box's three sides; a sphere's diameter, then 0, 0; a capsule's diameter and cylinder length, then 0. None for an empty slot or when refused. Returns tuple[float, float, float] | None; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvGetObjSize)"""
def get_all_sizes() -> Optional[List[Tuple[float, float, float]]]:
    """Each object's sizes (get_obj_size's), by slot: the same objects in the same order as get_all_poses(); None when refused. Returns list[tuple[float, float, float]] | None; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvGetAllSizes)"""
def set_trace_file(path: StrPath) -> int:
    """Extension. From the next trace on, appends the trace to the file path (made if need be) instead of where it went; an empty path (or null) puts it back where it went at start (CORVANE_TRACE_FILE, else standard output). 1, or 0 when refused (the file cannot be opened: the trace stays where it was). Returns that result as an int; a refused call returns its refusal value, or raises corvane.Refused after corvane.raise_on_refusal(True). (C: cvSetTraceFile)"""

def InitCorvaneEngine() -> int:
    """1. Asks whether to run fullscreen, opens the 640x480 window; 1 when the window and its GL context exist, else 0."""
def cvSetObjPosx(x: float) -> int:
    """2. Shows "SetPosObject x<x>" in a message box and returns 1 once it is closed; stores nothing."""
def cvShutdown() -> int:
    """3. Closes the window unless already shut down, sets the shutdown flag; returns the wParam of the last message taken (0 if none)."""
def cvRender() -> int:
    """4. Ends a frame: fps line once a second, one window message, present; Escape quits, F1 toggles fullscreen. Result not meaningful."""
def cvBeginScene() -> int:
    """5. Starts a frame: light, clear, frame clock, camera view; always 1."""
def cvCreateBox(a: int, b: int, c: int, d: int, e: int, f: int, g: int) -> int:
    """6. Ignores its seven arguments, creates nothing; always 1."""
def cvCreateObj(shape: int, x: float, y: float, z: float, ax: float, ay: float, az: float, angle: float, sx: float, sy: float, sz: float) -> int:
    """7. Spawns a shape at (x,y,z) turned by angle radians about (ax,ay,az) with sizes (sx,sy,sz); returns its slot 0..9999, or -1 when refused (past the limits above). Recycling wakes what touched the released object."""
def cvSimulationStep(pause: int) -> int:
    """8. Finds contacts (at most 100000 joints a step between objects, the ground's always) and, when pause is 0, advances the world by 0.02; 1, or 0 when refused (before cvInitPhysics) or out of memory."""
def cvInitPhysics() -> int:
    """9. Creates a new physics world (gravity -1.5 along z) and empties the object table; always 1."""
def cvDrawObjs() -> int:
    """10. Draws every object with its shadow, in yellow; always 1."""
def cvSetCameraPos(x: float, y: float, z: float) -> int:
    """11. Sets the eye point from the next cvBeginScene on; 1, or 0 when refused (NaN/inf)."""
def cvSetCameraLookAt(x: float, y: float, z: float) -> int:
    """12. Sets the point looked at from the next cvBeginScene on; 1, or 0 when refused (NaN/inf)."""
def cvIncCameraPos(dx: float, dy: float, dz: float) -> int:
    """13. Moves the eye by (dx,dy,dz) per 10000 ms of the last frame time; 1, or 0 when refused (NaN/inf)."""
def cvDrawGround() -> int:
    """14. Draws the 200x200 ground square at z = 0. Result not meaningful."""
def cvAddForce(index: int, fx: float, fy: float, fz: float) -> int:
    """15. Adds the world-space force (fx,fy,fz) to the object in slot index for the next step, waking it if asleep; 1, or 0 when refused (above 1e5 times its mass)."""
def cvDSetColor(r: float, g: float, b: float) -> int:
    """16. Sets the drawing colour (objects are always drawn yellow). Result not meaningful."""
def cvIsShutdown() -> int:
    """17. 1 once the engine has shut down, else 0."""
def cvSetObjPos(x: float, y: float, z: float) -> int:
    """18. Sets the pending spawn position of cvCreateObjEx; 1, or 0 when refused (NaN/inf)."""
def cvSetObjRot(ax: float, ay: float, az: float, angle: float) -> int:
    """19. Sets the pending spawn rotation: angle radians about (ax,ay,az); 1, or 0 when refused (NaN/inf)."""
def cvSetObjSize(sx: float, sy: float, sz: float) -> int:
    """20. Sets the pending spawn sizes; 1, or 0 when refused (NaN/inf)."""
def cvCreateObjEx(shape: int) -> int:
    """21. Spawns a shape from the pending position, rotation and sizes; returns its slot, or -1 when refused."""
def cvCreateGround() -> int:
    """22. Adds a ground plane z = 0 to the world; 1, or 0 when refused (the world has its 4 planes: each costs every step a test against every object)."""
def cvSetDensity(density: float) -> int:
    """23. Sets the density of later spawns (0.5 at start); 1, or 0 when refused (outside 1e-6..1e6)."""
def cvAddForcex(ignored: int, fx: float, fy: float, fz: float) -> int:
    """24. Adds the force (fx,fy,fz) to the object in slot 1, whatever the first argument, waking it if asleep; 1, or 0 when refused (above 1e5 times its mass)."""
def cvGetObjCount() -> int:
    """25. Extension. The number of objects in the table (0..10000); -1 only when refused (another thread)."""
def cvGetObjShape(index: int) -> int:
    """26. Extension. The shape code (CV_SHAPE_*) of the object in slot index; CV_NO_OBJECT for an empty slot, CV_REFUSED_QUERY when refused."""
def cvGetObjPose(index: int, out7: Any) -> int:
    """27. Extension. Writes the object's position and orientation to out7: x, y, z, qw, qx, qy, qz (a unit quaternion); 1, or 0 when refused (index, empty slot, null)."""
def cvGetObjVelocity(index: int, out6: Any) -> int:
    """28. Extension. Writes the object's linear and angular velocity to out6: vx, vy, vz, wx, wy, wz; 1, or 0 when refused (index, empty slot, null)."""
def cvIsObjAsleep(index: int) -> int:
    """29. Extension. 1 when the object in slot index is asleep (resting, not stepped), 0 when awake; CV_NO_OBJECT for an empty slot, CV_REFUSED_QUERY when refused."""
def cvGetAllPoses(records: Any, capacity: int) -> int:
    """30. Extension. Writes one CvObjRecord per object, by slot, into records (room for capacity records); the number written, or -1 when refused (null, capacity below cvGetObjCount)."""
def cvGetFrameWidth() -> int:
    """31. Extension. The frame's width in pixels (640 in the engine's window); 0 without a window."""
def cvGetFrameHeight() -> int:
    """32. Extension. The frame's height in pixels (480 in the engine's window); 0 without a window."""
def cvReadFrame(pixels: Any, capacity: int) -> int:
    """33. Extension. Copies the frame being drawn as RGB bytes into pixels (room for capacity bytes, at least width x height x 3); the bytes written, or 0 when refused."""
def cvSaveFrame(path: StrPath) -> int:
    """34. Extension. Writes the frame being drawn to the PNG file path (8-bit RGB; the system's narrow encoding), whole or not at all: a new file takes the name in one step, replacing an existing regular file; 1, or 0 when refused (a name of a link, folder, FIFO or device) or not written."""
def cvSetCameraUp(x: float, y: float, z: float) -> int:
    """35. Extension. Sets the view's up vector from the next cvBeginScene on ((0,-1,0) until set and after InitCorvaneEngine); 1, or 0 when refused (NaN/inf, zero)."""
def cvGetRefusalCount() -> int:
    """36. Extension. How many calls the calling thread has had refused so far (counting from 0, wrapping past 2^31-1)."""
def cvGetLastRefusal(text: Any, capacity: int) -> int:
    """37. Extension. Copies the calling thread's last refusal line (no line break; "" before any) into text, cut to capacity-1 bytes and ended by a 0 byte; returns its full length (null or capacity 0: nothing written)."""
def cvGetObjSize(index: int, out3: Any) -> int:
    """38. Extension. Writes the object's sizes to out3 as cvCreateObj takes them for its shape (box: sx, sy, sz; sphere: diameter, 0, 0; capsule: diameter, cylinder length, 0); 1, or 0 when refused (index, empty slot, null)."""
def cvGetAllSizes(triples: Any, capacity: int) -> int:
    """39. Extension. Writes each object's three sizes (cvGetObjSize's), by slot as cvGetAllPoses does, into triples (room for capacity floats); the number of objects written, or -1 when refused (null, capacity below 3 x cvGetObjCount)."""
def cvSetTraceFile(path: StrPath) -> int:
    """40. Extension. From the next trace on, appends the trace to the file path (made if need be) instead of where it went; an empty path (or null) puts it back where it went at start (CORVANE_TRACE_FILE, else standard output). 1, or 0 when refused (the file cannot be opened: the trace stays where it was)."""
