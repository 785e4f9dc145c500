"""The engine's functions in ordinal order, from the one description
(include/CorvaneEngine.functions, copied into _functions.py by
scripts/generate-bindings.py): C name, Python name, arguments and the
one-line contract. Every argument of the 24 is 32 bits by value and every
result an int32."""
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


class Export(NamedTuple):
    ordinal: int
    name: str                           # the C name, e.g. "cvSetObjPos"
    python_name: str                    # e.g. "set_obj_pos"
    arguments: Tuple[Tuple[str, type], ...]  # (argument name, ctypes type)
    doc: str
    result: type = RESULT               # the ctypes type of the result
    extension: bool = False             # one of the functions after the 24


# The ctypes type of each type of the description (include/CorvaneEngine.functions).
_TYPES = {"int32": INT32, "float": FLOAT, "float*": ctypes.POINTER(ctypes.c_float),
          "int32*": ctypes.POINTER(ctypes.c_int32), "uint8*": ctypes.POINTER(ctypes.c_uint8),
          "string": ctypes.c_char_p}
_RESULTS = {"int32": RESULT, "float": FLOAT}

EXPORTS = tuple(Export(ordinal, name, python_name, tuple((arg, _TYPES[kind]) for kind, arg in arguments), doc,
                       _RESULTS[result], extension)
                for ordinal, extension, name, python_name, result, arguments, doc in FUNCTIONS)

# Shape codes of cvCreateObj and cvCreateObjEx.
SHAPE_BOX = 0
SHAPE_SPHERE = 1
SHAPE_CAPSULE = 2

# Number of object slots; spawns past it recycle the oldest slot.
OBJECT_CAPACITY = 10000
