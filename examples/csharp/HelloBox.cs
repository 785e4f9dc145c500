// The quick start in C#: a box falls onto the ground; 200 frames, the box's
// pose before and after it lands, the last frame saved to frame.png. Built
// with bindings/csharp/CorvaneEngine.cs beside it:
//
//   mcs -out:HelloBox.exe examples/csharp/HelloBox.cs bindings/csharp/CorvaneEngine.cs   (Mono)
//   csc HelloBox.cs CorvaneEngine.cs                                                 (.NET Framework)
//
// Without a display (Linux) the engine draws offscreen. Plain C# of every
// version (no top-level statements), so that Mono's and .NET Framework's
// compilers take it as they take a current .NET SDK's.
using System;
using System.Globalization;
using Corvane;

static class HelloBox
{
    // Where the object in `slot` is and how it is turned.
    static void PrintPose(string when, int slot)
    {
        var p = new float[7]; // x, y, z, then the orientation as a quaternion w, x, y, z
        if (CorvaneEngine.cvGetObjPose(slot, p) == 1)
        {
            Console.Error.WriteLine(string.Format(CultureInfo.InvariantCulture,
                "{0}: position ({1:0.000}, {2:0.000}, {3:0.000}), orientation ({4:0.000}, {5:0.000}, {6:0.000}, {7:0.000})",
                when, p[0], p[1], p[2], p[3], p[4], p[5], p[6]));
        }
    }

    static int Main()
    {
        if (CorvaneEngine.InitCorvaneEngine() == 0) return 1; // asks "fullscreen?", opens 640x480
        CorvaneEngine.cvInitPhysics();
        CorvaneEngine.cvCreateGround();
        CorvaneEngine.cvSetObjPos(0.1f, 0.1f, 10.25f); // pending spawn values ...
        CorvaneEngine.cvSetObjRot(0.0f, 0.0f, 1.0f, 0.5f);
        CorvaneEngine.cvSetObjSize(1.0f, 0.2f, 0.2f);
        int box = CorvaneEngine.cvCreateObjEx(CorvaneEngine.ShapeBox); // ... and a box from them: slot 0
        PrintPose("before", box);
        for (int frame = 1; frame <= 200; ++frame) // 200 frames, two steps each
        {
            CorvaneEngine.cvBeginScene();
            CorvaneEngine.cvDrawGround();
            CorvaneEngine.cvDrawObjs();
            if (frame == 200) CorvaneEngine.cvSaveFrame("frame.png"); // the frame drawn, before cvRender shows it
            CorvaneEngine.cvRender();
            CorvaneEngine.cvSimulationStep(0);
            CorvaneEngine.cvSimulationStep(0);
        }
        PrintPose("after", box);
        Console.Error.WriteLine("asleep: {0}, frame saved to frame.png", CorvaneEngine.cvIsObjAsleep(box));
        CorvaneEngine.cvShutdown();
        return 0;
    }
}
