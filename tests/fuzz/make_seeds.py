#!/usr/bin/env python3
"""Writes the fuzzer's seed corpus (tests/fuzz/corpus/): a few call
sequences a real caller makes, in the second input form of
CallSequenceFuzzer.cpp (first byte 0xF7; every export by its ordinal, from
the interface's description), for the fuzzer to start from. Run it again
after changing the format."""
import importlib
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, os.pardir, "scripts"))
FUNCTIONS = importlib.import_module("generate-bindings").read_description().by_ordinal
SECOND_FORM = b"\xf7"
# The exports by ordinal (0 is ordinal 1), then the fuzzer's own operations.
OPS = {name: n for n, name in enumerate([f.name for f in FUNCTIONS]
                                        + ["post", "fail", "ticks", "spawnMany", "steps", "spawnShapes"])}
KEYDOWN, CLOSE, F1 = 0, 2, 1  # PostEvent choices: 0 key down (then 1 = F1, 0 = Escape), 2 close
FAILABLE = ["RegisterClass", "UnregisterClass", "ChangeDisplaySettings", "CreateWindowEx", "DestroyWindow",
            "GetDC", "ReleaseDC", "ChoosePixelFormat", "SetPixelFormat", "CreateGlContext", "MakeCurrent",
            "MakeCurrentNone", "DeleteGlContext"]


# A buffer argument: none, empty, short, as large as needed, large; a
# capacity: the buffer's own, zero, negative, INT_MAX for a large buffer; a
# path: none, "", a new file, the same file, the folder, a missing folder,
# too long, a symbolic link.
NEEDED, LARGE = b"\x03", b"\x04"
OWN, MAXIMUM = b"\x00", b"\x03"
NEW_FILE, SAME_FILE, LINK = b"\x02", b"\x03", b"\x07"


def f(x):
    return bytes([0xA0]) + struct.pack("<f", x)


def i(n):
    return bytes([0xC0]) + struct.pack("<i", n)


def op(name, *args):
    return bytes([OPS[name]]) + b"".join(args)


def seed(data):
    return SECOND_FORM + data


def frame(steps=2):
    return (op("cvIsShutdown") + op("cvBeginScene") + op("cvDrawGround") + op("cvDrawObjs") + op("cvRender")
            + b"".join(op("cvSimulationStep", i(0)) for _ in range(steps)))


def spawn_box(length):
    return (op("cvSetObjPos", f(0.1), f(0.1), f(10.25)) + op("cvSetObjRot", f(0.3), f(0.6), f(0.2), f(120.0))
            + op("cvSetObjSize", f(length), f(0.2), f(0.2)) + op("cvCreateObjEx", i(0)))


