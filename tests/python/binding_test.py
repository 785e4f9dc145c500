"""The Python binding (python/corvane) with the real engine, headless, and the
drop_boxes.py example.

    binding_test.py --library PATH/libCorvaneEngine.so [unittest arguments]

Scenarios that call the engine run in child processes (the engine is one per
process, and the library search is fixed at process start)."""
import argparse
import ctypes
import hashlib
import importlib
import ctypes.util
import json
import math
import os
import re
import struct
import subprocess
import textwrap
import sys
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(SOURCE, "python"))
import corvane  # noqa: E402
from corvane.exports import EXPORTS, FLOAT, INT32  # noqa: E402

EXAMPLE = os.path.join(SOURCE, "examples", "drop_boxes.py")
LIBRARY = None  # set from the command line
PYTHON = sys.executable  # the interpreter pip installs for (--python)


def headless_environment(**extra):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "CORVANE_LIBRARY", "CORVANE_BUILD_DIR", "LD_LIBRARY_PATH")}
    env["CORVANE_DIALOG_ANSWER"] = "no"
    env["PYTHONPATH"] = os.path.join(SOURCE, "python")
    env.update({k: v for k, v in extra.items() if v is not None})
    return env


def run_child(scenario, env, timeout=60):
    """Runs one scenario of this file in a child; (stdout, stderr, the
    child's JSON result or None, exit code)."""
    run = subprocess.run([sys.executable, os.path.abspath(__file__), "--child", scenario],
                         env=env, capture_output=True, text=True, timeout=timeout)
    results = [line[len("RESULT "):] for line in run.stderr.splitlines() if line.startswith("RESULT ")]
    return run.stdout, run.stderr, json.loads(results[-1]) if results else None, run.returncode


def described_functions():
    """The interface's one description (include/CorvaneEngine.toml)."""
    sys.path.insert(0, os.path.join(SOURCE, "scripts"))
    try:
        return importlib.import_module("generate-bindings").read_description().by_ordinal
    finally:
        sys.path.pop(0)


