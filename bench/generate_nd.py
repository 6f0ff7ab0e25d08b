"""Builds 2-D, 3-D and 4-D buffers (2DxF, 2DxP, 3DxF, 3DxP, 3DxPc, 4DxF, 4DxP, 4DxPc) from
float64 rows and prints, per configuration and row count, the rows per second, the peak
memory of the build and the buffer size, next to numpy.histogramdd over the same rows with
64 bins per axis (16 for 4-D).

Two data sets: "clustered" (a few Gaussian clusters per axis; stays far under the 1 GiB size
cap) and, for the 3-D and 4-D configurations, "spread" (magnitudes across the whole double
range, so that the tries pass the cap and the builds stop early with a RuntimeWarning that
names the row).

Every build runs in a fresh process, so that its peak memory is its own.

Run with the module importable, e.g.
    PYTHONPATH=build/release/bindings .venv/bin/python bench/generate_nd.py [--rows 1000000 10000000] [--dims 3 4]
"""

import argparse
import multiprocessing
import time
import warnings

import numpy as np

CONFIGURATIONS = {2: ("2DxF", "2DxP"), 3: ("3DxF", "3DxP", "3DxPc"), 4: ("4DxF", "4DxP", "4DxPc")}
HISTOGRAMDD_BINS = {2: 64, 3: 64, 4: 16}


def clustered(rows, dims, seed):
    rng = np.random.default_rng(seed)
    centres = rng.uniform(-50.0, 50.0, size=(4, dims))
    widths = rng.uniform(0.5, 3.0, size=(4, dims))
    cluster = rng.integers(0, 4, size=rows)
    return [centres[cluster, d] + widths[cluster, d] * rng.standard_normal(rows) for d in range(dims)]


def spread(rows, dims, seed):
    rng = np.random.default_rng(seed)
    return [rng.choice([-1.0, 1.0], size=rows) * 10.0 ** rng.uniform(-300, 300, size=rows) for _ in range(dims)]


DATA_SETS = {"clustered": clustered, "spread": spread}


def reset_peak_rss():
    """Starts the process's peak resident size afresh at its current size."""
    with open("/proc/self/clear_refs", "w") as clear:
        clear.write("5")


def rss_bytes(field):
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1]) * 1024
    raise RuntimeError(f"{field} not in /proc/self/status")


def measure_peak(run):
    """Runs `run` and returns its result with the peak memory it added to the process."""
    reset_peak_rss()
    before = rss_bytes("VmRSS")
    result = run()
    return result, rss_bytes("VmHWM") - before


def build_in_child(name, data_set, rows, dims, queue):
    import pykeldrix

    columns = DATA_SETS[data_set](rows, dims, seed=rows + dims)
    arrays = [pykeldrix.buildFPHArray(column) for column in columns]
    generate = getattr(pykeldrix, "generate_" + name)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        start = time.perf_counter()
        buffer, memory = measure_peak(lambda: generate(*arrays))
        seconds = time.perf_counter() - start
    stop = next((str(w.message) for w in caught if issubclass(w.category, RuntimeWarning)), "")
    queue.put((seconds, memory, len(buffer), stop))


def histogramdd_in_child(data_set, rows, dims, queue):
    columns = DATA_SETS[data_set](rows, dims, seed=rows + dims)
    if data_set == "spread":
        columns = [np.sign(c) * np.log10(np.abs(c)) for c in columns]  # finite bin edges
    start = time.perf_counter()
    _, memory = measure_peak(lambda: np.histogramdd(columns, bins=HISTOGRAMDD_BINS[dims]))
    queue.put((time.perf_counter() - start, memory, 0, ""))


def measure(target, *args):
    context = multiprocessing.get_context("spawn")
    queue = context.Queue()
    process = context.Process(target=target, args=(*args, queue))
    process.start()
    result = queue.get()
    process.join()
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rows", type=int, nargs="+", default=[10**6, 10**7])
    parser.add_argument("--dims", type=int, nargs="+", default=sorted(CONFIGURATIONS))
    options = parser.parse_args()

    print(f"{'data':<10} {'rows':>10} {'build':<12} {'seconds':>8} {'Mrows/s':>8} {'peak MB':>8} "
          f"{'buffer':>10} {'vs histogramdd':>15}")
    for rows in options.rows:
        for dims in options.dims:
            names = CONFIGURATIONS[dims]
            for data_set in ("clustered", "spread"):
                if data_set == "spread" and dims == 2:
                    continue  # the 2-D tries cannot reach the cap
                reference, memory, _, _ = measure(histogramdd_in_child, data_set, rows, dims)
                print(f"{data_set:<10} {rows:>10} {'histogramdd':<12} {reference:8.3f} {rows / reference / 1e6:8.2f} "
                      f"{memory / 1e6:8.0f} {'':>10} {'':>15}")
                for name in names:
                    seconds, memory, size, stop = measure(build_in_child, name, data_set, rows, dims)
                    print(f"{data_set:<10} {rows:>10} {name:<12} {seconds:8.3f} {rows / seconds / 1e6:8.2f} "
                          f"{memory / 1e6:8.0f} {size:>10} {reference / seconds:14.2f}x")
                    if stop:
                        print(f"{'':<10} {'':>10} {'':<12} {stop}")


if __name__ == "__main__":
    main()
