"""A foreign caller: Python's ctypes drives the library by name and gets the
exact traces; hostile arguments are refused without harm."""
import ctypes
import subprocess
import sys

I, F = ctypes.c_int32, ctypes.c_float


def bind(path):
    lib = ctypes.CDLL(path)
    signatures = {
        "cvInitPhysics": [], "cvCreateGround": [], "cvSimulationStep": [I],
        "cvSetObjPos": [F, F, F], "cvSetObjRot": [F, F, F, F], "cvSetObjSize": [F, F, F],
        "cvCreateObjEx": [I], "cvCreateObj": [I] + [F] * 10, "cvAddForce": [I, F, F, F],
        "cvAddForcex": [I, F, F, F], "cvSetDensity": [F], "cvIsShutdown": [],
    }
    for name, args in signatures.items():
        fn = getattr(lib, name)
        fn.argtypes, fn.restype = args, I
    return lib


def child(path):
    lib = bind(path)
    results = [lib.cvInitPhysics(), lib.cvCreateGround()]
    results += [lib.cvSetObjPos(0.1, 0.1, 10.25), lib.cvSetObjRot(0.0, 0.0, 1.0, 0.5), lib.cvSetObjSize(1, 0.2, 0.2)]
    results += [lib.cvCreateObjEx(0), lib.cvCreateObj(1, 2.0, 0.0, 3.0, 0, 0, 0, 0, 1, 0, 0)]
    results += [lib.cvAddForce(0, 0.0, 0.0, 2.0), lib.cvAddForcex(77, 1.0, 0.0, 0.0)]
    results += [lib.cvSimulationStep(0) for _ in range(100)][-1:]
    # Hostile values: refused, nothing crashes.
    nan, inf = float("nan"), float("inf")
    results += [lib.cvCreateObj(7, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1), lib.cvCreateObj(0, nan, 0, 0, 0, 0, 0, 0, 1, 1, 1),
                lib.cvAddForce(10000, 1, 1, 1), lib.cvAddForce(-2**31, 1, 1, 1), lib.cvAddForce(0, inf, 0, 0),
                lib.cvSetDensity(-1.0), lib.cvSimulationStep(1), lib.cvIsShutdown()]
    sys.stdout.flush()
    sys.stderr.write("RESULTS " + " ".join(map(str, results)) + "\n")


def main():
    path = sys.argv[1]
    if len(sys.argv) > 2 and sys.argv[2] == "--child":
        child(path)
        return 0
    run = subprocess.run([sys.executable, __file__, path, "--child"], capture_output=True, timeout=60)
    out, err = run.stdout.decode(), run.stderr.decode()
    expected_out = (
        "init engine...ok\n"
        "\nReceive x0.100000\nReceivePos x0.100000,y0.100000z10.250000"
        "\nReceiveRot x0.000000,y0.000000z1.000000,a0.500000"
        "\nReceiveSize x1.000000,y0.200000z0.200000"
        "CreateObject Type0x0.100000y0.100000z10.250000"
        "CreateObject Type1x2.000000y0.000000z3.000000"
        "cvAddForce x0.000000y0.000000z2.000000-0"
        "cvAddForcex x1.000000y0.000000z0.000000cvAddForce x1.000000y0.000000z0.000000-1"
        "CreateObject Type7x0.000000y0.000000z1.000000"
        "CreateObject Type0xnany0.000000z0.000000"
        "cvAddForce x1.000000y1.000000z1.000000-10000"
        "cvAddForce x1.000000y1.000000z1.000000--2147483648"
        "cvAddForce xinfy0.000000z0.000000-0"
    )
    failures = []
    if run.returncode != 0:
        failures.append(f"child exited with {run.returncode}: {err}")
    if out != expected_out:
        failures.append(f"standard output differs:\n got {out!r}\nwant {expected_out!r}")
    results = [line for line in err.splitlines() if line.startswith("RESULTS ")]
    want = "RESULTS 1 1 1 1 1 0 1 1 1 1 -1 -1 0 0 0 0 1 0"
    if results != [want]:
        failures.append(f"results {results} != {want}")
    refusals = [line for line in err.splitlines() if ": refused: " in line]
    names = [line.split(":")[0] for line in refusals]
    if names != ["cvCreateObj", "cvCreateObj", "cvAddForce", "cvAddForce", "cvAddForce", "cvSetDensity"]:
        failures.append(f"refusal lines: {refusals}")
    for f in failures:
        print("FAIL:", f)
    print("ctypes caller:", "ok" if not failures else f"{len(failures)} problem(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