class BindingMatchesDescription(unittest.TestCase):
    CTYPES = {"int32": INT32, "float": FLOAT, "string": ctypes.c_char_p}
    BUFFERS = {"float": ctypes.POINTER(ctypes.c_float), "uint8": ctypes.POINTER(ctypes.c_uint8),
               "record": ctypes.POINTER(corvane.CvObjRecord), "char": ctypes.POINTER(ctypes.c_char),
               "int32": ctypes.POINTER(ctypes.c_int32)}

    def ctype(self, argument):
        return self.BUFFERS[argument.element] if argument.kind == "buffer" else self.CTYPES[argument.kind]

    def test_bound_functions_carry_the_described_types_names_and_docs(self):
        engine = corvane.Engine(LIBRARY)
        functions = described_functions()
        self.assertEqual([e.name for e in EXPORTS], [f.name for f in functions])
        for function in functions:
            with self.subTest(function.name):
                c_function = getattr(engine, function.name)
                self.assertEqual(c_function.argtypes, [self.ctype(a) for a in function.arguments])
                self.assertIs(c_function.restype, ctypes.c_int32)
                self.assertEqual(list(c_function.__signature__.parameters), [a.name for a in function.arguments])
                python_function = getattr(engine, function.python_name)
                # The Python name makes the buffers (and their capacities) itself.
                python_arguments = [a.name for a in function.arguments if a.kind != "buffer" and a.name != "capacity"]
                self.assertEqual(list(python_function.__signature__.parameters), python_arguments)
                # help() says what the Python name returns, not what the C
                # function writes into buffers the caller never sees.
                doc = python_function.__doc__
                for buffer in (a.name for a in function.arguments if a.kind == "buffer"):
                    self.assertNotIn(buffer, doc, "the docstring describes the C function's buffer")
                if function.python_returns != "int":
                    kind = function.python_returns.split(" | ")[0].replace("list[", "").rstrip("]")
                    self.assertIn(kind if kind not in ("int", "bool", "str", "bytes") else "", doc)
        with self.assertRaises(TypeError):
            engine.set_obj_pos(1.0, 2.0)  # a missing argument never reaches the engine
        with self.assertRaises(TypeError):
            engine.cvCreateObjEx(0.5)  # a float where the engine takes an int32

    def test_version_is_the_library_version(self):
        # The built library's real file is libCorvaneEngine.so.<version>.
        self.assertRegex(corvane.__version__, r"^\d+\.\d+\.\d+$")
        self.assertEqual(os.path.basename(os.path.realpath(LIBRARY)), "libCorvaneEngine.so." + corvane.__version__)

    def test_integers_outside_their_range_never_reach_the_engine(self):
        # ctypes alone keeps the low 32 bits: 2**40 would push slot 0 and
        # 2**32 + 1 would spawn a sphere.
        engine = corvane.Engine(LIBRARY)
        cases = [
            ("add_force(2**40)", lambda: engine.add_force(2**40, 1, 0, 0), ValueError,
             "add_force() argument 'index': 1099511627776 does not fit"),
            ("add_force(-1)", lambda: engine.add_force(-1, 1, 0, 0), ValueError,
             "add_force() argument 'index': -1 is outside 0..9999"),
            ("add_force(10000)", lambda: engine.add_force(index=10000, fx=1, fy=0, fz=0), ValueError,
             "add_force() argument 'index': 10000 is outside 0..9999"),
            ("module add_force(2**32)", lambda: corvane.add_force(2**32, 1, 0, 0), ValueError,
             "add_force() argument 'index': 4294967296"),
            ("create_obj_ex(2**32 + 1)", lambda: engine.create_obj_ex(2**32 + 1), ValueError,
             "create_obj_ex() argument 'shape': 4294967297 does not fit in a 32-bit integer"),
            ("add_forcex(2**31)", lambda: engine.add_forcex(2**31, 1, 0, 0), ValueError,
             "add_forcex() argument 'ignored': 2147483648"),
            ("cvAddForce(2**40)", lambda: engine.cvAddForce(2**40, 1, 0, 0), ValueError,
             "cvAddForce() argument 'index': 1099511627776 does not fit in a 32-bit integer"),
            ("cvCreateObjEx(-2**31 - 1)", lambda: engine.cvCreateObjEx(-2**31 - 1), ValueError,
             "does not fit in a 32-bit integer"),
        ]
        corvane.load(LIBRARY)
        for what, call, error, message in cases:
            with self.subTest(what):
                with self.assertRaises(error) as raised:
                    call()
                self.assertIn(message, str(raised.exception))

    def test_floats_beyond_a_32_bit_float_never_reach_the_engine(self):
        # ctypes alone passes 1e300 as infinity (which the engine then refuses
        # as a value the caller never passed) and raises a bare OverflowError
        # for 10**400.
        engine = corvane.Engine(LIBRARY)
        cases = [
            ("set_obj_pos(1e300)", lambda: engine.set_obj_pos(1e300, 0, 0),
             "set_obj_pos() argument 'x': 1e+300 does not fit in a 32-bit float"),
            ("set_obj_pos(z=10**400)", lambda: engine.set_obj_pos(0, 0, z=10**400),
             "set_obj_pos() argument 'z': 1000000000000... (an integer of 401 digits) does not fit in a 32-bit float"),
            ("cvSetObjPos(y=-3.5e38)", lambda: engine.cvSetObjPos(0, -3.5e38, 0),
             "cvSetObjPos() argument 'y': -3.5e+38 does not fit in a 32-bit float"),
            ("add_force(fx=2**200)", lambda: engine.add_force(0, fx=2**200, fy=0, fz=0),
             "add_force() argument 'fx': 1606938044258... (an integer of 61 digits) does not fit"),
        ]
        before = engine.cvGetRefusalCount()
        for what, call, message in cases:
            with self.subTest(what):
                with self.assertRaises(ValueError) as raised:
                    call()
                self.assertIn(message, str(raised.exception))
        self.assertEqual(engine.cvGetRefusalCount(), before, "a value reached the engine")
        # The largest float32, infinity and NaN are the caller's own values:
        # the engine takes the first and refuses the others with its line.
        self.assertEqual(engine.cvInitPhysics(), 1)
        self.assertEqual(engine.set_obj_pos(3.4028234e38, 0, 0), 1)
        self.assertEqual(engine.set_obj_pos(float("inf"), 0, 0), 0)

    def test_help_says_what_each_python_name_takes_and_returns(self):
        import pydoc
        cases = [
            (corvane.set_obj_pos, "set_obj_pos(x: float, y: float, z: float) -> 'int'", "Returns that result as an int"),
            (corvane.get_obj_pose, "get_obj_pose(index: int) -> 'Pose | None'", "Returns Pose | None"),
            (corvane.get_all_poses, "get_all_poses() -> 'list[ObjRecord] | None'", "raises corvane.Refused"),
        ]
        for function, signature, says in cases:
            with self.subTest(function.__name__):
                shown = pydoc.render_doc(function, renderer=pydoc.plaintext)
                self.assertIn(signature, shown)
                self.assertIn(says, shown)

    def test_the_refused_line_the_docs_show_is_the_engines(self):
        with open(os.path.join(SOURCE, "docs", "python.md")) as page:
            shown = re.search(r"`(cvSetDensity: refused: [^`]*)`", re.sub(r"\s+", " ", page.read()))
        self.assertIsNotNone(shown, "docs/python.md shows no Refused line of set_density(0)")
        engine = corvane.Engine(LIBRARY, raise_on_refusal=True)
        with self.assertRaises(corvane.Refused) as raised:
            engine.set_density(0)
        self.assertEqual(raised.exception.line, shown.group(1))

    def test_readme_python_quick_start_uses_only_names_of_the_binding(self):
        with open(os.path.join(SOURCE, "README.md")) as readme:
            blocks = re.findall(r"```python\n(.*?)```", readme.read(), re.S)
        self.assertTrue(blocks, "README.md has no Python quick start")
        for block in blocks:
            compile(block, "README.md", "exec")
            used = set(re.findall(r"\bcorvane\.(\w+)", block))
            self.assertTrue(used)
            self.assertEqual(used - set(dir(corvane)), set())


class RealEngine(unittest.TestCase):
    def test_the_module_docstrings_example_ends_by_itself_without_a_display(self):
        example = textwrap.dedent(corvane.__doc__.split("\n\n")[1])
        self.assertIn("corvane.init_corvane_engine()", example)
        run = subprocess.run([sys.executable, "-c", example], capture_output=True, text=True, timeout=120,
                             env=headless_environment(CORVANE_LIBRARY=LIBRARY))
        self.assertEqual(run.returncode, 0, run.stderr)
        position = [float(v) for v in run.stdout.splitlines()[-1].strip("()").split(",")]
        self.assertAlmostEqual(position[2], 0.5, delta=0.01, msg="the box rests on the ground")

    def test_physics_calls_trace_their_values_and_hostile_values_are_refused(self):
        out, err, results, code = run_child("physics", headless_environment(CORVANE_LIBRARY=LIBRARY))
        self.assertEqual(code, 0, err)
        self.assertEqual(out,
                         "init engine...ok\n"
                         "\nReceive x0.500000\nReceivePos x0.500000,y-1.250000z4.000000"
                         "\nReceiveRot x0.000000,y0.000000z1.000000,a0.250000"
                         "\nReceiveSize x1.000000,y0.500000z0.250000"
                         "CreateObject Type0x0.500000y-1.250000z4.000000"
                         "CreateObject Type2x2.000000y0.000000z3.000000"
                         "cvAddForcex x1.000000y2.000000z3.000000cvAddForce x1.000000y2.000000z3.000000-1"
                         "CreateObject Type7x0.500000y-1.250000z4.000000"
                         "cvAddForce x1.000000y1.000000z1.000000-10000")
        self.assertEqual(results, {
            "init_physics": 1, "cvCreateGround": 1, "set_obj_pos": 1, "set_obj_rot": 1, "cvSetObjSize": 1,
            "create_obj_ex": 0, "create_obj": 1, "add_forcex": 1, "steps": [1] * 50, "create_box": 1,
            "refused create_obj_ex(7)": -1, "refused set_density(0)": 0, "refused set_camera_pos(nan)": 0,
            "refused add_force(10000)": 0})
        refusals = [line.split(":")[0] for line in err.splitlines() if ": refused: " in line]
        self.assertEqual(refusals, ["cvCreateObjEx", "cvSetDensity", "cvSetCameraPos", "cvAddForce"])

    def test_frame_cycle_runs_headless_until_shutdown(self):
        out, err, results, code = run_child("frames", headless_environment(CORVANE_LIBRARY=LIBRARY))
        self.assertEqual(code, 0, err)
        self.assertIn("Start FullScreen?: Would You Like To Run In Fullscreen Mode?", err)
        self.assertEqual(results, {"init": 1, "slot": 0, "camera": [1, 1], "frames": [[0, 1, 1]] * 5,
                                   "shutdown flag": 1})
        self.assertEqual(out.count("CreateObject Type1"), 1)


