#!/usr/bin/env python3
"""Checks a Windows release zip (CorvaneEngine-<version>-win32.zip or
-win64.zip, made by cpack):

- it holds the DLL and CV01.exe with their debug files, the header, the
  MinGW and MSVC import libraries, the .def, the CMake package, the bindings
  (Python, C#, VB), the C example, a Windows readme (README.txt, CRLF line
  ends), VERSION and the licences (the engine's LICENSE.txt, the zlib
  licence; ODE's and zlib's in licenses/), all under one top folder named
  like the zip;
- the binaries are stripped (no .debug_ sections), each with a
  .gnu_debuglink naming its debug file and holding that file's CRC;
- no PE time stamp; the DLL at its fixed image base; the architecture the
  zip's name says;
- a version resource in both binaries with the version of VERSION and the
  copyright (LegalCopyright), and in
  CV01.exe a manifest with per-monitor DPI awareness, common controls 6 and
  the supported systems;
- every entry carries one and the same time.

Usage: check_package.py ZIP OBJDUMP
"""
import os
import re
import subprocess
import sys
import tempfile
import zipfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

REQUIRED = [
    "bin/CorvaneEngine.dll", "bin/CorvaneEngine.dll.debug", "bin/CV01.exe", "bin/CV01.exe.debug",
    "include/CorvaneEngine.h",
    "lib/CorvaneEngine.lib", "lib/CorvaneEngine.dll.a", "lib/CorvaneEngine.def",
    "lib/cmake/CorvaneEngine/CorvaneEngineConfig.cmake", "lib/cmake/CorvaneEngine/CorvaneEngineConfigVersion.cmake",
    "bindings/python/corvane/__init__.py", "bindings/python/corvane/exports.py",
    "bindings/python/corvane/library.py", "bindings/python/corvane/_functions.py",
    "bindings/python/corvane/installed_location.py", "bindings/python/corvane/VERSION",
    "bindings/csharp/CorvaneEngine.cs", "bindings/vb/CorvaneEngine.bas",
    "examples/c/drop_boxes.c", "examples/c/CMakeLists.txt",
    "README.txt", "VERSION", "LICENSE.txt", "licenses/ODE-LICENSE-BSD.txt", "licenses/zlib.txt",
]
# What each licence file must say (its copyright line or its terms).
LICENCE_TEXTS = {
    "LICENSE.txt": "the CorvaneEngine authors",
    "licenses/ODE-LICENSE-BSD.txt": "Russell L. Smith",
    "licenses/zlib.txt": "Jean-loup Gailly and Mark Adler",
}
COPYRIGHT = "Copyright (c) 2026 the CorvaneEngine authors"
MANIFEST_TEXTS = ["PerMonitorV2", "true/pm", "Microsoft.Windows.Common-Controls", 'version="6.0.0.0"',
                  "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"]


def utf16(text):
    return text.encode("utf-16-le")


