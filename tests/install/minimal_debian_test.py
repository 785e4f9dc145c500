"""The Debian package on a minimal Debian 12, as a user with nothing else
installed gets it: `apt-get install --no-install-recommends ./package.deb`
into a root made with `debootstrap --variant=minbase bookworm` (kept in the
engine's cache and unpacked afresh for every run), then the README's C and
Python quick starts run there headless and print what the README shows,
then `apt-get purge` leaves nothing of the package behind, and
`import corvane` fails there again.

Needs root (chroot, mounts in a private mount namespace) and debootstrap;
without them it says why and is skipped (exit 77). The first run downloads
the minimal root and the packages the engine needs from Debian's archive;
later runs take both from the cache.

    minimal_debian_test.py --build-dir DIR --cpack CPACK --cc CC
"""
import argparse
import fcntl
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(SOURCE, "tests", "readme"))
from readme_examples_test import code_blocks, printed_after  # noqa: E402

OPTIONS = None
SKIPPED = 77
with open(os.path.join(SOURCE, "VERSION")) as version_file:
    VERSION = version_file.read().strip()
MIRROR = "http://deb.debian.org/debian"
# The environment of a command in the root: a user's, without a display.
ROOT_ENV = ["env", "-i", "PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin", "HOME=/root",
            "LANG=C.UTF-8", "DEBIAN_FRONTEND=noninteractive"]


def cache_folder():
    """The engine's cache (as scripts/prepare-ode.sh reckons it)."""
    base = os.environ.get("CORVANE_CACHE_DIR") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache"), "corvane-engine")
    return os.path.join(base, "debian")


def run(args, timeout=600, **kwargs):
    done = subprocess.run(args, capture_output=True, text=True, timeout=timeout, **kwargs)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(args)} exited with {done.returncode}:\n{done.stdout[-3000:]}\n"
                             f"{done.stderr[-3000:]}")
    return done


