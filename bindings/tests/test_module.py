import shutil
import subprocess

import pytest

import pykeldrix
from conftest import run_with_module


def test_imports_under_310_without_docstring_or_numpy():
    out = run_with_module("import sys, pykeldrix; print(pykeldrix.__doc__, 'numpy' in sys.modules)")
    assert out.stdout.split() == ["None", "False"]


@pytest.mark.skipif(shutil.which("python3.11") is None, reason="python3.11 is not installed")
def test_refused_under_311_with_the_full_version_string():
    script = (
        "import importlib.machinery, importlib.util, sys\n"
        "loader = importlib.machinery.ExtensionFileLoader('pykeldrix', sys.argv[1])\n"
        "spec = importlib.util.spec_from_file_location('pykeldrix', sys.argv[1], loader=loader)\n"
        "try:\n"
        "    importlib.util.module_from_spec(spec)\n"
        "except ImportError as error:\n"
        "    print(error)\n"
        "print(sys.version)\n"
    )
    out = subprocess.run(["python3.11", "-c", script, pykeldrix.__file__], capture_output=True, text=True, check=True)
    message, version = out.stdout.splitlines()
    assert version.startswith("3.11")
    assert message == (
        "Python version mismatch: module was compiled for Python 3.10, "
        f"but the interpreter version is incompatible: {version}."
    )


ENUMS = [
    (pykeldrix.FPH_dtype, {"Double": 0, "Float": 1, "Int32": 2, "Int64": 3}),
    (pykeldrix.ConfigType, {"XP": 0, "XF": 2, "XT": 1}),
    (
        pykeldrix.ConfigWire,
        {
            "Config_1D_Tiny": 0x00, "Config_1D_Fast": 0x01, "Config_1D_Precise": 0x02,
            "Config_2D_Fast": 0x10, "Config_2D_Precise": 0x11, "Config_3D_Fast": 0x20,
            "Config_3D_Precise": 0x21, "Config_4D_Fast": 0x30, "Config_4D_Precise": 0x31,
        },
    ),
    (pykeldrix.GridScaling, {"Linear": 0, "Multiplicative": 1}),
    (pykeldrix.IntervalKind, {"Finite": 0, "NegInf": 1, "PosInf": 2}),
    (pykeldrix.ExportFormat, {"ARROW": 0, "PARQUET": 1, "CSV": 2}),
]


@pytest.mark.parametrize("enum, members", ENUMS, ids=lambda e: getattr(e, "__name__", ""))
def test_enum_members_in_order_exported_and_never_equal_to_ints(enum, members):
    assert list(enum.__members__) == list(members)
    for name, value in members.items():
        member = getattr(enum, name)
        assert getattr(pykeldrix, name) is member
        assert int(member) == value and member.value == value
        assert member != value
        assert enum(value) == member
    first, second = (getattr(enum, name) for name in list(members)[:2])
    with pytest.raises(TypeError):
        first < second


@pytest.mark.parametrize(
    "enum, value",
    [
        (pykeldrix.ConfigWire, 256),
        (pykeldrix.ConfigWire, -1),
        (pykeldrix.ConfigType, 2**31),
        (pykeldrix.ConfigType, 1.0),
    ],
)
def test_enum_refuses_values_outside_its_underlying_type(enum, value):
    with pytest.raises(TypeError):
        enum(value)


def test_attributes_are_registered_in_order():
    names = [name for name in vars(pykeldrix) if not name.startswith("__")]
    assert names[names.index("read") + 1:] == [
        "TopKResult", "TopKResultVector", "TopK", "MinMax", "MinMaxResult", "MinMaxResultVector",
        "BoundingBoxCoordinate2D", "BoundingBoxBinIndices2D", "BoundingBoxCoordinate3D", "BoundingBoxBinIndices3D",
        "BoundingBox", "Percentile", "CDF", "GridScaling", "Linear", "Multiplicative", "IntervalKind", "Finite", "NegInf", "PosInf",
        "GridAxisSpec", "GridInterval", "GridCell", "GridResult", "GridQuery", "merge_keldrix",
        "merge_keldrix_to_file", "ExportFormat", "ARROW", "PARQUET", "CSV", "export_tree",
    ]


def test_unnamed_configuration_byte_is_accepted_without_a_member():
    compact = pykeldrix.ConfigWire(0x12)
    assert int(compact) == 0x12
    assert compact not in pykeldrix.ConfigWire.__members__.values()


@pytest.mark.parametrize("cls", [pykeldrix.FPHArray, pykeldrix.KeldrixHeader, pykeldrix.KeldrixReader])
def test_classes_made_only_by_the_module_have_no_constructor(cls):
    with pytest.raises(TypeError):
        cls()


def test_no_generate_function_for_2dxpc():
    assert not hasattr(pykeldrix, "generate_2DxPc")


@pytest.mark.parametrize("first", ["pykeldrix", "pyarrow"])
def test_imports_before_and_after_pyarrow_with_one_copy_of_arrow(first):
    script = (
        f"import {first}\n"
        "import os, numpy as np, pyarrow as pa, pyarrow.parquet as pq, pykeldrix\n"
        "buffer = pykeldrix.generate_1DxP(pykeldrix.buildFPHArray(np.array([1.5, -2.0])))\n"
        "sink = pa.BufferOutputStream()\n"
        "pq.write_table(pa.table({'n': [1, 2]}), sink)\n"
        "print(len(buffer) > 49, pq.read_table(pa.BufferReader(sink.getvalue())).num_rows)\n"
        "mapped = {line.split()[-1] for line in open('/proc/self/maps')\n"
        "          if '/libarrow.so' in line or '/libparquet.so' in line}\n"
        "print(*sorted(os.path.basename(path) for path in mapped))\n"
    )
    assert run_with_module(script).stdout.splitlines() == ["True 2", "libarrow.so.2000 libparquet.so.2000"]