class PythonErrors(unittest.TestCase):
    """Mistakes caught in the Python layer name the function and the
    parameter; ctypes.ArgumentError never reaches the caller; refusals of
    the engine raise corvane.Refused with its line when asked to."""

    def test_wrong_keywords_and_types_name_the_function_and_parameter(self):
        engine = corvane.Engine(LIBRARY)
        cases = [
            ("unknown keyword", lambda: engine.set_obj_pos(x=1, y=2, zz=3), TypeError,
             "set_obj_pos() got an unexpected keyword argument 'zz' (its parameters are x, y, z)"),
            ("missing argument", lambda: engine.set_obj_pos(1, 2), TypeError,
             "set_obj_pos(): missing a required argument: 'z' (its parameters are x, y, z)"),
            ("too many", lambda: engine.create_obj_ex(0, 1), TypeError, "create_obj_ex(): too many positional"),
            ("no arguments taken", lambda: engine.init_physics(1), TypeError, "(its parameters are none)"),
            ("bool as int", lambda: engine.create_obj_ex(True), TypeError,
             "create_obj_ex() argument 'shape' must be an int (32-bit integer), not bool"),
            ("float as int", lambda: engine.add_force(0.5, 1, 0, 0), TypeError,
             "add_force() argument 'index' must be an int (32-bit integer), not float"),
            ("str as float", lambda: engine.set_density("0.5"), TypeError,
             "set_density() argument 'density' must be a float (or int), not str"),
            ("None as float", lambda: engine.set_obj_size(1, None, 1), TypeError,
             "set_obj_size() argument 'sy' must be a float (or int), not NoneType"),
            ("bool as float", lambda: engine.set_camera_up(0, 0, True), TypeError,
             "set_camera_up() argument 'z' must be a float (or int), not bool"),
            ("int as path", lambda: engine.save_frame(7), TypeError,
             "save_frame() argument 'path' must be a path (str, bytes or os.PathLike), not int"),
            ("NUL in path", lambda: engine.save_frame("a\0b.png"), ValueError,
             "save_frame() argument 'path' holds a NUL character"),
            ("C name, float as int", lambda: engine.cvCreateObjEx(0.5), TypeError,
             "cvCreateObjEx() argument 'shape' must be an int (32-bit integer), not float"),
            ("C name, unknown keyword", lambda: engine.cvSetObjPos(1, 2, zz=3), TypeError,
             "cvSetObjPos() got an unexpected keyword argument 'zz'"),
            ("C name, wrong buffer", lambda: engine.cvGetObjPose(0, "seven floats"), TypeError,
             "cvGetObjPose() argument 'out7': "),
            ("C name, wrong record buffer", lambda: engine.cvGetAllPoses(bytearray(64), 1), TypeError,
             "cvGetAllPoses() argument 'records': "),
        ]
        for what, call, error, message in cases:
            with self.subTest(what):
                with self.assertRaises(error) as raised:
                    call()
                self.assertNotIsInstance(raised.exception, ctypes.ArgumentError)
                self.assertIn(message, str(raised.exception))

    def test_c_name_buffers_smaller_than_what_the_call_writes_are_refused_before_the_call(self):
        engine = corvane.Engine(LIBRARY)
        c_float, c_uint8 = ctypes.c_float, ctypes.c_uint8
        record = corvane.CvObjRecord
        short = [
            ("one float for seven", lambda: engine.cvGetObjPose(0, (c_float * 1)()),
             "cvGetObjPose() argument 'out7': the buffer holds 4 bytes, but the call lets the engine write "
             "7 c_floats (28 bytes)"),
            ("six floats for seven, by keyword", lambda: engine.cvGetObjPose(index=0, out7=(c_float * 6)()),
             "cvGetObjPose() argument 'out7': the buffer holds 24 bytes"),
            ("a float by reference", lambda: engine.cvGetObjVelocity(0, ctypes.byref(c_float())),
             "cvGetObjVelocity() argument 'out6': the buffer holds 4 bytes, but the call lets the engine write "
             "6 c_floats (24 bytes)"),
            ("one record for two", lambda: engine.cvGetAllPoses((record * 1)(), 2),
             "cvGetAllPoses() argument 'records': the buffer holds 64 bytes, but capacity 2 lets the engine write "
             "2 CvObjRecords (128 bytes)"),
            ("a record itself for two", lambda: engine.cvGetAllPoses(record(), 2),
             "cvGetAllPoses() argument 'records': the buffer holds 64 bytes"),
            ("a frame one byte short", lambda: engine.cvReadFrame((c_uint8 * 10)(), 11),
             "cvReadFrame() argument 'pixels': the buffer holds 10 bytes, but capacity 11 lets the engine write "
             "11 c_ubytes (11 bytes)"),
            ("text one byte short", lambda: engine.cvGetLastRefusal(ctypes.create_string_buffer(4), 5),
             "cvGetLastRefusal() argument 'text': the buffer holds 4 bytes, but capacity 5"),
        ]
        for what, call, message in short:
            with self.subTest(what):
                with self.assertRaises(ValueError) as raised:
                    call()
                self.assertIn(message, str(raised.exception))
        with self.assertRaises(TypeError) as raised:
            engine.cvGetObjPose(0, ctypes.cast((c_float * 7)(), ctypes.POINTER(c_float)))
        self.assertIn("cvGetObjPose() argument 'out7': a pointer carries no size", str(raised.exception))
        # Room enough, null, and a capacity that asks for nothing, go to the engine.
        enough = [
            lambda: engine.cvGetObjPose(0, (c_float * 7)()),
            lambda: engine.cvGetObjPose(0, (c_float * 8)()),
            lambda: engine.cvGetObjPose(0, None),
            lambda: engine.cvGetAllPoses((record * 2)(), 2),
            lambda: engine.cvGetAllPoses((record * 1)(), 0),
            lambda: engine.cvGetAllPoses((record * 1)(), -3),
            lambda: engine.cvGetLastRefusal(ctypes.create_string_buffer(5), 5),
            lambda: engine.cvGetLastRefusal(None, 0),
        ]
        for call in enough:
            self.assertIsInstance(call(), int)

    def test_refusals_raise_with_the_engines_line_when_asked(self):
        out, err, results, code = run_child("refusals", headless_environment(CORVANE_LIBRARY=LIBRARY))
        self.assertEqual(code, 0, err)
        self.assertEqual(results["quiet"], [0, -1, None])
        self.assertEqual(results["raised"], [
            ["cvSetDensity", "cvSetDensity: refused: density 0 is outside 1e-06..1e+06", 0],
            ["cvCreateObjEx", "cvCreateObjEx: refused: shape code 7 is not 0 (box), 1 (sphere) or 2 (capsule)", -1],
            ["cvGetObjPose", "cvGetObjPose: refused: slot 3 holds no object; use a slot index that cvCreateObj or "
                             "cvCreateObjEx returned", 0],
            ["cvReadFrame", "cvReadFrame: refused: no window is open (call InitCorvaneEngine first); there is no "
                            "frame to read", 0],
        ])
        self.assertEqual(results["accepted"], [1, 0, 1])
        self.assertEqual(results["engine object"], "cvSetCameraUp: refused: up vector (0, 0, 0) is not a finite direction")
        self.assertEqual(results["off again"], 0)
        # Each refusal wrote its one line on standard error as well.
        lines = [line for line in err.splitlines() if line.startswith("cvSetDensity: refused: ")]
        self.assertEqual(len(lines), 3)


