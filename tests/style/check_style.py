#!/usr/bin/env python3
"""The tree in the project's own style: every C and C++ source as the
project's .clang-format writes it (the files made by
scripts/generate-bindings.py excepted: the check that they are current
covers them), and every shell script free of shellcheck's warnings.

    check_style.py clang-format   check_style.py shellcheck

Exits 0 when clean, 1 naming each file and place that is not, 77 (skipped)
when the tool is not installed.
"""
import os
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GENERATED_MARK = "Made by scripts/generate-bindings.py"
SKIP = 77


def tracked_files():
    """The files of the tree: git's list in a checkout, else every file outside build folders."""
    try:
        listed = subprocess.run(["git", "-C", ROOT, "ls-files", "-z"], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, check=True).stdout
        return [name for name in listed.decode().split("\0") if name]
    except (OSError, subprocess.CalledProcessError):
        found = []
        for folder, subfolders, files in os.walk(ROOT):
            subfolders[:] = [s for s in subfolders if not s.startswith(("build", "."))]
            found += [os.path.relpath(os.path.join(folder, f), ROOT) for f in files]
        return found


def generated(path):
    with open(os.path.join(ROOT, path), errors="replace") as file:
        return GENERATED_MARK in file.read(600)


def clang_format_sources():
    return [p for p in tracked_files() if p.endswith((".c", ".cpp", ".h")) and not generated(p)]


def shell_script(path):
    """A .sh file, or any file that starts as a sh or bash script does
    (.ci/run, the Debian package's maintainer scripts)."""
    if path.endswith(".sh"):
        return True
    try:
        with open(os.path.join(ROOT, path), "rb") as file:
            first = file.readline(100)
    except OSError:
        return False
    words = [os.path.basename(word) for word in first[2:].split()] if first.startswith(b"#!") else []
    if words[:1] == [b"env"]:
        words = words[1:]
    return words[:1] in ([b"sh"], [b"bash"])


def shell_scripts():
    return [path for path in tracked_files() if shell_script(path)]


def main():
    tool = sys.argv[1] if len(sys.argv) == 2 else ""
    if tool == "clang-format":
        command, files = ["clang-format", "--dry-run", "--Werror"], clang_format_sources()
    elif tool == "shellcheck":
        command, files = ["shellcheck", "--severity=warning"], shell_scripts()
    else:
        print("usage: check_style.py clang-format|shellcheck", file=sys.stderr)
        return 2
    if shutil.which(command[0]) is None:
        print(f"skipped: {command[0]} is not installed")
        return SKIP
    if not files:
        print(f"check_style: no files for {tool} under {ROOT}")
        return 1
    done = subprocess.run(command + files, cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        print(done.stdout[-6000:])
        print(f"check_style: {tool} finds the files above out of style; "
              + ("clang-format -i FILE writes them in it" if tool == "clang-format" else "fix what it says"))
        return 1
    print(f"check_style: {len(files)} files clean for {tool}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
