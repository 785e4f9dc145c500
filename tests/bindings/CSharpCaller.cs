// The C# binding (bindings/csharp/CorvaneEngine.cs) against the real library:
// a headless scene through P/Invoke, every result as the header says, the
// extensions' buffers (float arrays, CvObjRecord records, text in a
// StringBuilder, a path) filled as the header says, and the refusals. Prints one line per fault and "csharp_caller: passed" or
// "FAILED"; exits 1 on a fault.
using System;
using System.IO;
using System.Text;
using Corvane;

static class CSharpCaller
{
    static int faults;

    static void Expect(string what, int got, int want)
    {
        if (got != want)
        {
            Console.Error.WriteLine("FAIL: {0} returned {1}, wants {2}", what, got, want);
            faults++;
        }
    }

    static void ExpectTrue(string what, bool holds)
    {
        if (!holds)
        {
            Console.Error.WriteLine("FAIL: {0}", what);
            faults++;
        }
    }

    static bool Near(float a, float b)
    {
        return Math.Abs(a - b) <= 1e-5f;
    }

    static int Main()
    {
        Expect("cvIsShutdown", CorvaneEngine.cvIsShutdown(), 0);
        Expect("cvInitPhysics", CorvaneEngine.cvInitPhysics(), 1);
        Expect("cvCreateGround", CorvaneEngine.cvCreateGround(), 1);
        Expect("cvSetDensity", CorvaneEngine.cvSetDensity(0.5f), 1);
        Expect("cvSetObjPos", CorvaneEngine.cvSetObjPos(0.1f, 0.1f, 10.25f), 1);
        Expect("cvSetObjRot", CorvaneEngine.cvSetObjRot(0f, 0f, 1f, 0.5f), 1);
        Expect("cvSetObjSize", CorvaneEngine.cvSetObjSize(1f, 0.2f, 0.2f), 1);
        Expect("cvCreateObjEx", CorvaneEngine.cvCreateObjEx(CorvaneEngine.ShapeBox), 0);
        Expect("cvCreateObj", CorvaneEngine.cvCreateObj(CorvaneEngine.ShapeSphere, 0f, 0f, 3f, 0f, 0f, 1f, 0f,
                                                        1f, 0f, 0f), 1);
        Expect("cvCreateObj", CorvaneEngine.cvCreateObj(CorvaneEngine.ShapeCapsule, 2f, 0f, 3f, 0f, 0f, 1f, 0f,
                                                        0.5f, 1f, 0f), 2);
        Expect("cvAddForce", CorvaneEngine.cvAddForce(1, 0f, 1f, 0f), 1);
        Expect("cvAddForcex", CorvaneEngine.cvAddForcex(99, 1f, 0f, 0f), 1);
        Expect("cvCreateBox", CorvaneEngine.cvCreateBox(1, 2, 3, 4, 5, 6, 7), 1);
        for (int step = 0; step < 50; step++)
            Expect("cvSimulationStep", CorvaneEngine.cvSimulationStep(0), 1);

        // The extensions: the objects read back, one at a time and all at once.
        Expect("cvGetObjCount", CorvaneEngine.cvGetObjCount(), 3);
        Expect("cvGetObjShape(1)", CorvaneEngine.cvGetObjShape(1), CorvaneEngine.ShapeSphere);
        Expect("cvGetObjShape(2)", CorvaneEngine.cvGetObjShape(2), CorvaneEngine.ShapeCapsule);
        Expect("cvGetObjShape(3)", CorvaneEngine.cvGetObjShape(3), CorvaneEngine.NoObject);
        Expect("cvIsObjAsleep(0)", CorvaneEngine.cvIsObjAsleep(0), 0);
        float[] pose = new float[7];
        Expect("cvGetObjPose(0)", CorvaneEngine.cvGetObjPose(0, pose), 1);
        float norm = pose[3] * pose[3] + pose[4] * pose[4] + pose[5] * pose[5] + pose[6] * pose[6];
        ExpectTrue(string.Format("cvGetObjPose(0): a unit quaternion, not of norm^2 {0}", norm),
                   Math.Abs(norm - 1f) < 1e-4f);
        ExpectTrue(string.Format("cvGetObjPose(0): the box fell from z 10.25, now at {0}", pose[2]),
                   pose[2] < 10.25f && pose[2] > 0f);
        float[] velocity = new float[6];
        Expect("cvGetObjVelocity(0)", CorvaneEngine.cvGetObjVelocity(0, velocity), 1);
        ExpectTrue(string.Format("cvGetObjVelocity(0): falling, vz {0}", velocity[2]), velocity[2] < 0f);
        CvObjRecord[] records = new CvObjRecord[CorvaneEngine.cvGetObjCount()];
        Expect("cvGetAllPoses", CorvaneEngine.cvGetAllPoses(records, records.Length), 3);
        for (int slot = 0; slot < records.Length; slot++)
            Expect(string.Format("cvGetAllPoses: record {0}'s slot", slot), records[slot].Slot, slot);
        Expect("cvGetAllPoses: record 2's shape", records[2].Shape, CorvaneEngine.ShapeCapsule);
        ExpectTrue("cvGetAllPoses: record 0 as cvGetObjPose and cvGetObjVelocity",
                   Near(records[0].PositionX, pose[0]) && Near(records[0].PositionZ, pose[2]) &&
                   Near(records[0].OrientationW, pose[3]) && Near(records[0].OrientationZ, pose[6]) &&
                   Near(records[0].LinearVelocityZ, velocity[2]) && Near(records[0].AngularVelocityZ, velocity[5]));
        Expect("cvSetCameraUp", CorvaneEngine.cvSetCameraUp(0f, 0f, 1f), 1);
        // No window: no frame to read or save.
        Expect("cvGetFrameWidth", CorvaneEngine.cvGetFrameWidth(), 0);
        Expect("cvGetFrameHeight", CorvaneEngine.cvGetFrameHeight(), 0);
        string png = Path.Combine(Path.GetTempPath(), "csharp_caller_" + Environment.TickCount + ".png");
        Expect("cvSaveFrame outside a frame", CorvaneEngine.cvSaveFrame(png), 0);
        ExpectTrue("cvSaveFrame outside a frame wrote no file", !File.Exists(png));
        Expect("cvReadFrame outside a frame", CorvaneEngine.cvReadFrame(new byte[3], 3), 0);

        // Refused: nothing changes, the result says so, and the line is kept.
        int refusals = CorvaneEngine.cvGetRefusalCount();
        Expect("cvGetAllPoses(capacity 1)", CorvaneEngine.cvGetAllPoses(new CvObjRecord[1], 1), -1);
        Expect("cvGetRefusalCount", CorvaneEngine.cvGetRefusalCount(), refusals + 1);
        StringBuilder line = new StringBuilder(256);
        int length = CorvaneEngine.cvGetLastRefusal(line, line.Capacity);
        Expect("cvGetLastRefusal's length", length, line.ToString().Length);
        ExpectTrue(string.Format("cvGetLastRefusal names the export and the value: \"{0}\"", line),
                   line.ToString().Contains("cvGetAllPoses") && line.ToString().Contains("capacity 1 "));
        StringBuilder cut = new StringBuilder(8);
        Expect("cvGetLastRefusal into 8 bytes", CorvaneEngine.cvGetLastRefusal(cut, cut.Capacity), length);
        Expect("cvGetLastRefusal cut to capacity-1 bytes", cut.Length, 7);
        Expect("cvGetObjPose(-1)", CorvaneEngine.cvGetObjPose(-1, pose), 0);
        Expect("cvGetObjShape(10000)", CorvaneEngine.cvGetObjShape(10000), CorvaneEngine.RefusedQuery);
        Expect("cvSetCameraUp(0,0,0)", CorvaneEngine.cvSetCameraUp(0f, 0f, 0f), 0);
        Expect("cvSetDensity(NaN)", CorvaneEngine.cvSetDensity(float.NaN), 0);
        Expect("cvCreateObjEx(7)", CorvaneEngine.cvCreateObjEx(7), -1);
        Expect("cvAddForce(-1)", CorvaneEngine.cvAddForce(-1, 0f, 1f, 0f), 0);
        Expect("cvIsShutdown", CorvaneEngine.cvIsShutdown(), 0);
        Console.Error.WriteLine("csharp_caller: {0}", faults == 0 ? "passed" : "FAILED");
        return faults == 0 ? 0 : 1;
    }
}
