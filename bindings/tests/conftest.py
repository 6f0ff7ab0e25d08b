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
