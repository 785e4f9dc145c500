#!/usr/bin/env python3
"""Writes the files made from include/CorvaneEngine.functions, the one
description of the engine's functions:

  engine/interface/CorvaneEngine.def   the DLL's exports at their ordinals
  engine/interface/CorvaneEngine-stdcall.def
                                       the 32-bit import libraries' decorated names
  engine/interface/exports.map         the shared library's exported names
  python/corvane/_functions.py         the Python package's table
  bindings/csharp/CorvaneEngine.cs     C#: a P/Invoke class (stdcall)
  bindings/vb/CorvaneEngine.bas        VB6 and VBA: a Declare module

    scripts/generate-bindings.py           writes the files that differ
    scripts/generate-bindings.py --check   writes nothing; names the files
                                           that differ and exits 1 if any

The Windows import libraries are made in the build from the two .def
files (cmake/CorvaneImportLibraries.cmake).
"""
import os
import sys
from typing import List, NamedTuple, Tuple

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DESCRIPTION = os.path.join(ROOT, "include", "CorvaneEngine.functions")
HEADER_LINE = "Made by scripts/generate-bindings.py from include/CorvaneEngine.functions; edit that file, not this one."

# The caller's buffers (extensions only) and a path; see the description's head.
BUFFER_TYPES = ("float*", "int32*", "uint8*", "record*", "char*")
TYPES = ("int32", "float") + BUFFER_TYPES + ("string",)
RESULTS = ("int32", "float")


class Function(NamedTuple):
    ordinal: int
    extension: bool
    name: str
    python_name: str
    result: str
    arguments: Tuple[Tuple[str, str], ...]  # (type, name)
    contract: str


