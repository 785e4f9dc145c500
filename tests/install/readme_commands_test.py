"""The README's commands for setting up, building, installing and packaging,
taken from README.md and run as written where that is cheap: the demo
command in a scratch copy of the source tree (with its build replaced by a
stub of CV01) followed by the by-hand configure, which must find the tests;
the C example built against the build tree; the install into a home folder,
after which pkg-config and Debian's python3 find the engine. Every other
command of those sections must be named in COMMANDS with the test that runs
it or the reason it is not run, so that a command added to the README is
either run or accounted for.

    readme_commands_test.py --build-dir DIR [unittest arguments]
"""
import argparse
import os
import re
import shutil
import stat
import sys
import tempfile
import unittest

from install_test import headless, run, run_tests

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OPTIONS = None
with open(os.path.join(SOURCE, "VERSION")) as version_file:
    VERSION = version_file.read().strip()

# The README sections whose commands are checked here.
SECTIONS = ("Set-up on a fresh Debian 12 machine", "Building by hand", "How long a run takes", "Installing",
            "Debian package")
RUN_HERE = "run by this test"
# Every command of those sections: how it is run.
COMMANDS = {
    "scripts/run-demo.sh": "the form waits for a person; without a display it is CV01's no-display line "
                           "(demo tests)",
    "scripts/run-demo.sh --press 1": RUN_HERE + " (with the build replaced by a stub of CV01)",
    "scripts/run-tests.sh": "the whole suite: the integrator's run",
    "scripts/prepare-ode.sh": RUN_HERE + " (ODE is in the cache already: it prints where)",
    "cmake -S . -B build": RUN_HERE,
    'cmake --build build -j"$(nproc)"': "a whole build: every ctest run comes after it",
    "ctest --test-dir build --output-on-failure": "the whole suite; here `ctest -N` lists it after the configure",
    "CORVANE_DIALOG_ANSWER=no build/demo/CV01 --press 1 > /dev/null": "one and a half hours or more; the demo "
                                                                       "tests run CV01 --press",
    'cmake -S examples/c -B build-example -DCMAKE_PREFIX_PATH="$PWD/build"': RUN_HERE,
    "cmake --build build-example": RUN_HERE,
    "build-example/drop_boxes 330 > /dev/null": RUN_HERE,
    "sudo cmake --install build": "install.tree_and_examples (an install for /usr/local, seen there in a "
                                  "private mount namespace)",
    "sudo ldconfig": "changes the machine; the tests find the library by its run path or path",
    "/usr/bin/python3 -c 'import corvane; print(corvane.__version__)'": "install.tree_and_examples (Debian's "
                                                                         "python3 imports it in isolated mode)",
    'cmake --install build --prefix "$HOME/.local"': RUN_HERE + " (HOME a scratch folder)",
    'export PKG_CONFIG_PATH="$HOME/.local/lib/pkgconfig" CMAKE_PREFIX_PATH="$HOME/.local"': RUN_HERE,
    'export LD_LIBRARY_PATH="$HOME/.local/lib"': RUN_HERE,
    "sudo cmake --build build --target uninstall": "install.tree_and_examples (the uninstall target)",
    "cmake --build build --target package": "install.debian_package (cpack with the same configuration)",
    f"sudo apt install ./build/corvane-engine_{VERSION}_amd64.deb": "changes the machine; install.debian_package "
                                                                    "unpacks the package into a throwaway root",
    "sudo apt remove corvane-engine": "changes the machine",
}


def readme_blocks():
    """{section title: [block, ...]}, each block the list of command lines of
    one indented code block, trailing comments removed."""
    with open(os.path.join(SOURCE, "README.md")) as readme:
        lines = readme.read().splitlines()
    sections, title, previous = {}, None, ""
    block = None
    for line in lines + [""]:
        if line.startswith("#"):
            title = line.lstrip("#").strip()
        elif line.startswith("    ") and (block is not None or previous.strip() == ""):
            if block is None:
                block = []
                sections.setdefault(title, []).append(block)
            command = re.sub(r"\s+#\s.*$", "", line.strip())
            if command:
                block.append(command)
            previous = line
            continue
        block = None
        previous = line
    return sections


def section_blocks(sections, name):
    return [block for title, blocks in sections.items() if title.startswith(name) for block in blocks]


def block_with(sections, name, command):
    """The block of section `name` that holds `command`."""
    for block in section_blocks(sections, name):
        if command in block:
            return block
    raise AssertionError(f"README.md: no block with `{command}` in the section {name!r}")


def bash(commands, cwd, env, timeout=300):
    script = "set -euo pipefail\n" + "\n".join(commands) + "\n"
    return run(["bash", "-c", script], env=env, cwd=cwd, timeout=timeout)


def scratch_tree(into):
    """A copy of the source tree without build folders."""
    ignored = shutil.ignore_patterns(".git", "build*", "__pycache__", "*.egg-info")
    shutil.copytree(SOURCE, into, ignore=ignored, symlinks=True)
    return into


