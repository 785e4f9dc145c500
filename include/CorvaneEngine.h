/*
 * CorvaneEngine: a rigid-body scene (ODE) with a ground plane and up to 10000
 * boxes, spheres and capsules, drawn lit with flat shadows in one OpenGL
 * window.
 *
 * Flat C interface. Every argument of the 24 is 32 bits by value (int32_t or
 * float), every result an int32_t; the extensions (25 and up, at the end)
 * add pointers to the caller's buffers. The functions are grouped in the
 * order a caller uses them, each with its ordinal (its number in the
 * Windows DLL):
 *
 *   InitCorvaneEngine -> cvInitPhysics -> cvCreateGround -> spawns ->
 *   per frame: cvIsShutdown (stop when non-zero), cvBeginScene,
 *   cvDrawGround, cvDrawObjs, cvRender, cvSimulationStep(0) ... ->
 *   cvShutdown.
 *
 * Several functions trace the values they receive on standard output
 * (redirect it to silence them). A call whose arguments would break the
 * physics world (NaN or infinite values, impossible shapes, values outside
 * the limits below, an index outside the table, stepping or spawning before
 * cvInitPhysics) is refused: nothing changes, the result says so (0, or -1
 * for a spawn), and one line naming the function and the value goes to
 * standard error.
 *
 * Threads: the engine belongs to one thread, the one that called
 * InitCorvaneEngine (before any InitCorvaneEngine, the first thread that
 * calls the engine at all). Call everything, physics included, on that
 * thread. A call made on another thread is refused: nothing changes, one
 * line naming the function, the calling thread and the owning thread (by
 * the system's thread numbers, as Python's threading.get_native_id() gives
 * them) goes to standard error, once per function and calling thread, and
 * the result is the function's refusal value below (0, or -1 for a spawn);
 * functions that always return 1 return 1, InitCorvaneEngine and cvShutdown
 * return 0, and cvIsShutdown returns 1, so that a frame loop on the wrong
 * thread ends at once. InitCorvaneEngine on another thread takes the engine
 * over when its owner has no window open (before its first window, or after
 * cvShutdown or a quit) and is not inside a call; while the owner's window
 * is open, only the owner can close it (cvShutdown). A thread that has ended
 * owns nothing: the next call from any thread takes the engine over and
 * goes on, after one line on standard error that names both threads; if the
 * ended thread left its window open (on Windows the window dies with its
 * thread), that call first releases what is left of it and shuts the engine
 * down as a quit would (cvIsShutdown 1), and InitCorvaneEngine on the new
 * thread opens a new window. A host's join may return before the system's
 * thread has gone (Python's Thread.join does): a call that finds the owner
 * outside every call waits a moment for it to end before refusing (once per
 * calling thread and owner), so a thread that comes after the join is not
 * refused. Every refused call counts (cvGetRefusalCount), whether or not
 * its line is written.
 *
 * Floating point: every function runs with all floating-point exceptions
 * masked, rounding to nearest and denormals kept (no flush-to-zero), and on
 * 32-bit x86 the x87 unit at 64-bit precision, whatever the caller has set
 * (Delphi unmasks exceptions, for one); the caller's state, flags included,
 * is given back on return. Results do not depend on the caller's state.
 *
 * Exceptions: no C++ exception leaves a function. Memory that the engine
 * or the physics cannot have inside a call ends the process after one line
 * naming the function (see the limits below). Memory that runs out inside
 * the system's OpenGL driver is beyond this: the driver (Mesa's, for one)
 * may end the process with a crash and no line, in whichever call draws
 * (InitCorvaneEngine, cvBeginScene, cvDrawObjs, ...).
 *
 * X servers: an X server that refuses the GL context makes InitCorvaneEngine
 * return 0 with its "Can't Create A GL Rendering Context." box. An X server
 * that goes away mid-run closes the window as its close button would
 * (cvIsShutdown becomes 1 two frames later) and the process goes on, with
 * its physics; no window can be opened after that (InitCorvaneEngine
 * returns 0). One that goes away while InitCorvaneEngine opens the window
 * makes it return 0 with its box; while the F1 toggle makes the window
 * again, the run ends as the close button would end it.
 *
 * Limits of the physics world. The physics runs in single-precision floats
 * on every system (the same physics library, built the same way), and these
 * are the values it carries; calls past them are refused:
 *   position of a spawn, each coordinate      -1e6 .. 1e6
 *   size (side, diameter, cylinder length)     up to 1000
 *   width along the widest axis                at least 0.01
 *   density (cvSetDensity)                     1e-6 .. 1e6
 *   mass (density times volume)                1e-9 .. 1e9
 *   each principal moment of inertia           1e-12 .. 1e13
 *   rods                                       at least a millionth as thick as long
 *   force (cvAddForce, cvAddForcex)            up to 1e5 times the object's mass
 *   ground planes (cvCreateGround)             4 per world
 * Rotation axes of any finite length are taken (an axis whose squared length
 * overflows or underflows a float is scaled by a power of two first). While
 * stepping: the forces added to an object for one step are scaled down to
 * 1e5 times its mass, and an object that a step carries beyond 1e6 along an
 * axis, or past a speed of 1e4 or a spin of 1e4 radians a second, is stopped
 * there, at rest and out of the step; the first of these in a world writes
 * one line on standard error, and the world goes on.
 * A step makes at most 100000 contact joints between objects
 * (up to 8 for each pair of touching objects); once a step has made that
 * many it tests no further pairs of objects and writes one line on standard
 * error, at most once a second, with the number of pairs left out. Pairs
 * with the ground are always tested, so a crowd spawned at one point still
 * comes to rest on the ground. Why 100000: the
 * densest ordinary scene, 10000 boxes lying in touching layers, makes about
 * 57000 (the demo's pile about 4 per box), so ordinary scenes step exactly
 * as without a budget; and the solver's time and memory grow with the
 * joints, so a step of objects spawned on top of each other, whose every
 * pair overlaps, stays at a few seconds and near 130 MB for the process
 * (2000 boxes at one point asked for 16 million joints and 3.3 GB before;
 * 10000 peak near 150 MB). Such objects are then pushed apart over the
 * following steps, slowly: overlaps are corrected at 0.1 a second. When
 * the physics library cannot get memory, a step whose solver block failed
 * returns 0 with a line on standard error; any other failed allocation
 * ends the process (abort) after one line naming the function. The contact
 * softness is fixed, so one contact point carries only about 6 of mass: a
 * unit box lying on a face rests up to a mass of about 25 and a sphere up
 * to about 6 (density 0.5, the default, is far below); heavier objects
 * sink slowly through the ground (a unit box of mass 1000 sank 60 in 1000
 * steps).
 */
