import math

import numpy as np
import pytest

import pykeldrix
from conftest import build, fph, sample_columns, with_header_field

QUERIES = [pykeldrix.Percentile, pykeldrix.CDF, pykeldrix.MinMax, pykeldrix.TopK, pykeldrix.BoundingBox,
           pykeldrix.GridQuery]
ONE_DIMENSIONAL = ["1DxT", "1DxF", "1DxP"]
UNSUPPORTED = "^Unsupported dimensions or bit length\\.$"

# Every question a 1-D query answers, as a call on a buffer.
LINE_QUESTIONS = {
    "percentile": lambda b: pykeldrix.Percentile(b).get_percentile(50),
    "cdf": lambda b: pykeldrix.CDF(b).get_cdf(1.0),
    "min": lambda b: pykeldrix.MinMax(b).min,
    "max": lambda b: pykeldrix.MinMax(b).max,
    "min_value": lambda b: pykeldrix.MinMax(b).min_value,
    "max_value": lambda b: pykeldrix.MinMax(b).max_value,
    "top_k": lambda b: pykeldrix.TopK(b).top_k(10),
}


class Bytes(bytes):
    pass


def corrupt(buffers, name):
    buffer = buffers["1DxP"]
    return {
        "empty": (b"", "Buffer too small to contain Keldrix header"),
        "magic": (b"X" + buffer[1:], "Invalid Keldrix magic bytes"),
        "crc": (buffer[:45] + bytes([buffer[45] ^ 1]) + buffer[46:], "Header CRC-32 mismatch"),
        "version": (with_header_field(buffer, 4, "<H", 2), "Unsupported Keldrix version: 2"),
        "compact": (buffers["3DxPc"], "Unsupported Keldrix format"),
        "cut payload": (buffer[:-3], "Truncated Keldrix buffer: the header declares"),
    }[name]


@pytest.mark.parametrize("query", QUERIES, ids=lambda q: q.__name__)
@pytest.mark.parametrize("case", ["empty", "magic", "crc", "version", "compact", "cut payload"])
def test_constructors_raise_the_readers_message(buffers, query, case):
    buffer, message = corrupt(buffers, case)
    with pytest.raises(RuntimeError) as error:
        query(buffer)
    assert str(error.value).startswith(message)


@pytest.mark.parametrize("query", QUERIES, ids=lambda q: q.__name__)
def test_constructors_take_only_bytes(buffers, query):
    buffer = buffers["2DxP"]
    query(Bytes(buffer))
    for other in (bytearray(buffer), memoryview(buffer), buffer.decode("latin-1"), None):
        with pytest.raises(TypeError):
            query(other)


@pytest.mark.parametrize("query", [q for q in QUERIES if q is not pykeldrix.BoundingBox], ids=lambda q: q.__name__)
def test_buffer_is_a_keyword_except_for_the_bounding_box(buffers, query):
    query(buffer=buffers["1DxP"])
    with pytest.raises(TypeError):
        pykeldrix.BoundingBox(buffer=buffers["2DxP"])


@pytest.mark.parametrize("question", LINE_QUESTIONS)
@pytest.mark.parametrize("config", ["2DxF", "2DxP", "3DxP", "4DxF", "4DxP"])
def test_one_dimensional_questions_refuse_other_configurations(buffers, question, config):
    with pytest.raises(RuntimeError, match=UNSUPPORTED):
        LINE_QUESTIONS[question](buffers[config])


@pytest.mark.parametrize("config", ONE_DIMENSIONAL)
def test_percentile_and_cdf_follow_numpy(config):
    values = np.random.default_rng(3).lognormal(sigma=2.0, size=50_000)
    buffer = build(config, [values])
    percentile, cdf = pykeldrix.Percentile(buffer), pykeldrix.CDF(buffer)
    for q in (0.5, 10, 25, 50, 90, 99.5):
        answer = percentile.get_percentile(q)
        assert answer == pytest.approx(np.percentile(values, q), rel=5e-3)
        assert np.mean(values <= answer) == pytest.approx(q / 100, abs=2e-4)
        at = np.percentile(values, q)
        assert cdf.get_cdf(at, True) == pytest.approx(np.mean(values <= at), abs=2e-4)


def test_percentile_arguments(buffers):
    percentile = pykeldrix.Percentile(buffers["1DxP"])
    assert percentile.get_percentile(50) == percentile.get_percentile(50.0) == percentile.get_percentile(np.float32(50))
    for outside in (0, 100, -5, math.nan):
        with pytest.raises(IndexError, match="^Percentile must be greater than 0 and less than 100\\.$"):
            percentile.get_percentile(outside)
    with pytest.raises(TypeError):
        percentile.get_percentile(percentile=50)
    with pytest.raises(TypeError):
        percentile.get_percentile("50")


