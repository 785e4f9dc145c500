"""The Debian package: `cpack` in the build folder makes
corvane-engine_<version>_amd64.deb; its fields, control files, contents and
dependencies are checked, it is unpacked into a throwaway root (dpkg -x),
and the C example (examples/c) is built against that root with pkg-config
(PKG_CONFIG_LIBDIR and PKG_CONFIG_SYSROOT_DIR) and with CMake
(CMAKE_PREFIX_PATH) and run headless; Debian's python3 imports the package's
corvane and CV01 loads the package's library. Last, lintian reports no
error.

    debian_package_test.py --build-dir DIR --cmake CMAKE --cpack CPACK --cc CC --python PYTHON [--cv01]
"""
import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from install_test import cv01_loaded_engine, headless, parse_options, run, run_tests

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXAMPLE = os.path.join(SOURCE, "examples", "c")
OPTIONS = None
with open(os.path.join(SOURCE, "VERSION")) as version_file:
    VERSION = version_file.read().strip()
SONAME = "libCorvaneEngine.so." + VERSION.split(".")[0]

# What the package holds, under its root: (path, what it is).
CONTENTS = [
    ("usr/lib/libCorvaneEngine.so." + VERSION, "file"),
    ("usr/lib/" + SONAME, "link to libCorvaneEngine.so." + VERSION),
    ("usr/lib/libCorvaneEngine.so", "link to " + SONAME),
    ("usr/include/CorvaneEngine.h", "file"),
    ("usr/lib/pkgconfig/corvane-engine.pc", "file"),
    ("usr/lib/cmake/CorvaneEngine/CorvaneEngineConfig.cmake", "file"),
    ("usr/lib/cmake/CorvaneEngine/CorvaneEngineConfigVersion.cmake", "file"),
    ("usr/lib/cmake/CorvaneEngine/CorvaneEngineTargets.cmake", "file"),
    ("usr/lib/python3/dist-packages/corvane/__init__.py", "file"),
    ("usr/lib/python3/dist-packages/corvane/installed_location.py", "file"),
    ("usr/share/doc/corvane-engine/copyright", "file"),
    ("usr/share/doc/corvane-engine/changelog.gz", "file"),
]


def owning_package(path):
    """The Debian package that installed `path` (as the loader found it), or
    None; /lib and /usr/lib are one folder on Debian 12."""
    candidates = [path, os.path.realpath(path)]
    candidates += [re.sub(r"^/usr/lib/", "/lib/", p) for p in candidates]
    candidates += [re.sub(r"^/lib/", "/usr/lib/", p) for p in candidates]
    for candidate in dict.fromkeys(candidates):
        done = subprocess.run(["dpkg", "-S", candidate], capture_output=True, text=True)
        if done.returncode == 0:
            return done.stdout.split(":")[0].strip()
    return None


