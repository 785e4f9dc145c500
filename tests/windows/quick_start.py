#!/usr/bin/env python3
"""The README's C quick start against the Windows build, for one
architecture, linked once with each import library:

  mingw  <triple>-gcc with the header and CorvaneEngine.dll.a, as the README
         says
  msvc   compiled the MSVC way (clang --target=<arch>-pc-windows-msvc) and
         linked by lld-link against CorvaneEngine.lib (with a stand-in for
         MSVC's C runtime start-up, tests/windows/msvc_startup.c, and a
         kernel32.lib made by llvm-dlltool)

Each program must import exactly the functions it calls from
CorvaneEngine.dll by their undecorated names, with their ordinals as hints.
With --run WINE_LOADER (and DISPLAY) each runs from the DLL's folder: its
window is found; one that runs a fixed number of frames must end by itself,
one that loops until the engine shuts down gets Escape held until it ends;
each must end with exit 0 having written the spawn traces.

Usage: quick_start.py --arch i686|x86_64 --build BUILD_DIR --bin BIN_DIR [--run WINE_LOADER]
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cv01_session import windows_named, xdotool  # noqa: E402
from xserver import poll  # noqa: E402

generate_bindings = __import__("generate-bindings")
TITLE = "CorvaneEngine beta by Velisar"


def readme_quick_starts():
    """The C programs of the README's quick start: the one that prints a
    result (it uses the C library), then the windowed loop (the engine's
    header alone)."""
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as readme:
        text = readme.read()
    section = text.split("## Quick start in C", 1)[1].split("\n## ", 1)[0]
    return re.findall(r"```c\n(.*?)```", section, re.S)


# Which quick start each way of building takes: the MSVC way is built here
# without a C library (there are no MSVC headers on Debian), so it takes the
# program that needs none.
SOURCES = {"mingw": 0, "msvc": -1}


def run(command, **kwargs):
    print("+ " + " ".join(command), flush=True)
    subprocess.run(command, check=True, **kwargs)


def build(arch, build_dir, bin_dir, work):
    sources = {}
    for way, index in SOURCES.items():
        sources[way] = os.path.join(work, f"app_{way}.c")
        with open(sources[way], "w", encoding="utf-8") as app:
            app.write(readme_quick_starts()[index])
    source = sources["mingw"]
    include = os.path.join(ROOT, "include")
    engine = os.path.join(build_dir, "engine")
    programs = {}

    mingw = os.path.join(bin_dir, "quick_start_mingw.exe")
    run([f"{arch}-w64-mingw32-gcc", source, "-I", include, os.path.join(engine, "CorvaneEngine.dll.a"),
         "-o", mingw])
    programs["mingw"] = mingw

    msvc_target = "i686-pc-windows-msvc" if arch == "i686" else "x86_64-pc-windows-msvc"
    machine = ["-m", "i386", "-k"] if arch == "i686" else ["-m", "i386:x86-64"]
    kernel32_def = os.path.join(work, "kernel32.def")
    with open(kernel32_def, "w") as definition:
        definition.write("LIBRARY kernel32.dll\nEXPORTS\n  ExitProcess%s\n" % ("@4" if arch == "i686" else ""))
    kernel32 = os.path.join(work, "kernel32.lib")
    run(["llvm-dlltool", *machine, "-d", kernel32_def, "-D", "kernel32.dll", "-l", kernel32])
    objects = []
    for name, path in (("app", sources["msvc"]), ("startup", os.path.join(ROOT, "tests", "windows", "msvc_startup.c"))):
        obj = os.path.join(work, name + ".obj")
        run(["clang", f"--target={msvc_target}", "-ffreestanding", "-O1", "-I", include, "-c", path, "-o", obj])
        objects.append(obj)
    msvc = os.path.join(bin_dir, "quick_start_msvc.exe")
    run(["lld-link", "/nologo", "/subsystem:console", "/entry:mainCRTStartup", "/nodefaultlib", *objects,
         os.path.join(engine, "CorvaneEngine.lib"), kernel32, f"/out:{msvc}"])
    programs["msvc"] = msvc
    return programs


def check_imports(arch, program, way):
    """Faults in what the program imports from CorvaneEngine.dll."""
    dump = subprocess.run([f"{arch}-w64-mingw32-objdump", "-p", program], check=True, capture_output=True,
                          text=True).stdout
    ordinals = {f.name: f.ordinal for f in generate_bindings.read_description().functions}
    block = dump.split("DLL Name: CorvaneEngine.dll", 1)
    if len(block) != 2:
        return [f"{program} does not import from CorvaneEngine.dll"]
    block = re.split(r"\n\s*\n", block[1].split("Hint/Ord", 1)[1], maxsplit=1)[0]
    imported = {name: int(hint) for hint, name in re.findall(r"^\s*[0-9a-f]+\s+(\d+)\s+(\S+)\s*$", block, re.M)}
    called = set(re.findall(r"\b((?:cv|Init)\w+)\s*\(", readme_quick_starts()[SOURCES[way]]))
    faults = []
    if set(imported) != called:
        faults.append(f"{program} imports {sorted(imported)}, the quick start calls {sorted(called)}")
    for name, hint in sorted(imported.items()):
        if ordinals.get(name) != hint:
            faults.append(f"{program} imports {name} with hint {hint}, not its ordinal {ordinals.get(name)}")
    return faults


def loops_until_escape(source):
    """The quick start's frame loop runs until the engine shuts down
    (Escape or the close button) rather than for a number of frames."""
    return re.search(r"while\s*\(\s*!\s*cvIsShutdown\s*\(\s*\)\s*\)", source) is not None


def run_program(program, bin_dir, wine, loops):
    """Runs the quick start under Wine: one that runs a fixed number of
    frames must end by itself; one that loops until Escape is ended with it,
    held down until the program has ended (the engine acts on a held key in
    any frame that finds no message waiting)."""
    env = dict(os.environ, CORVANE_DIALOG_ANSWER="no")
    faults = []
    with tempfile.TemporaryFile() as output:
        process = subprocess.Popen([wine, os.path.basename(program)], cwd=bin_dir, env=env, stdout=output,
                                   stderr=subprocess.STDOUT)
        try:
            def window_or_end():
                found = windows_named(f"^{TITLE}$")
                return found[0] if found else process.poll() is not None

            window = poll(window_or_end, 120, interval=0.2)
            if window is True:
                window = None
            if not window and process.poll() is None:
                return [f"{program}: no window '{TITLE}'"]
            if loops and window:
                xdotool("windowfocus", "--sync", window, check=False)
                # Real key events (XTEST): Wine drops synthetic ones.
                xdotool("keydown", "Escape")
                try:
                    poll(lambda: process.poll() is not None, 60)
                finally:
                    xdotool("keyup", "Escape", check=False)
                if process.poll() is None:
                    faults.append(f"{program} did not end with Escape held for 60 s")
            else:
                try:
                    process.wait(timeout=120)
                except subprocess.TimeoutExpired:
                    faults.append(f"{program} runs a fixed number of frames but did not end by itself in 120 s")
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        output.seek(0)
        text = output.read().decode("utf-8", "replace")
    if process.returncode != 0:
        faults.append(f"{program} ended with exit {process.returncode}")
    if "CreateObject Type0x0.100000y0.100000z10.250000" not in text:
        faults.append(f"{program} did not trace its box spawn; its output:\n{text[-2000:]}")
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--arch", choices=("i686", "x86_64"), required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--bin", required=True)
    parser.add_argument("--run", metavar="WINE_LOADER")
    options = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        programs = build(options.arch, options.build, options.bin, work)
    faults = []
    for kind, program in programs.items():
        faults += check_imports(options.arch, program, kind)
        if options.run:
            faults += run_program(program, options.bin, options.run,
                                  loops_until_escape(readme_quick_starts()[SOURCES[kind]]))
    for fault in faults:
        print(f"FAIL: {fault}")
    done = "linked" + (" and ran" if options.run else "")
    print(f"quick_start: {options.arch}: {', '.join(programs)} {done}: {'FAILED' if faults else 'passed'}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
