// Made by scripts/generate-bindings.py from include/CorvaneEngine.toml; edit that file, not this one.
//
// CorvaneEngine from C# (.NET Framework, .NET, Mono): every function of
// CorvaneEngine.dll under its C name, stdcall as the DLL exports them. On
// Windows the DLL must lie beside the program or on PATH and match the
// process (x86: the 32-bit DLL; x64: the 64-bit one). Mono and .NET on
// Linux look for libCorvaneEngine.so under the same name.
//
// Buffers (extensions): an array the caller makes, float[7] for
// cvGetObjPose, CvObjRecord[cvGetObjCount()] for cvGetAllPoses, passed
// with its length where the function takes a capacity; a StringBuilder
// for text (new StringBuilder(256), its Capacity as the capacity).
using System.Runtime.InteropServices;
using System.Text;

namespace Corvane
{
    /// <summary>One object as cvGetAllPoses writes it: 64 bytes, sixteen 4-byte fields, no padding.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct CvObjRecord
    {
        /// <summary>The object's slot, 0..9999.</summary>
        public int Slot;
        /// <summary>Its shape code (CV_SHAPE_*).</summary>
        public int Shape;
        /// <summary>1 asleep, 0 awake.</summary>
        public int Asleep;
        /// <summary>Position x, y, z.</summary>
        public float PositionX, PositionY, PositionZ;
        /// <summary>Orientation, a unit quaternion w, x, y, z.</summary>
        public float OrientationW, OrientationX, OrientationY, OrientationZ;
        /// <summary>Linear velocity x, y, z.</summary>
        public float LinearVelocityX, LinearVelocityY, LinearVelocityZ;
        /// <summary>Angular velocity x, y, z (radians per unit of time, world axes).</summary>
        public float AngularVelocityX, AngularVelocityY, AngularVelocityZ;
    }

    public static class CorvaneEngine
    {
        /// <summary>The library's name: CorvaneEngine.dll, libCorvaneEngine.so.</summary>
        public const string Library = "CorvaneEngine";

        /// <summary>Shape code: a box; sizes: side lengths sx, sy, sz.</summary>
        public const int ShapeBox = 0;

        /// <summary>Shape code: a sphere; sizes: diameter sx.</summary>
        public const int ShapeSphere = 1;

        /// <summary>Shape code: a capsule; sizes: diameter sx, cylinder length sy, along z.</summary>
        public const int ShapeCapsule = 2;

        /// <summary>Number of object slots; spawns past it recycle the oldest slot.</summary>
        public const int ObjectCapacity = 10000;

        /// <summary>cvGetObjShape and cvIsObjAsleep: the slot holds no object (no line).</summary>
        public const int NoObject = -1;

        /// <summary>cvGetObjShape and cvIsObjAsleep: refused (index outside 0..9999, another thread).</summary>
        public const int RefusedQuery = -2;

