#!/usr/bin/env python3
"""Writes the files made from include/CorvaneEngine.toml, the one
description of the engine's interface (its head says which and how):

    scripts/generate-bindings.py           writes the files that differ
    scripts/generate-bindings.py --check   writes nothing; names the files
                                           that differ and exits 1 if any

The description is checked first: ordinals 1, 2, ... each once, the 24
first; known types and sections; unique names; each refusal value agreeing
with its contract. Needs Python 3.11 (tomllib).
"""
import os
import re
import sys
import tomllib
from typing import List, NamedTuple, Optional, Tuple

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DESCRIPTION = os.path.join(ROOT, "include", "CorvaneEngine.toml")
SOURCE_NAME = "include/CorvaneEngine.toml"
HEADER_LINE = f"Made by scripts/generate-bindings.py from {SOURCE_NAME}; edit that file, not this one."
CORE_COUNT = 24

ELEMENTS = ("float", "int32", "uint8", "char", "record")
GATES = ("owner", "claim", "none")


class Argument(NamedTuple):
    kind: str                 # int32, float, buffer or string
    name: str
    element: str = ""         # of a buffer: float, int32, uint8, char, record
    count: str = ""           # of a buffer: a number, or "capacity"

    @property
    def pointer_type(self):
        """The description's old spelling of the type: int32, float, float*, ..., string."""
        return f"{self.element}*" if self.kind == "buffer" else self.kind


class Function(NamedTuple):
    ordinal: int
    name: str
    python_name: str
    section: str
    gate: str
    refused: Optional[str]
    result: str
    arguments: Tuple[Argument, ...]
    contract: str
    python_returns: str
    python_doc: str

    @property
    def extension(self):
        return self.ordinal > CORE_COUNT


class Constant(NamedTuple):
    name: str
    python_name: str
    value: int
    doc: str


class Field(NamedTuple):
    element: str
    count: int
    name: str
    doc: str


class Record(NamedTuple):
    name: str
    python_name: str
    doc: str
    fields: Tuple[Field, ...]


class Section(NamedTuple):
    id: str
    title: str
    note: str
    extensions: str


class Interface(NamedTuple):
    sections: Tuple[Section, ...]
    constants: Tuple[Constant, ...]
    record: Record
    functions: Tuple[Function, ...]          # in the description's order (by section)

    @property
    def by_ordinal(self):
        return tuple(sorted(self.functions, key=lambda f: f.ordinal))


def parse_argument(text, where, core):
    parts = text.split()
    if len(parts) != 2:
        raise ValueError(f"{where}: argument {text!r} is not 'type name'")
    kind, name = parts
    if kind in ("int32", "float"):
        return Argument(kind, name)
    if core:
        raise ValueError(f"{where}: the 24 take 32-bit values only, not {kind}")
    if kind == "string":
        return Argument("string", name)
    match = re.fullmatch(r"(\w+)\[(\d+|capacity)\]", kind)
    if not match or match.group(1) not in ELEMENTS:
        raise ValueError(f"{where}: type {kind!r} is none of int32, float, string, T[N], T[capacity] "
                         f"(T one of {', '.join(ELEMENTS)})")
    return Argument("buffer", name, match.group(1), match.group(2))


# The result a contract gives for a refusal, as the words say it.
REFUSAL_WORDS = (
    (re.compile(r"\balways 1\b"), "1"),
    (re.compile(r"\bor 0 when refused\b"), "0"),
    (re.compile(r"\bor -1 when refused\b|\b-1 when refused\b|\b-1 only when refused\b"), "-1"),
    (re.compile(r"\bCV_REFUSED_QUERY when refused\b"), "CV_REFUSED_QUERY"),
)


def check_refusal(function, where):
    said = {value for pattern, value in REFUSAL_WORDS if pattern.search(function.contract)}
    if function.gate == "none":
        if function.refused is not None:
            raise ValueError(f"{where}: {function.name} takes no gate and refuses nothing: no refused value")
        return
    if function.refused is None:
        raise ValueError(f"{where}: {function.name} needs a refused value")
    if said and function.refused not in said:
        raise ValueError(f"{where}: {function.name} returns {function.refused} when refused, but its contract "
                         f"says {' or '.join(sorted(said))}")


