import gc

import numpy as np
import pytest

import pykeldrix
from conftest import fph, with_header_field

VALUES = [1.5, -2.0, 0.25, 3.0, -0.125]

READABLE = [
    ("generate_1DxT", 1, 1, pykeldrix.Config_1D_Tiny),
    ("generate_1DxF", 1, 2, pykeldrix.Config_1D_Fast),
    ("generate_1DxP", 1, 3, pykeldrix.Config_1D_Precise),
    ("generate_2DxF", 2, 4, pykeldrix.Config_2D_Fast),
    ("generate_2DxP", 2, 5, pykeldrix.Config_2D_Precise),
    ("generate_3DxF", 3, 6, pykeldrix.Config_3D_Fast),
    ("generate_3DxP", 3, 7, pykeldrix.Config_3D_Precise),
]


def generated(name, arity):
    return getattr(pykeldrix, name)(*[fph(np.roll(VALUES, shift)) for shift in range(arity)])


@pytest.mark.parametrize("name, arity, type_index, config", READABLE)
def test_reader_names_the_configuration_it_holds(name, arity, type_index, config):
    buffer = generated(name, arity)
    reader = pykeldrix.read(buffer)
    assert (reader.type, reader.type) == (type_index, type_index)
    assert reader.dims == arity == reader.header.dims
    header = reader.header
    assert header.config == config
    assert (header.version, header.header_length, header.payload_length) == (1, 49, len(buffer) - 49)


def test_2dxp_header_parameters():
    reader = pykeldrix.read(generated("generate_2DxP", 2))
    header = reader.header
    assert reader.bit_length == 12
    assert (header.dims, header.m_width, header.precision_bits, header.node_width) == (2, 4, 6, 10)
    assert header.data_types == [0, 0, 0, 0]
    assert header.trie_count == 0


@pytest.mark.parametrize("name, arity, config_number", [("generate_1DxT", 1, 0), ("generate_2DxP", 2, 17)])
def test_header_repr_shows_the_configuration_in_decimal(name, arity, config_number):
    buffer = generated(name, arity)
    assert repr(pykeldrix.read(buffer).header) == (
        f"<KeldrixHeader version=1 config={config_number} payload_length={len(buffer) - 49} trie_count=0>"
    )


def test_header_keeps_its_reader_alive(sample_1dxt):
    header = pykeldrix.read(sample_1dxt).header
    gc.collect()
    assert header.version == 1
    assert header.nan_count == 1


def test_property_docstrings():
    assert pykeldrix.KeldrixHeader.version.__doc__ == "Format version"
    assert not pykeldrix.KeldrixHeader.pos_inf_count.__doc__


@pytest.mark.parametrize(
    "corrupt, message",
    [
        (lambda b: b"", "^Buffer too small to contain Keldrix header$"),
        (lambda b: b[:48], "^Buffer too small to contain Keldrix header$"),
        (lambda b: b"KELX" + b[4:], "^Invalid Keldrix magic bytes$"),
        (lambda b: b[:20] + bytes([b[20] ^ 1]) + b[21:], "^Header CRC-32 mismatch$"),
        (lambda b: with_header_field(b, 4, "<H", 2), "^Unsupported Keldrix version: 2$"),
        (lambda b: with_header_field(b, 6, "<H", 48), "^header_length smaller than v1 minimum$"),
        (lambda b: with_header_field(b, 8, "<B", 0x05), "^Unknown config wire value: 0x05$"),
        (lambda b: with_header_field(b, 8, "<B", 0x22), "^Unsupported Keldrix format$"),
        (lambda b: b[:-1], "^Truncated Keldrix buffer"),
        (lambda b: b[:-4] + b"\0\0\0\0", "^Corrupt Keldrix payload for configuration 0x00"),
        (lambda b: with_header_field(b, 8, "<B", 0x02), "^Corrupt Keldrix payload for configuration 0x02"),
    ],
    ids=[
        "empty", "short-header", "magic", "crc", "version", "header-length", "unknown-config",
        "unreadable-config", "truncated-payload", "no-end-marker", "wrong-config",
    ],
)
def test_bad_buffers_raise_runtime_error_with_the_core_message(sample_1dxt, corrupt, message):
    with pytest.raises(RuntimeError, match=message):
        pykeldrix.read(corrupt(sample_1dxt))
