// Made by scripts/generate-bindings.py from include/CorvaneEngine.functions; edit that file, not this one.
//
// CorvaneEngine from C# (.NET Framework, .NET, Mono): every function of
// CorvaneEngine.dll under its C name, stdcall as the DLL exports them. On
// Windows the DLL must lie beside the program or on PATH and match the
// process (x86: the 32-bit DLL; x64: the 64-bit one). Mono and .NET on
// Linux look for libCorvaneEngine.so under the same name.
using System.Runtime.InteropServices;

namespace Corvane
{
    public static class CorvaneEngine
    {
        /// <summary>The library's name: CorvaneEngine.dll, libCorvaneEngine.so.</summary>
        public const string Library = "CorvaneEngine";

        /// <summary>Shape codes of cvCreateObj and cvCreateObjEx.</summary>
        public const int ShapeBox = 0, ShapeSphere = 1, ShapeCapsule = 2;

        /// <summary>Number of object slots; spawns past it recycle the oldest slot.</summary>
        public const int ObjectCapacity = 10000;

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

        /// <summary>7. Spawns a shape at (x,y,z) turned by angle radians about (ax,ay,az) with sizes (sx,sy,sz); returns its slot 0..9999, or -1 when refused. Recycling wakes what touched the released object.</summary>
        [DllImport(Library, EntryPoint = "cvCreateObj", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvCreateObj(int shape, float x, float y, float z, float ax, float ay, float az, float angle, float sx, float sy, float sz);

        /// <summary>8. Finds contacts (at most 100000 joints a step) and, when pause is 0, advances the world by 0.02; 1, or 0 when refused (before cvInitPhysics) or out of memory.</summary>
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

        /// <summary>15. Adds the world-space force (fx,fy,fz) to the object in slot index for the next step, waking it if asleep; 1, or 0 when refused.</summary>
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

        /// <summary>22. Adds a ground plane z = 0 to the world; always 1. Every plane costs each step a test against every object (a note on stderr at the 17th).</summary>
        [DllImport(Library, EntryPoint = "cvCreateGround", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvCreateGround();

        /// <summary>23. Sets the density of later spawns (0.5 at start); 1, or 0 when refused (not finite and above 0).</summary>
        [DllImport(Library, EntryPoint = "cvSetDensity", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvSetDensity(float density);

        /// <summary>24. Adds the force (fx,fy,fz) to the object in slot 1, whatever the first argument, waking it if asleep; 1, or 0 when refused.</summary>
        [DllImport(Library, EntryPoint = "cvAddForcex", ExactSpelling = true,
                   CallingConvention = CallingConvention.StdCall)]
        public static extern int cvAddForcex(int ignored, float fx, float fy, float fz);
    }
}