def test_cdf_arguments_and_infinite_ends(buffers):
    cdf = pykeldrix.CDF(buffers["1DxP"])
    step = cdf.get_cdf(2.5)
    assert cdf.get_cdf(2.5, False) == cdf.get_cdf(value=2.5, interpolate=False) == cdf.get_cdf(2.5, None) == step
    assert cdf.get_cdf(2.5, True) >= step
    with pytest.raises(TypeError):
        cdf.get_cdf(2.5, "yes")
    # sample_columns: 2000 rows, one NaN (not counted) and one -inf among them
    assert cdf.get_cdf(math.inf) == 1.0
    assert cdf.get_cdf(-math.inf) == pytest.approx(1 / 1999)


@pytest.mark.parametrize("config", ONE_DIMENSIONAL)
def test_queries_of_a_histogram_without_counted_values(config):
    buffer = build(config, [[math.nan, math.nan]])
    assert pykeldrix.Percentile(buffer).get_percentile(50) == -math.inf
    assert pykeldrix.CDF(buffer).get_cdf(math.inf) == pykeldrix.CDF(buffer).get_cdf(-math.inf) == 0.0
    assert len(pykeldrix.TopK(buffer).top_k(100)) == 0
    minmax = pykeldrix.MinMax(buffer)
    for name in ("min", "max", "min_value", "max_value"):
        result = getattr(minmax, name)
        assert isinstance(result, pykeldrix.MinMaxResultVector) and not result and len(result) == 0


def test_deleting_the_bytes_does_not_affect_a_query():
    buffer = build("1DxP", [np.arange(1.0, 101.0)])
    percentile = pykeldrix.Percentile(buffer)
    before = percentile.get_percentile(30)
    del buffer
    assert percentile.get_percentile(30) == before


def test_min_max_records():
    # counts: 7 once, 3 twice, -inf once, +0 three times
    buffer = build("1DxP", [[7.0, 3.0, 3.0, -math.inf, 0.0, 0.0, 0.0, math.nan]])
    minmax = pykeldrix.MinMax(buffer)
    [lowest] = minmax.min_value
    assert lowest.lower_bound == lowest.upper_bound == -math.inf and lowest.bin_count == 1
    [highest] = minmax.max_value
    assert highest.lower_bound <= 7.0 < highest.upper_bound and highest.bin_count == 1
    [most] = minmax.max
    assert most.lower_bound == most.upper_bound == 0.0 and most.bin_count == 3
    assert [r.bin_count for r in minmax.min] == [1, 1]
    assert isinstance(most.bin_count, int) and isinstance(most.lower_bound, float)
    first, second = minmax.min, minmax.min
    assert first is not second
    first.clear()
    assert len(second) == 2


def test_top_k_walks_down_from_positive_infinity():
    buffer = build("1DxP", [[math.inf, 5.0, 5.0, 2.0, 0.0, -0.0, -1.0, -math.inf, math.nan]])
    top_k = pykeldrix.TopK(buffer)
    everything = top_k.top_k(100)
    special = 4294967295
    assert [(r.lower_bound, r.count) for r in everything if r.internal_representation == special] == [
        (math.inf, 1), (0.0, 1), (-0.0, 1), (-math.inf, 1)]
    assert [math.copysign(1, r.lower_bound) for r in everything if r.lower_bound == 0] == [1.0, -1.0]
    assert [r.count for r in everything] == [1, 2, 1, 1, 1, 1, 1]
    for r in everything:
        if r.internal_representation == special:
            assert r.lower_bound == r.upper_bound or math.isnan(r.lower_bound)
        else:
            assert r.lower_bound < r.upper_bound
    [first] = top_k.top_k(1e-9)
    assert first.lower_bound == math.inf
    assert [r.count for r in top_k.top_k(10)] == [1]
    assert [r.count for r in top_k.top_k(10)] == [r.count for r in top_k.top_k(10.0)]
    assert [r.count for r in top_k.top_k(40)] == [1, 2]


@pytest.mark.parametrize("k", [0, -1, 100.5, math.nan])
def test_top_k_range_is_checked_before_the_configuration(buffers, k):
    for config in ("1DxP", "2DxP"):
        with pytest.raises(IndexError, match="^k must be a percentage greater than 0 and less than or equal to 100\\.$"):
            pykeldrix.TopK(buffers[config]).top_k(k)