def minimal_root_archive():
    """The minimal root as a tar file in the cache, made once (by
    debootstrap) under a lock, so that two runs at once make it once."""
    folder = cache_folder()
    os.makedirs(folder, exist_ok=True)
    archive = os.path.join(folder, "bookworm-minbase.tar")
    with open(os.path.join(folder, ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.isfile(archive):
            work = tempfile.mkdtemp(prefix="minbase-", dir=folder)
            try:
                run(["debootstrap", "--variant=minbase", "bookworm", os.path.join(work, "root"), MIRROR],
                    timeout=1800)
                run(["tar", "-C", os.path.join(work, "root"), "-cf", archive + ".partial", "."], timeout=600)
                os.rename(archive + ".partial", archive)
            finally:
                shutil.rmtree(work, ignore_errors=True)
    return archive


class MinimalDebian(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="corvane-minimal-")
        cls.root = os.path.join(cls.work, "root")
        os.mkdir(cls.root)
        run(["tar", "-C", cls.root, "-xf", minimal_root_archive()], timeout=600)
        # The packages apt downloads stay in the cache for the next run.
        cls.archives = os.path.join(cache_folder(), "archives")
        os.makedirs(os.path.join(cls.archives, "partial"), exist_ok=True)
        shutil.copy("/etc/resolv.conf", os.path.join(cls.root, "etc", "resolv.conf"))
        # The package, made from the build folder as `cmake --build build --target package` does.
        packages = os.path.join(cls.work, "package")
        os.mkdir(packages)
        run([OPTIONS.cpack, "--config", os.path.join(OPTIONS.build_dir, "CPackConfig.cmake"), "-B", packages],
            timeout=900, cwd=packages)
        cls.package = f"corvane-engine_{VERSION}_amd64.deb"
        shutil.copy(os.path.join(packages, cls.package), os.path.join(cls.root, "tmp", cls.package))
        # The C quick start, built here against the build folder's library; in
        # the root it finds the package's by its soname.
        quick_start = os.path.join(cls.work, "hello.c")
        with open(quick_start, "w") as source:
            source.write(code_blocks("c")[0])
        run([OPTIONS.cc, quick_start, "-I", os.path.join(SOURCE, "include"), "-L",
             os.path.join(OPTIONS.build_dir, "engine"), "-lCorvaneEngine", "-o", os.path.join(cls.root, "tmp", "hello")])
        with open(os.path.join(cls.root, "tmp", "hello.py"), "w") as source:
            source.write(code_blocks("python")[0])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def in_root(self, *command, cwd="/tmp", timeout=900, check=True):
        """Runs `command` in the root, in a mount namespace of its own that
        has /proc and the cache's package folder mounted into it."""
        script = ('mount -t proc proc "$1/proc" && mount --bind "$2" "$1/var/cache/apt/archives" && '
                  'root="$1" && cwd="$3" && shift 3 && exec chroot "$root" sh -c \'cd "$0" && exec "$@"\' "$cwd" "$@"')
        args = ["unshare", "--mount", "--propagation", "private", "sh", "-c", script, "in-root", self.root,
                self.archives, cwd] + ROOT_ENV + list(command)
        done = subprocess.run(args, capture_output=True, text=True, timeout=timeout)
        if check and done.returncode != 0:
            self.fail(f"{' '.join(command)} in the minimal root exited with {done.returncode}:\n"
                      f"{done.stdout[-3000:]}\n{done.stderr[-3000:]}")
        return done

    def apt_in_root(self, *arguments):
        """apt-get in the root. The cache's package folder is every run's,
        and apt in another run's root holds its lock: runs take turns."""
        with open(os.path.join(cache_folder(), ".archives-lock"), "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            return self.in_root("apt-get", *arguments)

    def test_install_run_the_quick_starts_and_purge(self):
        self.in_root("apt-get", "update", "-qq")
        self.apt_in_root("install", "-y", "-qq", "--no-install-recommends", f"./{self.package}")
        files = [line for line in self.in_root("dpkg", "-L", "corvane-engine").stdout.splitlines()
                 if line.startswith("/")]

        for name, command, shown in (
                ("C", ["./hello"], "./hello > /dev/null     # the engine's trace goes to standard output"),
                ("Python", ["python3", "hello.py"], "PYTHONPATH=python python3 hello.py > /dev/null")):
            with self.subTest(quick_start=name):
                frame = os.path.join(self.root, "tmp", "frame.png")
                if os.path.exists(frame):
                    os.remove(frame)
                done = self.in_root(*command, check=False)
                self.assertEqual(done.returncode, 0, f"stdout: {done.stdout[-1000:]}\nstderr: {done.stderr}")
                self.assertEqual(done.stderr, printed_after(shown))
                with open(frame, "rb") as png:
                    self.assertEqual(png.read(8), b"\x89PNG\r\n\x1a\n")

        self.apt_in_root("purge", "-y", "-qq", "corvane-engine")
        left = [path for path in files if os.path.lexists(os.path.join(self.root, path.lstrip("/")))
                and not os.path.isdir(os.path.join(self.root, path.lstrip("/")))]
        self.assertEqual(left, [], "files of the package left after the purge")
        package_folder = os.path.join(self.root, "usr/lib/python3/dist-packages/corvane")
        self.assertFalse(os.path.exists(package_folder),
                         f"left after the purge: {os.listdir(package_folder) if os.path.isdir(package_folder) else ''}")
        gone = self.in_root("python3", "-c", "import corvane", check=False)
        self.assertRegex(gone.stderr, r"ModuleNotFoundError: No module named 'corvane'")


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    for name in ("--build-dir", "--cpack", "--cc"):
        parser.add_argument(name, required=True)
    OPTIONS, rest = parser.parse_known_args()
    if os.geteuid() != 0:
        print("minimal_debian_test: skipped: it needs root (a chroot and mounts)")
        return SKIPPED
    missing = [tool for tool in ("debootstrap", "unshare", "chroot") if shutil.which(tool) is None]
    if missing:
        print(f"minimal_debian_test: skipped: {', '.join(missing)} missing (scripts/install-deps.sh installs them)")
        return SKIPPED
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
