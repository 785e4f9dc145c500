#!/usr/bin/env python3
"""Every place that lists the engine's functions agrees with the one
description, include/CorvaneEngine.functions:

- the files made from it are up to date (scripts/generate-bindings.py);
- the header declares each function with its ordinal, result, argument
  types and names, and contract;
- CorvaneEngine.def exports each at its ordinal, exports.map each name;
- the Python package (python/corvane) binds each with its C and Python
  names, ctypes types and contract;
- the C# class imports each, stdcall, with C# types for the description's;
- the VB module declares each, in the VBA7 (PtrSafe) branch and in the VB6
  one, with Long and Single for the description's types;
- a built library exports exactly these functions: --library for the
  shared library (nm -D), --dll for CorvaneEngine.dll (objdump -p: names at
  their ordinals).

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

HEADER_TYPES = {"int32_t": "int32", "float": "float", "float*": "float*", "int32_t*": "int32*",
                "uint8_t*": "uint8*", "CvObjRecord*": "record*", "char*": "char*", "constchar*": "string"}
CSHARP_TYPES = {"int": "int32", "float": "float", "[Out]float[]": "float*", "[Out]int[]": "int32*",
                "[Out]byte[]": "uint8*", "[Out]CvObjRecord[]": "record*", "StringBuilder": "char*",
                "[MarshalAs(UnmanagedType.LPStr)]string": "string"}
# VB passes text written back (char*) and a path (string) alike, as a String:
# the declarations are compared in VB's terms.
VB_TYPES = {"int32": ("ByVal", "Long"), "float": ("ByVal", "Single"), "float*": ("ByRef", "Single"),
            "int32*": ("ByRef", "Long"), "uint8*": ("ByRef", "Byte"), "record*": ("ByRef", "CvObjRecord"),
            "char*": ("ByVal", "String"), "string": ("ByVal", "String")}


def read(relative):
    with open(os.path.join(ROOT, relative), encoding="utf-8", newline="") as f:
        return f.read()


def expected(functions):
    """{name: (ordinal, result, ((type, name), ...), contract)}"""
    return {f.name: (f.ordinal, f.result, f.arguments, f.contract) for f in functions}


def compare(where, wanted, found, faults, fields=("ordinal", "result", "arguments", "contract")):
    """Faults where `found` ({name: tuple}) differs from `wanted`, field by
    field (found tuples may leave out trailing fields: None)."""
    for name in sorted(set(wanted) - set(found)):
        faults.append(f"{where}: {name} is missing")
    for name in sorted(set(found) - set(wanted)):
        faults.append(f"{where}: {name} is not in the description")
    for name in sorted(set(wanted) & set(found)):
        for field, want, got in zip(fields, wanted[name], found[name]):
            if got is not None and got != want:
                faults.append(f"{where}: {name}: {field} {got!r}, the description says {want!r}")


def header_functions(text):
    pattern = re.compile(r"/\*\s*(\d+)\.\s*((?:(?!\*/).)*?)\s*\*/\s*CORVANE_API\s+(\w+)\s+CORVANE_CALL\s+(\w+)"
                         r"\s*\(([^)]*)\)\s*;", re.S)
    found = {}
    for ordinal, contract, result, name, arguments in pattern.findall(text):
        pairs = []
        if arguments.strip() not in ("", "void"):
            for item in arguments.split(","):
                item = " ".join(item.split())
                kind, argument = re.match(r"^(.*?)\s*(\w+)$", item).groups()
                pairs.append((HEADER_TYPES.get(kind.replace(" ", ""), kind), argument))
        found[name] = (int(ordinal), HEADER_TYPES.get(result, result), tuple(pairs), " ".join(contract.split()))
    return found


def python_functions():
    sys.path.insert(0, os.path.join(ROOT, "python"))
    try:
        exports = importlib.import_module("corvane.exports")
    finally:
        sys.path.pop(0)
    names = {value: key for key, value in exports._TYPES.items()}
    results = {value: key for key, value in exports._RESULTS.items()}
    found = {}
    for export in exports.EXPORTS:
        found[export.name] = (export.ordinal, results.get(export.result), tuple(
            (names.get(ctype, repr(ctype)), argument) for argument, ctype in export.arguments), export.doc,
            export.python_name, export.extension)
    return found


def csharp_functions(text):
    pattern = re.compile(r"/// <summary>(\d+)(?: \(extension\))?\. (.*?)</summary>\s*"
                         r"\[DllImport\(Library, EntryPoint = \"(\w+)\", ExactSpelling = true,\s*"
                         r"CallingConvention = CallingConvention\.StdCall\)\]\s*"
                         r"public static extern (\w+) (\w+)\(((?:[^()]|\([^()]*\))*)\);")
    found = {}
    for ordinal, doc, entry, result, name, arguments in pattern.findall(text):
        pairs = []
        for item in filter(None, (a.strip() for a in arguments.split(","))):
            kind, argument = item.rsplit(" ", 1)
            pairs.append((CSHARP_TYPES.get(kind.replace(" ", ""), kind), argument))
        contract = doc.replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&")
        found[entry if entry == name else f"{name} (entry point {entry})"] = (
            int(ordinal), CSHARP_TYPES.get(result), tuple(pairs), contract)
    return found


def vb_functions(text, safe):
    pattern = re.compile(r"^' (\d+)(?: \(extension\))?\. (.*?)\r\nPublic Declare " + ("PtrSafe " if safe else "")
                         + r"Function (\w+) Lib \"CorvaneEngine\.dll\" \(([^)]*)\) As (\w+)\r$", re.M)
    found = {}
    for ordinal, contract, name, arguments, result in pattern.findall(text):
        pairs = []
        for item in filter(None, (a.strip() for a in arguments.split(","))):
            passing, argument, _, kind = item.split()
            pairs.append(((passing, kind), argument))
        found[name] = (int(ordinal), {"Long": "int32", "Single": "float"}.get(result), tuple(pairs), contract)
    return found


def library_exports(library):
    output = subprocess.run(["nm", "-D", "--defined-only", library], check=True, capture_output=True,
                            text=True).stdout
    return {line.split()[-1] for line in output.splitlines() if re.search(r"\s[TW]\s", line)}


def dll_exports(dll, objdump):
    private = subprocess.run([objdump, "-p", dll], check=True, capture_output=True, text=True).stdout
    base = int(re.search(r"Export Address Table -- Ordinal Base (\d+)", private).group(1))
    block = private.split("[Ordinal/Name Pointer] Table", 1)[1].split("\n\n", 1)[0]
    return {name: int(index) + base for index, name in re.findall(r"^\s*\[\s*(\d+)\]\s+(\S+)\s*$", block, re.M)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--library")
    parser.add_argument("--dll")
    parser.add_argument("--objdump", default="objdump")
    options = parser.parse_args()

    faults = []
    functions = generate_bindings.read_description()
    wanted = expected(functions)
    for relative, make in generate_bindings.OUTPUTS:
        try:
            current = read(relative)
        except FileNotFoundError:
            current = None
        if current != make(functions):
            faults.append(f"{relative} is not what scripts/generate-bindings.py makes of the description")

    compare("include/CorvaneEngine.h", wanted, header_functions(read("include/CorvaneEngine.h")), faults)

    definition = dict((name, (int(ordinal),)) for name, ordinal in
                      re.findall(r"^\s+(\w+)\s+@(\d+)\s*$", read("engine/interface/CorvaneEngine.def"), re.M))
    compare("engine/interface/CorvaneEngine.def", wanted, definition, faults)
    exported = {name: (None,) for name in re.findall(r"^\s+(\w+);$", read("engine/interface/exports.map"), re.M)}
    compare("engine/interface/exports.map", wanted, exported, faults)

    python = python_functions()
    compare("python/corvane", wanted, {n: v[:4] for n, v in python.items()}, faults)
    for f in functions:
        if f.name in python and python[f.name][4:] != (f.python_name, f.extension):
            faults.append(f"python/corvane: {f.name}: Python name and set {python[f.name][4:]}, "
                          f"the description says {(f.python_name, f.extension)}")

    compare("bindings/csharp/CorvaneEngine.cs", wanted, csharp_functions(read("bindings/csharp/CorvaneEngine.cs")),
            faults)
    vb_text = read("bindings/vb/CorvaneEngine.bas")
    if not vb_text.startswith('Attribute VB_Name = "CorvaneEngine"\r\n'):
        faults.append("bindings/vb/CorvaneEngine.bas does not start with its VB_Name")
    vba7, vb6 = (vb_text.split("#If VBA7 Then", 1)[-1].split("#Else", 1) + [""])[:2]
    vb_wanted = {name: (ordinal, result, tuple((VB_TYPES[kind], argument) for kind, argument in arguments), contract)
                 for name, (ordinal, result, arguments, contract) in wanted.items()}
    if 'Public Type CvObjRecord\r\n' not in vb_text:
        faults.append("bindings/vb/CorvaneEngine.bas does not declare the Type CvObjRecord")
    compare("bindings/vb/CorvaneEngine.bas (VBA7)", vb_wanted, vb_functions(vba7, True), faults)
    compare("bindings/vb/CorvaneEngine.bas (VB6)", vb_wanted, vb_functions(vb6, False), faults)

    checked = "the description, generated files, header, .def, exports.map, Python, C#, VB"
    if options.library:
        names = library_exports(options.library)
        compare(options.library, wanted, {n: (None,) for n in names}, faults)
        checked += ", " + os.path.basename(options.library)
    if options.dll:
        compare(options.dll, wanted, {n: (o,) for n, o in dll_exports(options.dll, options.objdump).items()},
                faults)
        checked += ", " + os.path.basename(options.dll)

    for fault in faults:
        print(f"FAIL: {fault}")
    print(f"check_bindings: {len(functions)} functions; {checked}: {'FAILED' if faults else 'passed'}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
