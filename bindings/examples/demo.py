"""Builds 1-D histogram buffers from generated data of the four element types, stores one
in a file, reads it back and prints what its header says."""

import os
import tempfile

import numpy as np

import pykeldrix

HEADER_FIELDS = [
    "version", "header_length", "config", "data_types", "payload_length", "trie_count",
    "pos_inf_count", "neg_inf_count", "pos_zero_count", "neg_zero_count", "nan_count",
    "dims", "m_width", "precision_bits", "node_width",
]


def sample(dtype, rng, size=100_000):
    """Log-normal magnitudes of both signs; the float types also get NaN, ±inf and ±0."""
    values = rng.lognormal(mean=2.0, sigma=3.0, size=size) * rng.choice([-1.0, 1.0], size=size)
    if np.issubdtype(dtype, np.integer):
        limit = np.iinfo(np.int32).max
        values = np.clip(values, -limit, limit)
        values[:50] = 0
        return values.astype(dtype)
    values[:40] = [np.nan] * 10 + [np.inf] * 5 + [-np.inf] * 5 + [0.0] * 12 + [-0.0] * 8
    return values.astype(dtype)


def main():
    rng = np.random.default_rng(2024)
    buffers = {}
    for dtype in (np.float64, np.float32, np.int32, np.int64):
        array = pykeldrix.buildFPHArray(sample(dtype, rng))
        for name in ("generate_1DxT", "generate_1DxF", "generate_1DxP"):
            buffer = getattr(pykeldrix, name)(array)
            buffers[(np.dtype(dtype).name, name)] = buffer
            print(f"{np.dtype(dtype).name:>8} {name}: {len(buffer):>7} bytes, element type {array.type.name}")

    with tempfile.TemporaryDirectory() as directory:
        path = os.path.join(directory, "float64-1DxP.keld")
        pykeldrix.write(buffers[("float64", "generate_1DxP")], path)
        print(f"\nwrote {os.path.getsize(path)} bytes, read back:")
        reader = pykeldrix.read(path)

    print(f"  {reader.header!r}")
    print(f"  reader: type {reader.type}, dims {reader.dims}, bit_length {reader.bit_length}")
    for field in HEADER_FIELDS:
        print(f"  {field:>15}: {getattr(reader.header, field)}")


if __name__ == "__main__":
    main()