READ_ONLY = [
    (lambda b: pykeldrix.MinMax(b), "min"),
    (lambda b: pykeldrix.MinMax(b).max[0], "bin_count"),
    (lambda b: pykeldrix.TopK(b).top_k(50)[0], "count"),
    (lambda b: pykeldrix.TopK(b).top_k(50)[0], "lower_bound"),
]


@pytest.mark.parametrize("make, attribute", READ_ONLY)
def test_results_are_read_only(buffers, make, attribute):
    with pytest.raises(AttributeError):
        setattr(make(buffers["1DxP"]), attribute, 1)


@pytest.mark.parametrize("cls", [pykeldrix.MinMaxResult, pykeldrix.TopKResult])
def test_records_have_no_constructor(cls):
    with pytest.raises(TypeError, match=": No constructor defined!$"):
        cls()


def test_signatures_and_docstrings():
    assert pykeldrix.Percentile.__doc__ is None
    assert pykeldrix.TopK.top_k.__doc__.startswith(
        "top_k(self: pykeldrix.TopK, k: typing.SupportsFloat) -> pykeldrix.TopKResultVector\n\n"
        "\n    Get the top-k elements from the trie.")
    # MinMax is registered before its record and list types: its signatures name them natively.
    assert "std::vector<keldrix::query::minmax::MinMaxResult" in pykeldrix.MinMax.min.fget.__doc__
    assert pykeldrix.CDF.get_cdf.__doc__.startswith(
        "get_cdf(self: pykeldrix.CDF, value: typing.SupportsFloat, interpolate: bool = False)"
        " -> float\n")
    assert pykeldrix.Percentile.get_percentile.__doc__.startswith(
        "get_percentile(self: pykeldrix.Percentile, arg0: typing.SupportsFloat) -> float\n")


def box_counts(query, *bounds):
    box = (pykeldrix.BoundingBoxCoordinate2D if len(bounds) == 4 else pykeldrix.BoundingBoxCoordinate3D)(*bounds)
    (inside_box, inside), (around_box, around) = (query.get_counts if len(bounds) == 4 else query.get_counts_3d)(box)
    return inside, around, sides(inside_box), sides(around_box)


def sides(box):
    return tuple(getattr(box, side) for side in SIDES[3 if hasattr(box, "min_z") else 2])


def rows_in(columns, bounds):
    inside = np.ones(len(columns[0]), dtype=bool)
    for axis, column in enumerate(columns):
        inside &= (column >= bounds[2 * axis]) & (column <= bounds[2 * axis + 1])
    return int(np.sum(inside))


# Data with zeros, integers (which lie on bin edges), negative values, infinities and NaN.
def mixed_column(rng, rows):
    column = rng.lognormal(sigma=2.0, size=rows) * rng.choice([-1.0, 1.0], size=rows)
    picks = rng.random(rows)
    column[picks < 0.3] = rng.integers(-20, 21, size=rows)[picks < 0.3]
    specials = rng.choice([0.0, -0.0, np.inf, -np.inf, np.nan], size=rows)
    column[picks > 0.92] = specials[picks > 0.92]
    return column


