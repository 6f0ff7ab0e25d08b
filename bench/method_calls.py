"""Times calls that the module accepts, where the binding layer is most of the cost: a method, a
property, an enum and a result list's iterator on live instances. Each figure is the best of 200
runs of 10,000 calls, in nanoseconds a call. OpenBLAS's idle threads are kept from spinning
beside the timed loop.

    PYTHONPATH=build/release/bindings .venv/bin/python bench/method_calls.py
"""

import os

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

import numpy as np  # noqa: E402

import pykeldrix  # noqa: E402
from timing import best_time  # noqa: E402

CALLS_PER_RUN = 10_000


def main():
    values = pykeldrix.buildFPHArray(np.random.default_rng(1).lognormal(3.0, 0.8, 100_000))
    percentile = pykeldrix.Percentile(pykeldrix.generate_1DxP(values))
    options = pykeldrix.KeldrixOptions()
    kind = pykeldrix.IntervalKind.PosInf
    records = pykeldrix.TopK(pykeldrix.generate_1DxP(values)).top_k(100)
    calls = {
        "get_percentile(99.0)": lambda: percentile.get_percentile(99.0),
        "get_percentile(99), converted": lambda: percentile.get_percentile(99),
        "KeldrixOptions.dimensions read": lambda: options.dimensions,
        "KeldrixOptions.dimensions = 2": lambda: setattr(options, "dimensions", 2),
        "int(IntervalKind.PosInf)": lambda: int(kind),
    }
    print(f"{'call':36} {'ns a call':>10}")
    for name, call in calls.items():
        def run(call=call):
            for _ in range(CALLS_PER_RUN):
                call()
        print(f"{name:36} {best_time(run, 200) / CALLS_PER_RUN * 1e9:>10.0f}")

    def iterate():
        for _ in records:
            pass
    print(f"{f'next() over {len(records):,} top-k records':36} {best_time(iterate, 200) / len(records) * 1e9:>10.0f}")


if __name__ == "__main__":
    main()
