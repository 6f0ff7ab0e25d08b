import os
import pickle

import numpy as np
import pyarrow.csv as pacsv
import pyarrow.ipc as ipc
import pyarrow.parquet as pq
import pytest

import pykeldrix
from conftest import build, sample_columns
from pykeldrix import ExportFormat

MERGEABLE = ["1DxT", "1DxF", "1DxP", "2DxF", "2DxP", "3DxF", "3DxP", "4DxF", "4DxP"]
EXPORTED = ["1DxT", "1DxF", "1DxP", "2DxP", "3DxP", "4DxP"]


@pytest.mark.parametrize("config", MERGEABLE)
def test_merging_parts_equals_building_the_whole(config):
    columns = sample_columns(int(config[0]), rows=3000, seed=11)
    first = build(config, [column[:1000] for column in columns])
    second = build(config, [column[1000:] for column in columns])
    assert pykeldrix.merge_keldrix(first, second) == build(config, columns)


def test_merge_with_itself_doubles_the_counts(buffers):
    buffer = buffers["1DxP"]
    original = bytes(buffer)
    merged = pykeldrix.read(pykeldrix.merge_keldrix(buffer, buffer2=buffer)).header
    single = pykeldrix.read(buffer).header
    for field in ("trie_count", "pos_inf_count", "neg_inf_count", "pos_zero_count", "neg_zero_count", "nan_count"):
        assert getattr(merged, field) == 2 * getattr(single, field)
    assert merged.config == single.config and buffer == original


@pytest.mark.parametrize("first, second, message", [
    (b"", "1DxP", "Invalid Keldrix buffer 1: Buffer too small to contain Keldrix header"),
    ("1DxP", b"KELD", "Invalid Keldrix buffer 2: Buffer too small to contain Keldrix header"),
    ("3DxPc", "3DxPc", "Invalid Keldrix buffer 1: Unsupported Keldrix format"),
    ("1DxP", "1DxF", "Buffer configuration mismatch: 0x02 vs 0x01"),
    ("4DxP", "2DxF", "Buffer configuration mismatch: 0x31 vs 0x10"),
])
def test_merge_errors(buffers, first, second, message):
    first, second = (buffers.get(b, b) if isinstance(b, str) else b for b in (first, second))
    with pytest.raises(RuntimeError, match=f"^{message}$"):
        pykeldrix.merge_keldrix(first, second)


@pytest.mark.parametrize("argument", [bytearray(b"x"), memoryview(b"x"), "x", None])
def test_merge_takes_only_bytes(buffers, argument):
    with pytest.raises(TypeError):
        pykeldrix.merge_keldrix(buffers["1DxP"], argument)
    with pytest.raises(TypeError):
        pykeldrix.merge_keldrix_to_file(argument, buffers["1DxP"], "out.keld")


def test_merge_to_file(tmp_path, buffers):
    first, second = buffers["2DxP"], build("2DxP", sample_columns(2, seed=5))
    path = tmp_path / "merged.keld"
    path.write_bytes(b"old content " * 1000)
    assert pykeldrix.merge_keldrix_to_file(first, second, output_path=str(path)) is None
    assert path.read_bytes() == pykeldrix.merge_keldrix(first, second)
    pykeldrix.merge_keldrix_to_file(first, first, os.fsencode(path))
    pykeldrix.merge_keldrix_to_file(first, second, bytearray(os.fsencode(path)))
    assert path.read_bytes() == pykeldrix.merge_keldrix(first, second)


def test_merge_to_file_failures_leave_the_target(tmp_path, buffers):
    path = tmp_path / "merged.keld"
    path.write_bytes(b"keep me")
    with pytest.raises(RuntimeError, match="^Invalid Keldrix buffer 2: "):
        pykeldrix.merge_keldrix_to_file(buffers["1DxP"], buffers["1DxP"][:-1], str(path))
    with pytest.raises(RuntimeError, match="^Buffer configuration mismatch"):
        pykeldrix.merge_keldrix_to_file(buffers["1DxP"], buffers["1DxT"], str(path))
    with pytest.raises(ValueError, match="^Path contains a NUL character$"):
        pykeldrix.merge_keldrix_to_file(buffers["1DxP"], buffers["1DxP"], str(path) + "\0.other")
    assert path.read_bytes() == b"keep me"
    missing = str(tmp_path / "missing" / "merged.keld")
    with pytest.raises(RuntimeError, match=f"^Failed to open output file: {missing}$"):
        pykeldrix.merge_keldrix_to_file(buffers["1DxP"], buffers["1DxP"], missing)


