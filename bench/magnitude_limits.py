"""Measures how far answers stray from the data at extreme magnitudes, and what a buffer built
with default_mode=False reads back as.

Magnitudes: log-uniform values over windows of WIDTH octaves, stepped from 2^0 down to
[2^-1074, 2^-1070] (through the subnormals) and up to [2^1020, 2^1024], are counted by 1DxT,
1DxF, 1DxP and, on the first axis of 2DxP, 3DxP and 4DxP (the other axes all 1.0). Each window
is checked for
  - percentiles 10, 50 and 90 against numpy (1-D), as the factor between the two;
  - the interpolated CDF at numpy's median against 0.5 (1-D);
  - the exported bins: does each bin's [x-min, x-max) hold the values it counts, and by what
    factor the farthest value lies outside it;
  - box counts over 2DxP and 3DxP: inside <= true <= around for a box over the middle half.
Per configuration and side it prints the first window (from 2^0 outward) whose percentiles are
off by more than a factor of 2 and the worst factor, the worst CDF error, the largest value
that lies outside its bin and the worst such factor, and the first window whose box bounds
miss the true count with the worst share of the count they miss.

default_mode=False: the median of lognormal values below one from buffers built in either
mode, and whether values of one and above give the same buffer in both.

Run with the module importable, e.g.
    PYTHONPATH=build/release/bindings .venv/bin/python bench/magnitude_limits.py [--rows 200000]
"""

import argparse
import contextlib
import os
import sys
import tempfile

import numpy as np
import pyarrow as pa

import pykeldrix

LOGNORMAL_ROWS = 1_000_000
WIDTH = 4  # octaves per window
PERCENTILES = (10, 50, 90)
FACTOR_LIMIT = 2.0
CONFIGURATIONS = {"1DxT": 1, "1DxF": 1, "1DxP": 1, "2DxP": 2, "3DxP": 3, "4DxP": 4}
SIDES = {
    "small": [(lo, lo + WIDTH) for lo in range(-WIDTH, -1074, -WIDTH)] + [(-1074, -1074 + WIDTH)],
    "large": [(lo, lo + WIDTH) for lo in range(0, 1024, WIDTH)],
}


def factor(answer, truth):
    """How many times apart two positive numbers are (inf when the answer is not positive)."""
    return max(answer / truth, truth / answer) if answer > 0 else np.inf


@contextlib.contextmanager
def quiet_stdout():
    """Keeps the lines export_tree prints on standard output out of the report."""
    sys.stdout.flush()
    saved = os.dup(1)
    with open(os.devnull, "w") as null:
        os.dup2(null.fileno(), 1)
    try:
        yield
    finally:
        os.dup2(saved, 1)
        os.close(saved)


def exported_bins(buffer, path):
    with quiet_stdout():
        pykeldrix.export_tree(buffer, path, pykeldrix.ARROW)
    with pa.memory_map(path) as source:
        table = pa.ipc.open_file(source).read_all()
    lower, upper = table["x-min"].to_numpy(), table["x-max"].to_numpy()
    counts = table["counts"].to_numpy()
    order = np.argsort(lower, kind="stable")
    return lower[order], upper[order], counts[order]


def bin_miss(values, lower, upper, counts):
    """The largest factor by which a value lies outside the bin it is counted in (1 if none),
    and the largest such value (0 if none). The bins of one axis never overlap, so the sorted
    values fill the bins in order."""
    held_in = np.repeat(np.arange(len(counts)), counts)
    low, high = lower[held_in], upper[held_in]
    outside = (values < low) | (values >= high)
    if not outside.any():
        return 1.0, 0.0
    v = values[outside]
    return float(np.maximum(low[outside] / v, v / high[outside]).max()), float(v.max())


def box_miss(name, buffer, values, low, high):
    """The share of the true count of the box [low, high] (all of the other axes) that the box
    bounds miss."""
    true = int(np.searchsorted(values, high, side="right") - np.searchsorted(values, low, side="left"))
    query = pykeldrix.BoundingBox(buffer)
    if name == "2DxP":
        (_, inside), (_, around) = query.get_counts(pykeldrix.BoundingBoxCoordinate2D(low, high, 0.5, 2.0))
    else:
        box = pykeldrix.BoundingBoxCoordinate3D(low, high, 0.5, 2.0, 0.5, 2.0)
        (_, inside), (_, around) = query.get_counts_3d(box)
    return max(inside - true, true - around, 0) / true


