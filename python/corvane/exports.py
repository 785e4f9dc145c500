"""The functions of libCorvaneEngine.so in their ordinal order, with the
constants and the record, from the interface's one description
(include/CorvaneEngine.toml, copied into _functions.py by
scripts/generate-bindings.py): the 24 (ordinals 1 to 24; every argument 32
bits by value), then the extensions (ordinals 25 and up, which add pointers
to the caller's buffers and a path). For each: C name, Python name,
arguments, result, the one-line contract of CorvaneEngine.h and what the
Python name returns."""
import ctypes
from typing import NamedTuple, Tuple

from ._functions import CONSTANTS, FUNCTIONS, RECORD


class INT32(ctypes.c_int32):
    """An int32 argument. ctypes alone would cut a larger Python int to its
    low 32 bits (2**40 would become 0); this one refuses it instead."""

    @classmethod
    def from_param(cls, value):
        if isinstance(value, int) and not -2**31 <= value < 2**31:
            raise ValueError(f"{value} does not fit in a 32-bit integer")
        return ctypes.c_int32.from_param(value)


FLOAT = ctypes.c_float
RESULT = ctypes.c_int32


_FIELD_TYPES = {"int32": ctypes.c_int32, "float": ctypes.c_float}


class CvObjRecord(ctypes.Structure):
    __doc__ = RECORD[2]
    _fields_ = [(name, _FIELD_TYPES[kind] if count == 1 else _FIELD_TYPES[kind] * count)
                for kind, count, name, _ in RECORD[3]]


assert ctypes.sizeof(CvObjRecord) == 64

# The ctypes type of each type of the description (include/CorvaneEngine.toml).
_TYPES = {"int32": INT32, "float": FLOAT,
          "float*": ctypes.POINTER(ctypes.c_float), "int32*": ctypes.POINTER(ctypes.c_int32),
          "uint8*": ctypes.POINTER(ctypes.c_uint8), "record*": ctypes.POINTER(CvObjRecord),
          "char*": ctypes.POINTER(ctypes.c_char), "string": ctypes.c_char_p}
_RESULTS = {"int32": RESULT, "float": FLOAT}
# Arguments the Python names leave out: the binding makes the buffer (and
# passes its capacity) itself. A string (a file name) stays, as a str.
_BUFFERS = tuple(_TYPES[kind] for kind in ("float*", "int32*", "uint8*", "record*", "char*"))


class Export(NamedTuple):
    ordinal: int
    name: str                           # the C name, e.g. "cvSetObjPos"
    python_name: str                    # e.g. "set_obj_pos"
    arguments: Tuple[Tuple[str, type], ...]  # (argument name, ctypes type) of the C function
    doc: str                            # the C contract
    extension: bool = False             # ordinal 25 and up
    result: type = RESULT               # the ctypes type of the result
    python_returns: str = "int"         # what the Python name returns ...
    python_doc: str = ""                # ... and says of it
    # {buffer argument name: the elements the engine may write there, a
    # number or "capacity" (as many as that argument says)}
    buffer_sizes: Tuple[Tuple[str, object], ...] = ()

    @property
    def python_arguments(self):
        """The arguments of the Python name: the C arguments without the
        caller's buffers and their capacities."""
        return tuple((name, ctype) for name, ctype in self.arguments
                     if ctype not in _BUFFERS and name != "capacity")


EXPORTS = tuple(Export(ordinal, name, python_name, tuple((a[1], _TYPES[a[0]]) for a in arguments),
                       doc, extension, _RESULTS[result], python_returns, python_doc,
                       tuple((a[1], a[2]) for a in arguments if len(a) == 3))
                for ordinal, extension, name, python_name, result, arguments, doc, python_returns, python_doc
                in FUNCTIONS)
ORIGINAL_EXPORTS = tuple(export for export in EXPORTS if not export.extension)
# Their Python names return Python values (see corvane.calls): tuples, bytes,
# None for an empty slot or a refusal.
EXTENSION_EXPORTS = tuple(export for export in EXPORTS if export.extension)

# The constants: SHAPE_BOX, SHAPE_SPHERE, SHAPE_CAPSULE, OBJECT_CAPACITY,
# NO_OBJECT, REFUSED_QUERY.
globals().update({python_name: value for _, python_name, value, _ in CONSTANTS})
