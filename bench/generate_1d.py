"""Times generate_1DxT, generate_1DxF and generate_1DxP on 10**7 float64 values against two
NumPy baselines on the same machine: numpy.bincount over 10**7 precomputed small integers
(the bare scatter-increment speed) and numpy.histogram(x, bins=8192).

Run with the module importable, e.g. PYTHONPATH=build/release/bindings .venv/bin/python bench/generate_1d.py
"""

import ctypes

import numpy as np

import pykeldrix

from timing import best_time

SIZE = 10**7
REPEATS = 5

ctypes.pythonapi.PyCapsule_GetPointer.restype = ctypes.c_void_p
ctypes.pythonapi.PyCapsule_GetPointer.argtypes = [ctypes.py_object, ctypes.c_char_p]


def main():
    rng = np.random.default_rng(7)
    values = rng.lognormal(mean=0.0, sigma=4.0, size=SIZE) * rng.choice([-1.0, 1.0], size=SIZE)
    bins = rng.integers(0, 8192, size=SIZE)
    view = pykeldrix.buildFPHArray(values)

    shared = ctypes.pythonapi.PyCapsule_GetPointer(view.values, None) == values.ctypes.data
    print(f"buildFPHArray reads the float64 array in place (no copy): {shared}")

    baseline = best_time(lambda: np.bincount(bins, minlength=8192), REPEATS)
    timings = {
        "numpy.bincount (precomputed bins)": baseline,
        "numpy.histogram (bins=8192)": best_time(lambda: np.histogram(values, bins=8192), REPEATS),
    }
    for name in ("generate_1DxT", "generate_1DxF", "generate_1DxP"):
        generate = getattr(pykeldrix, name)
        timings[name] = best_time(lambda: generate(view), REPEATS)
    timings["generate (1DxP, NumPy array)"] = best_time(lambda: pykeldrix.generate(values), REPEATS)

    print(f"{SIZE:,} float64 values, best of {REPEATS}:")
    for name, seconds in timings.items():
        print(f"  {name:<36} {seconds * 1e3:8.1f} ms   {seconds / baseline:5.2f}x bincount")
    ratio = timings["generate_1DxT"] / baseline
    print(f"generate_1DxT / numpy.bincount = {ratio:.2f} (target at most 2.00): {'met' if ratio <= 2 else 'missed'}")


if __name__ == "__main__":
    main()
