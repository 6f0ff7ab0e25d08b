import os
import struct
import zlib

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


def with_longer_header(buffer, extra):
    """The buffer with `extra` more header bytes before the CRC, as a reader accepts them."""
    length = 49 + extra
    head = bytearray(buffer[:45]) + bytes(extra)
    struct.pack_into("<H", head, 6, length)
    return bytes(head) + struct.pack("<I", zlib.crc32(bytes(head))) + buffer[49:]


# Both functions that read a buffer file: read, and export_tree given an input path.
FILE_READERS = {
    "read": lambda path, out: pykeldrix.read(path),
    "export_tree": lambda path, out: pykeldrix.export_tree(path, out, pykeldrix.CSV),
}


@pytest.mark.parametrize("reader", FILE_READERS.values(), ids=FILE_READERS)
@pytest.mark.parametrize(
    "content, error",
    [
        (b"KELD\1\0", "^Buffer too small to contain Keldrix header$"),
        (b"PAR1" + bytes(100), "^Invalid Keldrix magic bytes$"),
        (with_longer_header(pykeldrix.generate_1DxT(fph([1.0])), 8)[:53], "^Buffer too small for declared header_length$"),
        (with_longer_header(pykeldrix.generate_1DxT(fph([1.0, 2.0])), 8), None),
        (pykeldrix.generate_1DxT(fph([1.0, 2.0])), None),
    ],
    ids=["short", "no buffer", "cut in a longer header", "longer header", "buffer"],
)
def test_a_file_is_read_only_past_a_good_header(tmp_path, reader, content, error):
    path, out = tmp_path / "input", tmp_path / "out.csv"
    path.write_bytes(content)
    if error is None:
        reader(str(path), str(out))
    else:
        with pytest.raises(RuntimeError, match=error):
            reader(str(path), str(out))
        assert not out.exists()


@pytest.mark.parametrize("call", ["read(path)", "export_tree(path, path + '.csv')"], ids=FILE_READERS)
def test_a_large_file_that_is_no_buffer_is_refused_before_its_body_is_read(tmp_path, call):
    path = tmp_path / "data.bin"
    with open(path, "wb") as data:
        data.write(b"not a buffer")
        data.truncate(1 << 30)  # sparse: 1 GiB of zeros that take no room on disk
    # The peak resident size of a child that only imports the module and reads the file.
    script = (
        "import resource, sys, pykeldrix\n"
        "path = sys.argv[1]\n"
        "before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss\n"
        "try:\n"
        f"    pykeldrix.{call}\n"
        "except RuntimeError as error:\n"
        "    print(error)\n"
        "print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before)\n"
    )
    message, growth_kib = run_with_module(script, str(path)).stdout.splitlines()
    assert message == "Invalid Keldrix magic bytes"
    assert int(growth_kib) < 16 * 1024