def read_description(path=DESCRIPTION) -> Interface:
    with open(path, "rb") as description:
        data = tomllib.load(description)
    sections = tuple(Section(s["id"], s["title"], s.get("note", ""), s.get("extensions", ""))
                     for s in data["section"])
    section_ids = [s.id for s in sections]
    if len(set(section_ids)) != len(section_ids):
        raise ValueError(f"{path}: a section id is used twice")
    constants = tuple(Constant(c["name"], c["python"], int(c["value"]), c["doc"]) for c in data["constant"])
    fields = []
    for item in data["record"]["fields"]:
        match = re.fullmatch(r"(int32|float)(?:\[(\d+)\])?", item["type"])
        if not match:
            raise ValueError(f"{path}: record field {item['name']}: type {item['type']!r} is not int32 or float[N]")
        fields.append(Field(match.group(1), int(match.group(2) or 1), item["name"], item["doc"]))
    record = Record(data["record"]["name"], data["record"]["python"], data["record"]["doc"], tuple(fields))

    functions = []
    for number, entry in enumerate(data["function"], start=1):
        where = f"{path}: function {number} ({entry.get('name', '?')})"
        ordinal = int(entry["ordinal"])
        core = ordinal <= CORE_COUNT
        text = entry["arguments"].strip()
        arguments = tuple(parse_argument(item.strip(), where, core) for item in text.split(",")) if text else ()
        for argument in arguments:
            if argument.count == "capacity" and "capacity" not in [a.name for a in arguments]:
                raise ValueError(f"{where}: {argument.name} is sized by an argument named capacity, which is missing")
        if entry["section"] not in section_ids:
            raise ValueError(f"{where}: section {entry['section']!r} is not one of {', '.join(section_ids)}")
        if entry["gate"] not in GATES:
            raise ValueError(f"{where}: gate {entry['gate']!r} is not one of {', '.join(GATES)}")
        if entry["result"] != "int32":
            raise ValueError(f"{where}: result {entry['result']!r} is not int32")
        refused = entry.get("refused")
        function = Function(ordinal, entry["name"], entry["python"], entry["section"], entry["gate"],
                            None if refused is None else str(refused), entry["result"], arguments,
                            entry["contract"], entry.get("python_returns", "int"),
                            entry.get("python_doc", entry["contract"]))
        check_refusal(function, where)
        functions.append(function)

    for expected, function in enumerate(sorted(functions, key=lambda f: f.ordinal), start=1):
        if function.ordinal != expected:
            raise ValueError(f"{path}: the ordinals are not 1 to {len(functions)}, each once "
                             f"({function.name} has {function.ordinal} where {expected} is due)")
    for field in ("name", "python_name"):
        names = [getattr(f, field) for f in functions]
        if len(set(names)) != len(names):
            raise ValueError(f"{path}: a {field} is used twice")
    order = {s: i for i, s in enumerate(section_ids)}
    if [order[f.section] for f in functions] != sorted(order[f.section] for f in functions):
        raise ValueError(f"{path}: the functions are not grouped by section in the sections' order")
    return Interface(sections, constants, record, tuple(functions))


# ---- C: the header's declarations and the exports' X-macro ------------------------------

C_TYPES = {"int32": "int32_t", "float": "float", "uint8": "uint8_t", "char": "char", "record": "CvObjRecord"}


def c_parameter(argument):
    if argument.kind == "buffer":
        return f"{C_TYPES[argument.element]}* {argument.name}"
    if argument.kind == "string":
        return f"const char* {argument.name}"
    return f"{C_TYPES[argument.kind]} {argument.name}"


def c_parameters(function):
    return ", ".join(c_parameter(a) for a in function.arguments) or "void"


def c_comment(text, width=120, indent=""):
    """A block comment of lines at most `width` wide."""
    words = text.split()
    lines, line = [], ""
    for word in words:
        if line and len(indent) + 3 + len(line) + 1 + len(word) > width - 3:
            lines.append(line)
            line = word
        else:
            line = f"{line} {word}" if line else word
    lines.append(line)
    if len(lines) == 1:
        return [f"{indent}/* {lines[0]} */"]
    return [f"{indent}/* {lines[0]}"] + [f"{indent} * {text}" for text in lines[1:-1]] + [
        f"{indent} * {lines[-1]} */"]