class Extensions(unittest.TestCase):
    """The extensions from Python against the real engine, headless."""

    def test_poses_velocities_and_records_follow_the_physics(self):
        out, err, results, code = run_child("extensions", headless_environment(CORVANE_LIBRARY=LIBRARY))
        self.assertEqual(code, 0, err)
        self.assertEqual(results["count"], [0, 3])
        self.assertEqual(results["shapes"], [0, 1, 2, None])
        z0, g, dt, n = 10.0, 1.5, 0.02, 40
        self.assertAlmostEqual(results["sphere z"], z0 - g * dt * dt * n * (n + 1) / 2, places=4)
        self.assertAlmostEqual(results["sphere vz"], -g * dt * n, places=5)
        self.assertEqual(results["records equal single reads"], True)
        self.assertEqual(results["asleep after resting"], [True, None])
        self.assertEqual(results["orientation norm"], 1.0)
        self.assertNotIn("refused", err)

    def test_frame_is_read_and_saved_headless(self):
        import tempfile
        folder = tempfile.mkdtemp(prefix="corvane-frame-")
        env = headless_environment(CORVANE_LIBRARY=LIBRARY, FRAME_PATH=os.path.join(folder, "frame.png"))
        out, err, results, code = run_child("frame", env)
        self.assertEqual(code, 0, err)
        self.assertEqual(results["size"], [640, 480])
        self.assertEqual(results["bytes"], 640 * 480 * 3)
        self.assertEqual(results["saved"], 1)
        sys.path.insert(0, os.path.join(SOURCE, "tests", "picture"))
        from png_reader import read_png
        width, height, rows = read_png(os.path.join(folder, "frame.png"))
        self.assertEqual((width, height), (640, 480))
        pixels = bytes(value for row in rows for pixel in row for value in pixel)
        self.assertEqual(results["frame sha"], hashlib.sha256(pixels).hexdigest())
        self.assertEqual(results["after render"], None)


    def test_sizes_are_read_back_one_object_and_all_of_them(self):
        script = textwrap.dedent("""
            import ctypes, json, sys, corvane
            corvane.init_physics()
            corvane.cvSetObjSize(1.0, 0.2, 0.3)
            corvane.cvSetObjPos(0, 0, 1)
            box = corvane.create_obj_ex(corvane.SHAPE_BOX)
            sphere = corvane.create_obj(corvane.SHAPE_SPHERE, 3, 0, 1, 0, 0, 1, 0, 0.5, 7, 7)
            capsule = corvane.create_obj(corvane.SHAPE_CAPSULE, 6, 0, 1, 0, 0, 1, 0, 0.25, 2.0, 7)
            small = (ctypes.c_float * 8)()
            print("RESULT " + json.dumps({
                "one": [corvane.get_obj_size(slot) for slot in (box, sphere, capsule)],
                "empty": corvane.get_obj_size(3), "outside": corvane.cvGetObjSize(10000, (ctypes.c_float * 3)()),
                "all": corvane.get_all_sizes(),
                "slots": [record.slot for record in corvane.get_all_poses()],
                "too small": corvane.cvGetAllSizes(small, 8), "line": corvane.get_last_refusal(),
            }), file=sys.stderr)
        """)
        run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=60,
                             env=headless_environment(CORVANE_LIBRARY=LIBRARY))
        self.assertEqual(run.returncode, 0, run.stderr)
        results = json.loads([line for line in run.stderr.splitlines() if line.startswith("RESULT ")][-1][7:])
        f32 = lambda v: struct.unpack("f", struct.pack("f", v))[0]
        expected = [[1.0, f32(0.2), f32(0.3)], [0.5, 0.0, 0.0], [0.25, 2.0, 0.0]]
        self.assertEqual(results["one"], expected)
        self.assertEqual(results["all"], expected, "the bulk read gives what the single reads give")
        self.assertEqual(results["slots"], [0, 1, 2], "in get_all_poses' order")
        self.assertEqual((results["empty"], results["outside"]), (None, 0))
        self.assertEqual(results["too small"], -1)
        self.assertEqual(results["line"],
                         "cvGetAllSizes: refused: capacity 8 is below the 9 floats of the 3 objects in the table; nothing is written")

    def test_the_trace_is_kept_off_standard_output_on_request(self):
        import tempfile
        folder = tempfile.mkdtemp(prefix="corvane-trace-")
        self.addCleanup(__import__("shutil").rmtree, folder, True)
        moved, at_start = os.path.join(folder, "moved.txt"), os.path.join(folder, "at-start.txt")
        script = textwrap.dedent("""
            import os, sys, corvane
            print("mine 1", flush=True)
            with corvane.trace_to(sys.argv[1]):
                corvane.init_physics()
                print("mine 2", flush=True)
                corvane.set_obj_pos(1, 2, 3)
            corvane.set_obj_size(1, 1, 1)
            sys.stdout.flush()
            print("mine 3", flush=True)
            print(corvane.set_trace_file(os.path.join(os.path.dirname(sys.argv[1]), "no", "such", "folder")),
                  file=sys.stderr)
        """)
        cases = [
            # (environment, what standard output holds, what the file named at start holds)
            ({}, "mine 1\nmine 2\n\nReceiveSize x1.000000,y1.000000z1.000000mine 3\n", None),
            ({"CORVANE_TRACE_FILE": at_start}, "mine 1\nmine 2\nmine 3\n",
             "\nReceiveSize x1.000000,y1.000000z1.000000"),
        ]
        for extra, printed, start_file in cases:
            with self.subTest(extra=extra):
                if os.path.exists(moved):
                    os.remove(moved)
                run = subprocess.run([sys.executable, "-c", script, moved], capture_output=True, text=True,
                                     timeout=60, env=headless_environment(CORVANE_LIBRARY=LIBRARY, **extra))
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(run.stdout, printed)
                with open(moved) as file:
                    self.assertEqual(file.read(), "init engine...ok\n\nReceive x1.000000\nReceivePos x1.000000,y2.000000z3.000000")
                if start_file is not None:
                    with open(at_start) as file:
                        self.assertEqual(file.read(), start_file)
                self.assertRegex(run.stderr, r"cvSetTraceFile: refused: \".*/no/such/folder\" cannot be opened "
                                             r"\(No such file or directory\); the trace stays where it was\n0\n$")

    def test_a_refusal_starts_its_own_line_after_an_open_trace_line_on_a_terminal(self):
        import pty
        script = "import corvane; corvane.init_physics(); corvane.set_obj_pos(float('nan'), 0, 0)"
        leader, follower = pty.openpty()
        try:
            process = subprocess.Popen([sys.executable, "-c", script], stdin=subprocess.DEVNULL, stdout=follower,
                                       stderr=follower, env=headless_environment(CORVANE_LIBRARY=LIBRARY))
            os.close(follower)
            shown = b""
            while True:
                try:
                    chunk = os.read(leader, 4096)
                except OSError:
                    break
                if not chunk:
                    break
                shown += chunk
            self.assertEqual(process.wait(timeout=60), 0, shown)
        finally:
            os.close(leader)
        lines = shown.decode().replace("\r\n", "\n").splitlines()
        self.assertIn("ReceivePos xnan,y0.000000z0.000000", lines)
        self.assertIn("cvSetObjPos: refused: position (nan, 0, 0) is not finite", lines)


