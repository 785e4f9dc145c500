"""The Python side of each call: arguments checked by name and type before
they reach the engine, the extensions' results as Python values, and
refusals raised as corvane.Refused when asked for.

Every error names the function and the parameter:

    >>> corvane.set_obj_pos(x=1, y=2, zz=3)
    TypeError: set_obj_pos() got an unexpected keyword argument 'zz' (its parameters are x, y, z)
    >>> corvane.create_obj_ex(True)
    TypeError: create_obj_ex() argument 'shape' must be an int (32-bit integer), not bool
"""
import ctypes
import inspect
import math
import numbers
import os
import struct
from typing import NamedTuple, Tuple

from .exports import EXPORTS, FLOAT, INT32, NO_OBJECT, OBJECT_CAPACITY, CvObjRecord


class Refused(Exception):
    """A call the engine refused (nothing changed). `line` is the engine's
    own line from standard error, `function` the C name, `result` what the
    call returned."""

    def __init__(self, function, line, result):
        super().__init__(line)
        self.function = function
        self.line = line
        self.result = result


class Pose(NamedTuple):
    position: Tuple[float, float, float]             # x, y, z
    orientation: Tuple[float, float, float, float]   # unit quaternion w, x, y, z


class Velocity(NamedTuple):
    linear: Tuple[float, float, float]
    angular: Tuple[float, float, float]              # radians per unit of time, world axes


class ObjRecord(NamedTuple):
    slot: int
    shape: int
    asleep: bool
    position: Tuple[float, float, float]
    orientation: Tuple[float, float, float, float]
    linear_velocity: Tuple[float, float, float]
    angular_velocity: Tuple[float, float, float]


_RECORD = struct.Struct("=3i13f")
assert _RECORD.size == ctypes.sizeof(CvObjRecord)


def _record(values):
    return ObjRecord(values[0], values[1], bool(values[2]), values[3:6], values[6:10], values[10:13],
                     values[13:16])


# ---- Argument checks ----------------------------------------------------------

def _check_value(function, name, ctype, value):
    """The value as the C function takes it, or TypeError / ValueError naming
    the function and the parameter."""
    if ctype is INT32:
        if isinstance(value, bool) or not isinstance(value, numbers.Integral):
            raise TypeError(f"{function}() argument '{name}' must be an int (32-bit integer), "
                            f"not {type(value).__name__}")
        value = int(value)
        if not -2**31 <= value < 2**31:
            raise ValueError(f"{function}() argument '{name}': {value} does not fit in a 32-bit integer")
        return value
    if ctype is FLOAT:
        if isinstance(value, bool) or not isinstance(value, numbers.Real):
            raise TypeError(f"{function}() argument '{name}' must be a float (or int), not {type(value).__name__}")
        # ctypes alone would pass a value beyond a 32-bit float's range as
        # infinity (1e300), or raise a bare OverflowError (10**400): the
        # engine would then refuse a value the caller never passed.
        try:
            number = float(value)
            if math.isfinite(number):
                _FLOAT32.pack(number)
        except OverflowError:
            raise ValueError(f"{function}() argument '{name}': {_shown(value)} does not fit in a 32-bit float "
                             f"(at most {_FLOAT32_MAX:.7g} either way)") from None
        return number
    if ctype is ctypes.c_char_p:
        if isinstance(value, (str, bytes, os.PathLike)):
            encoded = os.fsencode(value)
            if b"\0" in encoded:
                raise ValueError(f"{function}() argument '{name}' holds a NUL character")
            return encoded
        raise TypeError(f"{function}() argument '{name}' must be a path (str, bytes or os.PathLike), "
                        f"not {type(value).__name__}")
    return value  # a buffer: ctypes checks it (see _call)


# What help() shows each argument taking.
_PYTHON_TYPES = {INT32: int, FLOAT: float, ctypes.c_char_p: "str | bytes | os.PathLike"}
_FLOAT32 = struct.Struct("=f")
_FLOAT32_MAX = _FLOAT32.unpack(b"\xff\xff\x7f\x7f")[0]


def _shown(value):
    """A value as an error names it: a huge integer by its first digits."""
    text = repr(value)
    if isinstance(value, numbers.Integral) and len(text) > 24:
        digits = len(text.lstrip("-"))
        text = f"{text[:13]}... (an integer of {digits} digits)"
    return text