def read_table(path, format):
    if format == ExportFormat.PARQUET:
        return pq.read_table(path)
    if format == ExportFormat.CSV:
        with open(path) as lines:
            comments = sum(1 for line in lines if line.startswith("#"))
        return pacsv.read_csv(path, read_options=pacsv.ReadOptions(skip_rows=comments))
    with ipc.open_file(path) as reader:
        return reader.read_all()


@pytest.mark.parametrize("config", EXPORTED)
def test_export_lists_every_populated_bin_in_every_format(tmp_path, buffers, config):
    dims = int(config[0])
    names = [f"{axis}-{end}" for axis in "xyzw"[:dims] for end in ("min", "max")] + ["counts"]
    tables = []
    for format in (ExportFormat.ARROW, ExportFormat.PARQUET, ExportFormat.CSV):
        path = tmp_path / str(format)
        pykeldrix.export_tree(buffers[config], str(path), format)
        tables.append(read_table(path, format))
    assert all(table.column_names == names for table in tables)
    # NaN bounds (of special values in more dimensions) read back from CSV as nulls
    rows = [[tuple("nan" if value is None or value != value else value for value in row.values())
             for row in table.to_pylist()] for table in tables]
    assert rows[0] == rows[1] == rows[2]
    counts = tables[0].column("counts").to_pylist()
    assert min(counts) > 0
    if dims == 1:  # sample_columns: 2000 values, six of them special
        assert sum(counts) == 1994
    for row in tables[0].to_pylist():
        assert all(not row[f"{axis}-min"] > row[f"{axis}-max"] for axis in "xyzw"[:dims])


def test_export_forms_and_default_format(tmp_path, buffers, capfd):
    buffer = buffers["1DxP"]
    source = tmp_path / "source.keld"
    pykeldrix.write(buffer, str(source))
    by_buffer, by_path = tmp_path / "a.parquet", tmp_path / "b.parquet"
    pykeldrix.export_tree(buffer, str(by_buffer))
    pykeldrix.export_tree(str(source), output_path=str(by_path))
    pykeldrix.export_tree(bytearray(os.fsencode(source)), str(tmp_path / "c"), format=pykeldrix.CSV)
    for path in (by_buffer, by_path):  # Arrow IPC whatever the name says
        with ipc.open_file(path) as reader:
            assert reader.read_all().num_rows > 0
    assert (tmp_path / "c").read_text().startswith("# Special Value Counts")
    assert capfd.readouterr().out.count("Header Dims: 1\nHeader Config: 0x2\n") == 3


def test_parquet_metadata_holds_the_special_counts(tmp_path):
    buffer = build("1DxP", [[1.0, np.inf, np.inf, -np.inf, np.nan, 0.0]])
    path = tmp_path / "bins.parquet"
    pykeldrix.export_tree(buffer, str(path), ExportFormat.PARQUET)
    metadata = pq.read_schema(path).metadata
    assert {key: int(value) for key, value in metadata.items() if key != b"ARROW:schema"} == {
        b"+Inf": 2, b"-Inf": 1, b"+0": 1, b"NaN": 1}
    assert pq.ParquetFile(path).metadata.created_by == "Tovalmere"


def test_format_values_and_names(tmp_path, buffers):
    pykeldrix.export_tree(buffers["1DxP"], str(tmp_path / "two"), ExportFormat(2))
    assert (tmp_path / "two").read_text().startswith("# Special Value Counts")
    source = tmp_path / "source.keld"
    pykeldrix.write(buffers["1DxP"], source)
    (tmp_path / "existing").write_bytes(b"keep me")
    for value in (3, 7, -1):
        unnamed = ExportFormat(value)
        assert unnamed.name == "???"
        for first in (buffers["1DxP"], source):
            for target in ("new", "existing"):
                with pytest.raises(ValueError, match=f"^Unknown export format: {value}$"):
                    pykeldrix.export_tree(first, tmp_path / target, unnamed)
    assert sorted(os.listdir(tmp_path)) == ["existing", "source.keld", "two"]
    assert (tmp_path / "existing").read_bytes() == b"keep me"