def measure(name, dims, values, quartiles, path):
    """The checks of one configuration on one window of sorted values."""
    columns = [values] + [np.ones_like(values)] * (dims - 1)
    buffer = getattr(pykeldrix, f"generate_{name}")(*map(pykeldrix.buildFPHArray, columns))
    result = {}
    if dims == 1:
        answers = pykeldrix.Percentile(buffer)
        truths = np.percentile(values, PERCENTILES)
        result["pct"] = max(factor(answers.get_percentile(p), t) for p, t in zip(PERCENTILES, truths))
        result["cdf"] = abs(pykeldrix.CDF(buffer).get_cdf(quartiles[1], interpolate=True) - 0.5)
    result["bins"], result["misplaced"] = bin_miss(values, *exported_bins(buffer, path))
    if name in ("2DxP", "3DxP"):
        result["box"] = box_miss(name, buffer, values, quartiles[0], quartiles[2])
    return result


def window_text(window):
    return f"[2^{window[0]}, 2^{window[1]}]"


def scan(side, spread, path):
    """Per configuration and check, the worst value over the side's windows, and for the
    percentiles and boxes the first window (from 2^0 outward) that is off."""
    worst = {name: {} for name in CONFIGURATIONS}
    first = {name: {} for name in CONFIGURATIONS}
    for window in SIDES[side]:
        values = np.exp2(window[0] + WIDTH * spread)
        quartiles = np.percentile(values, (25, 50, 75))
        for name, dims in CONFIGURATIONS.items():
            for check, value in measure(name, dims, values, quartiles, path).items():
                worst[name][check] = max(worst[name].get(check, 0.0), value)
                limit = FACTOR_LIMIT if check == "pct" else 0.0
                if check in ("pct", "box") and value > limit and check not in first[name]:
                    first[name][check] = window
    return worst, first


ROW = "{:<5} {:<6} {:>24} {:>9} {:>8} {:>17} {:>9} {:>24} {:>8}"
HEADINGS = (f"percentile >{FACTOR_LIMIT:g}x from", "worst x", "CDF err", "largest misplaced", "bin miss",
            "box bounds miss from", "share")


def report(name, side, worst, first):
    def cells(check):
        """The first window that is off and the worst value of a check ("-" if not checked)."""
        if check not in worst:
            return ["-", "-"]
        return [window_text(first[check]) if check in first else "never", f"{worst[check]:.3g}"]

    misplaced = f"2^{np.log2(worst['misplaced']):.1f}" if worst["misplaced"] > 0 else "none"
    cdf = f"{worst['cdf']:.3g}" if "cdf" in worst else "-"
    print(ROW.format(name, side, *cells("pct"), cdf, misplaced, f"{worst['bins']:.3g}", *cells("box")))


def default_mode_medians(rows):
    below = np.random.default_rng(1).lognormal(-3.0, 1.0, rows)
    above = np.random.default_rng(1).lognormal(3.0, 1.0, rows)
    above = above[above >= 1.0]
    print(f"default_mode=False, lognormal(-3, 1) x {rows:,}: numpy median {np.median(below):.6g}")
    for name in ("1DxT", "1DxF", "1DxP"):
        generate = getattr(pykeldrix, f"generate_{name}")
        on, off = (pykeldrix.Percentile(generate(pykeldrix.buildFPHArray(below), mode)).get_percentile(50)
                   for mode in (True, False))
        same = generate(pykeldrix.buildFPHArray(above)) == generate(pykeldrix.buildFPHArray(above), False)
        print(f"  {name}: median default_mode=True {on:.6g}, False {off:.6g}, False/True {off / on:.4f};"
              f" buffers of values >= 1 identical: {same}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rows", type=int, default=200_000, help="values per log-uniform window")
    rows = parser.parse_args().rows
    default_mode_medians(LOGNORMAL_ROWS)
    spread = np.sort(np.random.default_rng(3).uniform(size=rows))  # exp2 keeps the order
    print(f"log-uniform windows of {WIDTH} octaves, {rows:,} values each:")
    with tempfile.TemporaryDirectory() as directory:
        path = os.path.join(directory, "bins.arrow")
        print(ROW.format("", "", *HEADINGS))
        for side in SIDES:
            worst, first = scan(side, spread, path)
            for name in CONFIGURATIONS:
                report(name, side, worst[name], first[name])


if __name__ == "__main__":
    main()