def main():
    path, objdump = sys.argv[1:3]
    with open(os.path.join(ROOT, "VERSION")) as version_file:
        version = version_file.read().strip()
    name = os.path.basename(path)[:-len(".zip")]
    flavour = name.rsplit("-", 1)[-1]
    faults = []
    if name != f"CorvaneEngine-{version}-{flavour}" or flavour not in ("win32", "win64"):
        faults.append(f"the zip is named {name}.zip, wants CorvaneEngine-{version}-win32.zip or -win64.zip")
    with zipfile.ZipFile(path) as archive, tempfile.TemporaryDirectory() as work:
        entries = archive.infolist()
        files = {e.filename[len(name) + 1:]: e for e in entries
                 if e.filename.startswith(name + "/") and not e.filename.endswith("/")}
        strays = [e.filename for e in entries if not e.filename.startswith(name + "/")]
        if strays:
            faults.append(f"entries outside the top folder {name}/: {strays}")
        for required in REQUIRED:
            if required not in files:
                faults.append(f"{required} is missing")
        times = {e.date_time for e in entries}
        if len(times) != 1:
            faults.append(f"the entries carry {len(times)} different times")
        archive.extractall(work)
        tree = os.path.join(work, name)
        if "README.md" in files:
            faults.append("README.md (the Linux README) is in the zip: the Windows readme is README.txt")
        readme = os.path.join(tree, "README.txt")
        if os.path.exists(readme):
            with open(readme, "rb") as f:
                text = f.read()
            if text.count(b"\n") == 0 or text.count(b"\r\n") != text.count(b"\n"):
                faults.append("README.txt's lines do not all end in CRLF")
            for word in (b"MSVC", b"MinGW", b"CorvaneEngine_DIR", b"C#", b"VB6", b"vbNullChar", b"Python"):
                if word not in text:
                    faults.append(f"README.txt says nothing of {word.decode()}")
        for licence, words in LICENCE_TEXTS.items():
            full = os.path.join(tree, licence)
            if os.path.exists(full):
                with open(full, encoding="utf-8", errors="replace") as f:
                    if words not in f.read():
                        faults.append(f"{licence} does not say {words!r}")

        for binary in ("bin/CorvaneEngine.dll", "bin/CV01.exe"):
            full = os.path.join(tree, binary)
            if not os.path.exists(full):
                continue
            headers = subprocess.run([objdump, "-h", "-p", full], check=True, capture_output=True,
                                     text=True).stdout
            if re.search(r"\s\.debug_\w+", headers):
                faults.append(f"{binary} keeps debug sections")
            if not re.search(r"^Time/Date\s+Thu Jan  1 00:00:00 1970", headers, re.M):
                faults.append(f"{binary} carries a time stamp: "
                              f"{re.search(r'^Time/Date.*$', headers, re.M).group(0)}")
            wants = "pei-i386" if flavour == "win32" else "pei-x86-64"
            if wants not in headers:
                faults.append(f"{binary} is not {wants}")
            if binary.endswith(".dll"):
                base = re.search(r"^ImageBase\s+([0-9a-fA-F]+)", headers, re.M).group(1)
                wants_base = 0x10000000 if flavour == "win32" else 0x180000000
                if int(base, 16) != wants_base:
                    faults.append(f"{binary} has image base {base}, wants {wants_base:#x}")
            with open(full, "rb") as f:
                data = f.read()
            debug = full + ".debug"
            link = subprocess.run([objdump, "-s", "-j", ".gnu_debuglink", full], capture_output=True,
                                  text=True).stdout
            # " 447000 43563031 2e657865 ...  CV01.exe...": the hex words end at two spaces.
            link_bytes = bytes.fromhex("".join("".join(line[1:].split("  ")[0].split()[1:])
                                               for line in link.splitlines() if re.match(r"^ [0-9a-f]{4,} ", line)))
            link_name = link_bytes.split(b"\0", 1)[0].decode("ascii", "replace")
            if link_name != os.path.basename(debug):
                faults.append(f"{binary}: .gnu_debuglink names {link_name!r}, wants {os.path.basename(debug)!r}")
            elif os.path.exists(debug):
                with open(debug, "rb") as f:
                    crc = zlib.crc32(f.read()) & 0xFFFFFFFF
                if int.from_bytes(link_bytes[-4:], "little") != crc:
                    faults.append(f"{binary}: .gnu_debuglink's CRC does not match {os.path.basename(debug)}")
            for text in ("FileVersion", "ProductVersion"):
                if utf16(text) + b"\0\0" not in data or utf16(version) not in data:
                    faults.append(f"{binary}: no version resource with {text} {version}")
            if utf16("LegalCopyright") + b"\0\0" not in data or utf16(COPYRIGHT) not in data:
                faults.append(f"{binary}: no LegalCopyright {COPYRIGHT!r} in its version resource")
            if binary.endswith(".exe"):
                for text in MANIFEST_TEXTS:
                    if text.encode() not in data:
                        faults.append(f"{binary}: the manifest lacks {text}")

    for fault in faults:
        print(f"FAIL: {fault}")
    print(f"check_package: {os.path.basename(path)}: {len(files)} files: {'FAILED' if faults else 'passed'}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