        /// <summary>1. Asks whether to run fullscreen, opens the 640x480 window; 1 when the window and its GL context exist, else 0.</summary>
        [DllImport(Library, EntryPoint = "InitCorvaneEngine", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int InitCorvaneEngine();

        /// <summary>2. Shows "SetPosObject x&lt;x&gt;" in a message box and returns 1 once it is closed; stores nothing.</summary>
        [DllImport(Library, EntryPoint = "cvSetObjPosx", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvSetObjPosx(float x);

        /// <summary>3. Closes the window unless already shut down, sets the shutdown flag; returns the wParam of the last message taken (0 if none).</summary>
        [DllImport(Library, EntryPoint = "cvShutdown", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvShutdown();

        /// <summary>4. Ends a frame: fps line once a second, one window message, present; Escape quits, F1 toggles fullscreen. Result not meaningful.</summary>
        [DllImport(Library, EntryPoint = "cvRender", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvRender();

        /// <summary>5. Starts a frame: light, clear, frame clock, camera view; always 1.</summary>
        [DllImport(Library, EntryPoint = "cvBeginScene", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvBeginScene();

        /// <summary>6. Ignores its seven arguments, creates nothing; always 1.</summary>
        [DllImport(Library, EntryPoint = "cvCreateBox", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvCreateBox(int a, int b, int c, int d, int e, int f, int g);

        /// <summary>7. Spawns a shape at (x,y,z) turned by angle radians about (ax,ay,az) with sizes (sx,sy,sz); returns its slot 0..9999, or -1 when refused (past the limits above). Recycling wakes what touched the released object.</summary>
        [DllImport(Library, EntryPoint = "cvCreateObj", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvCreateObj(int shape, float x, float y, float z, float ax, float ay, float az, float angle, float sx, float sy, float sz);

        /// <summary>8. Finds contacts (at most 100000 joints a step between objects, the ground's always) and, when pause is 0, advances the world by 0.02; 1, or 0 when refused (before cvInitPhysics) or out of memory.</summary>
        [DllImport(Library, EntryPoint = "cvSimulationStep", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvSimulationStep(int pause);

        /// <summary>9. Creates a new physics world (gravity -1.5 along z) and empties the object table; always 1.</summary>
        [DllImport(Library, EntryPoint = "cvInitPhysics", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvInitPhysics();

        /// <summary>10. Draws every object with its shadow, in yellow; always 1.</summary>
        [DllImport(Library, EntryPoint = "cvDrawObjs", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvDrawObjs();

        /// <summary>11. Sets the eye point from the next cvBeginScene on; 1, or 0 when refused (NaN/inf).</summary>
        [DllImport(Library, EntryPoint = "cvSetCameraPos", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvSetCameraPos(float x, float y, float z);

        /// <summary>12. Sets the point looked at from the next cvBeginScene on; 1, or 0 when refused (NaN/inf).</summary>
        [DllImport(Library, EntryPoint = "cvSetCameraLookAt", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvSetCameraLookAt(float x, float y, float z);

        /// <summary>13. Moves the eye by (dx,dy,dz) per 10000 ms of the last frame time; 1, or 0 when refused (NaN/inf).</summary>
        [DllImport(Library, EntryPoint = "cvIncCameraPos", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvIncCameraPos(float dx, float dy, float dz);

        /// <summary>14. Draws the 200x200 ground square at z = 0. Result not meaningful.</summary>
        [DllImport(Library, EntryPoint = "cvDrawGround", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvDrawGround();

        /// <summary>15. Adds the world-space force (fx,fy,fz) to the object in slot index for the next step, waking it if asleep; 1, or 0 when refused (above 1e5 times its mass).</summary>
        [DllImport(Library, EntryPoint = "cvAddForce", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvAddForce(int index, float fx, float fy, float fz);

        /// <summary>16. Sets the drawing colour (objects are always drawn yellow). Result not meaningful.</summary>
        [DllImport(Library, EntryPoint = "cvDSetColor", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvDSetColor(float r, float g, float b);

        /// <summary>17. 1 once the engine has shut down, else 0.</summary>
        [DllImport(Library, EntryPoint = "cvIsShutdown", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvIsShutdown();

        /// <summary>18. Sets the pending spawn position of cvCreateObjEx; 1, or 0 when refused (NaN/inf).</summary>
        [DllImport(Library, EntryPoint = "cvSetObjPos", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvSetObjPos(float x, float y, float z);

        /// <summary>19. Sets the pending spawn rotation: angle radians about (ax,ay,az); 1, or 0 when refused (NaN/inf).</summary>
        [DllImport(Library, EntryPoint = "cvSetObjRot", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvSetObjRot(float ax, float ay, float az, float angle);

        /// <summary>20. Sets the pending spawn sizes; 1, or 0 when refused (NaN/inf).</summary>
        [DllImport(Library, EntryPoint = "cvSetObjSize", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvSetObjSize(float sx, float sy, float sz);

        /// <summary>21. Spawns a shape from the pending position, rotation and sizes; returns its slot, or -1 when refused.</summary>
        [DllImport(Library, EntryPoint = "cvCreateObjEx", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvCreateObjEx(int shape);

        /// <summary>22. Adds a ground plane z = 0 to the world; 1, or 0 when refused (the world has its 4 planes: each costs every step a test against every object).</summary>
        [DllImport(Library, EntryPoint = "cvCreateGround", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvCreateGround();

        /// <summary>23. Sets the density of later spawns (0.5 at start); 1, or 0 when refused (outside 1e-6..1e6).</summary>
        [DllImport(Library, EntryPoint = "cvSetDensity", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvSetDensity(float density);

        /// <summary>24. Adds the force (fx,fy,fz) to the object in slot 1, whatever the first argument, waking it if asleep; 1, or 0 when refused (above 1e5 times its mass).</summary>
        [DllImport(Library, EntryPoint = "cvAddForcex", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvAddForcex(int ignored, float fx, float fy, float fz);

        /// <summary>25 (extension). Extension. The number of objects in the table (0..10000); -1 only when refused (another thread).</summary>
        [DllImport(Library, EntryPoint = "cvGetObjCount", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvGetObjCount();

        /// <summary>26 (extension). Extension. The shape code (CV_SHAPE_*) of the object in slot index; CV_NO_OBJECT for an empty slot, CV_REFUSED_QUERY when refused.</summary>
        [DllImport(Library, EntryPoint = "cvGetObjShape", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvGetObjShape(int index);

        /// <summary>27 (extension). Extension. Writes the object's position and orientation to out7: x, y, z, qw, qx, qy, qz (a unit quaternion); 1, or 0 when refused (index, empty slot, null).</summary>
        [DllImport(Library, EntryPoint = "cvGetObjPose", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvGetObjPose(int index, [Out] float[] out7);

        /// <summary>28 (extension). Extension. Writes the object's linear and angular velocity to out6: vx, vy, vz, wx, wy, wz; 1, or 0 when refused (index, empty slot, null).</summary>
        [DllImport(Library, EntryPoint = "cvGetObjVelocity", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvGetObjVelocity(int index, [Out] float[] out6);

        /// <summary>29 (extension). Extension. 1 when the object in slot index is asleep (resting, not stepped), 0 when awake; CV_NO_OBJECT for an empty slot, CV_REFUSED_QUERY when refused.</summary>
        [DllImport(Library, EntryPoint = "cvIsObjAsleep", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvIsObjAsleep(int index);

        /// <summary>30 (extension). Extension. Writes one CvObjRecord per object, by slot, into records (room for capacity records); the number written, or -1 when refused (null, capacity below cvGetObjCount).</summary>
        [DllImport(Library, EntryPoint = "cvGetAllPoses", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvGetAllPoses([Out] CvObjRecord[] records, int capacity);

        /// <summary>31 (extension). Extension. The frame's width in pixels (640 in the engine's window); 0 without a window.</summary>
        [DllImport(Library, EntryPoint = "cvGetFrameWidth", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvGetFrameWidth();

        /// <summary>32 (extension). Extension. The frame's height in pixels (480 in the engine's window); 0 without a window.</summary>
        [DllImport(Library, EntryPoint = "cvGetFrameHeight", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvGetFrameHeight();

        /// <summary>33 (extension). Extension. Copies the frame being drawn as RGB bytes into pixels (room for capacity bytes, at least width x height x 3); the bytes written, or 0 when refused.</summary>
        [DllImport(Library, EntryPoint = "cvReadFrame", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvReadFrame([Out] byte[] pixels, int capacity);

        /// <summary>34 (extension). Extension. Writes the frame being drawn to the PNG file path (8-bit RGB; the system's narrow encoding), whole or not at all: a new file takes the name in one step, replacing an existing regular file; 1, or 0 when refused (a name of a link, folder, FIFO or device) or not written.</summary>
        [DllImport(Library, EntryPoint = "cvSaveFrame", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvSaveFrame([MarshalAs(UnmanagedType.LPStr)] string path);

        /// <summary>35 (extension). Extension. Sets the view's up vector from the next cvBeginScene on ((0,-1,0) until set and after InitCorvaneEngine); 1, or 0 when refused (NaN/inf, zero).</summary>
        [DllImport(Library, EntryPoint = "cvSetCameraUp", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvSetCameraUp(float x, float y, float z);

        /// <summary>36 (extension). Extension. How many calls the calling thread has had refused so far (counting from 0, wrapping past 2^31-1).</summary>
        [DllImport(Library, EntryPoint = "cvGetRefusalCount", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvGetRefusalCount();

        /// <summary>37 (extension). Extension. Copies the calling thread's last refusal line (no line break; "" before any) into text, cut to capacity-1 bytes and ended by a 0 byte; returns its full length (null or capacity 0: nothing written).</summary>
        [DllImport(Library, EntryPoint = "cvGetLastRefusal", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvGetLastRefusal(StringBuilder text, int capacity);

        /// <summary>38 (extension). Extension. Writes the object's sizes to out3 as cvCreateObj takes them for its shape (box: sx, sy, sz; sphere: diameter, 0, 0; capsule: diameter, cylinder length, 0); 1, or 0 when refused (index, empty slot, null).</summary>
        [DllImport(Library, EntryPoint = "cvGetObjSize", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvGetObjSize(int index, [Out] float[] out3);

        /// <summary>39 (extension). Extension. Writes each object's three sizes (cvGetObjSize's), by slot as cvGetAllPoses does, into triples (room for capacity floats); the number of objects written, or -1 when refused (null, capacity below 3 x cvGetObjCount).</summary>
        [DllImport(Library, EntryPoint = "cvGetAllSizes", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvGetAllSizes([Out] float[] triples, int capacity);

        /// <summary>40 (extension). Extension. From the next trace on, appends the trace to the file path (made if need be) instead of where it went; an empty path (or null) puts it back where it went at start (CORVANE_TRACE_FILE, else standard output). 1, or 0 when refused (the file cannot be opened: the trace stays where it was).</summary>
        [DllImport(Library, EntryPoint = "cvSetTraceFile", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvSetTraceFile([MarshalAs(UnmanagedType.LPStr)] string path);
    }
}