def declaration(function):
    head = f"CORVANE_API int32_t CORVANE_CALL {function.name}("
    parameters = [c_parameter(a) for a in function.arguments] or ["void"]
    lines, line = [], head
    for i, parameter in enumerate(parameters):
        piece = parameter + (", " if i + 1 < len(parameters) else ");")
        if len(line) + len(piece.rstrip()) > 120:
            lines.append(line.rstrip())
            line = " " * len(head) + piece
        else:
            line += piece
    lines.append(line)
    return lines


HEADER_BEGIN = "/* ==== The interface: made by scripts/generate-bindings.py from include/CorvaneEngine.toml ==== */"
HEADER_END = "/* ==== End of the part made from include/CorvaneEngine.toml ==== */"


def section_rule(title):
    text = f"/* ---- {title} "
    return text + "-" * max(4, 80 - len(text) - 3) + " */"


def header_block(interface):
    lines = [HEADER_BEGIN, ""]
    for constant in interface.constants:
        lines += c_comment(sentence(constant.doc))
        value = f"({constant.value})" if constant.value < 0 else str(constant.value)
        lines += [f"#define {constant.name} {value}", ""]
    record = interface.record
    lines += c_comment(record.doc + " Byte offsets: " + ", ".join(
        f"{offset} {field.name}" for offset, field in record_offsets(record)) + ".")
    lines.append(f"typedef struct {record.name} {{")
    # The fields' comments in one column, as clang-format aligns them.
    members = [f"{C_TYPES[field.element]} {field.name}{f'[{field.count}]' if field.count > 1 else ''};"
               for field in record.fields]
    width = max(len(member) for member in members)
    for member, field in zip(members, record.fields):
        lines.append(f"  {member.ljust(width)} /* {field.doc} */")
    lines += [f"}} {record.name};", ""]
    for section in interface.sections:
        members = [f for f in interface.functions if f.section == section.id]
        if section.extensions:
            lines += c_comment("==== Extensions (ordinals 25 and up) ==== " + section.extensions)
            lines.append("")
        lines.append(section_rule(section.title))
        if section.note:
            lines += c_comment(section.note)
        for function in members:
            # An extension's contract begins with "Extension." itself.
            lines += c_comment(f"{function.ordinal}. {function.contract}")
            lines += declaration(function)
            lines.append("")
    lines.append(HEADER_END)
    return "\n".join(lines) + "\n"


def sentence(text):
    """A doc as a sentence: its first letter upper case unless it starts with
    a name (cvGetObjShape), a full stop at the end."""
    if text[:1].islower() and not re.match(r"cv[A-Z]", text):
        text = text[0].upper() + text[1:]
    return text if text.endswith(".") else text + "."


def record_offsets(record):
    offset = 0
    for field in record.fields:
        yield offset, field
        offset += 4 * field.count


def header(interface, current):
    if current is None or HEADER_BEGIN not in current or HEADER_END not in current:
        raise ValueError("include/CorvaneEngine.h: the markers of the generated part are missing")
    before = current[:current.index(HEADER_BEGIN)]
    after = current[current.index(HEADER_END) + len(HEADER_END) + 1:]
    return before + header_block(interface) + after


def fuzz_argument(argument, arguments):
    if argument.kind == "buffer":
        count = "capacity" if argument.count == "capacity" else argument.count
        return f"CORVANE_ARG_BUFFER({C_TYPES[argument.element]}, {count}, {argument.name})"
    if argument.kind == "string":
        return f"CORVANE_ARG_STRING({argument.name})"
    if argument.name == "capacity":
        sized = next(a for a in arguments if a.kind == "buffer" and a.count == "capacity")
        return f"CORVANE_ARG_CAPACITY({C_TYPES[sized.element]}, capacity)"
    return f"CORVANE_ARG_{argument.kind.upper()}({argument.name})"


