import numpy as np
import pytest

import pykeldrix
from conftest import DTYPES, fph

NAMED = [
    ("generate_1DxT", 1, 0x00),
    ("generate_1DxF", 1, 0x01),
    ("generate_1DxP", 1, 0x02),
    ("generate_2DxF", 2, 0x10),
    ("generate_2DxP", 2, 0x11),
    ("generate_3DxF", 3, 0x20),
    ("generate_3DxP", 3, 0x21),
    ("generate_3DxPc", 3, 0x22),
    ("generate_4DxF", 4, 0x30),
    ("generate_4DxP", 4, 0x31),
    ("generate_4DxPc", 4, 0x32),
]

# Values that float64, float32, int32 and int64 all hold exactly.
SHARED_VALUES = [-70000, -3, -1, 0, 1, 2, 5, 1000, 123456, 7, 0, -1]


def columns(count, dtype=np.float64):
    return [np.roll(np.array(SHARED_VALUES, dtype=dtype), shift) for shift in range(count)]


@pytest.mark.parametrize("name, arity, wire", NAMED)
def test_named_functions_write_their_configuration(name, arity, wire):
    buffer = getattr(pykeldrix, name)(*map(pykeldrix.buildFPHArray, columns(arity)))
    assert buffer[:4] == b"KELD"
    assert buffer[8] == wire


@pytest.mark.parametrize("name, arity, wire", NAMED)
def test_shared_values_give_identical_buffers_in_every_dtype(name, arity, wire):
    generate = getattr(pykeldrix, name)
    buffers = {generate(*map(pykeldrix.buildFPHArray, columns(arity, dtype))) for dtype in DTYPES}
    assert len(buffers) == 1


@pytest.mark.parametrize("name, arity", [(name, arity) for name, arity, _ in NAMED])
def test_signature_and_docstring(name, arity):
    arrays = ["array"] if arity == 1 else [f"array{i}" for i in range(1, arity + 1)]
    parameters = ", ".join(f"{array}: pykeldrix.FPHArray" for array in arrays)
    doc = f"Generate a {arity}-D histogram trie buffer for {name[9:]} configuration.\n" + ("\n" if arity == 1 else "")
    assert getattr(pykeldrix, name).__doc__ == f"{name}({parameters}, default_mode: bool = True) -> bytes\n\n{doc}"


@pytest.mark.parametrize("name", ["generate_4DxF", "generate_4DxP", "generate_4DxPc"])
def test_four_dimensional_rows_count_every_special_value(name):
    rows = np.array([[1.0, 1.0, 1.0, 1.0], [np.nan, np.inf, -0.0, -np.inf], [1.5, np.nan, 2.0, np.inf]])
    buffer = getattr(pykeldrix, name)(*(pykeldrix.buildFPHArray(column.copy()) for column in rows.T))
    # pos_inf, neg_inf, pos_zero, neg_zero and nan follow the payload length and the trie count
    assert np.frombuffer(buffer[25:45], dtype="<u4").tolist() == [2, 1, 1, 0, 2]
    assert int.from_bytes(buffer[13:21], "little") == len(buffer) - 49


def test_compact_four_dimensional_buffers_are_not_read():
    buffer = pykeldrix.generate_4DxPc(*map(pykeldrix.buildFPHArray, columns(4)))
    with pytest.raises(RuntimeError, match="^Unsupported Keldrix format$"):
        pykeldrix.read(buffer)


FLOAT_SPECIALS = [1.5, -2.0, 0.25, np.nan, np.nan, np.inf, -np.inf, -np.inf, 0.0, -0.0, -0.0, -0.0]
INT_SPECIALS = [1, -2, 0, 0, 7]
COUNTS = ["pos_inf_count", "neg_inf_count", "pos_zero_count", "neg_zero_count", "nan_count"]