#ifndef CORVANE_ENGINE_H
#define CORVANE_ENGINE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Calling convention: stdcall on Windows (the DLL's exports pop their own
 * arguments), the platform's C convention elsewhere. */
#if defined(_WIN32)
#define CORVANE_CALL __stdcall
#else
#define CORVANE_CALL
#endif

#if defined(CORVANE_BUILDING_ENGINE) && !defined(_WIN32)
#define CORVANE_API __attribute__((visibility("default")))
#else
#define CORVANE_API
#endif

/* ==== The interface: made by scripts/generate-bindings.py from include/CorvaneEngine.toml ==== */

/* Shape code: a box; sizes: side lengths sx, sy, sz. */
#define CV_SHAPE_BOX 0

/* Shape code: a sphere; sizes: diameter sx. */
#define CV_SHAPE_SPHERE 1

/* Shape code: a capsule; sizes: diameter sx, cylinder length sy, along z. */
#define CV_SHAPE_CAPSULE 2

/* Number of object slots; spawns past it recycle the oldest slot. */
#define CV_OBJECT_CAPACITY 10000

/* cvGetObjShape and cvIsObjAsleep: the slot holds no object (no line). */
#define CV_NO_OBJECT (-1)

/* cvGetObjShape and cvIsObjAsleep: refused (index outside 0..9999, another thread). */
#define CV_REFUSED_QUERY (-2)

/* One object as cvGetAllPoses writes it: 64 bytes, sixteen 4-byte fields, no padding. Byte offsets: 0 slot, 4 shape,
 * 8 asleep, 12 position, 24 orientation, 40 linearVelocity, 52 angularVelocity. */