SEEDS = {
    # Shapes the limits take, ordinary ones, dropped near the ground.
    "ordinary_shapes_on_the_ground": op("cvInitPhysics") + op("cvCreateGround")
    + op("spawnShapes", b"\x03", b"\x00\x06\x06\x06\x00\x00\x10\x00\x00\x00",
         b"\x01\x06\x06\x06\x20\x00\x20\x00\x00\x00", b"\x02\x05\x07\x05\xe0\x00\x30\x01\x00\x40",
         b"\x00\x07\x06\x08\x00\x20\x40\x00\x01\x20")
    + op("steps", b"\x1f") * 8,
    # Poles and rods stuck into the ground at a slant: long, thin, light
    # bodies in deep contact, where a stiff solve turns first.
    "poles_through_the_ground": op("cvInitPhysics") + op("cvCreateGround")
    + op("cvCreateObj", i(0), f(0), f(0), f(0), f(1), f(0), f(0), f(0.3), f(0.5), f(0.5), f(10))
    + op("cvCreateObj", i(2), f(3), f(0), f(0.5), f(1), f(0), f(0), f(0.3), f(0.1), f(20), f(0))
    + op("steps", b"\x1f") * 16,
    "read_back_and_frames": op("InitCorvaneEngine", b"\x00") + op("cvInitPhysics") + op("cvCreateGround")
    + op("cvCreateObj", i(0), f(0), f(0), f(1), f(0), f(0), f(1), f(0.5), f(1), f(1), f(1))
    + op("cvCreateObj", i(2), f(1), f(0), f(3), f(1), f(0), f(0), f(0.3), f(0.5), f(1), f(0))
    + op("steps", b"\x10") + op("cvGetObjCount") + op("cvGetObjShape", i(1)) + op("cvIsObjAsleep", i(0))
    + op("cvGetObjPose", i(0), b"\x01") + op("cvGetObjVelocity", i(1), b"\x01")
    + op("cvGetAllPoses", NEEDED, OWN) + op("cvGetAllPoses", LARGE, MAXIMUM)
    + op("cvBeginScene") + op("cvDrawGround") + op("cvDrawObjs") + op("cvGetFrameWidth") + op("cvGetFrameHeight")
    + op("cvReadFrame", NEEDED, OWN) + op("cvSaveFrame", NEW_FILE) + op("cvSaveFrame", SAME_FILE)
    + op("cvSaveFrame", LINK) + op("cvRender") + op("cvSetCameraUp", f(0), f(0), f(1))
    + op("cvGetObjPose", i(10000), b"\x01") + op("cvGetRefusalCount") + op("cvGetLastRefusal", b"\x02\x05", OWN)
    + op("cvShutdown"),
    "demo_run": op("InitCorvaneEngine", b"\x00") + op("cvInitPhysics") + op("cvCreateGround") + spawn_box(0.7)
    + frame() * 4 + spawn_box(0.3) + frame() * 4 + op("cvShutdown"),
    "shapes_and_forces": op("cvInitPhysics") + op("cvCreateGround")
    + op("cvCreateObj", i(0), f(0), f(0), f(1), f(0), f(0), f(1), f(0.5), f(1), f(1), f(1))
    + op("cvCreateObj", i(1), f(2), f(0), f(3), f(1), f(0), f(0), f(0), f(1), f(0), f(0))
    + op("cvCreateObj", i(2), f(0), f(2), f(2), f(0), f(1), f(0), f(1), f(0.5), f(1), f(0))
    + op("cvSetDensity", f(2.0)) + op("cvAddForce", i(1), f(0), f(5), f(0)) + op("cvAddForcex", i(7), f(1), f(0), f(0))
    + op("steps", b"\x1f") + op("cvSetCameraPos", f(0), f(8), f(3)) + op("cvIncCameraPos", f(1), f(1), f(1)),
    "a_few_at_once": op("cvInitPhysics") + op("cvCreateGround") + op("spawnMany", b"\x00", b"\x0c")
    + op("steps", b"\x02") + op("cvAddForce", i(0), f(0), f(0), f(3)) + op("steps", b"\x01"),
    "toggle_with_faults": op("InitCorvaneEngine", b"\x01") + op("post", bytes([KEYDOWN, F1])) + op("cvRender")
    + op("cvRender") + op("fail", bytes([FAILABLE.index("GetDC")])) + op("post", bytes([KEYDOWN, F1])) + op("cvRender")
    + op("cvRender") + op("cvShutdown") + op("fail", bytes([FAILABLE.index("GetDC")])) + op("InitCorvaneEngine", b"\x00")
    + op("post", bytes([CLOSE])) + op("cvRender") + op("cvRender") + op("cvRender"),
    "hostile_values": op("cvInitPhysics") + op("cvCreateGround")
    + op("cvCreateObj", i(0), f(0), f(0), f(1), f(0), f(0), f(1), f(0), f(1e-30), f(1), f(1))
    + op("cvCreateObj", i(2), f(1e38), f(0), f(1), f(0), f(0), f(1), f(0), f(1), f(1e38), f(1))
    + op("cvCreateObj", i(1), f(0), f(0), f(1), f(0), f(0), f(1), f(0), f(1), f(1), f(1))
    + op("cvAddForce", i(0), f(3e38), f(0), f(0)) + op("cvSetDensity", f(1e-45)) + op("steps", b"\x05"),
    # Single precision's edges: a tiny box at the default density, a box at
    # 2^25, a hard push on a resting box, a huge sphere and axis.
    "single_precision_edges": op("cvInitPhysics") + op("cvCreateGround")
    + op("cvCreateObj", i(0), f(0), f(0), f(0.001), f(0), f(0), f(1), f(0), f(0.002), f(0.002), f(0.002))
    + op("cvCreateObj", i(0), f(33554432.0), f(0), f(0.5), f(0), f(0), f(1), f(0), f(1), f(1), f(1))
    + op("cvCreateObj", i(0), f(5), f(0), f(0.5), f(2e19), f(0), f(0), f(0.5), f(1), f(1), f(1))
    + op("cvCreateObj", i(1), f(-50000), f(0), f(15000), f(0), f(0), f(1), f(0), f(30000), f(0), f(0))
    + op("cvAddForce", i(2), f(1e9), f(0), f(0)) + op("steps", b"\x1f") + op("steps", b"\x1f"),
}

for name, data in SEEDS.items():
    with open(os.path.join(HERE, "corpus", name), "wb") as out:
        out.write(seed(data))