@pytest.mark.parametrize("name", ["generate_1DxT", "generate_1DxF", "generate_1DxP"])
@pytest.mark.parametrize(
    "dtype, values, expected",
    [
        (np.float64, FLOAT_SPECIALS, [1, 2, 1, 3, 2]),
        (np.float32, FLOAT_SPECIALS, [1, 2, 1, 3, 2]),
        (np.int32, INT_SPECIALS, [0, 0, 2, 0, 0]),
        (np.int64, INT_SPECIALS, [0, 0, 2, 0, 0]),
    ],
    ids=["float64", "float32", "int32", "int64"],
)
def test_special_values_are_counted_in_the_header(name, dtype, values, expected):
    header = pykeldrix.read(getattr(pykeldrix, name)(fph(values, dtype))).header
    assert [getattr(header, field) for field in COUNTS] == expected


BELOW_ONE = [0.3, 0.75, 0.001, 0.5]


@pytest.mark.parametrize(
    "flag, same_as",
    [(None, False), (0, False), (0.0, False), (np.bool_(False), False), (2, True), (np.int64(1), True)],
)
def test_default_mode_takes_truth_values(flag, same_as):
    array = fph(BELOW_ONE)
    assert pykeldrix.generate_1DxF(array) != pykeldrix.generate_1DxF(array, False)
    assert pykeldrix.generate_1DxF(array, flag) == pykeldrix.generate_1DxF(array, same_as)


def test_default_mode_defaults_to_true_by_position_or_keyword():
    array = fph(BELOW_ONE)
    expected = pykeldrix.generate_1DxT(array, True)
    assert pykeldrix.generate_1DxT(array) == expected
    assert pykeldrix.generate_1DxT(default_mode=True, array=array) == expected


def test_arrays_given_by_keyword_in_any_order():
    first, second = map(pykeldrix.buildFPHArray, columns(2))
    assert pykeldrix.generate_2DxP(array2=second, array1=first) == pykeldrix.generate_2DxP(first, second)
    assert pykeldrix.generate_2DxP(first, first) == pykeldrix.generate_2DxP(array1=first, array2=first)


@pytest.mark.parametrize(
    "call",
    [
        lambda: pykeldrix.generate_1DxP(np.array([1.0])),
        lambda: pykeldrix.generate_2DxF(fph([1.0]), None),
        lambda: pykeldrix.generate_1DxF(fph([1.0]), "yes"),
        lambda: pykeldrix.generate_1DxT(fph([1.0]), True, True),
        lambda: pykeldrix.generate_1DxT(values=fph([1.0])),
    ],
    ids=["numpy-array", "none-array", "string-flag", "extra-argument", "unknown-keyword"],
)
def test_named_functions_refuse_mismatched_arguments(call):
    with pytest.raises(TypeError, match="incompatible function arguments"):
        call()


@pytest.mark.parametrize(
    "name, lengths",
    [
        ("generate_2DxP", [3, 4]),
        ("generate_3DxP", [5, 5, 4]),
        ("generate_3DxF", [4, 5, 5]),
        ("generate_3DxPc", [5, 4, 5]),
        ("generate_4DxF", [5, 5, 5, 4]),
        ("generate_4DxP", [4, 5, 5, 5]),
        ("generate_4DxPc", [5, 5, 3, 5]),
    ],
)
def test_unequal_lengths_are_refused(name, lengths):
    arrays = [fph(np.ones(length)) for length in lengths]
    with pytest.raises(ValueError, match="^Dimensions must be of equal length$"):
        getattr(pykeldrix, name)(*arrays)


def options(type_=pykeldrix.XP, default_mode=True, dimensions=1):
    chosen = pykeldrix.KeldrixOptions()
    chosen.type, chosen.default_mode, chosen.dimensions = type_, default_mode, dimensions
    return chosen


@pytest.mark.parametrize(
    "arity, type_, name",
    [
        (1, pykeldrix.XP, "generate_1DxP"),
        (1, pykeldrix.XF, "generate_1DxF"),
        (1, pykeldrix.XT, "generate_1DxT"),
        (2, pykeldrix.XP, "generate_2DxP"),
        (2, pykeldrix.XF, "generate_2DxF"),
        (3, pykeldrix.XP, "generate_3DxP"),
        (3, pykeldrix.XF, "generate_3DxF"),
        (4, pykeldrix.XP, "generate_4DxP"),
        (4, pykeldrix.XF, "generate_4DxF"),
    ],
)
@pytest.mark.parametrize("default_mode", [True, False])
def test_generate_with_options_matches_the_named_function(arity, type_, name, default_mode):
    arrays = [column / 7 for column in columns(arity)]
    named = getattr(pykeldrix, name)(*map(pykeldrix.buildFPHArray, arrays), default_mode)
    assert pykeldrix.generate(*arrays, options=options(type_, default_mode)) == named


