// The C# binding (bindings/csharp/CorvaneEngine.cs) against the real library:
// a headless scene through P/Invoke, every result as the header says, and the
// refusals. Prints one line per fault and "csharp_caller: passed" or
// "FAILED"; exits 1 on a fault.
using System;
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
        // Refused: nothing changes, the result says so.
        Expect("cvSetDensity(NaN)", CorvaneEngine.cvSetDensity(float.NaN), 0);
        Expect("cvCreateObjEx(7)", CorvaneEngine.cvCreateObjEx(7), -1);
        Expect("cvAddForce(-1)", CorvaneEngine.cvAddForce(-1, 0f, 1f, 0f), 0);
        Expect("cvIsShutdown", CorvaneEngine.cvIsShutdown(), 0);
        Console.Error.WriteLine("csharp_caller: {0}", faults == 0 ? "passed" : "FAILED");
        return faults == 0 ? 0 : 1;
    }
}
