"""The installed tree: `cmake --install` of the build tree into a temporary
prefix, then the C example (examples/c) built against it both ways, with
pkg-config and with find_package(CorvaneEngine), and run headless; the
installed CV01 loads the installed library. The Python package goes where
the target interpreter looks: installed for /usr/local (into a staging folder
seen at /usr/local in a private mount namespace), that interpreter imports it
with no PYTHONPATH.

    install_test.py --build-dir DIR --cmake CMAKE --cc CC --python PYTHON [--cv01] [unittest arguments]
"""
import argparse
import contextlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
from xserver import poll  # noqa: E402
EXAMPLE = os.path.join(SOURCE, "examples", "c")
OPTIONS = None
LIBDIR = "lib"


def run(args, env=None, timeout=120, **kwargs):
    done = subprocess.run(args, env=env, capture_output=True, text=True, timeout=timeout, **kwargs)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(args)} exited with {done.returncode}:\n{done.stdout}\n{done.stderr}")
    return done


def headless(**extra):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "LD_LIBRARY_PATH",
                                                          "CORVANE_LIBRARY", "PKG_CONFIG_PATH")}
    env["CORVANE_DIALOG_ANSWER"] = "no"
    env.update(extra)
    return env


@contextlib.contextmanager
def install_manifest_kept(build_dir):
    """Installs made inside rewrite the build folder's install_manifest.txt;
    the one of the user's own last install (which the uninstall target reads)
    is put back afterwards."""
    manifest = os.path.join(build_dir, "install_manifest.txt")
    saved = None
    if os.path.exists(manifest):
        with open(manifest) as manifest_file:
            saved = manifest_file.read()
    try:
        yield
    finally:
        if saved is not None:
            with open(manifest, "w") as manifest_file:
                manifest_file.write(saved)
        elif os.path.exists(manifest):
            os.remove(manifest)


def mapped_engine(pid):
    """The libCorvaneEngine files that process `pid` has mapped."""
    with open(f"/proc/{pid}/maps") as maps:
        return sorted({os.path.realpath(line.split(None, 5)[5].strip())
                       for line in maps if "libCorvaneEngine" in line and len(line.split(None, 5)) == 6})


