#!/usr/bin/env python3
"""drop_boxes.py: the CV01 demo's loop from Python.

A first box falls from 10.25 above the ground; every 55th frame another box
with a random rotation and length follows; each frame draws the scene,
presents it and advances the world by two steps of 0.02. The run ends after
FRAMES frames (0: no limit), when the window is closed or Escape is pressed,
or with the 2000th box.

    python3 examples/drop_boxes.py [FRAMES] [--window]

Headless by default: the engine draws offscreen and every message box is
answered No. --window opens the real window on the display (the engine asks
whether to run fullscreen, unless CORVANE_DIALOG_ANSWER answers for you).

The engine writes its trace on standard output; the frames counted go to
standard error, so `python3 examples/drop_boxes.py > /dev/null` shows only
those.
"""
import argparse
import os
import random
import sys

try:
    import corvane
except ImportError:  # run from the source tree: the package is in python/
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "python"))
    import corvane

FRAMES_PER_BOX = 55
LAST_BOX = 2000
DISPLAY_VARIABLES = ("DISPLAY", "WAYLAND_DISPLAY")


def drop_box(engine, rng):
    """Pending position, rotation and size, then one box; its slot or -1."""
    engine.set_obj_pos(0.1, 0.1, 10.25)
    ax, ay, az, turn = rng.random(), rng.random(), rng.random(), rng.random()
    engine.set_obj_rot(ax, ay, az, angle=turn * 360.0)
    engine.set_obj_size(rng.random(), 0.2, 0.2)
    return engine.create_obj_ex(corvane.SHAPE_BOX)


def report(text):
    sys.stdout.flush()
    print(text, file=sys.stderr, flush=True)


def run(engine, frames, rng):
    """The demo's loop; returns (frames run, boxes dropped)."""
    if not engine.init_corvane_engine():
        raise RuntimeError("the engine could not open its window")
    engine.init_physics()
    engine.create_ground()
    boxes = 1 if drop_box(engine, rng) >= 0 else 0
    frame = 0
    while not engine.is_shutdown() and (frames == 0 or frame < frames):
        frame += 1
        engine.begin_scene()
        engine.draw_ground()
        if frame % FRAMES_PER_BOX == 0:
            if drop_box(engine, rng) >= 0:
                boxes += 1
            report(f"frame {frame}: {boxes} boxes")
            if boxes == LAST_BOX:
                engine.shutdown()
        engine.draw_objs()
        engine.render()
        engine.simulation_step(0)
        engine.simulation_step(0)
    engine.shutdown()
    return frame, boxes


def main(argv=None):
    parser = argparse.ArgumentParser(description="Drops boxes as the CV01 demo does.")
    parser.add_argument("frames", nargs="?", type=int, default=330,
                        help="frames to run, 0 for no limit (default 330)")
    parser.add_argument("--window", action="store_true",
                        help="open the engine window on the display instead of drawing offscreen")
    args = parser.parse_args(argv)
    if args.frames < 0:
        parser.error("FRAMES must be 0 or more")
    if args.window:
        if not any(os.environ.get(name) for name in DISPLAY_VARIABLES):
            parser.error("--window needs a display (DISPLAY or WAYLAND_DISPLAY)")
    else:
        # Read by the engine when it opens its window: no display, offscreen.
        for name in DISPLAY_VARIABLES:
            os.environ.pop(name, None)
        os.environ.setdefault("CORVANE_DIALOG_ANSWER", "no")

    try:
        engine = corvane.engine()
    except corvane.LibraryNotFound as error:
        print(f"drop_boxes.py: {error}", file=sys.stderr)
        return 1
    try:
        frames, boxes = run(engine, args.frames, random.Random(1))
    except RuntimeError as error:
        report(f"drop_boxes.py: {error}")
        return 1
    report(f"{frames} frames, {boxes} boxes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
