import ctypes
import gc

import numpy as np
import pytest

import pykeldrix
from conftest import DTYPES

ctypes.pythonapi.PyCapsule_GetPointer.restype = ctypes.c_void_p
ctypes.pythonapi.PyCapsule_GetPointer.argtypes = [ctypes.py_object, ctypes.c_char_p]

FPH_TYPE = {
    np.float64: pykeldrix.Double,
    np.float32: pykeldrix.Float,
    np.int32: pykeldrix.Int32,
    np.int64: pykeldrix.Int64,
}


def address(view):
    return ctypes.pythonapi.PyCapsule_GetPointer(view.values, None)


@pytest.mark.parametrize("dtype", DTYPES)
def test_matching_contiguous_array_is_read_in_place(dtype):
    array = np.arange(5, dtype=dtype)
    view = pykeldrix.buildFPHArray(array)
    assert view.type == FPH_TYPE[dtype]
    assert view.length == 5
    assert address(view) == array.ctypes.data


@pytest.mark.parametrize(
    "source",
    [
        np.arange(10, dtype=np.int64)[::2],
        np.arange(10, dtype=np.float32)[::2],
        np.arange(5, dtype=">f8"),
        np.arange(5, dtype=np.float16),
        np.arange(5, dtype=np.int8),
        np.array([True, False, True, True, False]),
        [0, 1, 2, 3, 4],
    ],
    ids=["strided-int64", "strided-float32", "big-endian-float64", "float16", "int8", "bool", "list"],
)
def test_other_inputs_become_a_float64_copy_that_outlives_the_argument(source):
    expected = np.asarray(source, dtype=np.float64)
    view = pykeldrix.buildFPHArray(source)
    assert view.type == pykeldrix.Double
    assert view.length == len(expected)
    del source
    gc.collect()
    reuse = [np.full(len(expected), -7.0) for _ in range(8)]  # would overwrite a copy that was freed
    assert pykeldrix.generate_1DxP(view) == pykeldrix.generate_1DxP(pykeldrix.buildFPHArray(expected))
    del reuse


def test_empty_array_keeps_its_type():
    view = pykeldrix.buildFPHArray(np.array([], dtype=np.float32))
    assert (view.length, view.type) == (0, pykeldrix.Float)


@pytest.mark.parametrize(
    "source, error, message",
    [
        (np.array([1 + 2j]), TypeError, "incompatible function arguments"),
        (1.5, RuntimeError, "Input array must be 1-dimensional"),
        (np.zeros((2, 2)), RuntimeError, "Input array must be 1-dimensional"),
        ("text", TypeError, "incompatible function arguments"),
    ],
)
def test_build_refuses(source, error, message):
    with pytest.raises(error, match=message):
        pykeldrix.buildFPHArray(source)


def test_view_object_surface():
    view = pykeldrix.buildFPHArray(np.array([1.0]))
    assert view._array is view
    first, second = view.type, view.type
    assert first == second and first is not second


@pytest.fixture
def over_long_array(tmp_path):
    """An int32 array of 2**31 elements over a sparse file: nothing is allocated or read."""
    path = tmp_path / "sparse"
    with open(path, "wb") as file:
        file.truncate(2**31 * 4)
    return np.memmap(path, dtype=np.int32, mode="r", shape=(2**31,))


@pytest.mark.parametrize(
    "convert",
    [pykeldrix.buildFPHArray, pykeldrix.generate],
    ids=["buildFPHArray", "generate"],
)
def test_arrays_longer_than_int32_are_refused(over_long_array, convert):
    with pytest.raises(ValueError, match="2147483648 elements; at most 2147483647"):
        convert(over_long_array)