def export_table(interface):
    lines = [f"// {HEADER_LINE}",
             "//",
             "// Every export, in the order a caller meets them (the header's), as an",
             "// X-macro:",
             "//",
             "//   X(ordinal, name, gate, refused, (parameters), (arguments), (argument makers))",
             "//",
             "// gate: CORVANE_GATE_OWNER (runs on the thread that owns the engine),",
             "// CORVANE_GATE_CLAIM (may take the engine over), CORVANE_GATE_NONE (any",
             "// thread; refuses nothing, refused is 0 and means nothing); refused: the",
             "// result of a refused call; parameters: the C declaration's; arguments:",
             "// their names; argument makers: one per argument, for code that makes",
             "// calls (tests, the fuzzer), which defines them: CORVANE_ARG_INT32(name),",
             "// CORVANE_ARG_FLOAT(name), CORVANE_ARG_BUFFER(type, count, name) (a",
             "// buffer of `type`, count a number, or capacity: as many as the argument",
             "// named capacity says), CORVANE_ARG_CAPACITY(type, name) (the capacity,",
             "// in elements, of the buffer of `type` before it) and",
             "// CORVANE_ARG_STRING(name). In a call, arguments are made in order only",
             "// inside braces (a tuple's braced initialiser), not in a call's parentheses.",
             "#pragma once",
             "",
             "#include \"CorvaneEngine.h\"",
             "",
             "#define CORVANE_EXPORT_COUNT " + str(len(interface.functions)),
             "",
             "#define CORVANE_EXPORTS(X) \\"]
    gates = {"owner": "CORVANE_GATE_OWNER", "claim": "CORVANE_GATE_CLAIM", "none": "CORVANE_GATE_NONE"}
    entries = []
    for f in interface.functions:
        parameters = ", ".join(c_parameter(a) for a in f.arguments)
        names = ", ".join(a.name for a in f.arguments)
        makers = ", ".join(fuzz_argument(a, f.arguments) for a in f.arguments)
        entries.append(f"  X({f.ordinal}, {f.name}, {gates[f.gate]}, {f.refused or '0'}, ({parameters}), ({names}), "
                       f"({makers}))")
    lines += [entry + " \\" for entry in entries[:-1]] + [entries[-1]]
    return "\n".join(lines) + "\n"


# ---- The export lists ----------------------------------------------------------------


def def_file(interface):
    lines = ["; The exports of CorvaneEngine.dll: undecorated names at fixed ordinals, the",
             "; 24 at 1 to 24 and the extensions from 25 on.",
             "LIBRARY CorvaneEngine.dll", "EXPORTS"]
    for f in interface.by_ordinal:
        if f.ordinal == CORE_COUNT + 1:
            lines.append("  ; Extensions")
        lines.append(f"  {f.name} @{f.ordinal}")
    return "\n".join(lines) + "\n"


def stdcall_import_def(interface):
    """The 32-bit import libraries' list: a 32-bit caller compiled with the
    header references the stdcall names decorated with their argument bytes
    (every argument takes 4), which resolve to the undecorated exports at
    their ordinals (dlltool --kill-at, llvm-dlltool -k)."""
    lines = ["; The import libraries of the 32-bit CorvaneEngine.dll: the stdcall names as",
             "; callers reference them, each with its argument bytes, at the DLL's ordinals.",
             "LIBRARY CorvaneEngine.dll", "EXPORTS"]
    lines += [f"  {f.name}@{4 * len(f.arguments)} @{f.ordinal}" for f in interface.by_ordinal]
    return "\n".join(lines) + "\n"


def exports_map(interface):
    lines = ["{", "  global:"]
    for f in interface.by_ordinal:
        if f.ordinal == CORE_COUNT + 1:
            lines.append("    /* Extensions (ordinals 25 and up) */")
        lines.append(f"    {f.name};")
    lines += ["  local:", "    *;", "};"]
    return "\n".join(lines) + "\n"


# ---- Python ----------------------------------------------------------------------------


def buffer_elements(argument):
    """How many elements a buffer takes: a number, or "capacity"."""
    return argument.count if argument.count == "capacity" else int(argument.count)


def python_table(interface):
    lines = [f'"""{HEADER_LINE}', "",
             "FUNCTIONS: each (ordinal, extension, C name, Python name, result type,",
             "((argument type, argument name[, elements a buffer takes: N or",
             "'capacity']), ...), contract, what the Python name returns and says);",
             "CONSTANTS: (C name, Python name, value, doc); RECORD:",
             '(C name, Python name, doc, ((type, count, name, doc), ...))."""', "", "FUNCTIONS = ("]
    for f in interface.by_ordinal:
        arguments = tuple((a.pointer_type, a.name) + ((buffer_elements(a),) if a.kind == "buffer" else ())
                          for a in f.arguments)
        lines.append(f"    ({f.ordinal}, {f.extension}, {f.name!r}, {f.python_name!r}, {f.result!r},")
        lines.append(f"     {arguments!r},")
        lines.append(f"     {f.contract!r},")
        lines.append(f"     {f.python_returns!r}, {f.python_doc!r}),")
    lines += [")", "", "CONSTANTS = ("]
    lines += [f"    ({c.name!r}, {c.python_name!r}, {c.value!r}, {c.doc!r})," for c in interface.constants]
    record = interface.record
    lines += [")", "", f"RECORD = ({record.name!r}, {record.python_name!r}, {record.doc!r}, ("]
    lines += [f"    ({f.element!r}, {f.count!r}, {f.name!r}, {f.doc!r})," for f in record.fields]
    lines.append("))")
    return "\n".join(lines) + "\n"


