import os
import struct
import subprocess
import sys
import zlib

import numpy as np
import pytest

import pykeldrix

DTYPES = [np.float64, np.float32, np.int32, np.int64]


def fph(values, dtype=np.float64):
    return pykeldrix.buildFPHArray(np.asarray(values, dtype=dtype))


def run_with_module(script, *args, timeout=60):
    """Runs a Python 3.10 child that can import the module under test."""
    env = dict(os.environ, PYTHONPATH=os.path.dirname(pykeldrix.__file__))
    return subprocess.run(
        [sys.executable, "-c", script, *args], env=env, capture_output=True, text=True, timeout=timeout, check=True
    )


def with_header_field(buffer, offset, fmt, value):
    """The buffer with one header field replaced and the header CRC-32 made valid again."""
    patched = bytearray(buffer)
    struct.pack_into(fmt, patched, offset, value)
    struct.pack_into("<I", patched, 45, zlib.crc32(bytes(patched[:45])))
    return bytes(patched)


@pytest.fixture
def sample_1dxt():
    return pykeldrix.generate_1DxT(fph([1.5, -2.0, 0.25, np.nan, np.inf, 0.0]))


ARITY = {
    "1DxT": 1, "1DxF": 1, "1DxP": 1, "2DxF": 2, "2DxP": 2, "3DxF": 3, "3DxP": 3, "3DxPc": 3,
    "4DxF": 4, "4DxP": 4, "4DxPc": 4,
}


def sample_columns(count, rows=2000, seed=7):
    """Log-normal values of both signs, one column per dimension, with NaN, ±inf and ±0 in
    the first rows of the first column."""
    rng = np.random.default_rng(seed)
    columns = [rng.lognormal(sigma=2.0, size=rows) * rng.choice([-1.0, 1.0], size=rows) for _ in range(count)]
    columns[0][:6] = [np.nan, np.inf, -np.inf, np.inf, 0.0, -0.0]
    return columns


def build(config, columns):
    return getattr(pykeldrix, "generate_" + config)(*(fph(column) for column in columns))


@pytest.fixture(scope="session")
def buffers():
    """One buffer of every configuration the module generates, from sample_columns."""
    return {config: build(config, sample_columns(arity)) for config, arity in ARITY.items()}
