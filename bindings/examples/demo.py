"""The whole job on generated data: two days of request latencies and payload sizes go into
1-D and 2-D histograms, which answer percentiles (beside NumPy's), a box count and a grid,
merge into one, and export as a Parquet table read back with pyarrow."""

import os
import tempfile
import time

import numpy as np
import pyarrow.parquet as pq

import pykeldrix

ROWS = 1_000_000


def requests(seed):
    """Latencies in ms (timeouts +inf, failures NaN) and payload sizes in bytes."""
    rng = np.random.default_rng(seed)
    latency = rng.lognormal(mean=3.0, sigma=0.8, size=ROWS)
    latency[rng.random(ROWS) < 1e-4] = np.inf
    latency[rng.random(ROWS) < 1e-4] = np.nan
    size = rng.lognormal(mean=8.0, sigma=1.5, size=ROWS).astype(np.float32)
    return latency, size


def timed(build):
    start = time.perf_counter()
    result = build()
    return result, (time.perf_counter() - start) * 1000


def one_dimensional(latency):
    buffer, ms = timed(lambda: pykeldrix.generate_1DxP(pykeldrix.buildFPHArray(latency)))
    print(f"1-D histogram (1DxP) of {ROWS:,} latencies: {latency.nbytes:,} bytes of input -> "
          f"{len(buffer):,} bytes, built in {ms:.0f} ms")
    percentile, cdf = pykeldrix.Percentile(buffer), pykeldrix.CDF(buffer)
    counted = latency[~np.isnan(latency)]  # timeouts count as +inf, failures are left out
    print("   percentile   pykeldrix       numpy")
    for q in (1, 25, 50, 90, 99, 99.9):
        print(f"   {q:>10} {percentile.get_percentile(q):>11.3f} {np.percentile(counted, q):>11.3f}")
    print(f"   P(latency <= 100 ms) = {cdf.get_cdf(100.0, interpolate=True):.5f}  "
          f"(NumPy {np.mean(counted <= 100):.5f})")
    slowest = pykeldrix.TopK(buffer).top_k(0.1)
    print(f"   slowest 0.1 %: {len(slowest)} places from {slowest[-1].lower_bound:.2f} ms up, "
          f"the first one +inf with {slowest[0].count} timeouts")
    [fastest] = pykeldrix.MinMax(buffer).min_value
    print(f"   fastest bin: [{fastest.lower_bound:.6g}, {fastest.upper_bound:.6g}) ms, "
          f"NumPy's minimum {np.nanmin(latency):.6g} ms")
    return buffer


def two_dimensional(latency, size):
    pair, ms = timed(lambda: pykeldrix.generate_2DxP(pykeldrix.buildFPHArray(latency),
                                                     pykeldrix.buildFPHArray(size)))
    print(f"\n2-D histogram (2DxP) of latency x size: {len(pair):,} bytes, built in {ms:.0f} ms")
    # A box whose upper sides stop just below 50 ms and 4 KiB covers whole bins: [10, 50) x [1024, 4096).
    (_, safe), (_, edge) = pykeldrix.BoundingBox(pair).get_counts(
        pykeldrix.BoundingBoxCoordinate2D(10.0, np.nextafter(50.0, 0), 1024.0, np.nextafter(4096.0, 0)))
    inside = np.sum((latency >= 10) & (latency < 50) & (size >= 1024) & (size < 4096))
    print(f"   requests of [10, 50) ms and [1, 4) KiB: {safe:,} (NumPy {inside:,}); "
          f"{edge:,} with the bins around the box")
    grid = pykeldrix.GridQuery(pair).get_grid([
        pykeldrix.GridAxisSpec(1.0, 1000.0, 3, pykeldrix.Multiplicative),
        pykeldrix.GridAxisSpec(64.0, 65536.0, 3, pykeldrix.Multiplicative),
    ])
    rows, columns = grid.shape()
    print("   grid of requests (latency in ms down, size in bytes across):")
    header = "".join(f"{f'[{i.lower:g}, {i.upper:g})':>18}" for i in grid.axis_intervals[1])
    print(f"   {'':>16}{header}")
    for r, interval in enumerate(grid.axis_intervals[0]):
        counts = "".join(f"{grid.counts[r * columns + c]:>18,}" for c in range(columns))
        print(f"   {f'[{interval.lower:g}, {interval.upper:g})':>16}{counts}")


def merge_and_export(today, latency_today, latency_tomorrow, directory):
    tomorrow = pykeldrix.generate_1DxP(pykeldrix.buildFPHArray(latency_tomorrow))
    merged, ms = timed(lambda: pykeldrix.merge_keldrix(today, tomorrow))
    both = pykeldrix.generate_1DxP(pykeldrix.buildFPHArray(np.concatenate([latency_today, latency_tomorrow])))
    print(f"\nmerged two days in {ms:.1f} ms; identical to one build of both days: {merged == both}")

    path = os.path.join(directory, "latency-bins.parquet")
    pykeldrix.export_tree(merged, path, pykeldrix.PARQUET)
    table = pq.read_table(path)
    special = {key.decode(): value.decode() for key, value in table.schema.metadata.items()
               if not key.startswith(b"ARROW")}
    print(f"\nexported {table.num_rows:,} populated bins to Parquet; read back with pyarrow, from the median up:")
    print("   " + "".join(f"{name:>12}" for name in table.column_names))
    median = pykeldrix.Percentile(merged).get_percentile(50)
    for row in sorted((row for row in table.to_pylist() if row["x-min"] >= median), key=lambda r: r["x-min"])[:5]:
        print("   " + "".join(f"{value:>12.7g}" for value in row.values()))
    print(f"   the bins hold {sum(table.column('counts').to_pylist()):,} values; the metadata holds the special "
          f"ones {special}, which make up the rest of {2 * ROWS:,}")


def main():
    start = time.perf_counter()
    latency, size = requests(2024)
    tomorrow, _ = requests(2025)
    today = one_dimensional(latency)
    two_dimensional(latency, size)
    with tempfile.TemporaryDirectory() as directory:
        merge_and_export(today, latency, tomorrow, directory)
    print(f"\ndone in {time.perf_counter() - start:.1f} s")


if __name__ == "__main__":
    main()