PYTHON_C_TYPES = {"int32": "int", "float": "float", "string": "StrPath"}


def python_stub(interface):
    """corvane/__init__.pyi: the module's names with their types, and the
    Python names' docstrings as help() would show them."""
    lines = [f'"""{HEADER_LINE}', "",
             "CorvaneEngine from Python: the engine's functions under their Python",
             "names (returning Python values, raising corvane.Refused for a refused",
             "call after raise_on_refusal(True)) and under their C names (raw int32",
             'results, the caller\'s ctypes buffers)."""',
             "import ctypes",
             "import os",
             "from typing import Any, ContextManager, List, NamedTuple, Optional, Tuple, Union",
             "",
             "StrPath = Union[str, bytes, os.PathLike]",
             "__version__: str",
             "LIBRARY_NAME: str",
             "LIBRARY_VARIABLE: str",
             ""]
    for c in interface.constants:
        lines.append(f"{c.python_name}: int  # {c.doc}")
    lines += ["",
              "class Refused(Exception):",
              '    """A call the engine refused (nothing changed): the engine\'s line, the C name, the result."""',
              "    function: str",
              "    line: str",
              "    result: int",
              "",
              "class LibraryNotFound(OSError): ...",
              "",
              "class Pose(NamedTuple):",
              "    position: Tuple[float, float, float]",
              "    orientation: Tuple[float, float, float, float]  # unit quaternion w, x, y, z",
              "",
              "class Velocity(NamedTuple):",
              "    linear: Tuple[float, float, float]",
              "    angular: Tuple[float, float, float]  # radians per unit of time, world axes",
              ""]
    record = interface.record
    lines += [f"class {record.python_name}(NamedTuple):", f'    """{record.doc}"""']
    for field in record.fields:
        name = re.sub(r"([A-Z])", lambda m: "_" + m.group(1).lower(), field.name)
        kind = "bool" if field.name == "asleep" else ("int" if field.element == "int32" else
                                                     f"Tuple[{', '.join(['float'] * field.count)}]")
        lines.append(f"    {name}: {kind}  # {field.doc}")
    lines += ["",
              f"class {record.name}(ctypes.Structure): ...",
              "",
              "def load(path: Optional[StrPath] = None) -> Any: ...",
              "def engine() -> Any: ...",
              "def raise_on_refusal(enabled: bool = True) -> None: ...",
              "def trace_to(path: StrPath = ...) -> ContextManager[StrPath]: ...",
              "def open_library(path: Optional[StrPath] = None) -> ctypes.CDLL: ...",
              ""]
    buffer_args = lambda f: [a for a in f.arguments if a.kind == "buffer" or a.name == "capacity"]
    for f in interface.by_ordinal:
        python_arguments = [a for a in f.arguments if a not in buffer_args(f)]
        parameters = ", ".join(f"{a.name}: {PYTHON_C_TYPES[a.kind]}" for a in python_arguments)
        lines += [f"def {f.python_name}({parameters}) -> {stub_type(f.python_returns)}:",
                  f'    """{python_docstring(f)}"""']
    lines.append("")
    for f in interface.by_ordinal:
        parameters = ", ".join(f"{a.name}: {'Any' if a.kind == 'buffer' else PYTHON_C_TYPES[a.kind]}"
                               for a in f.arguments)
        lines += [f"def {f.name}({parameters}) -> int:", f'    """{f.ordinal}. {f.contract}"""']
    return "\n".join(lines) + "\n"


def stub_type(returns):
    """The description's Python type ("list[ObjRecord] | None") in the
    typing module's spelling, which every Python 3 reads."""
    optional = returns.endswith(" | None")
    kind = re.sub(r"\blist\[", "List[", returns[:-len(" | None")] if optional else returns)
    kind = re.sub(r"\btuple\[", "Tuple[", kind)
    return f"Optional[{kind}]" if optional else kind