def test_generate_without_options_is_1dxp():
    array = np.array([0.5, 2.0, -3.0])
    assert pykeldrix.generate(array) == pykeldrix.generate_1DxP(pykeldrix.buildFPHArray(array))


def test_generate_sets_dimensions_on_a_copy():
    chosen = options(pykeldrix.XF, dimensions=3)
    buffer = pykeldrix.generate(np.array([1.0, 2.0]), chosen)
    assert buffer[8] == 0x01
    assert chosen.dimensions == 3


@pytest.mark.parametrize("arity", [1, 2, 3, 4])
def test_generate_reaches_every_non_compact_configuration(arity):
    wires = {1: 0x02, 2: 0x11, 3: 0x21, 4: 0x31}
    assert pykeldrix.generate(*columns(arity))[8] == wires[arity]


@pytest.mark.parametrize(
    "arity, type_, message",
    [
        (2, pykeldrix.XT, "Unsupported configuration type for 2D"),
        (4, pykeldrix.XT, "Unsupported configuration type for 4D"),
        (1, pykeldrix.ConfigType(7), "Unsupported configuration type for 1D"),
        (3, pykeldrix.ConfigType(-1), "Unsupported configuration type for 3D"),
    ],
)
def test_generate_refuses_configurations_it_cannot_serve(arity, type_, message):
    with pytest.raises(ValueError, match=f"^{message}$"):
        pykeldrix.generate(*columns(arity), options=options(type_))


GOOD = np.array([1.0, 2.0])
UNSUPPORTED = "Unsupported NumPy dtype for FPHArray. Supported types: float64, float32, int64, int32."


@pytest.mark.parametrize(
    "arguments, error, message",
    [
        ((GOOD, None), TypeError, "incompatible function arguments"),
        (([1.0, 2.0],), TypeError, "incompatible function arguments"),
        ((GOOD,) * 5, TypeError, "incompatible function arguments"),
        ((np.zeros((2, 2)),), RuntimeError, "Input array must be 1-dimensional"),
        ((np.zeros((2, 2), dtype=np.complex128),), RuntimeError, "Input array must be 1-dimensional"),
        ((np.array([1, 2], dtype=np.int8),), RuntimeError, UNSUPPORTED),
        ((GOOD.astype(">f8"),), RuntimeError, UNSUPPORTED),
        ((GOOD, np.array([1, 2], dtype=np.uint32)), RuntimeError, UNSUPPORTED),
        ((np.arange(4.0)[::2],), ValueError, "not C-contiguous"),
    ],
    ids=["none-options", "list", "five-arrays", "2d", "2d-complex", "int8", "big-endian", "bad-second", "strided"],
)
def test_generate_refuses(arguments, error, message):
    with pytest.raises(error, match=message):
        pykeldrix.generate(*arguments)


def test_options_defaults_and_assignment():
    chosen = pykeldrix.KeldrixOptions()
    assert (chosen.dimensions, chosen.type, chosen.default_mode) == (1, pykeldrix.XP, True)
    before = chosen.type
    chosen.type = pykeldrix.XF
    assert before == pykeldrix.XP and chosen.type == pykeldrix.XF
    chosen.default_mode = None
    assert chosen.default_mode is False
    chosen.dimensions = np.int32(4)
    assert chosen.dimensions == 4


@pytest.mark.parametrize(
    "field, value",
    [("type", 1), ("type", None), ("dimensions", 2.0), ("dimensions", 2**31), ("default_mode", "yes")],
)
def test_options_refuse_values_of_the_wrong_type(field, value):
    chosen = pykeldrix.KeldrixOptions()
    before = getattr(chosen, field)
    with pytest.raises(TypeError):
        setattr(chosen, field, value)
    assert getattr(chosen, field) == before


def test_options_constructor_takes_no_arguments():
    with pytest.raises(TypeError):
        pykeldrix.KeldrixOptions(dimensions=2)