class TestBoundingBox:
    def box_buffer(self):
        # rows (1, 1), (2, 4), (4, 16), (NaN, 1), (0, 1) and (-inf, 1)
        return pykeldrix.generate_2DxP(fph([1, 2, 4, math.nan, 0, -math.inf]), fph([1, 4, 16, 1, 1, 1]))

    @pytest.mark.parametrize("bounds, inside, around", [
        # the bins that start at 2 and at 4 meet the box without lying in it
        ((1, 2, 1, 4), 1, 2),
        # the zero is the point 0; the NaN row lies in no box
        ((0, 2, 1, 4), 2, 3),
        ((-math.inf, math.inf, -math.inf, math.inf), 5, 5),
        ((-math.inf, -1e300, 1, 1.5), 1, 1),
        ((100, 200, 100, 200), 0, 0),
    ])
    def test_counts_bracket_the_rows_in_the_box(self, bounds, inside, around):
        assert box_counts(pykeldrix.BoundingBox(self.box_buffer()), *bounds)[:2] == (inside, around)

    def test_the_boxes_reach_the_outer_edges_of_their_bins(self):
        query = pykeldrix.BoundingBox(self.box_buffer())
        # 1.5 and 20 are bin edges; 1.501 lies in the bin [1.5, 1.50390625) and 4.02 in [4, 4.125)
        inside, around, inside_box, around_box = box_counts(query, 1.501, 4.02, 1.5, 20)
        assert (inside, around) == (1, 2)
        assert inside_box == (2.0, 2.03125, 4.0, 4.125)
        # the closed box holds its maximum 20, the first value of the bin [20, 21)
        assert around_box == (1.5, 4.125, 1.5, 21.0)
        # nothing inside: minima +inf and maxima -inf; the box around is the bound where no bin holds it
        assert box_counts(query, 0, 0, 0, 0)[2:] == ((math.inf, -math.inf) * 2, (0.0, 0.0, 0.0, 0.0))

    @pytest.mark.parametrize("columns, bounds", [
        ([[10.1], [0.5]], (-10, 10, -10, 10)),
        ([[0.0, 1.0], [1.0, 1.0]], (-1, 2, 0, 2)),
        ([np.random.default_rng(3).uniform(-50, 50, 20_000), np.random.default_rng(4).uniform(-50, 50, 20_000)],
         (-10, 10, -20, 30)),
    ], ids=["bin-across-the-maximum", "zero-coordinate", "uniform"])
    def test_cases_that_once_counted_outside_the_bracket(self, columns, bounds):
        columns = [np.asarray(column, dtype=np.float64) for column in columns]
        inside, around, _, _ = box_counts(pykeldrix.BoundingBox(build("2DxP", columns)), *bounds)
        assert inside <= rows_in(columns, bounds) <= around

    @pytest.mark.parametrize("dims", [2, 3])
    def test_counts_bracket_numpy_for_random_boxes(self, dims):
        rng = np.random.default_rng(20 + dims)
        columns = [mixed_column(rng, 3000) for _ in range(dims)]
        query = pykeldrix.BoundingBox(build(f"{dims}DxP", columns))

        def bound(column):
            kind = rng.integers(6)
            if kind == 0:
                return float(np.ldexp(1.0 + rng.integers(128) / 128, rng.integers(-8, 9)) * rng.choice([-1, 1]))
            if kind == 1:
                return float(column[rng.integers(len(column))])
            if kind == 2:
                return float(rng.choice([0.0, -0.0]))
            if kind == 3:
                return float(rng.choice([-math.inf, math.inf]))
            if kind == 4:
                return float(rng.integers(-20, 21))
            return float(rng.normal(scale=30.0))

        for _ in range(100):
            bounds = []
            for column in columns:
                a, b = bound(column), bound(column)
                while math.isnan(a):
                    a = bound(column)
                while math.isnan(b):
                    b = bound(column)
                bounds += [min(a, b), max(a, b)]
            inside, around, inside_box, around_box = box_counts(query, *bounds)
            assert inside <= rows_in(columns, bounds) <= around, bounds
            assert all(edge <= bound for edge, bound in zip(around_box[0::2], bounds[0::2]))
            assert all(edge >= bound for edge, bound in zip(around_box[1::2], bounds[1::2]))

    def test_result_shape_and_independence(self):
        query = pykeldrix.BoundingBox(self.box_buffer())
        box = pykeldrix.BoundingBoxCoordinate2D(0, 1, 0, 1)
        result = query.get_counts(box)
        assert isinstance(result, tuple) and [len(item) for item in result] == [2, 2]
        assert all(isinstance(item[0], pykeldrix.BoundingBoxCoordinate2D) for item in result)
        result[0][0].min_x = 99
        assert box.min_x == 0.0 and result[1][0].min_x != 99 and query.get_counts(box)[0][0].min_x != 99

    def test_three_dimensional_counts(self):
        buffer = pykeldrix.generate_3DxP(fph([1, 2, 8]), fph([1, 2, 8]), fph([1, 2, 8]))
        query = pykeldrix.BoundingBox(buffer)
        assert box_counts(query, 1, 2, 1, 2, 1, 2)[:2] == (1, 2)
        assert box_counts(query, 1, 4, 1, 4, 1, 4)[:2] == (2, 2)
        with pytest.raises(RuntimeError, match=UNSUPPORTED):
            query.get_counts(pykeldrix.BoundingBoxCoordinate2D(1, 2, 1, 2))

    @pytest.mark.parametrize("config", ["1DxP", "2DxF", "3DxF", "4DxP"])
    def test_other_configurations(self, buffers, config):
        query = pykeldrix.BoundingBox(buffers[config])
        with pytest.raises(RuntimeError, match=UNSUPPORTED):
            query.get_counts(pykeldrix.BoundingBoxCoordinate2D(0, 1, 0, 1))
        with pytest.raises(RuntimeError, match=UNSUPPORTED):
            query.get_counts_3d(pykeldrix.BoundingBoxCoordinate3D(0, 1, 0, 1, 0, 1))

    def test_get_counts_takes_only_its_box(self):
        query = pykeldrix.BoundingBox(self.box_buffer())
        for wrong in (None, pykeldrix.BoundingBoxCoordinate3D(), (0, 1, 0, 1)):
            with pytest.raises(TypeError):
                query.get_counts(wrong)
        with pytest.raises(TypeError):
            query.get_counts_3d(pykeldrix.BoundingBoxCoordinate2D())
        # registered after the box records: the signature names their Python classes
        assert "box: pykeldrix.BoundingBoxCoordinate2D)" in pykeldrix.BoundingBox.get_counts.__doc__
        assert "self: pykeldrix.BoundingBoxCoordinate2D" in pykeldrix.BoundingBoxCoordinate2D.__init__.__doc__


