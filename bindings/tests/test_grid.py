import gc
import math
import pickle

import pytest

import pykeldrix
from conftest import fph
from pykeldrix import GridAxisSpec, GridScaling, IntervalKind

NAN = math.nan
INF = math.inf


@pytest.fixture(scope="module")
def grid_2d():
    # seven rows, x spanning -1 to +inf, y from 1 to 1000
    return pykeldrix.generate_2DxP(fph([1, 2, 3, 5, -1, 0, INF]), fph([1, 10, 100, 1000, 5, 1, 1]))


@pytest.fixture(scope="module")
def query(grid_2d):
    return pykeldrix.GridQuery(grid_2d)


def test_axis_spec_values():
    spec = GridAxisSpec()
    assert (spec.min, spec.max, spec.steps, spec.scaling) == (0.0, 0.0, 0, GridScaling.Linear)
    spec = GridAxisSpec(0, 10, 4)
    assert isinstance(spec.min, float) and spec.scaling == GridScaling.Linear
    spec = GridAxisSpec(steps=3, max=2.0, min=1.0, scaling=GridScaling.Multiplicative)
    assert (spec.min, spec.max, spec.steps, spec.scaling) == (1.0, 2.0, 3, GridScaling.Multiplicative)
    before = spec.scaling
    spec.scaling, spec.steps, spec.min = GridScaling.Linear, 2**32 - 1, NAN
    assert before == GridScaling.Multiplicative and spec.scaling == GridScaling.Linear
    assert spec.steps == 2**32 - 1 and math.isnan(spec.min)


@pytest.mark.parametrize("arguments", [(0.0, 1.0, -1), (0.0, 1.0, 2**32), (0.0, 1.0, 4, 1), (0.0, 1.0, 1.5),
                                       ("0", 1.0, 4), (None, 1.0, 4), (0.0, 1.0, 4, None)])
def test_axis_spec_refuses_unconvertible_values(arguments):
    with pytest.raises(TypeError):
        GridAxisSpec(*arguments)


@pytest.mark.parametrize("field, value", [("steps", -1), ("steps", 1.0), ("scaling", 1), ("min", "x")])
def test_axis_spec_assignment_refuses_unconvertible_values(field, value):
    spec = GridAxisSpec(0, 1, 2)
    with pytest.raises(TypeError):
        setattr(spec, field, value)
    assert (spec.min, spec.steps, spec.scaling) == (0.0, 2, GridScaling.Linear)


def test_axis_spec_signature():
    assert ("min: typing.SupportsFloat, max: typing.SupportsFloat, steps: typing.SupportsInt, "
            "scaling: pykeldrix.GridScaling = <GridScaling.Linear: 0>) -> None"
            in GridAxisSpec.__init__.__doc__)


def test_grid_enumerations():
    assert pykeldrix.Linear is GridScaling.Linear and pykeldrix.PosInf is IntervalKind.PosInf
    assert GridScaling(1) == GridScaling.Multiplicative and GridScaling.Multiplicative.name == "Multiplicative"
    assert GridScaling.Linear != 0 and GridScaling.Linear != IntervalKind.Finite and int(IntervalKind.PosInf) == 2
    assert GridScaling(5).name == "???"
    for member in (GridScaling.Multiplicative, IntervalKind.NegInf):
        copy = pickle.loads(pickle.dumps(member))
        assert copy == member and copy is not member


ERRORS = [
    # (axes, max_cells, error, message), checked in this order by the query
    ([GridAxisSpec(0, 1, 2)], 10, ValueError, "number of axes must match the buffer's dimensionality"),
    ([GridAxisSpec(0, 1, 0)] * 3, 10, ValueError, "number of axes must match the buffer's dimensionality"),
    ([GridAxisSpec(0, 1, 2)] * 2, 0, ValueError, "max_cells must be greater than 0"),
    ([GridAxisSpec(), GridAxisSpec()], 10, ValueError, "steps must be greater than 0"),
    ([GridAxisSpec(NAN, 1, 0), GridAxisSpec(NAN, 1, 2)], 10, ValueError, "steps must be greater than 0"),
    ([GridAxisSpec(0, 1, 2), GridAxisSpec(NAN, 1, 2)], 10, ValueError, "min and max must not be NaN"),
    ([GridAxisSpec(2, 1, 2), GridAxisSpec(0, NAN, 2)], 10, ValueError, "min must be less than or equal to max"),
    ([GridAxisSpec(0, 1, 2), GridAxisSpec(1, 100, 3, GridScaling(7))], 10, ValueError,
     "scaling must be Linear or Multiplicative"),
    ([GridAxisSpec(-INF, INF, 2, GridScaling(-1)), GridAxisSpec(0, 1, 2)], 10, ValueError,
     "scaling must be Linear or Multiplicative"),
    ([GridAxisSpec(0, 10, 2, GridScaling.Multiplicative), GridAxisSpec(0, 1, 2)], 10, ValueError,
     "multiplicative scaling requires a strictly positive interior with end greater than start"),
    ([GridAxisSpec(-INF, 10, 2, GridScaling.Multiplicative), GridAxisSpec(0, 1, 2)], 10, ValueError,
     "multiplicative scaling requires a strictly positive finite interior with end greater than start"),
    ([GridAxisSpec(1, 5, 4), GridAxisSpec(1, 1000, 4)], 3, RuntimeError, "grid cell count exceeds max_cells"),
]


@pytest.mark.parametrize("axes, max_cells, error, message", ERRORS)
def test_get_grid_errors(query, axes, max_cells, error, message):
    with pytest.raises(error, match=f"^{message}$"):
        query.get_grid(axes, max_cells)


