import os
import pathlib

import numpy as np
import pytest

import pykeldrix
from conftest import fph


class CustomPath:
    """An os.PathLike that is no pathlib path."""

    def __init__(self, path):
        self.path = path

    def __fspath__(self):
        return self.path


ARGUMENTS = {
    "str": str,
    "Path": pathlib.Path,
    "PathLike": lambda path: CustomPath(str(path)),
    "PathLike-bytes": lambda path: CustomPath(os.fsencode(path)),
    "bytes": os.fsencode,
    "bytearray": lambda path: bytearray(os.fsencode(path)),
    "memoryview": lambda path: memoryview(os.fsencode(path)),
    "int": lambda path: 3,
    "None": lambda path: None,
}

OUTPUT_REFUSAL = r"a path must be str, bytes, bytearray or os\.PathLike, not "
READ_REFUSAL = r"read\(\) takes bytes or a path \(str or os\.PathLike\), not "
EXPORT_REFUSAL = r"export_tree\(\) takes bytes or a path \(str, bytearray or os\.PathLike\), not "


@pytest.fixture(scope="module")
def buffer():
    # Over 100 kB: a refusal that repeated the arguments would be far longer than 1,000 characters.
    return pykeldrix.generate_1DxP(fph(np.random.default_rng(3).lognormal(size=100_000)))


# Each call takes the path argument, the buffer and a file that holds the buffer; with its
# refusal of an argument of another type.
CALLS = {
    "read": (lambda argument, buffer, source: pykeldrix.read(argument).type, READ_REFUSAL),
    "write": (lambda argument, buffer, source: pykeldrix.write(buffer, argument), OUTPUT_REFUSAL),
    "export_tree-output": (lambda argument, buffer, source: pykeldrix.export_tree(buffer, argument, pykeldrix.CSV),
                           OUTPUT_REFUSAL),
    "export_tree-input": (lambda argument, buffer, source: pykeldrix.export_tree(
        argument, source.with_suffix(".csv"), pykeldrix.CSV), EXPORT_REFUSAL),
    "merge_keldrix_to_file": (lambda argument, buffer, source: pykeldrix.merge_keldrix_to_file(
        buffer, buffer, argument), OUTPUT_REFUSAL),
}

# The outcome of each argument kind, in the order of ARGUMENTS: P taken as the path, B taken by
# the form that parses bytes as a buffer, R refused with a TypeError.
P, B, R = "path", "buffer", "refused"
OUTCOMES = {
    #                        str  Path  PathLike  PathLike-bytes  bytes  bytearray  memoryview  int  None
    "read":                  (P,   P,    P,        P,              B,     R,         R,          R,   R),
    "write":                 (P,   P,    P,        P,              P,     P,         R,          R,   R),
    "export_tree-output":    (P,   P,    P,        P,              P,     P,         R,          R,   R),
    "export_tree-input":     (P,   P,    P,        P,              B,     P,         R,          R,   R),
    "merge_keldrix_to_file": (P,   P,    P,        P,              P,     P,         R,          R,   R),
}

CASES = [(call, kind, outcome) for call, outcomes in OUTCOMES.items() for kind, outcome in zip(ARGUMENTS, outcomes)]


@pytest.mark.parametrize("call, kind, outcome", CASES, ids=[f"{call}-{kind}" for call, kind, _ in CASES])
def test_path_arguments(tmp_path, buffer, call, kind, outcome):
    run, refusal = CALLS[call]
    source = tmp_path / "source.keld"
    source.write_bytes(buffer)
    # A call that reads names the source file; a call that writes names a new file.
    target = source if call in ("read", "export_tree-input") else tmp_path / "target"
    argument = ARGUMENTS[kind](target)
    before = sorted(os.listdir(tmp_path))
    if outcome == "refused":
        with pytest.raises(TypeError, match=f"^{refusal}{type(argument).__name__}$") as raised:
            run(argument, buffer, source)
        assert len(str(raised.value)) < 1000
        assert sorted(os.listdir(tmp_path)) == before
    elif outcome == "buffer":
        with pytest.raises(RuntimeError, match="^(Invalid Keldrix magic bytes|Buffer too small to contain Keldrix header)"):
            run(argument, buffer, source)
    elif call == "read":
        assert run(argument, buffer, source) == 3
    else:
        assert run(argument, buffer, source) is None
        written = tmp_path / "source.csv" if call == "export_tree-input" else target
        expected = {"write": buffer, "merge_keldrix_to_file": pykeldrix.merge_keldrix(buffer, buffer)}.get(call)
        if expected is None:
            assert written.read_text().startswith("# Special Value Counts")
        else:
            assert written.read_bytes() == expected


def test_a_path_that_utf8_cannot_encode_is_refused(buffer, tmp_path):
    with pytest.raises(TypeError, match="^a path must be encodable as UTF-8: this str holds a lone surrogate$"):
        pykeldrix.write(buffer, str(tmp_path / "\udcff"))
    with pytest.raises(TypeError, match="lone surrogate"):
        pykeldrix.read(CustomPath("\udcff"))
    assert os.listdir(tmp_path) == []


def test_fspath_failures_reach_the_caller(buffer):
    class Broken:
        def __fspath__(self):
            raise ZeroDivisionError("no path")

    with pytest.raises(ZeroDivisionError, match="^no path$"):
        pykeldrix.read(Broken())
    with pytest.raises(TypeError, match="__fspath__"):
        pykeldrix.write(buffer, CustomPath(5))


@pytest.mark.parametrize("function, signature", [
    (pykeldrix.read, "2. read(path: str) -> pykeldrix.KeldrixReader"),
    (pykeldrix.write, "write(buffer: bytes, filename: str) -> None"),
    (pykeldrix.export_tree, "2. export_tree(input_path: str, output_path: str, format: pykeldrix.ExportFormat"),
    (pykeldrix.merge_keldrix_to_file, "merge_keldrix_to_file(buffer1: bytes, buffer2: bytes, output_path: str) -> None"),
])
def test_path_parameters_render_as_str(function, signature):
    assert signature in function.__doc__