typedef struct CvObjRecord {
  int32_t slot;             /* the object's slot, 0..9999 */
  int32_t shape;            /* its shape code (CV_SHAPE_*) */
  int32_t asleep;           /* 1 asleep, 0 awake */
  float position[3];        /* position x, y, z */
  float orientation[4];     /* orientation, a unit quaternion w, x, y, z */
  float linearVelocity[3];  /* linear velocity x, y, z */
  float angularVelocity[3]; /* angular velocity x, y, z (radians per unit of time, world axes) */
} CvObjRecord;

/* ---- Start --------------------------------------------------------------- */
/* 1. Asks whether to run fullscreen, opens the 640x480 window; 1 when the window and its GL context exist, else 0. */
CORVANE_API int32_t CORVANE_CALL InitCorvaneEngine(void);

/* ---- Physics world ------------------------------------------------------- */
/* 9. Creates a new physics world (gravity -1.5 along z) and empties the object table; always 1. */
CORVANE_API int32_t CORVANE_CALL cvInitPhysics(void);

/* 22. Adds a ground plane z = 0 to the world; 1, or 0 when refused (the world has its 4 planes: each costs every
 * step a test against every object). */
CORVANE_API int32_t CORVANE_CALL cvCreateGround(void);

/* 8. Finds contacts (at most 100000 joints a step between objects, the ground's always) and, when pause is 0,
 * advances the world by 0.02; 1, or 0 when refused (before cvInitPhysics) or out of memory. */
CORVANE_API int32_t CORVANE_CALL cvSimulationStep(int32_t pause);

/* ---- Spawning and forces ------------------------------------------------- */
/* 23. Sets the density of later spawns (0.5 at start); 1, or 0 when refused (outside 1e-6..1e6). */
CORVANE_API int32_t CORVANE_CALL cvSetDensity(float density);

/* 18. Sets the pending spawn position of cvCreateObjEx; 1, or 0 when refused (NaN/inf). */
CORVANE_API int32_t CORVANE_CALL cvSetObjPos(float x, float y, float z);

/* 19. Sets the pending spawn rotation: angle radians about (ax,ay,az); 1, or 0 when refused (NaN/inf). */
CORVANE_API int32_t CORVANE_CALL cvSetObjRot(float ax, float ay, float az, float angle);

/* 20. Sets the pending spawn sizes; 1, or 0 when refused (NaN/inf). */
CORVANE_API int32_t CORVANE_CALL cvSetObjSize(float sx, float sy, float sz);

/* 21. Spawns a shape from the pending position, rotation and sizes; returns its slot, or -1 when refused. */
CORVANE_API int32_t CORVANE_CALL cvCreateObjEx(int32_t shape);

/* 7. Spawns a shape at (x,y,z) turned by angle radians about (ax,ay,az) with sizes (sx,sy,sz); returns its slot
 * 0..9999, or -1 when refused (past the limits above). Recycling wakes what touched the released object. */
CORVANE_API int32_t CORVANE_CALL cvCreateObj(int32_t shape, float x, float y, float z, float ax, float ay, float az,
                                             float angle, float sx, float sy, float sz);

/* 15. Adds the world-space force (fx,fy,fz) to the object in slot index for the next step, waking it if asleep; 1,
 * or 0 when refused (above 1e5 times its mass). */
CORVANE_API int32_t CORVANE_CALL cvAddForce(int32_t index, float fx, float fy, float fz);

/* 24. Adds the force (fx,fy,fz) to the object in slot 1, whatever the first argument, waking it if asleep; 1, or 0
 * when refused (above 1e5 times its mass). */
CORVANE_API int32_t CORVANE_CALL cvAddForcex(int32_t ignored, float fx, float fy, float fz);

/* ---- Frame cycle --------------------------------------------------------- */
/* 17. 1 once the engine has shut down, else 0. */
CORVANE_API int32_t CORVANE_CALL cvIsShutdown(void);

/* 5. Starts a frame: light, clear, frame clock, camera view; always 1. */
CORVANE_API int32_t CORVANE_CALL cvBeginScene(void);

/* 14. Draws the 200x200 ground square at z = 0. Result not meaningful. */
CORVANE_API int32_t CORVANE_CALL cvDrawGround(void);

/* 10. Draws every object with its shadow, in yellow; always 1. */
CORVANE_API int32_t CORVANE_CALL cvDrawObjs(void);