SIDES = {2: ["min_x", "max_x", "min_y", "max_y"], 3: ["min_x", "max_x", "min_y", "max_y", "min_z", "max_z"]}
BOXES = [
    (pykeldrix.BoundingBoxCoordinate2D, 2), (pykeldrix.BoundingBoxCoordinate3D, 3),
    (pykeldrix.BoundingBoxBinIndices2D, 2), (pykeldrix.BoundingBoxBinIndices3D, 3),
]


@pytest.mark.parametrize("cls, dims", BOXES, ids=lambda c: getattr(c, "__name__", ""))
def test_box_records_store_their_sides(cls, dims):
    sides = SIDES[dims]
    assert [getattr(cls(), side) for side in sides] == [0] * len(sides)
    record = cls(*range(1, len(sides) + 1))
    assert [getattr(record, side) for side in sides] == list(range(1, len(sides) + 1))
    record.max_x = 40
    assert record.max_x == 40 and record.min_x == 1
    assert cls(**{side: 5 for side in sides}).min_y == 5


def test_coordinates_are_floats_and_keep_nan():
    box = pykeldrix.BoundingBoxCoordinate2D(0, 1, math.nan, math.inf)
    assert isinstance(box.min_x, float) and math.isnan(box.min_y) and box.max_y == math.inf
    for wrong in ("1", None):
        with pytest.raises(TypeError):
            pykeldrix.BoundingBoxCoordinate2D(wrong, 1, 0, 1)


@pytest.mark.parametrize("value", [2**32, -1, 1.0, None])
def test_bin_indices_are_unsigned_32_bit(value):
    assert pykeldrix.BoundingBoxBinIndices2D(2**32 - 1, 0, 0, 0).min_x == 2**32 - 1
    with pytest.raises(TypeError):
        pykeldrix.BoundingBoxBinIndices2D(value, 0, 0, 0)
    record = pykeldrix.BoundingBoxBinIndices2D(7, 0, 0, 0)
    with pytest.raises(TypeError):
        record.min_x = value
    assert record.min_x == 7


@pytest.mark.parametrize("cls, dims", BOXES[2:], ids=["2D", "3D"])
def test_match_flags(cls, dims):
    sides = ["x_min", "x_max", "y_min", "y_max", "z_min", "z_max"][: 2 * dims]
    record = cls()
    assert not any(getattr(record, f"is_{side}_match") for side in sides) and not record.is_perfect_match
    for side in reversed(sides[1:]):
        getattr(record, f"{side}_match_flag")()
        getattr(record, f"{side}_match_flag")()
    assert [getattr(record, f"is_{side}_match") for side in sides] == [False] + [True] * (len(sides) - 1)
    assert not record.is_perfect_match
    record.min_x = 3
    getattr(record, f"{sides[0]}_match_flag")()
    assert record.is_perfect_match and record.min_x == 3
    with pytest.raises(AttributeError):
        record.is_perfect_match = False


def test_bounding_box_bounds_are_checked(buffers):
    query = pykeldrix.BoundingBox(buffers["2DxP"])
    with pytest.raises(ValueError):
        query.get_counts(pykeldrix.BoundingBoxCoordinate2D(2, 1, 0, 1))
    with pytest.raises(ValueError):
        query.get_counts(pykeldrix.BoundingBoxCoordinate2D(math.nan, 1, 0, 1))


def test_one_dimensional_answers_equal_over_the_element_types():
    values = sample_columns(1)[0][6:]
    integers = np.round(values).astype(np.int64)
    answers = []
    for dtype in (np.float64, np.float32, np.int32, np.int64):
        buffer = pykeldrix.generate_1DxP(fph(integers, dtype))
        answers.append(
            (pykeldrix.Percentile(buffer).get_percentile(37), pykeldrix.CDF(buffer).get_cdf(3.0, True),
             [(r.lower_bound, r.count) for r in pykeldrix.TopK(buffer).top_k(20)]))
    assert all(answer == answers[0] for answer in answers)