class ReadmeCommands(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sections = readme_blocks()

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="corvane-readme-")
        self.addCleanup(shutil.rmtree, self.work, True)

    def test_every_command_is_run_or_accounted_for(self):
        found = []
        for name in SECTIONS:
            blocks = section_blocks(self.sections, name)
            with self.subTest(section=name):
                self.assertTrue(blocks, f"README.md has no section {name!r} with commands")
            for block in blocks:
                for command in block:
                    found.append(command)
                    with self.subTest(section=name, command=command):
                        self.assertIn(command, COMMANDS, "a README command that no test runs or accounts for")
        for command in COMMANDS:
            with self.subTest(listed=command):
                self.assertIn(command, found, "listed here but no longer in the README")

    def test_demo_command_leaves_build_to_the_by_hand_defaults(self):
        tree = scratch_tree(os.path.join(self.work, "tree"))
        # `cmake --build` (the demo's long build) makes a stub CV01 that notes
        # its arguments; configuring is real.
        shims = os.path.join(self.work, "shims")
        os.mkdir(shims)
        shim = os.path.join(shims, "cmake")
        with open(shim, "w") as file:
            file.write("#!/bin/sh\n"
                       'if [ "$1" = --build ]; then\n'
                       # A build preset's folder is CMakePresets.json's
                       # binaryDir: build/ for default, build-NAME for the rest.
                       '  dir="$2"\n'
                       '  if [ "$2" = --preset ]; then\n'
                       '    case "$3" in default) dir=build ;; *) dir="build-$3" ;; esac\n'
                       '  fi\n'
                       '  mkdir -p "$dir/demo"\n'
                       '  printf \'#!/bin/sh\\necho "$*" > "$(dirname "$0")/ran"\\n\' > "$dir/demo/CV01"\n'
                       '  chmod +x "$dir/demo/CV01"\n'
                       "  exit 0\n"
                       "fi\n"
                       f'exec "{shutil.which("cmake")}" "$@"\n')
        os.chmod(shim, os.stat(shim).st_mode | stat.S_IXUSR)
        env = headless(PATH=shims + os.pathsep + os.environ["PATH"])
        env.pop("CORVANE_DEMO_BUILD_DIR", None)
        demo = "scripts/run-demo.sh --press 1"
        block_with(self.sections, SECTIONS[0], demo)
        bash([demo], tree, env)
        demo_builds = [name for name in os.listdir(tree) if os.path.isfile(os.path.join(tree, name, "demo", "ran"))]
        self.assertEqual(len(demo_builds), 1, demo_builds)
        with open(os.path.join(tree, demo_builds[0], "demo", "ran")) as ran:
            self.assertEqual(ran.read().strip(), "--press 1")

        by_hand = block_with(self.sections, "Building by hand", "cmake -S . -B build")
        bash(by_hand[:by_hand.index("cmake -S . -B build") + 1], tree, env)
        listed = run(["ctest", "--test-dir", os.path.join(tree, "build"), "-N"], env=env).stdout
        count = re.search(r"Total Tests: (\d+)", listed)
        self.assertTrue(count and int(count.group(1)) > 0, listed[-500:])
        self.assertNotEqual(demo_builds[0], "build", "the demo command and building by hand share build/")

    def test_example_builds_against_the_build_tree(self):
        os.symlink(os.path.join(SOURCE, "examples"), os.path.join(self.work, "examples"))
        os.symlink(OPTIONS.build_dir, os.path.join(self.work, "build"))
        block = block_with(self.sections, "Building by hand", "cmake --build build-example")
        bash(block, self.work, headless())
        program = os.path.join(self.work, "build-example", "drop_boxes")
        library = os.path.join(os.path.realpath(OPTIONS.build_dir), "engine", "libCorvaneEngine.so.1")
        self.assertIn(f"libCorvaneEngine.so.1 => {library} ", run(["ldd", program]).stdout)
        with open(os.path.join(self.work, "build-example", "CMakeCache.txt")) as cache:
            self.assertIn(f"CorvaneEngine_DIR:PATH={os.path.join(self.work, 'build')}", cache.read())

    def test_install_into_a_home_folder_is_found_by_pkg_config_and_python(self):
        os.symlink(OPTIONS.build_dir, os.path.join(self.work, "build"))
        home = os.path.join(self.work, "home")
        os.mkdir(home)
        block = block_with(self.sections, "Installing", 'cmake --install build --prefix "$HOME/.local"')
        env = headless(HOME=home)
        env.pop("PYTHONPATH", None)
        probe = ["pkg-config --modversion corvane-engine",
                 "/usr/bin/python3 -c 'import os, corvane; print(os.path.realpath(corvane.load().path))'"]
        printed = bash(block + probe, self.work, env).stdout.splitlines()
        printed = [line for line in printed if not line.startswith("--") and not line.startswith("init engine")]
        self.assertEqual(printed[-2:], [VERSION, os.path.realpath(os.path.join(home, ".local", "lib",
                                                                               "libCorvaneEngine.so." + VERSION))])


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    OPTIONS, rest = parser.parse_known_args()
    return run_tests(OPTIONS.build_dir, rest)


if __name__ == "__main__":
    sys.exit(main())
