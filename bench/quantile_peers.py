"""From bytes to p50, p99 and p99.9 of 10**7 lognormal values with the sketches a user would
otherwise pick: DDSketch (1% relative accuracy, protobuf bytes) and the KLL sketch of Apache
DataSketches (k = 200). Each is built once; the timing is deserialize + three quantiles, best
of several runs. The answers are compared with the exact inverted_cdf quantiles.

The pykeldrix side of the same question (parse a 1DxP buffer + quantiles) is timed by the C++
benchmark bench-queries on the same kind of data; this script reports the 1DxP buffer's size.

Setup and run (the peers are benchmark-only):
  .venv/bin/pip install -r bench/requirements.txt
  PYTHONPATH=build/release/bindings .venv/bin/python bench/quantile_peers.py
"""


import numpy as np
from datasketches import kll_doubles_sketch
from ddsketch import DDSketch
from ddsketch.pb.ddsketch_pb2 import DDSketch as DDSketchMessage
from ddsketch.pb.proto import DDSketchProto

import pykeldrix

from timing import best_time

SIZE = 10**7
QUANTILES = (0.5, 0.99, 0.999)
REPEATS = 50


def ddsketch_bytes(values):
    sketch = DDSketch(relative_accuracy=0.01)
    for value in values.tolist():
        sketch.add(value)
    return DDSketchProto.to_proto(sketch).SerializeToString()


def ddsketch_quantiles(data):
    message = DDSketchMessage()
    message.ParseFromString(data)
    sketch = DDSketchProto.from_proto(message)
    return [sketch.get_quantile_value(q) for q in QUANTILES]


def kll_bytes(values):
    sketch = kll_doubles_sketch(200)
    sketch.update(values)
    return sketch.serialize()


def kll_quantiles(data):
    return kll_doubles_sketch.deserialize(data).get_quantiles(list(QUANTILES))


def main():
    values = np.random.default_rng(1).lognormal(mean=0.0, sigma=1.0, size=SIZE)
    exact = np.quantile(values, QUANTILES, method="inverted_cdf")
    keldrix = pykeldrix.generate_1DxP(pykeldrix.buildFPHArray(values))
    print(f"{SIZE:,} lognormal values; exact p50/p99/p99.9: " + ", ".join(f"{q:.9g}" for q in exact))
    print(f"pykeldrix 1DxP buffer: {len(keldrix):,} bytes (parse + quantiles: see bench-queries)")
    peers = {
        "DDSketch (1% accuracy)": (ddsketch_bytes(values), ddsketch_quantiles),
        "KLL (k = 200)": (kll_bytes(values), kll_quantiles),
    }
    for name, (data, quantiles) in peers.items():
        seconds = best_time(lambda: quantiles(data), REPEATS)
        answers = quantiles(data)
        distances = ", ".join(f"{abs(a - e) / e:.1e}" for a, e in zip(answers, exact))
        print(f"{name:24} {len(data):>9,} bytes  bytes -> 3 quantiles {seconds * 1e6:8.1f} us  "
              f"relative distances {distances}")


if __name__ == "__main__":
    main()
