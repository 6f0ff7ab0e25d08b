"""Builds 2-D, 3-D and 4-D buffers (2DxF, 2DxP, 3DxF, 3DxP, 3DxPc, 4DxF, 4DxP, 4DxPc) from
float64 rows and prints, per configuration and row count, the seconds (CPU time of the one
thread that builds, best of --repeat runs, so that other load on the machine moves it
little), rows per second, the peak memory of the build and the buffer size, next to two
dense fills of the same rows on that thread: numpy.histogramdd and boost-histogram's regular
histogram (64 bins per axis, 16 for 4-D). The last two columns are each build's speed over
theirs.

Two data sets: "clustered" (four Gaussian clusters per axis; stays far under the 1 GiB
size cap) and, for the 3-D and 4-D configurations, "spread" (magnitudes across the whole
double range, so that the tries pass the cap and the builds stop early with a
RuntimeWarning that names the row). Before the spread builds the memory baseline is printed,
each form run once in a fresh process as each build is: the time to allocate 1 GiB in 4 KiB
blocks, write every byte and free it (and the same with transparent huge pages), from
bench-allocation-baseline when it is built.

Every build runs in a fresh process, so that its peak memory is its own.

Run with the module importable, e.g.
    PYTHONPATH=build/release/bindings .venv/bin/python bench/generate_nd.py [--rows 1000000 10000000] [--dims 3 4]
boost-histogram is a benchmark-only dependency (pip install boost-histogram).
"""

import argparse
import multiprocessing
import os
import subprocess
import time
import warnings

import numpy as np

CONFIGURATIONS = {2: ("2DxF", "2DxP"), 3: ("3DxF", "3DxP", "3DxPc"), 4: ("4DxF", "4DxP", "4DxPc")}
DENSE_BINS = {2: 64, 3: 64, 4: 16}
BASELINE = os.path.join(os.path.dirname(__file__), "..", "build", "bench", "bench", "bench-allocation-baseline")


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


def dense_columns(data_set, rows, dims):
    columns = DATA_SETS[data_set](rows, dims, seed=rows + dims)
    if data_set == "spread":
        columns = [np.sign(c) * np.log10(np.abs(c)) for c in columns]  # finite bin edges
    return columns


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


def best_run(run, repeat):
    """Runs `run` `repeat` times; returns the last result, the best seconds and the peak
    memory the first run added to the process."""
    reset_peak_rss()
    before = rss_bytes("VmRSS")
    best = float("inf")
    memory = 0
    for attempt in range(repeat):
        start = time.thread_time()
        result = run()
        best = min(best, time.thread_time() - start)
        if attempt == 0:
            memory = rss_bytes("VmHWM") - before
    return result, best, memory


def build_in_child(name, data_set, rows, dims, repeat, queue):
    import pykeldrix

    columns = DATA_SETS[data_set](rows, dims, seed=rows + dims)
    arrays = [pykeldrix.buildFPHArray(column) for column in columns]
    generate = getattr(pykeldrix, "generate_" + name)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        buffer, seconds, memory = best_run(lambda: generate(*arrays), repeat)
    stop = next((str(w.message) for w in caught if issubclass(w.category, RuntimeWarning)), "")
    queue.put((seconds, memory, len(buffer), stop))


def histogramdd_in_child(data_set, rows, dims, repeat, queue):
    columns = dense_columns(data_set, rows, dims)
    _, seconds, memory = best_run(lambda: np.histogramdd(columns, bins=DENSE_BINS[dims]), repeat)
    queue.put((seconds, memory, 0, ""))


def boost_in_child(data_set, rows, dims, repeat, queue):
    import boost_histogram as bh

    columns = dense_columns(data_set, rows, dims)
    axes = [bh.axis.Regular(DENSE_BINS[dims], float(c.min()), float(c.max())) for c in columns]

    def fill():
        histogram = bh.Histogram(*axes)
        histogram.fill(*columns)
        return histogram

    _, seconds, memory = best_run(fill, repeat)
    queue.put((seconds, memory, 0, ""))


def measure(target, *args):
    context = multiprocessing.get_context("spawn")
    queue = context.Queue()
    process = context.Process(target=target, args=(*args, queue))
    process.start()
    result = queue.get()
    process.join()
    return result


def print_allocation_baseline():
    if not os.path.exists(BASELINE):
        print(f"(memory baseline not built: {os.path.normpath(BASELINE)})")
        return
    for form in ("4KiB-blocks", "huge-pages"):
        run = subprocess.run([BASELINE, form], capture_output=True, text=True, check=True)
        name, seconds = run.stdout.split()
        print(f"{'baseline':<10} {'1 GiB':>10} {name:<12} {float(seconds):8.3f}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rows", type=int, nargs="+", default=[10**6, 10**7])
    parser.add_argument("--dims", type=int, nargs="+", default=sorted(CONFIGURATIONS))
    parser.add_argument("--data", nargs="+", default=sorted(DATA_SETS), choices=sorted(DATA_SETS))
    parser.add_argument("--configs", nargs="+", help="only these configurations (default: all of the dimensions)")
    parser.add_argument("--repeat", type=int, default=1, help="runs per build; the best time is printed")
    options = parser.parse_args()

    print(f"{'data':<10} {'rows':>10} {'build':<12} {'seconds':>8} {'Mrows/s':>8} {'peak MB':>8} "
          f"{'buffer':>10} {'vs histogramdd':>15} {'vs boost':>9}")
    for rows in options.rows:
        for dims in options.dims:
            names = [n for n in CONFIGURATIONS[dims] if not options.configs or n in options.configs]
            for data_set in options.data:
                if data_set == "spread" and dims == 2:
                    continue  # the 2-D tries cannot reach the cap
                if data_set == "spread":
                    print_allocation_baseline()
                references = {}
                for reference, target in (("histogramdd", histogramdd_in_child), ("boost", boost_in_child)):
                    seconds, memory, _, _ = measure(target, data_set, rows, dims, options.repeat)
                    references[reference] = seconds
                    print(f"{data_set:<10} {rows:>10} {reference:<12} {seconds:8.3f} {rows / seconds / 1e6:8.2f} "
                          f"{memory / 1e6:8.0f}")
                for name in names:
                    seconds, memory, size, stop = measure(build_in_child, name, data_set, rows, dims, options.repeat)
                    print(f"{data_set:<10} {rows:>10} {name:<12} {seconds:8.3f} {rows / seconds / 1e6:8.2f} "
                          f"{memory / 1e6:8.0f} {size:>10} {references['histogramdd'] / seconds:14.2f}x "
                          f"{references['boost'] / seconds:8.2f}x")
                    if stop:
                        print(f"{'':<10} {'':>10} {'':<12} {stop}")


if __name__ == "__main__":
    main()
