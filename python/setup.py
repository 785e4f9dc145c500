"""The version and the VERSION file of the package corvane, for pip and
setuptools (the rest is in pyproject.toml).

The engine's version is kept in one place, the file VERSION at the top of
the source tree (python/../VERSION). The package carries a copy of it:
written into the wheel by build_py and into an sdist by sdist, from which a
later build reads it back (corvane/VERSION)."""
import os

from setuptools import setup
from setuptools.command.build_py import build_py
from setuptools.command.sdist import sdist

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCES = [os.path.join(HERE, os.pardir, "VERSION"), os.path.join(HERE, "corvane", "VERSION")]


def version():
    for path in SOURCES:
        if os.path.isfile(path):
            with open(path) as version_file:
                return version_file.read().strip()
    raise SystemExit(f"corvane: no VERSION file at {' or '.join(SOURCES)}")


def write_version(folder):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "VERSION"), "w") as version_file:
        version_file.write(version() + "\n")


class BuildPyWithVersion(build_py):
    def run(self):
        super().run()
        write_version(os.path.join(self.build_lib, "corvane"))


class SdistWithVersion(sdist):
    def make_release_tree(self, base_dir, files):
        super().make_release_tree(base_dir, files)
        write_version(os.path.join(base_dir, "corvane"))


setup(version=version(), cmdclass={"build_py": BuildPyWithVersion, "sdist": SdistWithVersion})
