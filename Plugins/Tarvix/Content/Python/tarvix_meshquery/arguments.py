"""Checks and conversions of caller arguments. Each failure is a ValueError that names the argument.

Conversions never write into the caller's array: an array that already has the wanted dtype and layout is
used as it is, anything else is copied.
"""

from __future__ import annotations

import numbers
from typing import Tuple

import numpy as np

_REAL_KINDS = "iuf"
_INTEGER_KINDS = "iu"
_INT32 = np.iinfo(np.int32)


def array_of(value, name: str, kinds: str, what: str) -> np.ndarray:
    """``value`` as a numpy array whose dtype kind is one of ``kinds``, without copying when possible."""
    try:
        array = np.asarray(value)
    except (ValueError, TypeError) as error:
        raise ValueError(f"{name} must be an array of {what}: {error}") from None
    if array.dtype.kind not in kinds:
        raise ValueError(f"{name} must hold {what}, not values of dtype {array.dtype}")
    return array


def real_array(value, name: str) -> np.ndarray:
    return array_of(value, name, _REAL_KINDS, "real numbers")


def float64(array: np.ndarray) -> np.ndarray:
    return np.ascontiguousarray(array, dtype=np.float64)


def require_shape(array: np.ndarray, name: str, trailing: Tuple[int, ...], expected: str) -> None:
    """Require ``array`` to have one leading axis followed by ``trailing``."""
    if array.ndim != 1 + len(trailing) or array.shape[1:] != trailing:
        raise ValueError(f"{name} must have shape {expected}, not {array.shape}")


def require_finite(array: np.ndarray, name: str) -> None:
    if array.dtype.kind == "f" and not np.isfinite(array).all():
        raise ValueError(f"{name} must hold finite values (it has NaN or infinity)")


def int32_array(value, name: str, trailing: Tuple[int, ...], expected: str) -> np.ndarray:
    """An integer array of the given shape, as C-contiguous int32; values outside int32 are refused."""
    array = array_of(value, name, _INTEGER_KINDS, "integers")
    require_shape(array, name, trailing, expected)
    if array.size and (array.min() < _INT32.min or array.max() > _INT32.max):
        raise ValueError(f"{name} must hold 32-bit signed integers; it has values outside that range")
    return np.ascontiguousarray(array, dtype=np.int32)


def query_points(value, name: str) -> Tuple[np.ndarray, bool]:
    """Points as an ``(M, 3)`` float64 array of finite values, and whether a single ``(3,)`` point was given."""
    array = real_array(value, name)
    single = array.shape == (3,)
    if single:
        array = array.reshape(1, 3)
    require_shape(array, name, (3,), "(M, 3) or (3,)")
    require_finite(array, name)
    return float64(array), single


def paired_points(first, first_name: str, second, second_name: str):
    """Two point arguments of matching rows; a single ``(3,)`` point on either side serves every row.

    Returns both as ``(M, 3)`` float64 arrays and whether the answer is a single value.
    """
    a, a_single = query_points(first, first_name)
    b, b_single = query_points(second, second_name)
    if a_single and not b_single:
        a = np.broadcast_to(a, b.shape)
    elif b_single and not a_single:
        b = np.broadcast_to(b, a.shape)
    elif len(a) != len(b):
        raise ValueError(f"{first_name} and {second_name} must have the same number of rows "
                         f"({len(a)} and {len(b)})")
    return np.ascontiguousarray(a), np.ascontiguousarray(b), a_single and b_single


def non_negative_number(value, name: str) -> float:
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise ValueError(f"{name} must be a real number, not {value!r}")
    number = float(value)
    if not np.isfinite(number) or number < 0:
        raise ValueError(f"{name} must be finite and 0 or more, not {value!r}")
    return number


def positive_integer(value, name: str, *, upper: int = _INT32.max) -> int:
    """A positive integer, lowered to ``upper`` when larger."""
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise ValueError(f"{name} must be an integer, not {value!r}")
    if value < 1:
        raise ValueError(f"{name} must be 1 or more, not {value}")
    return min(int(value), upper)
