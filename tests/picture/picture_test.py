"""scripts/make-picture.sh draws the engine's fixed scene headless and writes a
PNG that shows what a user sees: a dark blue background, the teal ground,
yellow lit objects and their darker shadows. The picture is a steady-state
frame, the one the window shows from the second frame on (the engine lights
the first frame after a camera move from the previous view), and the README's
picture (docs/images/scene.png) must be that same output.

    picture_test.py --program PATH/corvane_scene_picture --output OUT.png
"""
import argparse
import collections
import os
import subprocess
import sys
import unittest

from png_reader import read_png

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(SOURCE, "scripts", "make-picture.sh")
README_PICTURE = os.path.join(SOURCE, "docs", "images", "scene.png")
OPTIONS = None


def colour_class(pixel):
    """What a pixel shows, from the engine's colours: clear colour (0, 0, 0.3),
    ground (0.1, 0.3, 0.3), shadow 65 % of the ground, objects yellow (red =
    green, no blue) in any shade of the light."""
    r, g, b = pixel
    if r < 8 and g < 8 and 60 <= b <= 95:
        return "background"
    if abs(r - 26) <= 6 and abs(g - 76) <= 8 and abs(b - 76) <= 8:
        return "ground"
    if abs(r - 17) <= 5 and abs(g - 50) <= 6 and abs(b - 50) <= 6:
        return "shadow"
    if r >= 40 and g >= 40 and abs(r - g) <= 12 and b <= 20:
        return "object"
    return "other"


class ScenePicture(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if os.path.exists(OPTIONS.output):
            os.remove(OPTIONS.output)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        cls.run_result = subprocess.run([SCRIPT, "--program", OPTIONS.program, OPTIONS.output], env=env,
                                        capture_output=True, text=True, timeout=120)
        cls.picture = read_png(OPTIONS.output) if cls.run_result.returncode == 0 else None

    def setUp(self):
        self.assertEqual(self.run_result.returncode, 0, self.run_result.stderr)
        self.assertEqual(self.run_result.stdout, "", "the engine's trace should be dropped by the script")

    def test_picture_shows_background_ground_lit_objects_and_shadows(self):
        width, height, rows = self.picture
        self.assertEqual((width, height), (640, 480))
        classes = [[colour_class(p) for p in row] for row in rows]
        share = collections.Counter(c for row in classes for c in row)
        share = {k: n / (width * height) for k, n in share.items()}
        self.assertLess(share.get("other", 0), 0.01, f"unexpected colours: {share}")
        self.assertGreater(share.get("background", 0), 0.03, share)
        self.assertGreater(share.get("ground", 0), 0.30, share)
        self.assertGreater(share.get("object", 0), 0.05, share)
        self.assertGreater(share.get("shadow", 0), 0.005, share)
        # Above the horizon only the clear colour; the bottom edge is ground.
        self.assertEqual(set(classes[0]), {"background"})
        self.assertGreater(classes[-1].count("ground"), width // 2)
        # Lit, not flat: the faces of the objects show a range of shades.
        shades = [p[0] for row in rows for p in row if colour_class(p) == "object"]
        self.assertGreater(max(shades), 180)
        self.assertLess(min(shades), 100)
        # Every shadow lies on the ground, below the horizon.
        horizon = max(y for y, row in enumerate(classes) if "background" in row)
        self.assertTrue(all("shadow" not in row for row in classes[:horizon + 1]))

    def draw(self, warm_up_frames):
        """The program's picture after the given number of warm-up frames."""
        output = os.path.splitext(OPTIONS.output)[0] + f"-warm-up-{warm_up_frames}.png"
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        run = subprocess.run([OPTIONS.program, "--warm-up", str(warm_up_frames), output], env=env,
                             capture_output=True, text=True, timeout=120)
        self.assertEqual(run.returncode, 0, run.stderr)
        return read_png(output)

    def test_picture_is_the_steady_state_frame(self):
        # The script's picture is the frame after one warm-up frame; one more
        # frame changes no pixel, while the very first frame (light placed in
        # the view before the camera moved) differs in a large part.
        _, _, rows = self.picture
        _, _, later = self.draw(2)
        _, _, first = self.draw(0)
        differing_later = sum(a != b for row, other in zip(rows, later) for a, b in zip(row, other))
        differing_first = sum(a != b for row, other in zip(rows, first) for a, b in zip(row, other))
        self.assertEqual(differing_later, 0, "the picture is not the frame the window keeps showing")
        self.assertGreater(differing_first, 10000, "the first frame should be lit from the previous view")

    def test_readme_picture_is_this_output(self):
        width, height, rows = self.picture
        committed_width, committed_height, committed = read_png(README_PICTURE)
        self.assertEqual((committed_width, committed_height), (width, height))
        differing = sum(colour_class(a) != colour_class(b)
                        for row, committed_row in zip(rows, committed) for a, b in zip(row, committed_row))
        self.assertLess(differing / (width * height), 0.03,
                        "docs/images/scene.png no longer shows the engine's output: "
                        "run scripts/make-picture.sh to draw it again")
        # Shade by shade too: a picture lit as the window is not lit (the
        # first frame's light) differs in about a sixth of its pixels.
        shaded_differently = sum(max(abs(x - y) for x, y in zip(a, b)) > 8
                                 for row, committed_row in zip(rows, committed) for a, b in zip(row, committed_row))
        self.assertLess(shaded_differently / (width * height), 0.01,
                        "docs/images/scene.png is not lit as the window shows the scene: "
                        "run scripts/make-picture.sh to draw it again")
        with open(os.path.join(SOURCE, "README.md")) as readme:
            self.assertTrue("](docs/images/scene.png)" in readme.read(), "README.md does not show the picture")


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--output", required=True)
    OPTIONS, rest = parser.parse_known_args()
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