class LibraryLookup(unittest.TestCase):
    """Where the binding finds the library: the file that the child process
    really mapped is compared with the expected one."""

    def test_the_library_is_found_by_variable_by_name_and_in_the_build_tree(self):
        library = os.path.realpath(LIBRARY)
        engine_dir = os.path.dirname(library)
        build_dir = os.path.dirname(engine_dir)
        installed = ctypes.util.find_library("CorvaneEngine")
        cases = [
            ("CORVANE_LIBRARY", dict(CORVANE_LIBRARY=LIBRARY)),
            ("LD_LIBRARY_PATH", dict(LD_LIBRARY_PATH=engine_dir)),
            ("CORVANE_BUILD_DIR", dict(CORVANE_BUILD_DIR=build_dir)),
        ]
        for what, extra in cases:
            with self.subTest(what):
                if what == "CORVANE_BUILD_DIR" and installed:
                    self.skipTest(f"an installed {installed} is found first by name")
                _, err, results, code = run_child("which", headless_environment(**extra))
                self.assertEqual(code, 0, err)
                self.assertEqual(results["mapped"], [library])
                self.assertEqual(results["init_physics"], 1)

    def test_each_build_folder_of_the_set_up_commands_is_looked_in(self):
        # A source tree (python/corvane beside engine/) built by only one of
        # the set-up commands: scripts/run-tests.sh makes build/,
        # scripts/run-demo.sh build-demo/.
        if ctypes.util.find_library("CorvaneEngine"):
            self.skipTest("an installed libCorvaneEngine.so would be found by name")
        import shutil
        import tempfile
        library = os.path.realpath(LIBRARY)
        for folder in ("build", "build-demo"):
            with self.subTest(folder), tempfile.TemporaryDirectory() as tree:
                os.makedirs(os.path.join(tree, "engine"))
                open(os.path.join(tree, "engine", "Sources.cmake"), "w").close()
                shutil.copytree(os.path.join(SOURCE, "python"), os.path.join(tree, "python"),
                                ignore=shutil.ignore_patterns("__pycache__", "*.egg-info", "build"))
                shutil.copy(os.path.join(SOURCE, "VERSION"), tree)
                os.makedirs(os.path.join(tree, folder, "engine"))
                os.symlink(library, os.path.join(tree, folder, "engine", "libCorvaneEngine.so"))
                probe = ("import os, corvane; corvane.init_physics(); "
                         "print(os.path.relpath(corvane.engine().path, os.environ['TREE']))")
                run = subprocess.run([sys.executable, "-c", probe], capture_output=True, text=True, timeout=60,
                                     env=headless_environment(PYTHONPATH=os.path.join(tree, "python"), TREE=tree))
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(run.stdout.splitlines()[-1], os.path.join(folder, "engine", "libCorvaneEngine.so"))

    def test_a_wrong_path_is_reported_without_falling_back(self):
        missing = os.path.join(os.path.dirname(LIBRARY), "no-such-libCorvaneEngine.so")
        _, err, results, code = run_child("which", headless_environment(CORVANE_LIBRARY=missing))
        self.assertEqual(code, 0, err)
        self.assertEqual(results["mapped"], [])
        self.assertIn(missing, results["error"])
        self.assertIn("CORVANE_LIBRARY", results["error"])


    def test_windows_lookup_order_and_calling_convention(self):
        library = corvane.library
        package = os.path.dirname(os.path.abspath(library.__file__))
        env = {"PATH": r"C:\Tools;C:\CorvaneEngine\bin"}
        self.assertEqual(library.library_name("win32"), "CorvaneEngine.dll")
        self.assertEqual(library.library_name("linux"), "libCorvaneEngine.so")
        places = library.candidates(system="win32", pointer_size=4, environ=env)
        self.assertEqual(places[:4], [os.path.join(package, "CorvaneEngine.dll"),
                                      os.path.join(os.path.dirname(package), "CorvaneEngine.dll"),
                                      os.path.join(r"C:\Tools", "CorvaneEngine.dll"),
                                      os.path.join(r"C:\CorvaneEngine\bin", "CorvaneEngine.dll")])
        # In the source tree, last: the Windows build of this Python's width.
        self.assertEqual(places[-1], os.path.join(SOURCE, "build-windows", "i686", "bin", "CorvaneEngine.dll"))
        self.assertEqual(library.candidates(system="win32", pointer_size=8, environ=env)[-1],
                         os.path.join(SOURCE, "build-windows", "x86_64", "bin", "CorvaneEngine.dll"))
        # CORVANE_LIBRARY alone when set.
        self.assertEqual(library.candidates(system="win32", pointer_size=4,
                                            environ=dict(env, CORVANE_LIBRARY=r"D:\x\CorvaneEngine.dll")),
                         [r"D:\x\CorvaneEngine.dll"])
        # The 32-bit DLL's functions are stdcall: WinDLL; the 64-bit one and
        # every other system have one convention: CDLL.
        self.assertEqual(library.loader_name("win32", 4), "WinDLL")
        self.assertEqual(library.loader_name("win32", 8), "CDLL")
        self.assertEqual(library.loader_name("linux", 8), "CDLL")

    def test_a_package_outside_the_source_tree_lists_only_places_that_make_sense(self):
        if ctypes.util.find_library("CorvaneEngine"):
            self.skipTest("an installed libCorvaneEngine.so would be found by name")
        import shutil
        import tempfile
        with tempfile.TemporaryDirectory() as work:
            site = os.path.join(work, "lib", "python3", "site-packages")
            shutil.copytree(os.path.join(SOURCE, "python", "corvane"), os.path.join(site, "corvane"),
                            ignore=shutil.ignore_patterns("__pycache__"))
            shutil.copy(os.path.join(SOURCE, "VERSION"), os.path.join(site, "corvane", "VERSION"))
            env = headless_environment(PYTHONPATH=site)
            run = subprocess.run([sys.executable, "-c", "import corvane; corvane.init_physics()"],
                                 capture_output=True, text=True, env=env, cwd=work, timeout=60)
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("LibraryNotFound", run.stderr)
        self.assertIn("libCorvaneEngine.so: libCorvaneEngine.so: cannot open shared object file", run.stderr)
        self.assertNotIn("build/engine/libCorvaneEngine.so: no such file", run.stderr)
        self.assertNotIn(site, run.stderr.split("not found; tried:", 1)[1])

    def test_the_source_tree_needs_no_symbolic_links(self):
        # A checkout made with core.symlinks=false turns links into text files.
        for folder, _, files in os.walk(os.path.join(SOURCE, "python")):
            for name in files:
                self.assertFalse(os.path.islink(os.path.join(folder, name)), os.path.join(folder, name))
        with open(os.path.join(SOURCE, "VERSION")) as version_file:
            self.assertEqual(corvane.__version__, version_file.read().strip())


