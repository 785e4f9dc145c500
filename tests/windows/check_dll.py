#!/usr/bin/env python3
"""Static checks of a CorvaneEngine.dll built for Windows, with objdump:

- exactly the exports of the interface's description
  (include/CorvaneEngine.toml: the 24 at ordinals 1 to 24, then the
  extensions from 25 on), undecorated, each at its ordinal;
- on 32-bit x86, every export removes its own arguments: each `ret` of the
  function pops 4 bytes per argument (a plain `ret` for none); a stripped
  DLL's functions are bounded by the symbols of its debug file (DLL.debug);
- the DLL imports only from the system's DLLs.

Usage: check_dll.py DLL OBJDUMP
       check_dll.py --imports-only EXE_OR_DLL OBJDUMP   (the import check alone)
Prints one line per failure and a summary; exits 1 on any failure.
"""
import importlib
import os
import re
import subprocess
import sys

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "opengl32.dll", "glu32.dll", "msvcrt.dll",
               "ucrtbase.dll"}
SYSTEM_DLL_PATTERN = re.compile(r"^api-ms-win-crt-[a-z0-9-]+\.dll$")


def described_exports():
    """{name: (ordinal, argument count)} from the interface's description."""
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    sys.path.insert(0, os.path.join(root, "scripts"))
    try:
        interface = importlib.import_module("generate-bindings").read_description()
    finally:
        sys.path.pop(0)
    return {f.name: (f.ordinal, len(f.arguments)) for f in interface.functions}


def run(objdump, *arguments):
    return subprocess.run([objdump, *arguments], check=True, capture_output=True, text=True).stdout


def code_symbol_addresses(objdump, dll):
    """The addresses of the code symbols of the DLL, from its own symbol
    table or, for a stripped DLL, from its debug file beside it
    (DLL.debug): each function ends where the next begins."""
    headers = run(objdump, "-h", dll)
    text = re.search(r"^\s*\d+\s+\.text\s+[0-9a-f]+\s+([0-9a-f]+)", headers, re.M)
    if not text:
        return []
    text_vma = int(text.group(1), 16)
    addresses = set()
    for path in (dll, dll + ".debug"):
        try:
            table = run(objdump, "-t", path)
        except (subprocess.CalledProcessError, FileNotFoundError):
            continue
        # "[207](sec  1)(fl 0x00)(ty   20)(scl   2) (nx 0) 0x00001710 _cvSetObjPosx@4": values are
        # relative to their section; section 1 is .text.
        for value in re.findall(r"^\[\s*\d+\]\(sec\s+1\).*?0x([0-9a-f]+)\s+\S+$", table, re.M):
            addresses.add(text_vma + int(value, 16))
    return sorted(addresses)


def imports_of(objdump, path):
    private = run(objdump, "-p", path)
    return [d.lower() for d in re.findall(r"^\s*DLL Name:\s*(\S+)", private, re.M)]


def foreign_imports(imports):
    return [d for d in imports if d not in SYSTEM_DLLS and not SYSTEM_DLL_PATTERN.match(d)]


def imports_only(path, objdump):
    imports = imports_of(objdump, path)
    foreign = foreign_imports(imports)
    for imported in foreign:
        print(f"FAIL: imports from {imported}, which is not a system DLL")
    print(f"check_dll: {path}: imports {', '.join(sorted(set(imports)))}: {'FAILED' if foreign else 'passed'}")
    return 1 if foreign or not imports else 0


def main():
    if sys.argv[1] == "--imports-only":
        return imports_only(sys.argv[2], sys.argv[3])
    dll, objdump = sys.argv[1:3]
    expected = described_exports()
    failures = []

    private = run(objdump, "-p", dll)
    image_base = int(re.search(r"^ImageBase\s+([0-9a-fA-F]+)", private, re.M).group(1), 16)
    machine_i386 = "file format pei-i386" in private or re.search(r"^Magic\s+010b", private, re.M)

    base_match = re.search(r"Export Address Table -- Ordinal Base (\d+)", private)
    base = int(base_match.group(1)) if base_match else 1
    names = {}  # name -> ordinal
    table = private.split("[Ordinal/Name Pointer] Table", 1)
    if len(table) == 2:
        block = table[1].split("\n\n", 1)[0]
        for index, name in re.findall(r"^\s*\[\s*(\d+)\]\s+(\S+)\s*$", block, re.M):
            names[name] = int(index) + base
    addresses = {}  # ordinal -> RVA
    eat = private.split("Export Address Table", 1)
    if len(eat) == 2:
        block = eat[1].split("[Ordinal/Name Pointer] Table", 1)[0]
        for ordinal, rva in re.findall(r"^\s*\[\s*\d+\]\s*\+base\[\s*(\d+)\]\s+([0-9a-fA-F]+)\s+Export RVA", block, re.M):
            addresses[int(ordinal)] = int(rva, 16)

    if set(names) != set(expected):
        failures.append(f"exports differ: missing {sorted(set(expected) - set(names))}, "
                        f"extra {sorted(set(names) - set(expected))}")
    for name, (ordinal, _) in sorted(expected.items()):
        if name in names and names[name] != ordinal:
            failures.append(f"{name} is at ordinal {names[name]}, not {ordinal}")
    if sorted(names.values()) != list(range(1, len(expected) + 1)):
        failures.append(f"ordinals are {sorted(names.values())}, not 1..{len(expected)}")

    checked_rets = 0
    if machine_i386:
        symbols = code_symbol_addresses(objdump, dll)
        for name, (ordinal, count) in sorted(expected.items()):
            if name not in names or names[name] not in addresses:
                continue
            start = image_base + addresses[names[name]]
            stop = next((address for address in symbols if address > start), start + 0x800)
            listing = run(objdump, "-d", "--no-show-raw-insn", f"--start-address={start:#x}",
                          f"--stop-address={stop:#x}", dll)
            body = listing.split(">:\n", 1)[-1]
            # The function ends where the next symbol's listing begins.
            body = re.split(r"^\s*[0-9a-f]+ <[^>]+>:\s*$", body, maxsplit=1, flags=re.M)[0]
            rets = re.findall(r"\tret\s*(\$0x[0-9a-f]+)?", body)
            want = f"$0x{4 * count:x}" if count else ""
            if not rets and not (count == 0 and re.search(r"\tjmp\s", body)):
                failures.append(f"{name}: no return found")
            for popped in rets:
                if popped != want:
                    failures.append(f"{name}: returns with 'ret {popped}', wants 'ret {want}' ({count} arguments)")
            checked_rets += len(rets)

    imports = imports_of(objdump, dll)
    for imported in foreign_imports(imports):
        failures.append(f"imports from {imported}, which is not a system DLL")

    for failure in failures:
        print(f"FAIL: {failure}")
    print(f"check_dll: {dll}: {len(names)} exports, {checked_rets} returns checked, "
          f"imports {', '.join(sorted(set(imports)))}: {'FAILED' if failures else 'passed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