def python_docstring(function):
    """What help() says of a Python name (corvane.calls.python_docstring says
    the same at run time)."""
    if function.python_returns == "int":
        does = f"{function.contract} Returns that result as an int"
    else:
        does = f"{function.python_doc} Returns {function.python_returns}"
    return (f"{does}; a refused call returns its refusal value, or raises corvane.Refused after "
            f"corvane.raise_on_refusal(True). (C: {function.name})")


# ---- C# --------------------------------------------------------------------------------

CSHARP_TYPES = {"int32": "int", "float": "float", "string": "[MarshalAs(UnmanagedType.LPStr)] string"}
CSHARP_BUFFERS = {"float": "[Out] float[]", "int32": "[Out] int[]", "uint8": "[Out] byte[]",
                  "record": "[Out] CvObjRecord[]", "char": "StringBuilder"}


def csharp_type(argument):
    return CSHARP_BUFFERS[argument.element] if argument.kind == "buffer" else CSHARP_TYPES[argument.kind]


def xml_text(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def pascal(name):
    return name[0].upper() + name[1:]


def csharp_constant_name(constant):
    return "".join(part.capitalize() for part in constant.python_name.split("_"))


def csharp(interface):
    record = interface.record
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
             f"    /// <summary>{xml_text(record.doc)}</summary>",
             "    [StructLayout(LayoutKind.Sequential)]",
             f"    public struct {record.name}",
             "    {"]
    axes = {3: ("X", "Y", "Z"), 4: ("W", "X", "Y", "Z")}
    for field in record.fields:
        lines.append(f"        /// <summary>{xml_text(sentence(field.doc))}</summary>")
        kind = "int" if field.element == "int32" else "float"
        if field.count == 1:
            lines.append(f"        public {kind} {pascal(field.name)};")
        else:
            names = ", ".join(pascal(field.name) + axis for axis in axes[field.count])
            lines.append(f"        public {kind} {names};")
    lines += ["    }",
              "",
              "    public static class CorvaneEngine",
              "    {",
              "        /// <summary>The library's name: CorvaneEngine.dll, libCorvaneEngine.so.</summary>",
              '        public const string Library = "CorvaneEngine";']
    for constant in interface.constants:
        lines += ["", f"        /// <summary>{xml_text(sentence(constant.doc))}</summary>",
                  f"        public const int {csharp_constant_name(constant)} = {constant.value};"]
    for f in interface.by_ordinal:
        arguments = ", ".join(f"{csharp_type(a)} {a.name}" for a in f.arguments)
        lines += ["",
                  f"        /// <summary>{f.ordinal}{' (extension)' if f.extension else ''}. "
                  f"{xml_text(f.contract)}</summary>",
                  f"        [DllImport(Library, EntryPoint = \"{f.name}\", ExactSpelling = true,",
                  "                   CallingConvention = CallingConvention.StdCall)]",
                  f"        public static extern int {f.name}({arguments});"]
    lines += ["    }", "}"]
    return "\n".join(lines) + "\n"


# ---- VB6 and VBA ---------------------------------------------------------------------

VB_SCALARS = {"int32": "ByVal {} As Long", "float": "ByVal {} As Single", "string": "ByVal {} As String"}
VB_BUFFERS = {"float": "ByRef {} As Single", "int32": "ByRef {} As Long", "uint8": "ByRef {} As Byte",
              "record": "ByRef {} As CvObjRecord", "char": "ByVal {} As String"}


def vb_declare(f, safe):
    arguments = ", ".join((VB_BUFFERS[a.element] if a.kind == "buffer" else VB_SCALARS[a.kind]).format(a.name)
                          for a in f.arguments)
    return (f'Public Declare {"PtrSafe " if safe else ""}Function {f.name} Lib "CorvaneEngine.dll" '
            f'({arguments}) As Long')


