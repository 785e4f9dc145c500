"""Runs the README's examples exactly as written (each code block taken from
README.md, the Python window loop from docs/python.md): the C and Python
quick starts end by themselves, headless even
when a display is named, print on standard error exactly what the README
says they print, and save a PNG of the scene; with --window they draw in the
window and print the same. The window loops run on a private Xvfb until
Escape. The time limits are generous: on a loaded machine a run of
200 frames may take minutes.

    readme_examples_test.py --library PATH/libCorvaneEngine.so --cc CC
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
sys.path.insert(0, os.path.join(SOURCE, "tests", "picture"))
from png_reader import read_png  # noqa: E402
from xserver import XServer  # noqa: E402

OPTIONS = None


def readme(page="README.md"):
    with open(os.path.join(SOURCE, page)) as file:
        return file.read()


def code_blocks(language, page="README.md"):
    return re.findall(r"```" + language + r"\n(.*?)```", readme(page), re.S)


def printed_after(command, page="README.md"):
    """The indented lines that `page` shows after `command`'s "prints, on
    standard error" paragraph."""
    text = readme(page)
    at = text.index("    " + command + "\n")
    block = re.search(r"prints, on standard error[^\n]*\n(?:[^\n]+\n)*?\n((?:    [^\n]*\n)+)", text[at:])
    return "".join(line[4:] + "\n" for line in block.group(1).splitlines())


class Examples(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="corvane-readme-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.library = os.path.abspath(OPTIONS.library)

    def environment(self, display=None):
        """A user's environment: no answers preset, the library found through
        the variables a user sets; `display` names an X server (or one that
        is not there)."""
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "CORVANE_DIALOG_ANSWER", "CORVANE_LIBRARY")}
        env["LD_LIBRARY_PATH"] = os.path.dirname(self.library)
        env["CORVANE_LIBRARY"] = self.library
        env["PYTHONPATH"] = os.path.join(SOURCE, "python")
        env["PYTHONDONTWRITEBYTECODE"] = "1"
        if display:
            env["DISPLAY"] = display
        return env

    def build_c(self, block, name):
        source = os.path.join(self.work, name + ".c")
        with open(source, "w") as file:
            file.write(block)
        program = os.path.join(self.work, name)
        subprocess.run([OPTIONS.cc, "-std=c11", "-Wall", "-Wextra", "-Werror", source, "-o", program,
                        "-I" + os.path.join(SOURCE, "include"), "-L" + os.path.dirname(self.library),
                        "-lCorvaneEngine"], check=True, capture_output=True, timeout=600)
        return program

    def write_python(self, block, name):
        path = os.path.join(self.work, name + ".py")
        with open(path, "w") as file:
            file.write(block)
        return path

    def check_quick_start(self, command, expected, env):
        """Runs the quick start in an empty folder, as the README runs it
        (standard output to /dev/null); checks what it prints and the PNG."""
        frame = os.path.join(self.work, "frame.png")
        if os.path.exists(frame):
            os.remove(frame)
        run = subprocess.run(command, cwd=self.work, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             text=True, timeout=600)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stderr, expected)
        width, height, rows = read_png(frame)
        self.assertEqual((width, height), (640, 480))
        colours = {pixel for row in rows for pixel in row}
        self.assertIn((0, 0, 76), colours, "the dark blue sky is there")
        self.assertTrue(any(r > 100 and g > 100 and b < 30 for r, g, b in colours), "a yellow box is there")

    def test_c_quick_start_runs_headless_and_prints_what_the_readme_shows(self):
        program = self.build_c(code_blocks("c")[0], "hello")
        expected = printed_after("./hello > /dev/null     # the engine's trace goes to standard output")
        self.assertIn("before: position (0.100, 0.100, 10.250)", expected)
        # Headless even with a display named (one that is not there: using
        # it would add the engine's line about it).
        self.check_quick_start([program], expected, self.environment(display=":9737"))

    def test_python_quick_start_runs_headless_and_prints_what_the_readme_shows(self):
        script = self.write_python(code_blocks("python")[0], "hello")
        expected = printed_after("PYTHONPATH=python python3 hello.py > /dev/null")
        self.assertIn("asleep: True", expected)
        self.check_quick_start([sys.executable, script], expected, self.environment(display=":9737"))

    def test_quick_starts_in_the_window_and_window_loops_until_escape(self):
        c_hello = self.build_c(code_blocks("c")[0], "hello")
        c_loop = self.build_c(code_blocks("c")[1], "loop")
        py_hello = self.write_python(code_blocks("python")[0], "hello")
        py_loop = self.write_python(code_blocks("python", "docs/python.md")[0], "loop")
        expected_c = printed_after("./hello > /dev/null     # the engine's trace goes to standard output")
        expected_py = printed_after("PYTHONPATH=python python3 hello.py > /dev/null")
        with XServer() as x:
            env = dict(self.environment(display=x.display), CORVANE_DIALOG_ANSWER="no")
            with self.subTest("C quick start --window"):
                self.check_quick_start([c_hello, "--window"], expected_c, env)
            with self.subTest("Python quick start --window"):
                self.check_quick_start([sys.executable, py_hello, "--window"], expected_py, env)
            for what, command in (("C window loop", [c_loop]), ("Python window loop", [sys.executable, py_loop])):
                with self.subTest(what):
                    process = subprocess.Popen(command, cwd=self.work, env=env, stdout=subprocess.DEVNULL,
                                               stderr=subprocess.PIPE, text=True)
                    try:
                        window = x.window_of(process.pid, timeout=180)
                        self.assertIsNotNone(window, "no window on the display")
                        self.assertIsNone(process.poll(), "the loop ended before Escape")
                        # Escape counts only in a frame that finds no message
                        # waiting: on a loaded machine a press may pass unseen,
                        # as a person's may, so press it until the loop ends.
                        for _ in range(20):
                            x.key(window, "Escape", hold=1.0)
                            try:
                                process.wait(timeout=15)
                                break
                            except subprocess.TimeoutExpired:
                                pass
                        _, err = process.communicate(timeout=300)
                    finally:
                        if process.poll() is None:
                            process.kill()
                            process.communicate()
                    self.assertEqual(process.returncode, 0, err)


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("--library", required=True)
    parser.add_argument("--cc", default="cc")
    OPTIONS, rest = parser.parse_known_args()
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