def cv01_loaded_engine(program):
    """Starts CV01 (`program --press 1`) headless, waits up to 30 s for it to
    load the engine, ends it; returns the libCorvaneEngine files it had mapped
    and the end of its standard error."""
    process = subprocess.Popen([program, "--press", "1"], env=headless(), stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
    def engine_or_end():
        return "ended" if process.poll() is not None else mapped_engine(process.pid)

    try:
        found = poll(engine_or_end, 30, interval=0.1)
        mapped = found if isinstance(found, list) else []
    finally:
        process.kill()
        _, err = process.communicate()
    return mapped, err[-2000:]


class InstalledTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="corvane-install-")
        cls.prefix = os.path.join(cls.work, "prefix")
        run([OPTIONS.cmake, "--install", OPTIONS.build_dir, "--prefix", cls.prefix])
        cls.libdir = os.path.join(cls.prefix, LIBDIR)
        cls.library = os.path.realpath(os.path.join(cls.libdir, "libCorvaneEngine.so.1.0.0"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def check_example_run(self, program, env):
        """Runs the built example for 60 frames; it must count them and use
        the installed library."""
        process = subprocess.Popen([program, "60"], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   text=True)
        out, err = process.communicate(timeout=60)
        self.assertEqual(process.returncode, 0, err)
        self.assertEqual([line for line in err.splitlines() if "frame" in line],
                         ["frame 55: 2 boxes", "60 frames, 2 boxes"])
        self.assertTrue(out.startswith("init engine...ok\n"), out[:200])
        self.assertEqual(out.count("CreateObject Type0x0.100000y0.100000z10.250000"), 2)
        ldd = run(["ldd", program], env=env).stdout
        self.assertRegex(ldd, r"libCorvaneEngine\.so\.1 => " + re.escape(self.libdir) + r"/libCorvaneEngine\.so\.1 ")

    def test_tree_holds_the_versioned_library_header_and_package_files(self):
        links = {name: os.readlink(os.path.join(self.libdir, name))
                 for name in ("libCorvaneEngine.so", "libCorvaneEngine.so.1")}
        self.assertEqual(links, {"libCorvaneEngine.so": "libCorvaneEngine.so.1",
                                 "libCorvaneEngine.so.1": "libCorvaneEngine.so.1.0.0"})
        self.assertTrue(os.path.isfile(self.library))
        dynamic = run(["readelf", "-d", self.library]).stdout
        self.assertRegex(dynamic, r"\(SONAME\)\s+Library soname: \[libCorvaneEngine\.so\.1\]")
        with open(os.path.join(SOURCE, "include", "CorvaneEngine.h")) as a, \
                open(os.path.join(self.prefix, "include", "CorvaneEngine.h")) as b:
            self.assertEqual(a.read(), b.read())
        for path in (f"{LIBDIR}/pkgconfig/corvane-engine.pc",
                     f"{LIBDIR}/cmake/CorvaneEngine/CorvaneEngineConfig.cmake",
                     f"{LIBDIR}/cmake/CorvaneEngine/CorvaneEngineConfigVersion.cmake"):
            self.assertTrue(os.path.isfile(os.path.join(self.prefix, path)), path)

    def test_pkg_config_flags_build_the_example_against_the_tree(self):
        env = headless(PKG_CONFIG_PATH=os.path.join(self.libdir, "pkgconfig"))
        version = run(["pkg-config", "--modversion", "corvane-engine"], env=env).stdout.strip()
        self.assertEqual(version, "1.0.0")
        flags = run(["pkg-config", "--cflags", "--libs", "corvane-engine"], env=env).stdout.split()
        normalized = [f[:2] + os.path.normpath(f[2:]) if f[:2] in ("-I", "-L") else f for f in flags]
        self.assertEqual(normalized, ["-I" + os.path.join(self.prefix, "include"), "-L" + self.libdir,
                                      "-lCorvaneEngine"])
        program = os.path.join(self.work, "drop_boxes_pc")
        run([OPTIONS.cc, "-std=c11", "-Wall", "-Wextra", "-Wpedantic", "-Werror",
             os.path.join(EXAMPLE, "drop_boxes.c"), "-o", program] + flags, env=env)
        self.check_example_run(program, dict(env, LD_LIBRARY_PATH=self.libdir))
        # Arguments that are not a count of frames get the usage text, and the
        # engine is never started.
        for arguments in (["abc"], ["12x"], [""], ["-5"], [" 7"], ["99999999999999999999"], ["1", "2"]):
            with self.subTest(arguments=arguments):
                done = subprocess.run([program, *arguments], env=dict(env, LD_LIBRARY_PATH=self.libdir),
                                      capture_output=True, text=True, timeout=30)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertEqual(done.stderr, "usage: drop_boxes [FRAMES]   (FRAMES >= 0, 0 for no limit)\n")
                self.assertEqual(done.stdout, "")

    def test_readme_c_quick_start_builds_against_the_tree(self):
        with open(os.path.join(SOURCE, "README.md")) as readme:
            blocks = re.findall(r"```c\n(.*?)```", readme.read(), re.S)
        self.assertTrue(blocks, "README.md has no C quick start")
        env = headless(PKG_CONFIG_PATH=os.path.join(self.libdir, "pkgconfig"))
        flags = run(["pkg-config", "--cflags", "--libs", "corvane-engine"], env=env).stdout.split()
        for number, block in enumerate(blocks):
            source = os.path.join(self.work, f"readme_{number}.c")
            with open(source, "w") as file:
                file.write(block)
            run([OPTIONS.cc, "-std=c11", "-Wall", "-Wextra", "-Werror", source, "-o", source[:-2]] + flags, env=env)

    def test_find_package_gives_the_target_that_builds_the_example(self):
        build = os.path.join(self.work, "example-build")
        env = headless()
        run([OPTIONS.cmake, "-S", EXAMPLE, "-B", build, f"-DCMAKE_PREFIX_PATH={self.prefix}",
             f"-DCMAKE_C_COMPILER={OPTIONS.cc}", "-DCMAKE_C_FLAGS=-Wall -Wextra -Wpedantic -Werror"], env=env)
        with open(os.path.join(build, "CMakeCache.txt")) as cache_file:
            cache = cache_file.read()
        self.assertIn(f"CorvaneEngine_DIR:PATH={self.libdir}/cmake/CorvaneEngine", cache)
        run([OPTIONS.cmake, "--build", build], env=env)
        # No LD_LIBRARY_PATH: the run path that CMake gives the example finds the tree.
        self.check_example_run(os.path.join(build, "drop_boxes"), env)

    def test_installed_python_package_loads_the_installed_library(self):
        site = run([OPTIONS.python, os.path.join(SOURCE, "cmake", "python_site.py"), self.prefix]).stdout.strip()
        self.assertTrue(site.startswith(self.prefix + os.sep), site)
        env = headless(PYTHONPATH=site)
        probe = ("import os, corvane\n"
                 "engine = corvane.load()\n"
                 "print(os.path.realpath(corvane.__file__))\n"
                 "print(os.path.realpath(engine.path))\n")
        # Run from elsewhere than the source tree, with nothing pointing at the library.
        printed = run([OPTIONS.python, "-c", probe], env=env, cwd=self.work).stdout.splitlines()
        self.assertEqual(printed, [os.path.join(site, "corvane", "__init__.py"), self.library])
        # The demo's loop from Python, on the installed package.
        done = run([OPTIONS.python, os.path.join(SOURCE, "examples", "drop_boxes.py"), "60"], env=env,
                   cwd=self.work)
        self.assertIn("60 frames, 2 boxes", done.stderr)

    def test_installed_cv01_loads_the_installed_library(self):
        if not OPTIONS.cv01:
            self.skipTest("CV01 is not built")
        mapped, err = cv01_loaded_engine(os.path.join(self.prefix, "bin", "CV01"))
        self.assertEqual(mapped, [self.library], err)


class InstalledForTheSystemPython(unittest.TestCase):
    """`cmake --install` for the prefix /usr/local, staged with DESTDIR and
    bind-mounted over /usr/local in a private mount namespace: the target
    interpreter (Debian's /usr/bin/python3) imports the package in isolated
    mode (-I: no PYTHONPATH, no user folder) and it loads the library
    installed with it."""

    PROBE = ("import os, sys, corvane\n"
             "engine = corvane.load()\n"
             "print(os.path.realpath(corvane.__file__))\n"
             "print(corvane.__version__)\n"
             "print(engine.init_physics())\n"
             "print(sorted({os.path.realpath(l.split()[5]) for l in open('/proc/self/maps')\n"
             "              if 'libCorvaneEngine' in l and len(l.split()) == 6}))\n")

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="corvane-system-python-")
        cls.stage = os.path.join(cls.work, "stage")
        env = dict(os.environ, DESTDIR=cls.stage)
        cls.installed = run([OPTIONS.cmake, "--install", OPTIONS.build_dir, "--prefix", "/usr/local"], env=env).stdout

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_system_python_imports_the_package_without_pythonpath(self):
        namespace = ["unshare", "--mount", "--propagation", "private"]
        if os.geteuid() != 0:
            namespace.append("--map-root-user")
        script = 'mount --bind "$1" /usr/local && cd / && exec "$2" -I -c "$3"'
        env = headless()
        env.pop("PYTHONPATH", None)
        done = subprocess.run(namespace + ["sh", "-c", script, "sh", os.path.join(self.stage, "usr", "local"),
                                           OPTIONS.python, self.PROBE],
                              env=env, capture_output=True, text=True, timeout=60)
        if done.returncode != 0 and "corvane" not in done.stderr:
            self.skipTest(f"no private mount namespace here: {done.stderr.strip()}")
        self.assertEqual(done.returncode, 0, done.stderr)
        # Without the engine's trace ("init engine...ok", flushed at exit).
        lines = [line for line in done.stdout.splitlines() if not line.startswith("init engine")]
        package, version, init_physics, mapped = lines
        searched = subprocess.run([OPTIONS.python, "-I", "-c", "import sys; print(chr(10).join(sys.path))"],
                                  env=env, capture_output=True, text=True, check=True).stdout.split()
        self.assertIn(os.path.dirname(os.path.dirname(package)), searched,
                      f"{package} is not in a folder that {OPTIONS.python} searches")
        self.assertTrue(package.startswith("/usr/local/"), package)
        with open(os.path.join(SOURCE, "VERSION")) as version_file:
            self.assertEqual(version, version_file.read().strip())
        self.assertEqual(init_physics, "1")
        self.assertEqual(mapped, str(["/usr/local/lib/libCorvaneEngine.so." + version]))


class Uninstall(unittest.TestCase):
    def test_uninstall_target_removes_every_installed_file(self):
        work = tempfile.mkdtemp(prefix="corvane-uninstall-")
        self.addCleanup(shutil.rmtree, work, True)
        prefix = os.path.join(work, "prefix")
        run([OPTIONS.cmake, "--install", OPTIONS.build_dir, "--prefix", prefix])
        with open(os.path.join(OPTIONS.build_dir, "install_manifest.txt")) as manifest:
            installed = manifest.read().split()
        self.assertTrue(installed and all(os.path.lexists(path) for path in installed))
        # An import writes the package's bytecode beside it, which no install
        # listed: the uninstall takes it too.
        package = next(os.path.dirname(path) for path in installed if path.endswith("/corvane/__init__.py"))
        env = dict(os.environ, PYTHONPATH=os.path.dirname(package))
        env.pop("PYTHONDONTWRITEBYTECODE", None)
        run([OPTIONS.python, "-c", "import corvane"], env=env)
        self.assertTrue(os.path.isdir(os.path.join(package, "__pycache__")), "the import wrote no bytecode")
        run([OPTIONS.cmake, "--build", OPTIONS.build_dir, "--target", "uninstall"])
        self.assertEqual([path for path in installed if os.path.lexists(path)], [])
        left = [os.path.join(folder, name) for folder, _, names in os.walk(prefix) for name in names]
        self.assertEqual(left, [])


def parse_options(*required):
    """The options of the install tests, and the names `required` besides;
    returns them and the arguments left for unittest."""
    parser = argparse.ArgumentParser()
    for name in ("--build-dir", "--cmake", "--cc") + required:
        parser.add_argument(name, required=True)
    parser.add_argument("--python", required=True, help="the interpreter the package is installed for")
    parser.add_argument("--cv01", action="store_true")
    return parser.parse_known_args()


def run_tests(build_dir, arguments):
    """Runs the module's tests, keeping the build folder's install manifest."""
    with install_manifest_kept(build_dir):
        program = unittest.main(argv=[sys.argv[0]] + arguments, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


def main():
    global OPTIONS
    OPTIONS, rest = parse_options()
    return run_tests(OPTIONS.build_dir, rest)


if __name__ == "__main__":
    sys.exit(main())