def _binder(function, arguments):
    """Binds *args and **kwargs to the named parameters, naming the function
    and every parameter in the errors (unknown keywords first, so that
    set_obj_pos(x=1, y=2, zz=3) names zz rather than a missing z)."""
    names = [name for name, _ in arguments]
    signature = inspect.Signature([inspect.Parameter(name, inspect.Parameter.POSITIONAL_OR_KEYWORD,
                                                     annotation=_PYTHON_TYPES.get(ctype, inspect.Parameter.empty))
                                   for name, ctype in arguments])
    listed = ", ".join(names) if names else "none"

    def bind(args, kwargs):
        for keyword in kwargs:
            if keyword not in names:
                raise TypeError(f"{function}() got an unexpected keyword argument '{keyword}' "
                                f"(its parameters are {listed})")
        try:
            bound = signature.bind(*args, **kwargs)
        except TypeError as error:
            raise TypeError(f"{function}(): {error} (its parameters are {listed})") from None
        return [_check_value(function, name, ctype, value)
                for (name, ctype), value in zip(arguments, bound.args)]

    return signature, bind


def _call(function, c_function, arguments, values):
    """Calls the ctypes function; a buffer that ctypes cannot pass becomes a
    TypeError naming the parameter (never a ctypes.ArgumentError)."""
    try:
        return c_function(*values)
    except ctypes.ArgumentError as error:
        position = int(str(error).split(":", 1)[0].split()[-1]) if str(error).startswith("argument ") else 0
        name = arguments[position - 1][0] if 0 < position <= len(arguments) else "?"
        raise TypeError(f"{function}() argument '{name}': {error}") from None


# ---- The C names ------------------------------------------------------------------

def _plural(count, element):
    return f"{count} {element}" + ("" if count == 1 else "s")


def _buffer_bytes(function, name, value, element):
    """The bytes a caller's buffer holds, or None when ctypes is left to
    refuse it (not a ctypes object). A bare pointer has no size that could
    be compared: it is refused."""
    if isinstance(value, ctypes._Pointer):
        raise TypeError(f"{function}() argument '{name}': a pointer carries no size; pass a ctypes array "
                        f"of {element.__name__} (or the object itself)")
    if isinstance(value, (ctypes.Array, ctypes.Structure, ctypes.Union, ctypes._SimpleCData)):
        return ctypes.sizeof(value)
    held = getattr(value, "_obj", None)  # ctypes.byref(x): x's size
    if type(value).__name__ == "CArgObject" and held is not None:
        return ctypes.sizeof(held)
    return None


def _check_buffer_sizes(export, values):
    """Refuses, before the call, a buffer smaller than what the engine may
    write into it: ValueError naming the function and the argument."""
    positions = {name: i for i, (name, _) in enumerate(export.arguments)}
    for name, elements in export.buffer_sizes:
        position = positions[name]
        value = values[position]
        if value is None:
            continue  # null: the engine refuses it
        element = export.arguments[position][1]._type_
        held = _buffer_bytes(export.name, name, value, element)
        if held is None:
            continue
        count = max(values[positions["capacity"]], 0) if elements == "capacity" else elements
        needed = count * ctypes.sizeof(element)
        if held < needed:
            said = f"capacity {count}" if elements == "capacity" else "the call"
            raise ValueError(f"{export.name}() argument '{name}': the buffer holds {held} bytes, but {said} "
                             f"lets the engine write {_plural(count, element.__name__)} ({needed} bytes)")


def c_name_function(c_function, export):
    """The C function under its C name: the C arguments (buffers included),
    checked as above, and the raw int32 result. argtypes and restype are
    those of the ctypes function. A buffer smaller than what the call may
    write into it is refused (ValueError) before the call."""
    signature, bind = _binder(export.name, export.arguments)

    def call(*args, **kwargs):
        values = bind(args, kwargs)
        _check_buffer_sizes(export, values)
        return _call(export.name, c_function, export.arguments, values)

    call.__name__ = call.__qualname__ = export.name
    call.__signature__ = signature
    call.__doc__ = f"{export.name}: {export.doc}"
    call.argtypes = c_function.argtypes
    call.restype = c_function.restype
    return call


# ---- The Python names ----------------------------------------------------------------

def _index_in_table(function, name, value):
    if name == "index" and not 0 <= value < OBJECT_CAPACITY:
        raise ValueError(f"{function}() argument 'index': {value} is outside 0..{OBJECT_CAPACITY - 1}")