class DropBoxesExample(unittest.TestCase):
    def run_example(self, *args, env=None, timeout=120):
        env = env if env is not None else headless_environment(CORVANE_LIBRARY=LIBRARY)
        return subprocess.run([sys.executable, EXAMPLE, *args], env=env, capture_output=True, text=True,
                              timeout=timeout)

    def test_counts_frames_and_drops_a_box_every_55_frames(self):
        run = self.run_example("120")
        self.assertEqual(run.returncode, 0, run.stderr)
        counted = [line for line in run.stderr.splitlines() if "frame" in line]
        self.assertEqual(counted, ["frame 55: 2 boxes", "frame 110: 3 boxes", "120 frames, 3 boxes"])
        self.assertTrue(run.stdout.startswith("init engine...ok\n"))
        self.assertEqual(run.stdout.count("CreateObject Type0x0.100000y0.100000z10.250000"), 3)
        rotations = re.findall(r"ReceiveRot x([-\d.]+),y([-\d.]+)z([-\d.]+),a([-\d.]+)", run.stdout)
        sizes = re.findall(r"ReceiveSize x([-\d.]+),y0\.200000z0\.200000", run.stdout)
        self.assertEqual((len(rotations), len(sizes)), (3, 3))
        for ax, ay, az, angle in rotations:
            self.assertTrue(all(0 <= float(v) < 1 for v in (ax, ay, az)) and 0 <= float(angle) < 360)
        self.assertTrue(all(0 <= float(s) < 1 for s in sizes))
        self.assertGreater(len(set(sizes)), 1, "every box got the same length")
        # A second run drops the same boxes: the random source starts from a fixed state.
        again = self.run_example("56")
        self.assertEqual(re.findall(r"ReceiveRot[^\n]*", again.stdout), re.findall(r"ReceiveRot[^\n]*", run.stdout)[:2])

    def test_bad_command_lines_are_refused(self):
        cases = [(["-3"], "FRAMES must be 0 or more"), (["many"], "invalid int value"),
                 (["--window", "10"], "--window needs a display")]
        for args, message in cases:
            with self.subTest(args=args):
                run = self.run_example(*args, timeout=30)
                self.assertEqual(run.returncode, 2)
                self.assertIn(message, run.stderr)
                self.assertEqual(run.stdout, "")

    def test_window_on_a_display_ends_with_escape(self):
        try:
            sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
            from xserver import XServer
        except ImportError:
            self.skipTest("the X server helper is not there")
        if subprocess.run(
                ["sh", "-c", "command -v Xvfb && command -v xdotool"], capture_output=True).returncode:
            self.skipTest("Xvfb or xdotool missing")
        with XServer() as x:
            env = headless_environment(CORVANE_LIBRARY=LIBRARY, DISPLAY=x.display)
            example = subprocess.Popen([sys.executable, EXAMPLE, "0", "--window"], env=env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            try:
                # By process: under a UTF-8 locale (Python sets one) the window's
                # WM_NAME is typed UTF-8, which xdotool's name search does not read.
                window = x.window_of(example.pid)
                self.assertIsNotNone(window, "no engine window on the display")
                self.assertIn('_NET_WM_NAME(UTF8_STRING) = "CorvaneEngine beta by Velisar"',
                              x.run("xprop", "-id", window).stdout)
                x.key(window, "Escape")
                _, err = example.communicate(timeout=60)
            finally:
                if example.poll() is None:
                    example.kill()
                    example.communicate()
        self.assertEqual(example.returncode, 0, err)
        self.assertRegex(err.splitlines()[-1], r"^[1-9]\d* frames, \d+ boxes$")


class PipInstall(unittest.TestCase):
    """`pip install ./python` into a fresh virtual environment, offline
    (--no-index; setuptools and wheel from Debian's wheel folder, or the
    environment's own), then used from outside the source tree."""

    def test_pip_installs_the_package_with_the_engine_version(self):
        import shutil
        import tempfile
        work = tempfile.mkdtemp(prefix="corvane-pip-")
        self.addCleanup(shutil.rmtree, work, True)
        venv = os.path.join(work, "venv")
        subprocess.run([PYTHON, "-m", "venv", venv], check=True, capture_output=True, timeout=120)
        python = os.path.join(venv, "bin", "python")
        # A copy of the folder with the VERSION file above it, as in a checkout
        # (where VERSION is a plain file), so that the build leaves nothing in
        # the source tree.
        source = os.path.join(work, "python")
        shutil.copytree(os.path.join(SOURCE, "python"), source, ignore=shutil.ignore_patterns("__pycache__"))
        shutil.copy(os.path.join(SOURCE, "VERSION"), os.path.join(work, "VERSION"))
        wheels = "/usr/share/python-wheels"
        offline = (["--find-links", wheels] if os.path.isdir(wheels) else ["--no-build-isolation"])
        pip_env = {k: v for k, v in os.environ.items() if not k.startswith("PIP_")}
        pip = subprocess.run([python, "-m", "pip", "install", "--no-index", *offline, source],
                             capture_output=True, text=True, timeout=300, cwd=work, env=pip_env)
        self.assertEqual(pip.returncode, 0, pip.stdout + pip.stderr)

        probe = ("import corvane\n"
                 "print(corvane.__file__)\n"
                 "print(corvane.__version__)\n"
                 "print(corvane.init_physics())\n")
        env = headless_environment(CORVANE_LIBRARY=LIBRARY)
        env.pop("PYTHONPATH")
        run = subprocess.run([python, "-c", probe], capture_output=True, text=True, env=env, cwd=work,
                             timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)
        package, version, init_physics = [line for line in run.stdout.splitlines()
                                          if not line.startswith("init engine")]
        self.assertTrue(package.startswith(venv + os.sep), package)
        with open(os.path.join(SOURCE, "VERSION")) as version_file:
            self.assertEqual(version, version_file.read().strip())
        self.assertEqual(init_physics, "1")

        # Where no library can be found, the error says what to set.
        env = headless_environment(CORVANE_LIBRARY=os.path.join(work, "nowhere", "libCorvaneEngine.so"))
        env.pop("PYTHONPATH")
        run = subprocess.run([python, "-c", "import corvane; corvane.init_physics()"], capture_output=True,
                             text=True, env=env, cwd=work, timeout=60)
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("corvane.library.LibraryNotFound", run.stderr)
        self.assertIn("Set CORVANE_LIBRARY to the path of libCorvaneEngine.so", run.stderr)


# ---- child scenarios -------------------------------------------------------

def child_physics():
    r = {"init_physics": corvane.init_physics(), "cvCreateGround": corvane.cvCreateGround(),
         "set_obj_pos": corvane.set_obj_pos(x=0.5, y=-1.25, z=4.0),
         "set_obj_rot": corvane.set_obj_rot(0, 0, 1, angle=0.25),
         "cvSetObjSize": corvane.cvSetObjSize(1.0, 0.5, 0.25),
         "create_obj_ex": corvane.create_obj_ex(corvane.SHAPE_BOX),
         "create_obj": corvane.create_obj(corvane.SHAPE_CAPSULE, 2, 0, 3, 0, 0, 1, 0, 0.5, 1.0, 0),
         "add_forcex": corvane.add_forcex(ignored=99, fx=1, fy=2, fz=3),
         "steps": [corvane.simulation_step(0) for _ in range(50)],
         "create_box": corvane.create_box(1, 2, 3, 4, 5, 6, 7)}
    r["refused create_obj_ex(7)"] = corvane.create_obj_ex(7)
    r["refused set_density(0)"] = corvane.set_density(0.0)
    r["refused set_camera_pos(nan)"] = corvane.set_camera_pos(math.nan, 0, 0)
    r["refused add_force(10000)"] = corvane.cvAddForce(10000, 1, 1, 1)
    return r


def child_frames():
    r = {"init": corvane.init_corvane_engine()}
    corvane.init_physics()
    corvane.create_ground()
    r["slot"] = corvane.create_obj(corvane.SHAPE_SPHERE, 0, 0, 2, 0, 0, 1, 0, 1, 0, 0)
    r["camera"] = [corvane.set_camera_pos(0, 6, 2), corvane.set_camera_look_at(0, 0, 0)]
    r["frames"] = []
    for _ in range(5):
        shut = corvane.is_shutdown()
        began = corvane.begin_scene()
        corvane.draw_ground()
        drew = corvane.draw_objs()
        corvane.render()
        corvane.simulation_step(0)
        r["frames"].append([shut, began, drew])
    corvane.shutdown()
    r["shutdown flag"] = corvane.cvIsShutdown()
    return r


def child_refusals():
    r = {"quiet": [corvane.set_density(0.0), corvane.create_obj_ex(7), corvane.get_obj_pose(3)]}
    corvane.raise_on_refusal(True)
    r["raised"] = []
    corvane.init_physics()
    for call in (lambda: corvane.set_density(0), lambda: corvane.create_obj_ex(7),
                 lambda: corvane.get_obj_pose(3), lambda: corvane.read_frame()):
        try:
            call()
            r["raised"].append("nothing raised")
        except corvane.Refused as refused:
            r["raised"].append([refused.function, refused.line, refused.result])
    # Accepted calls, and a call that only says it did nothing useful, raise nothing.
    r["accepted"] = [corvane.set_density(1.0), corvane.create_obj(0, 0, 0, 1, 0, 0, 1, 0, 1, 1, 1),
                     corvane.add_force(5, 1, 0, 0)]
    engine = corvane.Engine(os.environ["CORVANE_LIBRARY"], raise_on_refusal=True)
    try:
        engine.set_camera_up(0, 0, 0)
    except corvane.Refused as refused:
        r["engine object"] = str(refused)
    corvane.raise_on_refusal(False)
    r["off again"] = corvane.set_density(-1)
    return r


def child_extensions():
    r = {"count": [corvane.get_obj_count()]}
    corvane.init_physics()
    corvane.create_ground()
    corvane.create_obj(corvane.SHAPE_BOX, 5, 0, 0.5, 0, 0, 1, 0, 1, 1, 1)
    corvane.create_obj(corvane.SHAPE_SPHERE, 0, 0, 10, 0, 0, 1, 0, 1, 0, 0)
    corvane.create_obj(corvane.SHAPE_CAPSULE, -5, 0, 3, 0, 0, 1, 0.3, 1, 1, 0)
    r["count"].append(corvane.get_obj_count())
    r["shapes"] = [corvane.get_obj_shape(i) for i in range(4)]
    for _ in range(40):
        corvane.simulation_step(0)
    position, orientation = corvane.get_obj_pose(1)
    linear, angular = corvane.get_obj_velocity(index=1)
    r["sphere z"] = position[2]
    r["sphere vz"] = linear[2]
    records = corvane.get_all_poses()
    r["records equal single reads"] = all(
        (rec.position, rec.orientation) == tuple(corvane.get_obj_pose(rec.slot))
        and (rec.linear_velocity, rec.angular_velocity) == tuple(corvane.get_obj_velocity(rec.slot))
        and rec.shape == corvane.get_obj_shape(rec.slot) and rec.asleep == corvane.is_obj_asleep(rec.slot)
        for rec in records) and [rec.slot for rec in records] == [0, 1, 2]
    for _ in range(400):
        corvane.simulation_step(0)
    r["asleep after resting"] = [corvane.is_obj_asleep(0), corvane.is_obj_asleep(9)]
    q = corvane.get_obj_pose(2).orientation
    r["orientation norm"] = round(sum(v * v for v in q), 5)
    return r


def child_frame():
    import hashlib
    corvane.init_corvane_engine()
    corvane.init_physics()
    corvane.create_ground()
    corvane.create_obj(corvane.SHAPE_BOX, 0, 0, 1, 0, 0, 1, 0.5, 1, 1, 1)
    corvane.begin_scene()
    corvane.draw_ground()
    corvane.draw_objs()
    frame = corvane.read_frame()
    r = {"size": [corvane.get_frame_width(), corvane.get_frame_height()], "bytes": len(frame),
         "saved": corvane.save_frame(os.environ["FRAME_PATH"]), "frame sha": hashlib.sha256(frame).hexdigest()}
    corvane.render()
    r["after render"] = corvane.read_frame()
    corvane.shutdown()
    return r


def child_which():
    r = {}
    try:
        r["init_physics"] = corvane.init_physics()
    except corvane.LibraryNotFound as error:
        r["error"] = str(error)
    with open("/proc/self/maps") as maps:
        r["mapped"] = sorted({os.path.realpath(line.split(None, 5)[5].strip())
                              for line in maps if "libCorvaneEngine" in line and len(line.split(None, 5)) == 6})
    return r


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--child":
        result = globals()["child_" + sys.argv[2]]()
        sys.stdout.flush()
        sys.stderr.write("RESULT " + json.dumps(result) + "\n")
        return 0
    global LIBRARY
    parser = argparse.ArgumentParser()
    parser.add_argument("--library", required=True)
    parser.add_argument("--python", default=sys.executable)
    args, rest = parser.parse_known_args()
    LIBRARY = os.path.abspath(args.library)
    global PYTHON
    PYTHON = args.python
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
