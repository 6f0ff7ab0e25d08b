"""One session of a user: response times and payload sizes of 100,000 requests go into
histograms, which answer questions, merge with a second day's and export as tables."""

import numpy as np
import pyarrow.csv as pacsv
import pyarrow.ipc as ipc
import pyarrow.parquet as pq
import pytest

import pykeldrix

ROWS = 100_000


@pytest.fixture(scope="module")
def requests():
    rng = np.random.default_rng(2024)
    latency = rng.lognormal(mean=3.0, sigma=0.8, size=ROWS)  # milliseconds
    size = rng.lognormal(mean=8.0, sigma=1.5, size=ROWS).astype(np.float32)  # bytes
    return latency, size


def test_a_day_of_requests(tmp_path, requests):
    latency, size = requests

    # build, store and read back
    path = tmp_path / "latency.keld"
    pykeldrix.write(pykeldrix.generate_1DxP(pykeldrix.buildFPHArray(latency)), str(path))
    assert pykeldrix.read(str(path)).header.config == pykeldrix.Config_1D_Precise
    buffer = path.read_bytes()

    # percentiles and the CDF agree with NumPy; in the sparse tail, where neighbouring
    # requests lie further apart than a bin, by rank
    percentile, cdf = pykeldrix.Percentile(buffer), pykeldrix.CDF(buffer)
    for q in (1, 25, 50, 90, 99, 99.9):
        answer = percentile.get_percentile(q)
        assert np.mean(latency <= answer) == pytest.approx(q / 100, abs=1e-4)
        if q < 99.9:
            assert answer == pytest.approx(np.percentile(latency, q), rel=1e-3)
    for threshold in (5.0, 20.0, 100.0):
        assert cdf.get_cdf(threshold, interpolate=True) == pytest.approx(np.mean(latency <= threshold), abs=1e-4)

    # the slowest 1 %: bins from the top down holding at least 1,000 requests
    slowest = pykeldrix.TopK(buffer).top_k(1)
    assert sum(record.count for record in slowest) >= ROWS // 100
    assert slowest[0].upper_bound > latency.max() >= slowest[0].lower_bound
    assert np.sum(latency >= slowest[-1].lower_bound) >= ROWS // 100
    [fastest] = pykeldrix.MinMax(buffer).min_value
    assert fastest.lower_bound <= latency.min() < fastest.upper_bound

    # a box over latency and size: its sides fall on bin edges, so the bins inside it hold the
    # requests of [10, 50) x [1024, 4096); the bins around it add those that start at 50 ms and
    # 4 KiB, which the closed box reaches
    pair = pykeldrix.generate_2DxP(pykeldrix.buildFPHArray(latency), pykeldrix.buildFPHArray(size))
    box = pykeldrix.BoundingBoxCoordinate2D(10.0, 50.0, 1024.0, 4096.0)
    (inside_box, inside), (around_box, around) = pykeldrix.BoundingBox(pair).get_counts(box)
    assert inside == np.sum((latency >= 10) & (latency < 50) & (size >= 1024) & (size < 4096))
    assert inside <= np.sum((latency >= 10) & (latency <= 50) & (size >= 1024) & (size <= 4096)) <= around
    assert (inside_box.min_x, inside_box.max_x, inside_box.min_y, inside_box.max_y) == (10.0, 50.0, 1024.0, 4096.0)
    assert (around_box.min_x, around_box.min_y) == (10.0, 1024.0) and around_box.max_x > 50 and around_box.max_y > 4096

    # a grid: every cell equals NumPy's count of the requests in its intervals
    grid = pykeldrix.GridQuery(pair).get_grid([
        pykeldrix.GridAxisSpec(1.0, 1000.0, 6, pykeldrix.Multiplicative),
        pykeldrix.GridAxisSpec(0.0, 100_000.0, 4),
    ])
    for cell in grid.materialize_rows():
        (x, y) = cell.bounds
        expected = np.sum((latency >= x.lower) & (latency < x.upper) & (size >= y.lower) & (size < y.upper))
        assert cell.count == expected

    # the second day merges into the same histogram as both days built at once
    tomorrow = np.random.default_rng(2025).lognormal(mean=3.1, sigma=0.7, size=ROWS)
    merged = pykeldrix.merge_keldrix(buffer, pykeldrix.generate_1DxP(pykeldrix.buildFPHArray(tomorrow)))
    assert merged == pykeldrix.generate_1DxP(pykeldrix.buildFPHArray(np.concatenate([latency, tomorrow])))

    # the bins as tables, read with pyarrow
    pykeldrix.export_tree(merged, str(tmp_path / "bins.parquet"), pykeldrix.PARQUET)
    pykeldrix.export_tree(merged, str(tmp_path / "bins.arrow"), pykeldrix.ARROW)
    pykeldrix.export_tree(merged, str(tmp_path / "bins.csv"), pykeldrix.CSV)
    parquet = pq.read_table(tmp_path / "bins.parquet")
    with ipc.open_file(tmp_path / "bins.arrow") as reader:
        arrow = reader.read_all()
    csv = pacsv.read_csv(tmp_path / "bins.csv", read_options=pacsv.ReadOptions(skip_rows=6))
    for table in (parquet, arrow, csv):
        assert table.column_names == ["x-min", "x-max", "counts"]
        assert sum(table.column("counts").to_pylist()) == 2 * ROWS
    assert parquet.equals(arrow)
    assert csv.column("x-min").to_pylist() == arrow.column("x-min").to_pylist()
