#!/usr/bin/env python3
"""The interface's one description, include/CorvaneEngine.toml, against what
is made from it and what is built from it:

- every file made from it is current (scripts/generate-bindings.py --check):
  the header's declarations, the exports' X-macro, the export lists, the
  Python table and stub, the C# and VB bindings, the functions page;
- a built library exports exactly the described functions: --library for
  the shared library (nm -D), --dll for CorvaneEngine.dll (objdump -p: each
  name at its ordinal).

Usage: check_bindings.py [--library LIB.so] [--dll DLL --objdump OBJDUMP]
Prints one line per fault and a summary; exits 1 on any fault.
"""
import argparse
import importlib
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
generate_bindings = importlib.import_module("generate-bindings")


def library_exports(library):
    """{name: None} of the functions a shared library defines."""
    output = subprocess.run(["nm", "-D", "--defined-only", library], check=True, capture_output=True,
                            text=True).stdout
    return {line.split()[-1]: None for line in output.splitlines() if re.search(r"\s[TW]\s", line)}


def dll_exports(dll, objdump):
    """{name: ordinal} of a DLL's exports."""
    private = subprocess.run([objdump, "-p", dll], check=True, capture_output=True, text=True).stdout
    base = int(re.search(r"Export Address Table -- Ordinal Base (\d+)", private).group(1))
    block = private.split("[Ordinal/Name Pointer] Table", 1)[1].split("\n\n", 1)[0]
    return {name: int(index) + base for index, name in re.findall(r"^\s*\[\s*(\d+)\]\s+(\S+)\s*$", block, re.M)}


def compare(where, wanted, found, faults):
    """Faults where `found` ({name: ordinal or None}) differs from `wanted`."""
    for name in sorted(set(wanted) - set(found)):
        faults.append(f"{where}: {name} is not exported")
    for name in sorted(set(found) - set(wanted)):
        faults.append(f"{where}: {name} is exported but not in the description")
    for name in sorted(set(wanted) & set(found)):
        if found[name] is not None and found[name] != wanted[name]:
            faults.append(f"{where}: {name} is at ordinal {found[name]}, the description says {wanted[name]}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--library")
    parser.add_argument("--dll")
    parser.add_argument("--objdump", default="objdump")
    options = parser.parse_args()

    faults = []
    interface = generate_bindings.read_description()
    for relative, text, current in generate_bindings.made_files(interface):
        if current != text:
            faults.append(f"{relative} is not what scripts/generate-bindings.py makes of the description")
    wanted = {f.name: f.ordinal for f in interface.functions}
    checked = "the files made from the description"
    if options.library:
        compare(options.library, wanted, library_exports(options.library), faults)
        checked += ", " + os.path.basename(options.library)
    if options.dll:
        compare(options.dll, wanted, dll_exports(options.dll, options.objdump), faults)
        checked += ", " + os.path.basename(options.dll)

    for fault in faults:
        print(f"FAIL: {fault}")
    print(f"check_bindings: {len(interface.functions)} functions; {checked}: {'FAILED' if faults else 'passed'}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