def read_description(path=DESCRIPTION) -> List[Function]:
    """The functions of the description, checked: ordinals 1, 2, ... in
    order, the 24 core functions first, known types, unique names."""
    functions = []
    with open(path, encoding="utf-8") as description:
        for number, line in enumerate(description, start=1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.split("\t")
            where = f"{path}:{number}"
            if len(fields) != 7:
                raise ValueError(f"{where}: {len(fields)} tab-separated fields, wants 7")
            ordinal, kind, name, python_name, result, arguments, contract = fields
            if kind not in ("core", "extension"):
                raise ValueError(f"{where}: set {kind!r} is neither core nor extension")
            if result not in RESULTS:
                raise ValueError(f"{where}: result {result!r} is not one of {', '.join(RESULTS)}")
            pairs = []
            if arguments != "-":
                for item in arguments.split(","):
                    parts = item.split()
                    if len(parts) != 2 or parts[0] not in TYPES:
                        raise ValueError(f"{where}: argument {item.strip()!r} is not 'type name' "
                                         f"with a type of {', '.join(TYPES)}")
                    if kind == "core" and parts[0] not in ("int32", "float"):
                        raise ValueError(f"{where}: the 24 take 32-bit values only, not {parts[0]}")
                    pairs.append((parts[0], parts[1]))
            functions.append(Function(int(ordinal), kind == "extension", name, python_name, result,
                                      tuple(pairs), contract))
    for expected, function in enumerate(functions, start=1):
        if function.ordinal != expected:
            raise ValueError(f"{path}: {function.name} has ordinal {function.ordinal}, wants {expected}")
        if function.extension != (expected > 24):
            raise ValueError(f"{path}: {function.name}: ordinals 1..24 are core, later ones extensions")
    for field in ("name", "python_name"):
        names = [getattr(f, field) for f in functions]
        if len(set(names)) != len(names):
            raise ValueError(f"{path}: a {field} is used twice")
    return functions


# ---- The export lists ----------------------------------------------------------------


def def_file(functions):
    lines = ["; The exports of CorvaneEngine.dll: undecorated names at fixed ordinals, the",
             "; 24 at 1 to 24 and the extensions from 25 on.",
             "LIBRARY CorvaneEngine.dll", "EXPORTS"]
    for f in functions:
        if f.extension and f.ordinal == 25:
            lines.append("  ; Extensions")
        lines.append(f"  {f.name} @{f.ordinal}")
    return "\n".join(lines) + "\n"


def stdcall_import_def(functions):
    """The 32-bit import libraries' list: a 32-bit caller compiled with the
    header references the stdcall names decorated with their argument bytes
    (every argument takes 4), which resolve to the undecorated exports at
    their ordinals (dlltool --kill-at, llvm-dlltool -k)."""
    lines = ["; The import libraries of the 32-bit CorvaneEngine.dll: the stdcall names as",
             "; callers reference them, each with its argument bytes, at the DLL's ordinals.",
             "LIBRARY CorvaneEngine.dll", "EXPORTS"]
    lines += [f"  {f.name}@{4 * len(f.arguments)} @{f.ordinal}" for f in functions]
    return "\n".join(lines) + "\n"


def exports_map(functions):
    lines = ["{", "  global:"]
    for f in functions:
        if f.extension and f.ordinal == 25:
            lines.append("    /* Extensions (ordinals 25 and up) */")
        lines.append(f"    {f.name};")
    lines += ["  local:", "    *;", "};"]
    return "\n".join(lines) + "\n"


# ---- Python ----------------------------------------------------------------------------


def python_table(functions):
    lines = [f'"""{HEADER_LINE}', "",
             "Each function: (ordinal, extension, C name, Python name, result type,",
             '((argument type, argument name), ...), contract)."""', "", "FUNCTIONS = ("]
    for f in functions:
        lines.append(f"    ({f.ordinal}, {f.extension}, {f.name!r}, {f.python_name!r}, {f.result!r},")
        lines.append(f"     {f.arguments!r},")
        lines.append(f"     {f.contract!r}),")
    lines.append(")")
    return "\n".join(lines) + "\n"


# ---- C# --------------------------------------------------------------------------------

CSHARP_TYPES = {"int32": "int", "float": "float", "float*": "[Out] float[]", "int32*": "[Out] int[]",
                "uint8*": "[Out] byte[]", "record*": "[Out] CvObjRecord[]", "char*": "StringBuilder",
                "string": "[MarshalAs(UnmanagedType.LPStr)] string"}


def xml_text(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def csharp(functions):
    lines = [f"// {HEADER_LINE}",
             "//",
             "// CorvaneEngine from C# (.NET Framework, .NET, Mono): every function of",
             "// CorvaneEngine.dll under its C name, stdcall as the DLL exports them. On",
             "// Windows the DLL must lie beside the program or on PATH and match the",
             "// process (x86: the 32-bit DLL; x64: the 64-bit one). Mono and .NET on",
             "// Linux look for libCorvaneEngine.so under the same name.",
             "//",
             "// Buffers (extensions): an array the caller makes, float[7] for",
             "// cvGetObjPose, CvObjRecord[cvGetObjCount()] for cvGetAllPoses, passed",
             "// with its length where the function takes a capacity; a StringBuilder",
             "// for text (new StringBuilder(256), its Capacity as the capacity).",
             "using System.Runtime.InteropServices;",
             "using System.Text;",
             "",
             "namespace Corvane",
             "{",
             "    /// <summary>One object as cvGetAllPoses writes it: 64 bytes, sixteen 4-byte fields.</summary>",
             "    [StructLayout(LayoutKind.Sequential)]",
             "    public struct CvObjRecord",
             "    {",
             "        /// <summary>The object's slot, 0..9999.</summary>",
             "        public int Slot;",
             "        /// <summary>Its shape code (CorvaneEngine.ShapeBox, ...).</summary>",
             "        public int Shape;",
             "        /// <summary>1 asleep, 0 awake.</summary>",
             "        public int Asleep;",
             "        /// <summary>Position.</summary>",
             "        public float PositionX, PositionY, PositionZ;",
             "        /// <summary>Orientation, a unit quaternion.</summary>",
             "        public float OrientationW, OrientationX, OrientationY, OrientationZ;",
             "        /// <summary>Linear velocity.</summary>",
             "        public float LinearVelocityX, LinearVelocityY, LinearVelocityZ;",
             "        /// <summary>Angular velocity, radians per unit of time, world axes.</summary>",
             "        public float AngularVelocityX, AngularVelocityY, AngularVelocityZ;",
             "    }",
             "",
             "    public static class CorvaneEngine",
             "    {",
             "        /// <summary>The library's name: CorvaneEngine.dll, libCorvaneEngine.so.</summary>",
             '        public const string Library = "CorvaneEngine";',
             "",
             "        /// <summary>Shape codes of cvCreateObj and cvCreateObjEx.</summary>",
             "        public const int ShapeBox = 0, ShapeSphere = 1, ShapeCapsule = 2;",
             "",
             "        /// <summary>Number of object slots; spawns past it recycle the oldest slot.</summary>",
             "        public const int ObjectCapacity = 10000;",
             "",
             "        /// <summary>cvGetObjShape and cvIsObjAsleep: the slot holds no object; refused.</summary>",
             "        public const int NoObject = -1, RefusedQuery = -2;"]
    for f in functions:
        arguments = ", ".join(f"{CSHARP_TYPES[t]} {n}" for t, n in f.arguments)
        result = "int" if f.result == "int32" else "float"
        lines += ["",
                  f"        /// <summary>{f.ordinal}{' (extension)' if f.extension else ''}. "
                  f"{xml_text(f.contract)}</summary>",
                  f"        [DllImport(Library, EntryPoint = \"{f.name}\", ExactSpelling = true,",
                  "                   CallingConvention = CallingConvention.StdCall)]",
                  f"        public static extern {result} {f.name}({arguments});"]
    lines += ["    }", "}"]
    return "\n".join(lines) + "\n"


# ---- VB6 and VBA ---------------------------------------------------------------------

VB_TYPES = {"int32": "ByVal {} As Long", "float": "ByVal {} As Single", "float*": "ByRef {} As Single",
            "int32*": "ByRef {} As Long", "uint8*": "ByRef {} As Byte", "record*": "ByRef {} As CvObjRecord",
            "char*": "ByVal {} As String", "string": "ByVal {} As String"}


def vb_declare(f, safe):
    arguments = ", ".join(VB_TYPES[t].format(n) for t, n in f.arguments)
    result = "Long" if f.result == "int32" else "Single"
    return (f'Public Declare {"PtrSafe " if safe else ""}Function {f.name} Lib "CorvaneEngine.dll" '
            f'({arguments}) As {result}')


def vb(functions):
    lines = ['Attribute VB_Name = "CorvaneEngine"',
             f"' {HEADER_LINE}",
             "'",
             "' CorvaneEngine from VB6 and VBA: every function of CorvaneEngine.dll",
             "' under its C name. Every argument is a Long (32-bit integer) or a",
             "' Single (32-bit float) passed ByVal; every result a Long. A buffer",
             "' argument (extensions) takes the first element of an array, ByRef:",
             "'   Dim pose(0 To 6) As Single: ok = cvGetObjPose(slot, pose(0))",
             "'   ReDim records(0 To n - 1) As CvObjRecord: n = cvGetAllPoses(records(0), n)",
             "' A path is a String; text comes back in a String filled beforehand:",
             "'   text = String$(256, vbNullChar): n = cvGetLastRefusal(text, Len(text))",
             "' CorvaneEngine.dll must lie beside the program (or the document's",
             "' host), in the current folder or on PATH: the 32-bit DLL for VB6 and",
             "' 32-bit Office, the 64-bit one for 64-bit Office (VBA7, PtrSafe).",
             "Option Explicit",
             "",
             "' Shape codes of cvCreateObj and cvCreateObjEx.",
             "Public Const CV_SHAPE_BOX As Long = 0",
             "Public Const CV_SHAPE_SPHERE As Long = 1",
             "Public Const CV_SHAPE_CAPSULE As Long = 2",
             "' Number of object slots; spawns past it recycle the oldest slot.",
             "Public Const CV_OBJECT_CAPACITY As Long = 10000",
             "' cvGetObjShape and cvIsObjAsleep: the slot holds no object; refused.",
             "Public Const CV_NO_OBJECT As Long = -1",
             "Public Const CV_REFUSED_QUERY As Long = -2",
             "",
             "' One object as cvGetAllPoses writes it: 64 bytes, sixteen 4-byte fields.",
             "Public Type CvObjRecord",
             "    slot As Long",
             "    shape As Long",
             "    asleep As Long",
             "    position(0 To 2) As Single",
             "    orientation(0 To 3) As Single",
             "    linearVelocity(0 To 2) As Single",
             "    angularVelocity(0 To 2) As Single",
             "End Type",
             "",
             "#If VBA7 Then"]
    for safe in (True, False):
        if not safe:
            lines += ["", "#Else"]
        for f in functions:
            lines += ["", f"' {f.ordinal}{' (extension)' if f.extension else ''}. {f.contract}", vb_declare(f, safe)]
    lines += ["", "#End If"]
    return "\r\n".join(lines) + "\r\n"  # VB6 reads its modules with CR LF


OUTPUTS = (
    ("engine/interface/CorvaneEngine.def", def_file),
    ("engine/interface/CorvaneEngine-stdcall.def", stdcall_import_def),
    ("engine/interface/exports.map", exports_map),
    ("python/corvane/_functions.py", python_table),
    ("bindings/csharp/CorvaneEngine.cs", csharp),
    ("bindings/vb/CorvaneEngine.bas", vb),
)


def main(arguments):
    check = arguments == ["--check"]
    if arguments and not check:
        print(__doc__, file=sys.stderr)
        return 2
    functions = read_description()
    differing = []
    for relative, make in OUTPUTS:
        path = os.path.join(ROOT, relative)
        text = make(functions)
        try:
            with open(path, encoding="utf-8", newline="") as existing:
                current = existing.read()
        except FileNotFoundError:
            current = None
        if current == text:
            continue
        differing.append(relative)
        if not check:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8", newline="") as out:
                out.write(text)
    for relative in differing:
        print(f"{relative}: {'differs from the description' if check else 'written'}")
    if check and differing:
        print("generate-bindings: run scripts/generate-bindings.py to bring these up to date")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