def test_export_format_enumeration():
    assert pykeldrix.CSV is ExportFormat.CSV and ExportFormat.ARROW != 0 and int(ExportFormat.CSV) == 2
    assert ExportFormat(1) == ExportFormat.PARQUET and hash(ExportFormat.PARQUET) == 1
    assert repr(ExportFormat.PARQUET) == "<ExportFormat.PARQUET: 1>" and str(ExportFormat.PARQUET) == "ExportFormat.PARQUET"
    assert pickle.loads(pickle.dumps(ExportFormat.CSV)) == ExportFormat.CSV
    assert ExportFormat.__doc__ == "Export format options for Keldrix\n\nMembers:\n\n  ARROW\n\n  PARQUET\n\n  CSV"


def test_export_tree_docstring_lists_both_forms():
    doc = pykeldrix.export_tree.__doc__
    buffer_form = doc.index("1. export_tree(buffer: bytes, output_path: str, format: pykeldrix.ExportFormat = "
                            "<ExportFormat.ARROW: 0>) -> None\n\nExport an in-memory serialized Keldrix buffer")
    path_form = doc.index("2. export_tree(input_path: str, output_path: str, format: pykeldrix.ExportFormat = "
                          "<ExportFormat.ARROW: 0>) -> None\n\nRead and Keldrix file from disk")
    assert buffer_form < path_form


@pytest.mark.parametrize("format", [2, None, "CSV", pykeldrix.Linear])
def test_export_format_must_be_an_export_format(tmp_path, buffers, format):
    path = tmp_path / "out"
    with pytest.raises(TypeError):
        pykeldrix.export_tree(buffers["1DxP"], str(path), format)
    assert not path.exists()


def test_export_failures_leave_the_target(tmp_path, buffers):
    target = tmp_path / "bins"
    target.write_bytes(b"keep me")
    missing = str(tmp_path / "missing.keld")
    failures = [
        (lambda: pykeldrix.export_tree(b"", str(target)), RuntimeError, "empty buffer$"),
        (lambda: pykeldrix.export_tree(buffers["1DxP"][:30], str(target)), RuntimeError,
         "^Buffer too small to contain Keldrix header$"),
        (lambda: pykeldrix.export_tree(buffers["2DxF"], str(target)), RuntimeError,
         "^Unsupported BinBoundary configuration$"),
        (lambda: pykeldrix.export_tree(buffers["4DxPc"], str(target)), RuntimeError,
         "^Unsupported BinBoundary configuration$"),
        (lambda: pykeldrix.export_tree(missing, str(target)), RuntimeError, f"^Failed to open input file: {missing}$"),
        (lambda: pykeldrix.export_tree(str(tmp_path), str(target)), RuntimeError,
         f"^Failed to open input file: {tmp_path}$"),
        (lambda: pykeldrix.export_tree(buffers["1DxP"], str(target) + "\0x"), ValueError,
         "^Path contains a NUL character$"),
        (lambda: pykeldrix.export_tree(str(target) + "\0x", str(target)), ValueError, "^Path contains a NUL character$"),
    ]
    for call, error, message in failures:
        with pytest.raises(error, match=message):
            call()
    assert target.read_bytes() == b"keep me"
    assert sorted(os.listdir(tmp_path)) == ["bins"]


@pytest.mark.parametrize("format, message", [(ExportFormat.CSV, "Failed to open CSV file: "),
                                             (ExportFormat.ARROW, "Failed to open Arrow file: "),
                                             (ExportFormat.PARQUET, "Failed to open Parquet file: ")])
def test_export_to_a_missing_directory(tmp_path, buffers, format, message):
    path = str(tmp_path / "missing" / "bins")
    with pytest.raises(RuntimeError, match=f"^{message}{path}"):
        pykeldrix.export_tree(buffers["1DxP"], path, format)


def test_empty_input_file_fails_like_an_empty_buffer(tmp_path):
    source = tmp_path / "empty.keld"
    source.write_bytes(b"")
    with pytest.raises(RuntimeError, match="empty buffer$"):
        pykeldrix.export_tree(str(source), str(tmp_path / "out"))
    assert not (tmp_path / "out").exists()


def test_input_file_read_short_of_its_size(tmp_path):
    # sysfs reports a size of one page for a file that reads far fewer bytes
    short = "/sys/devices/system/cpu/online"
    if not os.path.exists(short) or os.path.getsize(short) <= len(open(short, "rb").read()):
        pytest.skip("no file here reads shorter than its size")
    with pytest.raises(RuntimeError, match=f"^Failed to read input file: {short}$"):
        pykeldrix.export_tree(short, str(tmp_path / "out"))
    assert not (tmp_path / "out").exists()