/* 16. Sets the drawing colour (objects are always drawn yellow). Result not meaningful. */
CORVANE_API int32_t CORVANE_CALL cvDSetColor(float r, float g, float b);

/* 4. Ends a frame: fps line once a second, one window message, present; Escape quits, F1 toggles fullscreen. Result
 * not meaningful. */
CORVANE_API int32_t CORVANE_CALL cvRender(void);

/* ---- Camera -------------------------------------------------------------- */
/* The view's up vector is (0, -1, 0) unless cvSetCameraUp (35) sets another. A camera that it cannot orient (a view
 * along the up vector, or an eye on the point looked at) is drawn with z as up (-y for a view along z), or looking
 * along (0, -6, -2), and the camera call that made it writes one line on standard error. */
/* 11. Sets the eye point from the next cvBeginScene on; 1, or 0 when refused (NaN/inf). */
CORVANE_API int32_t CORVANE_CALL cvSetCameraPos(float x, float y, float z);

/* 12. Sets the point looked at from the next cvBeginScene on; 1, or 0 when refused (NaN/inf). */
CORVANE_API int32_t CORVANE_CALL cvSetCameraLookAt(float x, float y, float z);

/* 13. Moves the eye by (dx,dy,dz) per 10000 ms of the last frame time; 1, or 0 when refused (NaN/inf). */
CORVANE_API int32_t CORVANE_CALL cvIncCameraPos(float dx, float dy, float dz);

/* ---- End ----------------------------------------------------------------- */
/* 3. Closes the window unless already shut down, sets the shutdown flag; returns the wParam of the last message
 * taken (0 if none). */
CORVANE_API int32_t CORVANE_CALL cvShutdown(void);

/* ---- Test functions (kept for old callers; they do nothing useful) ------- */
/* 2. Shows "SetPosObject x<x>" in a message box and returns 1 once it is closed; stores nothing. */
CORVANE_API int32_t CORVANE_CALL cvSetObjPosx(float x);

/* 6. Ignores its seven arguments, creates nothing; always 1. */
CORVANE_API int32_t CORVANE_CALL cvCreateBox(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f,
                                             int32_t g);

/* ==== Extensions (ordinals 25 and up) ==== Not among the 24 above, whose behaviour they leave as it is: reading the
 * objects and the drawn frame back, and the camera's up vector. Same style: flat C functions, 32-bit values by
 * value, an int32_t result, the calling thread rules and refusals above (nothing changes, the result says so, one
 * line on standard error). Buffers come with their capacity where their size varies and are never written past; a
 * null or too small buffer is refused. */

/* ---- Extensions: objects ------------------------------------------------- */
/* 25. Extension. The number of objects in the table (0..10000); -1 only when refused (another thread). */
CORVANE_API int32_t CORVANE_CALL cvGetObjCount(void);

/* 26. Extension. The shape code (CV_SHAPE_*) of the object in slot index; CV_NO_OBJECT for an empty slot,
 * CV_REFUSED_QUERY when refused. */
CORVANE_API int32_t CORVANE_CALL cvGetObjShape(int32_t index);

/* 27. Extension. Writes the object's position and orientation to out7: x, y, z, qw, qx, qy, qz (a unit quaternion);
 * 1, or 0 when refused (index, empty slot, null). */
CORVANE_API int32_t CORVANE_CALL cvGetObjPose(int32_t index, float* out7);

/* 28. Extension. Writes the object's linear and angular velocity to out6: vx, vy, vz, wx, wy, wz; 1, or 0 when
 * refused (index, empty slot, null). */
CORVANE_API int32_t CORVANE_CALL cvGetObjVelocity(int32_t index, float* out6);

/* 29. Extension. 1 when the object in slot index is asleep (resting, not stepped), 0 when awake; CV_NO_OBJECT for an
 * empty slot, CV_REFUSED_QUERY when refused. */
CORVANE_API int32_t CORVANE_CALL cvIsObjAsleep(int32_t index);

/* 30. Extension. Writes one CvObjRecord per object, by slot, into records (room for capacity records); the number
 * written, or -1 when refused (null, capacity below cvGetObjCount). */
CORVANE_API int32_t CORVANE_CALL cvGetAllPoses(CvObjRecord* records, int32_t capacity);

