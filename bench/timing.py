"""The timing the benchmark scripts share."""

import time


def best_time(run, repeats):
    """The fewest wall-clock seconds that `run()` took over `repeats` runs."""
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - start)
    return best