def needed_libraries(binary):
    """The sonames that `binary` links (readelf NEEDED)."""
    dynamic = run(["readelf", "-d", binary]).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[(.+?)\]", dynamic)


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="corvane-deb-")
        run([OPTIONS.cpack, "--config", os.path.join(OPTIONS.build_dir, "CPackConfig.cmake"), "-B", cls.work],
            timeout=900, cwd=cls.work)
        cls.package = os.path.join(cls.work, f"corvane-engine_{VERSION}_amd64.deb")
        cls.root = os.path.join(cls.work, "root")
        cls.control = os.path.join(cls.work, "control")
        if os.path.isfile(cls.package):
            run(["dpkg-deb", "-x", cls.package, cls.root])
            run(["dpkg-deb", "-e", cls.package, cls.control])
        cls.libdir = os.path.join(cls.root, "usr", "lib")
        cls.library = os.path.join(cls.libdir, "libCorvaneEngine.so." + VERSION)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def setUp(self):
        self.assertTrue(os.path.isfile(self.package), f"no {os.path.basename(self.package)} among "
                        f"{[os.path.basename(p) for p in glob.glob(os.path.join(self.work, '*.deb'))]}")

    def field(self, name):
        return run(["dpkg-deb", "-f", self.package, name]).stdout.strip()

    def check_example_run(self, program, env):
        """Runs the built example for 60 frames headless: it must end well and
        use the library in the package's root."""
        done = subprocess.run([program, "60"], env=env, capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertTrue(done.stdout.startswith("init engine...ok\n"), done.stdout[:200])
        ldd = run(["ldd", program], env=env).stdout
        self.assertRegex(ldd, re.escape(SONAME) + r" => " + re.escape(self.libdir) + "/" + re.escape(SONAME) + " ")

    def test_name_fields_and_control_files(self):
        for name, expected in (("Package", "corvane-engine"), ("Version", VERSION), ("Architecture", "amd64"),
                               ("Section", "libs")):
            with self.subTest(field=name):
                self.assertEqual(self.field(name), expected)
        with open(os.path.join(self.control, "shlibs")) as shlibs:
            self.assertEqual(shlibs.read().strip(), f"libCorvaneEngine {VERSION.split('.')[0]} corvane-engine "
                                                    f"(>= {VERSION})")
        with open(os.path.join(self.control, "triggers")) as triggers:
            self.assertIn("activate-noawait ldconfig", triggers.read().splitlines())

    def test_contents(self):
        for path, kind in CONTENTS:
            with self.subTest(path=path):
                full = os.path.join(self.root, path)
                if kind == "file":
                    self.assertTrue(os.path.isfile(full) and not os.path.islink(full), kind)
                else:
                    self.assertEqual("link to " + os.readlink(full), kind)
        dynamic = run(["readelf", "-d", self.library]).stdout
        self.assertRegex(dynamic, r"\(SONAME\)\s+Library soname: \[" + re.escape(SONAME) + r"\]")
        with open(os.path.join(SOURCE, "include", "CorvaneEngine.h")) as a, \
                open(os.path.join(self.root, "usr", "include", "CorvaneEngine.h")) as b:
            self.assertEqual(a.read(), b.read())
        # The changelog's latest entry is this version's.
        with gzip.open(os.path.join(self.root, "usr/share/doc/corvane-engine/changelog.gz"), "rt") as changelog:
            self.assertEqual(changelog.readline().split()[:2], ["corvane-engine", f"({VERSION})"])
        # The copyright file states the engine's licence and that of ODE,
        # which is linked in, each text whole, and no reservation.
        with open(os.path.join(self.root, "usr/share/doc/corvane-engine/copyright")) as copyright_file:
            copyright_text = copyright_file.read()
        for licence, file in (("Zlib", os.path.join(SOURCE, "LICENSE")),
                              ("BSD-3-clause-ODE", None)):
            with self.subTest(licence=licence):
                self.assertIn(f"\nLicense: {licence}\n", copyright_text)
                if file:
                    with open(file) as text:
                        for line in text.read().split("\n"):
                            if line.strip():
                                self.assertIn(" " + line + "\n", copyright_text)
        self.assertIn("Russell L. Smith", copyright_text)
        self.assertNotIn("all rights are reserved", copyright_text)
        # Nothing lands outside /usr, nor in /usr/local.
        tops = sorted(os.listdir(self.root))
        self.assertEqual(tops, ["usr"])
        self.assertFalse(os.path.exists(os.path.join(self.root, "usr", "local")))

    def test_dependencies_name_the_package_of_every_linked_library(self):
        depends = self.field("Depends")
        names = {alternative.split()[0] for item in depends.split(",") for alternative in item.split("|")}
        self.assertIn("python3", names, depends)
        binaries = [self.library]
        if OPTIONS.cv01:
            binaries.append(os.path.join(self.root, "usr", "bin", "CV01"))
        for binary in binaries:
            resolved = dict(re.findall(r"^\s*(\S+) => (\S+)", run(["ldd", binary]).stdout, re.M))
            for soname in needed_libraries(binary):
                if soname.startswith("ld-linux"):
                    continue  # the loader: libc6's, as libc.so.6 (ldd names no path for it)
                with self.subTest(binary=os.path.basename(binary), library=soname):
                    self.assertIn(soname, resolved)
                    package = owning_package(resolved[soname])
                    self.assertIsNotNone(package, resolved[soname])
                    self.assertIn(package, names, depends)

    def test_pkg_config_builds_the_example_against_the_root(self):
        env = headless(PKG_CONFIG_LIBDIR=os.path.join(self.libdir, "pkgconfig"), PKG_CONFIG_SYSROOT_DIR=self.root)
        self.assertEqual(run(["pkg-config", "--modversion", "corvane-engine"], env=env).stdout.strip(), VERSION)
        flags = run(["pkg-config", "--cflags", "--libs", "corvane-engine"], env=env).stdout.split()
        normalized = [f[:2] + os.path.normpath(f[2:]) if f[:2] in ("-I", "-L") else f for f in flags]
        self.assertEqual(normalized, ["-I" + os.path.join(self.root, "usr", "include"), "-L" + self.libdir,
                                      "-lCorvaneEngine"])
        program = os.path.join(self.work, "drop_boxes_pc")
        run([OPTIONS.cc, "-std=c11", "-Wall", "-Wextra", "-Wpedantic", "-Werror",
             os.path.join(EXAMPLE, "drop_boxes.c"), "-o", program] + flags, env=env)
        self.check_example_run(program, dict(env, LD_LIBRARY_PATH=self.libdir))

    def test_cmake_package_builds_the_example_against_the_root(self):
        build = os.path.join(self.work, "example-build")
        env = headless()
        run([OPTIONS.cmake, "-S", EXAMPLE, "-B", build, "-DCMAKE_PREFIX_PATH=" + os.path.join(self.root, "usr"),
             f"-DCMAKE_C_COMPILER={OPTIONS.cc}", "-DCMAKE_C_FLAGS=-Wall -Wextra -Wpedantic -Werror"], env=env)
        with open(os.path.join(build, "CMakeCache.txt")) as cache:
            self.assertIn(f"CorvaneEngine_DIR:PATH={self.libdir}/cmake/CorvaneEngine", cache.read())
        run([OPTIONS.cmake, "--build", build], env=env)
        # No LD_LIBRARY_PATH: the run path that CMake gives the example finds the root.
        self.check_example_run(os.path.join(build, "drop_boxes"), env)

    def test_debian_python_imports_the_package_and_loads_its_library(self):
        site = os.path.join(self.root, "usr", "lib", "python3", "dist-packages")
        probe = ("import os, corvane\n"
                 "engine = corvane.load()\n"
                 "print(os.path.realpath(corvane.__file__))\n"
                 "print(os.path.realpath(engine.path))\n"
                 "print(corvane.__version__)\n")
        printed = run([OPTIONS.python, "-c", probe], env=headless(PYTHONPATH=site), cwd=self.work).stdout
        self.assertEqual(printed.splitlines()[:3], [os.path.join(site, "corvane", "__init__.py"),
                                                    os.path.realpath(self.library), VERSION])

    def test_cv01_loads_the_library_of_the_package(self):
        if not OPTIONS.cv01:
            self.skipTest("CV01 is not built")
        mapped, err = cv01_loaded_engine(os.path.join(self.root, "usr", "bin", "CV01"))
        self.assertEqual(mapped, [os.path.realpath(self.library)], err)

    def test_lintian_reports_no_error(self):
        if not shutil.which("lintian"):
            self.skipTest("lintian is not installed (scripts/install-deps.sh installs it)")
        done = subprocess.run(["lintian", "--tag-display-limit", "0", self.package], capture_output=True, text=True,
                              timeout=600)
        errors = [line for line in done.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [], done.stdout + done.stderr)


def main():
    global OPTIONS
    OPTIONS, rest = parse_options("--cpack")
    return run_tests(OPTIONS.build_dir, rest)


if __name__ == "__main__":
    sys.exit(main())
