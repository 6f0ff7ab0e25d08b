import os

import numpy as np
import pytest

import pykeldrix
from conftest import fph, run_with_module

HEADER_FIELDS = [
    "version", "header_length", "config", "data_types", "payload_length", "trie_count",
    "pos_inf_count", "neg_inf_count", "pos_zero_count", "neg_zero_count", "nan_count",
]


def summary(reader):
    return (reader.type, reader.dims, reader.bit_length, [getattr(reader.header, f) for f in HEADER_FIELDS])


@pytest.mark.parametrize(
    "buffer",
    [
        pykeldrix.generate_1DxP(fph([1.5, np.nan, -np.inf, -0.0])),
        pykeldrix.generate_2DxP(fph([1.0, 2.0, 0.5]), fph([3.0, -4.0, 0.0])),
    ],
    ids=["1DxP", "2DxP"],
)
def test_round_trip_through_a_file(tmp_path, buffer):
    path = tmp_path / "buffer.keld"
    assert pykeldrix.write(buffer, str(path)) is None
    assert path.read_bytes() == buffer
    assert summary(pykeldrix.read(str(path))) == summary(pykeldrix.read(buffer))


def test_write_signature():
    assert pykeldrix.write.__doc__ == (
        "write(buffer: bytes, filename: str) -> None\n\nWrite a serialized Keldrix buffer to disk.\n"
    )


def test_write_replaces_a_longer_file(tmp_path, sample_1dxt):
    path = tmp_path / "buffer.keld"
    path.write_bytes(b"x" * (len(sample_1dxt) * 3))
    pykeldrix.write(sample_1dxt, str(path))
    assert path.read_bytes() == sample_1dxt


def test_empty_file_fails_the_header_check(tmp_path):
    path = tmp_path / "empty"
    pykeldrix.write(b"", str(path))
    assert path.stat().st_size == 0
    with pytest.raises(RuntimeError, match="^Buffer too small to contain Keldrix header$"):
        pykeldrix.read(str(path))


@pytest.mark.parametrize("name", ["missing", "directory"])
def test_read_of_no_regular_file_fails_to_open(tmp_path, name):
    (tmp_path / "directory").mkdir()
    path = str(tmp_path / name)
    with pytest.raises(RuntimeError) as raised:
        pykeldrix.read(path)
    assert str(raised.value) == "Failed to open file: " + path


def test_read_of_a_fifo_fails_without_blocking(tmp_path):
    path = str(tmp_path / "fifo")
    os.mkfifo(path)
    # Opening a FIFO that no one writes to would block, so the read runs in a child that is
    # given a deadline.
    script = "import sys, pykeldrix\ntry:\n    pykeldrix.read(sys.argv[1])\nexcept RuntimeError as e:\n    print(e)"
    assert run_with_module(script, path, timeout=20).stdout == f"Failed to open file: {path}\n"


def test_write_names_the_path_it_cannot_open(tmp_path, sample_1dxt):
    path = str(tmp_path / "absent" / "buffer.keld")
    with pytest.raises(RuntimeError) as raised:
        pykeldrix.write(sample_1dxt, path)
    assert str(raised.value) == "Unable to open file for writing. Path: " + path
    assert not (tmp_path / "absent").exists()


@pytest.mark.parametrize(
    "call",
    [
        lambda directory, buffer: pykeldrix.read(f"{directory}/a\0b"),
        lambda directory, buffer: pykeldrix.write(buffer, f"{directory}/a\0b"),
    ],
    ids=["read", "write"],
)
def test_paths_with_nul_are_refused(tmp_path, sample_1dxt, call):
    (tmp_path / "a").write_bytes(sample_1dxt)
    with pytest.raises(ValueError, match="NUL"):
        call(tmp_path, sample_1dxt)
    assert (tmp_path / "a").read_bytes() == sample_1dxt


def test_write_takes_the_buffer_only_as_bytes():
    with pytest.raises(TypeError, match="incompatible function arguments"):
        pykeldrix.write(bytearray(b"KELD"), "out")