@pytest.mark.parametrize("config", ["1DxP", "2DxF", "3DxF", "4DxF"])
def test_only_precise_multi_dimensional_buffers_have_grids(buffers, config):
    query = pykeldrix.GridQuery(buffers[config])
    for axes in ([], [GridAxisSpec()] * 4):
        with pytest.raises(RuntimeError, match="^Unsupported dimensions or bit length\\.$"):
            query.get_grid(axes)


@pytest.mark.parametrize("config, dims", [("2DxP", 2), ("3DxP", 3), ("4DxP", 4)])
def test_grids_count_every_row_once(buffers, config, dims):
    # sample_columns: 2000 rows, of which the first six hold a special value in column 1
    result = pykeldrix.GridQuery(buffers[config]).get_grid([GridAxisSpec(-INF, INF, 3)] * dims)
    assert result.dims == dims and len(result.shape()) == dims
    assert sum(result.counts) == 2000 - 1  # the NaN row is never counted


def test_result_invariants_and_row_order(query):
    result = query.get_grid([GridAxisSpec(-INF, INF, 2), GridAxisSpec(1, 1000, 3, GridScaling.Multiplicative)])
    shape = result.shape()
    assert shape == [len(axis) for axis in result.axis_intervals]
    assert len(result.counts) == shape[0] * shape[1] and sum(result.counts) == 7
    rows = result.materialize_rows()
    assert [row.count for row in rows] == result.counts and 0 in result.counts
    for k, row in enumerate(rows):
        i, j = divmod(k, shape[1])
        expected = (result.axis_intervals[0][i], result.axis_intervals[1][j])
        assert [(b.kind, b.lower, b.upper) for b in row.bounds] == [(b.kind, b.lower, b.upper) for b in expected]
    kinds = [interval.kind for interval in result.axis_intervals[0]]
    assert kinds[0] == IntervalKind.NegInf and kinds[-1] == IntervalKind.PosInf
    assert all(isinstance(value, bool) for value in (rows[0].bounds[0].is_edge, rows[0].bounds[0].lower_inclusive))


def test_axes_and_max_cells_conversions(query):
    specs = [GridAxisSpec(1, 5, 2), GridAxisSpec(1, 1000, 2)]
    expected = query.get_grid(specs).counts
    assert query.get_grid(tuple(specs)).counts == expected
    assert query.get_grid(spec for spec in specs).counts == expected
    assert query.get_grid(axes=specs, max_cells=len(expected)).counts == expected
    with pytest.raises(RuntimeError, match="^grid cell count exceeds max_cells$"):
        query.get_grid(specs, len(expected) - 1)
    for axes, max_cells in [("ab", 10), ([specs[0], 1], 10), (specs, -1), (specs, 1.5), (specs, None)]:
        with pytest.raises(TypeError):
            query.get_grid(axes, max_cells)


def test_specs_are_copied_into_the_call(query):
    specs = [GridAxisSpec(1, 5, 2), GridAxisSpec(1, 1000, 2)]
    first = query.get_grid(specs)
    specs[0].steps = 0
    assert first.shape() == query.get_grid([GridAxisSpec(1, 5, 2), GridAxisSpec(1, 1000, 2)]).shape()


def test_repeated_calls_agree(query):
    specs = [GridAxisSpec(-INF, 4, 3), GridAxisSpec(2, INF, 2)]
    first, second = query.get_grid(specs), query.get_grid(specs)
    assert first.shape() == second.shape() and first.counts == second.counts
    assert [[(i.lower, i.upper) for i in axis] for axis in first.axis_intervals] == [
        [(i.lower, i.upper) for i in axis] for axis in second.axis_intervals]


def test_intervals_keep_their_result_alive(query):
    result = query.get_grid([GridAxisSpec(-INF, INF, 2), GridAxisSpec(1, 1000, 2)])
    interval = result.axis_intervals[0][0]
    bound = result.materialize_rows()[0].bounds[1]
    counts = result.counts
    counts[0] = 12345
    assert result.counts[0] != 12345 and result.counts is not result.counts
    del result
    gc.collect()
    assert interval.kind == IntervalKind.NegInf and bound.lower == 1.0


def test_results_are_read_only_and_made_only_by_queries(query):
    result = query.get_grid([GridAxisSpec(1, 5, 2), GridAxisSpec(1, 1000, 2)])
    cell = result.materialize_rows()[0]
    for target, attribute in [(result, "dims"), (result, "counts"), (cell, "count"), (cell, "bounds"),
                              (cell.bounds[0], "lower"), (cell.bounds[0], "kind")]:
        with pytest.raises(AttributeError):
            setattr(target, attribute, 1)
    for cls in (pykeldrix.GridInterval, pykeldrix.GridCell, pykeldrix.GridResult):
        with pytest.raises(TypeError, match=": No constructor defined!$"):
            cls()


def test_signatures():
    assert pykeldrix.GridQuery.get_grid.__doc__.startswith(
        "get_grid(self: pykeldrix.GridQuery, axes: collections.abc.Sequence[pykeldrix.GridAxisSpec], "
        "max_cells: typing.SupportsInt = 1000000) -> pykeldrix.GridResult\n")
    assert "-> list[list[pykeldrix.GridInterval]]" in pykeldrix.GridResult.axis_intervals.fget.__doc__
    assert pykeldrix.GridResult.materialize_rows.__doc__.endswith(
        "Expand the flat count array into one GridCell per cell (including empty cells).\n")