/* 38. Extension. Writes the object's sizes to out3 as cvCreateObj takes them for its shape (box: sx, sy, sz; sphere:
 * diameter, 0, 0; capsule: diameter, cylinder length, 0); 1, or 0 when refused (index, empty slot, null). */
CORVANE_API int32_t CORVANE_CALL cvGetObjSize(int32_t index, float* out3);

/* 39. Extension. Writes each object's three sizes (cvGetObjSize's), by slot as cvGetAllPoses does, into triples
 * (room for capacity floats); the number of objects written, or -1 when refused (null, capacity below 3 x
 * cvGetObjCount). */
CORVANE_API int32_t CORVANE_CALL cvGetAllSizes(float* triples, int32_t capacity);

/* ---- Extensions: the frame ----------------------------------------------- */
/* The frame is the one being drawn: call cvReadFrame or cvSaveFrame after cvBeginScene and the drawing calls and
 * before cvRender, which then presents exactly those pixels (headless as in a window). Outside a frame they are
 * refused. A frame has cvGetFrameWidth() x cvGetFrameHeight() pixels, 3 bytes each (R, G, B), rows top to bottom, no
 * padding between rows. */
/* 31. Extension. The frame's width in pixels (640 in the engine's window); 0 without a window. */
CORVANE_API int32_t CORVANE_CALL cvGetFrameWidth(void);

/* 32. Extension. The frame's height in pixels (480 in the engine's window); 0 without a window. */
CORVANE_API int32_t CORVANE_CALL cvGetFrameHeight(void);

/* 33. Extension. Copies the frame being drawn as RGB bytes into pixels (room for capacity bytes, at least width x
 * height x 3); the bytes written, or 0 when refused. */
CORVANE_API int32_t CORVANE_CALL cvReadFrame(uint8_t* pixels, int32_t capacity);

/* 34. Extension. Writes the frame being drawn to the PNG file path (8-bit RGB; the system's narrow encoding), whole
 * or not at all: a new file takes the name in one step, replacing an existing regular file; 1, or 0 when refused (a
 * name of a link, folder, FIFO or device) or not written. */
CORVANE_API int32_t CORVANE_CALL cvSaveFrame(const char* path);

/* ---- Extensions: camera -------------------------------------------------- */
/* 35. Extension. Sets the view's up vector from the next cvBeginScene on ((0,-1,0) until set and after
 * InitCorvaneEngine); 1, or 0 when refused (NaN/inf, zero). */
CORVANE_API int32_t CORVANE_CALL cvSetCameraUp(float x, float y, float z);

/* ---- Extensions: refusals ------------------------------------------------ */
/* Each refusal line on standard error is also kept for the thread that made the call, so that a binding can turn it
 * into its own error (Python's corvane.Refused). These two may be called on any thread, and refuse nothing. */
/* 36. Extension. How many calls the calling thread has had refused so far (counting from 0, wrapping past 2^31-1). */
CORVANE_API int32_t CORVANE_CALL cvGetRefusalCount(void);

/* 37. Extension. Copies the calling thread's last refusal line (no line break; "" before any) into text, cut to
 * capacity-1 bytes and ended by a 0 byte; returns its full length (null or capacity 0: nothing written). */
CORVANE_API int32_t CORVANE_CALL cvGetLastRefusal(char* text, int32_t capacity);

/* ---- Extensions: where the trace goes ------------------------------------ */
/* The trace goes to standard output unless the environment variable CORVANE_TRACE_FILE names a file when the engine
 * writes its first trace (the trace is then appended to that file; /dev/null drops it), or cvSetTraceFile names
 * another. The trace's texts stay the same wherever they go. */
/* 40. Extension. From the next trace on, appends the trace to the file path (made if need be) instead of where it
 * went; an empty path (or null) puts it back where it went at start (CORVANE_TRACE_FILE, else standard output). 1,
 * or 0 when refused (the file cannot be opened: the trace stays where it was). */
CORVANE_API int32_t CORVANE_CALL cvSetTraceFile(const char* path);

/* ==== End of the part made from include/CorvaneEngine.toml ==== */

#ifdef __cplusplus
}
#endif

#endif /* CORVANE_ENGINE_H */