def _extension_results(engine):
    """For the extensions: how the Python name calls the C function (`call`
    takes the C arguments and returns the result, raising Refused when the
    engine is asked to) and what it returns."""

    def get_obj_shape(call, index):
        shape = call(index)
        return None if shape == NO_OBJECT else shape

    def get_obj_pose(call, index):
        out = (ctypes.c_float * 7)()
        return Pose(tuple(out[0:3]), tuple(out[3:7])) if call(index, out) == 1 else None

    def get_obj_velocity(call, index):
        out = (ctypes.c_float * 6)()
        return Velocity(tuple(out[0:3]), tuple(out[3:6])) if call(index, out) == 1 else None

    def is_obj_asleep(call, index):
        asleep = call(index)
        return None if asleep < 0 else asleep == 1

    def get_all_poses(call):
        capacity = max(engine.cdll.cvGetObjCount(), 0)
        records = (CvObjRecord * max(capacity, 1))()
        written = call(records, capacity)
        if written < 0:
            return None
        data = memoryview(records).cast("B")[:written * _RECORD.size]
        return [_record(values) for values in _RECORD.iter_unpack(data)]

    def get_obj_size(call, index):
        out = (ctypes.c_float * 3)()
        return tuple(out) if call(index, out) == 1 else None

    def get_all_sizes(call):
        capacity = 3 * max(engine.cdll.cvGetObjCount(), 0)
        sizes = (ctypes.c_float * max(capacity, 1))()
        written = call(sizes, capacity)
        if written < 0:
            return None
        return [tuple(sizes[3 * i:3 * i + 3]) for i in range(written)]

    def read_frame(call):
        size = engine.cdll.cvGetFrameWidth() * engine.cdll.cvGetFrameHeight() * 3
        pixels = (ctypes.c_uint8 * max(size, 1))()
        written = call(pixels, size)
        return bytes(memoryview(pixels).cast("B")[:written]) if written > 0 else None

    def get_last_refusal(call):
        return engine.last_refusal()

    return {f.__name__: f for f in (get_obj_shape, get_obj_pose, get_obj_velocity, is_obj_asleep, get_all_poses,
                                    get_obj_size, get_all_sizes, read_frame, get_last_refusal)}


def python_name_functions(engine):
    """{python name: function} for every export: keywords, checked types, an
    index within the table, and Refused raised when
    engine.raise_on_refusal is true."""
    special = _extension_results(engine)
    functions = {}
    for export in EXPORTS:
        c_function = getattr(engine.cdll, export.name)
        functions[export.python_name] = _python_function(engine, c_function, export, special.get(export.python_name))
    return functions


def _python_function(engine, c_function, export, shape_result):
    arguments = export.python_arguments
    signature, bind = _binder(export.python_name, arguments)

    def checked_call(*values):
        if not engine.raise_on_refusal:
            return _call(export.python_name, c_function, export.arguments, values)
        before = engine.cdll.cvGetRefusalCount()
        result = _call(export.python_name, c_function, export.arguments, values)
        if engine.cdll.cvGetRefusalCount() != before:
            raise Refused(export.name, engine.last_refusal(), result)
        return result

    def call(*args, **kwargs):
        values = bind(args, kwargs)
        for (name, _), value in zip(arguments, values):
            _index_in_table(export.python_name, name, value)
        if shape_result is not None:
            return shape_result(checked_call, *values)
        return checked_call(*values)

    call.__name__ = call.__qualname__ = export.python_name
    call.__signature__ = signature.replace(return_annotation=export.python_returns)
    call.__doc__ = python_docstring(export)
    return call


def python_docstring(export):
    """What help() says of a Python name: what it does and what it returns
    in Python (for the C result, the C contract says what the int is), how a
    refusal shows, and the C name."""
    if export.python_returns == "int":
        does = f"{export.doc} Returns that result as an int"
    else:
        does = f"{export.python_doc} Returns {export.python_returns}"
    return (f"{does}; a refused call returns its refusal value, or raises corvane.Refused after "
            f"corvane.raise_on_refusal(True). (C: {export.name})")


def declare(c_function, export):
    """Declares the argument and result types of a ctypes function."""
    c_function.argtypes = [ctype for _, ctype in export.arguments]
    c_function.restype = export.result
