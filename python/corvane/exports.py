"""The functions of libCorvaneEngine.so in their ordinal order, from the one
description (include/CorvaneEngine.functions, copied into _functions.py by
scripts/generate-bindings.py): the 24 (ordinals 1 to 24; every argument 32
bits by value), then the extensions (ordinals 25 and up, which add pointers
to the caller's buffers and a path). For each: C name, Python name,
arguments, result and the one-line contract of CorvaneEngine.h."""
import ctypes
from typing import NamedTuple, Tuple

from ._functions import FUNCTIONS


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


class CvObjRecord(ctypes.Structure):
    """One object as cvGetAllPoses writes it: 64 bytes, no padding."""
    _fields_ = [("slot", ctypes.c_int32), ("shape", ctypes.c_int32), ("asleep", ctypes.c_int32),
                ("position", ctypes.c_float * 3), ("orientation", ctypes.c_float * 4),
                ("linearVelocity", ctypes.c_float * 3), ("angularVelocity", ctypes.c_float * 3)]


assert ctypes.sizeof(CvObjRecord) == 64

# The ctypes type of each type of the description (include/CorvaneEngine.functions).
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
    doc: str
    extension: bool = False             # ordinal 25 and up
    result: type = RESULT               # the ctypes type of the result

    @property
    def python_arguments(self):
        """The arguments of the Python name: the C arguments without the
        caller's buffers and their capacities."""
        return tuple((name, ctype) for name, ctype in self.arguments
                     if ctype not in _BUFFERS and name != "capacity")


EXPORTS = tuple(Export(ordinal, name, python_name, tuple((argument, _TYPES[kind]) for kind, argument in arguments),
                       doc, extension, _RESULTS[result])
                for ordinal, extension, name, python_name, result, arguments, doc in FUNCTIONS)
ORIGINAL_EXPORTS = tuple(export for export in EXPORTS if not export.extension)
# Their Python names return Python values (see corvane.calls): tuples, bytes,
# None for an empty slot or a refusal.
EXTENSION_EXPORTS = tuple(export for export in EXPORTS if export.extension)

# Shape codes of cvCreateObj and cvCreateObjEx.
SHAPE_BOX = 0
SHAPE_SPHERE = 1
SHAPE_CAPSULE = 2

# Number of object slots; spawns past it recycle the oldest slot.
OBJECT_CAPACITY = 10000

# cvGetObjShape and cvIsObjAsleep: the slot holds no object; refused.
NO_OBJECT = -1
REFUSED_QUERY = -2