def vb(interface):
    record = interface.record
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
             "' (n is the line's full length: the text ends at the first vbNullChar).",
             "' CorvaneEngine.dll must lie beside the program (or the document's",
             "' host), in the current folder or on PATH: the 32-bit DLL for VB6 and",
             "' 32-bit Office, the 64-bit one for 64-bit Office (VBA7, PtrSafe).",
             "Option Explicit",
             ""]
    for constant in interface.constants:
        lines += [f"' {sentence(constant.doc)}",
                  f"Public Const {constant.name} As Long = {constant.value}"]
    lines += ["", f"' {record.doc}", f"Public Type {record.name}"]
    for field in record.fields:
        kind = "Long" if field.element == "int32" else "Single"
        size = f"(0 To {field.count - 1})" if field.count > 1 else ""
        lines.append(f"    {field.name}{size} As {kind}")
    lines += ["End Type", "", "#If VBA7 Then"]
    for safe in (True, False):
        if not safe:
            lines += ["", "#Else"]
        for f in interface.by_ordinal:
            lines += ["", f"' {f.ordinal}{' (extension)' if f.extension else ''}. {f.contract}", vb_declare(f, safe)]
    lines += ["", "#End If"]
    return "\r\n".join(lines) + "\r\n"  # VB6 reads its modules with CR LF


# ---- The functions page ----------------------------------------------------------------


def markdown_cell(text):
    return text.replace("|", "\\|")


def functions_page(interface):
    lines = ["# The functions",
             "",
             f"<!-- {HEADER_LINE} -->",
             "",
             "Every function of `CorvaneEngine`, in the order a caller meets them, with its",
             "ordinal (its number in `CorvaneEngine.dll`), its Python name and its",
             "contract, as `include/CorvaneEngine.h` declares them. The 24 come first in",
             "each group's order of use; the extensions (ordinals 25 and up) after them.",
             "A refused call changes nothing and writes one line on standard error; its",
             "result is the refusal value given here.",
             ""]
    for section in interface.sections:
        members = [f for f in interface.functions if f.section == section.id]
        lines += [f"## {section.title}", ""]
        if section.note:
            lines += [section.note, ""]
        lines += ["| # | C | Python | Refused | What it does |", "|---|---|---|---|---|"]
        for f in members:
            signature = f"`{f.name}({', '.join(c_parameter(a) for a in f.arguments)})`"
            refused = "never" if f.refused is None else f"`{f.refused}`"
            lines.append(f"| {f.ordinal} | {signature} | `{f.python_name}` | {refused} | "
                         f"{markdown_cell(f.contract)} |")
        lines.append("")
    lines += ["## Constants", "", "| C | Python | Value | |", "|---|---|---|---|"]
    lines += [f"| `{c.name}` | `corvane.{c.python_name}` | {c.value} | {markdown_cell(c.doc)} |"
              for c in interface.constants]
    record = interface.record
    lines += ["", f"## `{record.name}`", "", record.doc, "", "| Offset | Field | |", "|---|---|---|"]
    for offset, field in record_offsets(record):
        size = f"[{field.count}]" if field.count > 1 else ""
        lines.append(f"| {offset} | `{C_TYPES[field.element]} {field.name}{size}` | {markdown_cell(field.doc)} |")
    return "\n".join(lines) + "\n"


# ---- Writing ----------------------------------------------------------------------------

OUTPUTS = (
    ("include/CorvaneEngine.h", header),
    ("engine/interface/ExportTable.h", export_table),
    ("engine/interface/CorvaneEngine.def", def_file),
    ("engine/interface/CorvaneEngine-stdcall.def", stdcall_import_def),
    ("engine/interface/exports.map", exports_map),
    ("python/corvane/_functions.py", python_table),
    ("python/corvane/__init__.pyi", python_stub),
    ("bindings/csharp/CorvaneEngine.cs", csharp),
    ("bindings/vb/CorvaneEngine.bas", vb),
    ("docs/functions.md", functions_page),
)


def made_files(interface, root=ROOT):
    """[(relative path, text it should hold, text it holds or None)]"""
    files = []
    for relative, make in OUTPUTS:
        path = os.path.join(root, relative)
        try:
            with open(path, encoding="utf-8", newline="") as existing:
                current = existing.read()
        except FileNotFoundError:
            current = None
        text = make(interface, current) if make is header else make(interface)
        files.append((relative, text, current))
    return files


def main(arguments):
    check = arguments == ["--check"]
    if arguments and not check:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        interface = read_description()
    except (ValueError, KeyError) as error:
        print(f"generate-bindings: {error}", file=sys.stderr)
        return 1
    differing = []
    for relative, text, current in made_files(interface):
        if current == text:
            continue
        differing.append(relative)
        if not check:
            path = os.path.join(ROOT, relative)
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
