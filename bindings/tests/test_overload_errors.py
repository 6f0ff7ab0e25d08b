import json
import os
import re
import types

import numpy as np
import pytest

import pykeldrix
from conftest import fph

DOCSTRINGS = os.path.join(os.path.dirname(__file__), "docstrings.json")
MESSAGE_LIMIT = 2000


def is_bound(function):
    """Whether `function` is a function object of the binding library."""
    owner = getattr(function, "__self__", None)
    return isinstance(function, types.BuiltinFunctionType) and type(owner).__name__.startswith(
        "pybind11_detail_function_record"
    )


def bound_functions():
    """(name, class or None, function) of every function of the module and of its classes:
    module functions, constructors, methods, static methods and property accessors."""
    found = []
    for name, value in sorted(vars(pykeldrix).items()):
        if is_bound(value):
            found.append((name, None, value))
        elif isinstance(value, type) and value.__module__ == "pykeldrix":
            for attribute, member in sorted(vars(value).items()):
                qualified = f"{name}.{attribute}"
                if isinstance(member, property):
                    accessors = [(f"{qualified}.{part}", getattr(member, part)) for part in ("fget", "fset")]
                else:
                    accessors = [(qualified, member)]
                # methods and static methods hold their function as __func__
                accessors = [(q, getattr(f, "__func__", f)) for q, f in accessors]
                found += [(q, value, f) for q, f in accessors if is_bound(f)]
    return found


@pytest.fixture(scope="module")
def large():
    """A 3DxP buffer of values spread over the double range, of over 1 MB."""
    rng = np.random.default_rng(5)
    columns = [rng.choice([-1.0, 1.0], 20_000) * 10.0 ** rng.uniform(-300, 300, 20_000) for _ in range(3)]
    buffer = pykeldrix.generate_3DxP(*(fph(column) for column in columns))
    assert len(buffer) > 1_000_000
    return buffer


def signatures_in_docstring(name, doc):
    """The signatures of a function's overloads as its docstring shows them, without the name."""
    lines = doc.splitlines()
    if lines[0] != f"{name}(*args, **kwargs)":
        return [lines[0][len(name):]]
    return [line.split(". ", 1)[1][len(name):] for line in lines if re.match(rf"\d+\. {name}\(", line)]


def refusal(call):
    with pytest.raises(TypeError) as caught:
        call()
    return str(caught.value)


CALLS = {
    "GridQuery(bytearray)": ("__init__", lambda b, path: pykeldrix.GridQuery(bytearray(b))),
    "export_tree with a str format": ("export_tree", lambda b, path: pykeldrix.export_tree(b, path, "parquet")),
    "merge_keldrix(buffer, None)": ("merge_keldrix", lambda b, path: pykeldrix.merge_keldrix(b, None)),
    "merge_keldrix_to_file with an int": (
        "merge_keldrix_to_file", lambda b, path: pykeldrix.merge_keldrix_to_file(b, b, path, 1)),
    "write with an int": ("write", lambda b, path: pykeldrix.write(b, path, 1)),
    "Percentile(buffer, 5)": ("__init__", lambda b, path: pykeldrix.Percentile(b, 5)),
    "CDF(bytearray)": ("__init__", lambda b, path: pykeldrix.CDF(bytearray(b))),
    "TopK(bytearray)": ("__init__", lambda b, path: pykeldrix.TopK(bytearray(b))),
    "MinMax(bytearray)": ("__init__", lambda b, path: pykeldrix.MinMax(bytearray(b))),
    "BoundingBox(bytearray)": ("__init__", lambda b, path: pykeldrix.BoundingBox(bytearray(b))),
    "generate_1DxP(list)": ("generate_1DxP", lambda b, path: pykeldrix.generate_1DxP(list(range(200_000)))),
    "generate(list)": ("generate", lambda b, path: pykeldrix.generate(list(range(200_000)))),
    "read(buffer, buffer)": ("read", lambda b, path: pykeldrix.read(b, b)),
    "an unknown keyword": ("merge_keldrix", lambda b, path: pykeldrix.merge_keldrix(b, b, buffer3=b)),
    "a missing argument": ("merge_keldrix_to_file", lambda b, path: pykeldrix.merge_keldrix_to_file(b, b)),
    "one argument too many": ("get_cdf", lambda b, path: pykeldrix.CDF(pykeldrix.generate_1DxT(fph([1.0]))).get_cdf(
        1.0, True, b)),
    "a property set to a buffer": ("", lambda b, path: setattr(pykeldrix.KeldrixOptions(), "dimensions", b)),
}


@pytest.mark.parametrize("name, call", CALLS.values(), ids=CALLS)
def test_a_call_no_overload_takes_is_refused_briefly(tmp_path, large, name, call):
    path = str(tmp_path / "out")
    message = refusal(lambda: call(large, path))
    assert len(message) < MESSAGE_LIMIT
    kind = "constructor" if name == "__init__" else "function"
    head, invoked = message.split("\n\nInvoked with: ")
    assert head.startswith(f"{name}(): incompatible {kind} arguments. The following argument types are supported:")
    assert re.search(r"<(bytes|bytearray|list) of [\d,]+ (bytes|items)>", invoked)
    assert not os.path.exists(path)


def test_signatures_are_listed_as_the_docstrings_show_them(large):
    for function, call in [
        (pykeldrix.export_tree, lambda: pykeldrix.export_tree(large, "o", "parquet")),
        (pykeldrix.merge_keldrix, lambda: pykeldrix.merge_keldrix(large, None)),
        (pykeldrix.buildFPHArray, lambda: pykeldrix.buildFPHArray(large, large)),
    ]:
        listed = re.findall(r"^    \d+\. (.*)$", refusal(call), re.MULTILINE)
        assert listed == signatures_in_docstring(function.__name__, function.__doc__)


# The messages of small refused calls, as pybind11 wrote them before the arguments were
# shortened: signatures, argument reprs and keywords appear exactly as they did.
SMALL_REFUSALS = [
    (lambda: pykeldrix.write(b"ab", "w", 1),
     "write(): incompatible function arguments. The following argument types are supported:\n"
     "    1. (buffer: bytes, filename: str) -> None\n\nInvoked with: b'ab', 'w', 1"),
    (lambda: pykeldrix.read(1, 2),
     "read(): incompatible function arguments. The following argument types are supported:\n"
     "    1. (buffer: bytes) -> pykeldrix.KeldrixReader\n    2. (path: str) -> pykeldrix.KeldrixReader\n\n"
     "Invoked with: 1, 2"),
    (lambda: pykeldrix.Percentile(buffer=b"ab", x=1),
     "__init__(): incompatible constructor arguments. The following argument types are supported:\n"
     "    1. pykeldrix.Percentile(buffer: bytes)\n\nInvoked with: kwargs: buffer=b'ab', x=1"),
    (lambda: pykeldrix.GridAxisSpec(1, 2),
     "__init__(): incompatible constructor arguments. The following argument types are supported:\n"
     "    1. pykeldrix.GridAxisSpec()\n    2. pykeldrix.GridAxisSpec(min: typing.SupportsFloat, max: "
     "typing.SupportsFloat, steps: typing.SupportsInt, scaling: pykeldrix.GridScaling = <GridScaling.Linear: 0>)"
     "\n\nInvoked with: 1, 2"),
    (lambda: pykeldrix.KeldrixOptions(1),
     "__init__(): incompatible constructor arguments. The following argument types are supported:\n"
     "    1. pykeldrix.KeldrixOptions()\n\nInvoked with: 1"),
    (lambda: pykeldrix.generate(),
     "generate(): incompatible function arguments. The following argument types are supported:\n"
     + "".join(f"    {n}. ({', '.join(f'{a}: numpy.ndarray' for a in arrays)}, options: pykeldrix.KeldrixOptions = "
               "<pykeldrix.KeldrixOptions object at 0x...>) -> bytes\n"
               for n, arrays in enumerate([["array"], ["array1", "array2"], ["array1", "array2", "array3"],
                                           ["array1", "array2", "array3", "array4"]], 1))
     + "\nInvoked with: "),
]


@pytest.mark.parametrize("call, expected", SMALL_REFUSALS)
def test_small_arguments_are_shown_as_pybind11_shows_them(call, expected):
    assert re.sub(r" at 0x[0-9a-f]+>", " at 0x...>", refusal(call)) == expected


class RaisingRepr:
    def __repr__(self):
        raise ValueError("no repr")


class RaisingIteration(list):
    """Its own iteration never runs: its items are read as a list's."""

    def __iter__(self):
        raise ValueError("no iteration")


class LongRepr:
    def __repr__(self):
        return "x" * 500


@pytest.mark.parametrize("argument, shown", [
    (b"ab", "b'ab'"),
    (b"\0" * 30, "<bytes of 30 bytes>"),
    (bytearray(10**6), "<bytearray of 1,000,000 bytes>"),
    (memoryview(b"a" * 1000), "<memoryview of 1,000 bytes>"),
    (np.zeros(1, np.uint8)[:0], "array([], dtype=uint8)"),
    (np.zeros(101, np.uint8), "<numpy.ndarray of 101 bytes>"),
    (np.zeros((2, 51)), "<numpy.ndarray of 102 items>"),
    (np.zeros(10**6), "<numpy.ndarray of 1,000,000 items>"),
    (np.arange(3.0), "array([0., 1., 2.])"),
    (list(range(200_000)), "<list of 200,000 items>"),
    ([1.0, "a", None], "[1.0, 'a', None]"),
    ([b"\0" * 10**6], "<list of 1 item>"),
    ((1, (2, (3, (4,)))), "<tuple of 2 items>"),
    ({"key": [1, 2]}, "{'key': [1, 2]}"),
    ({i: i for i in range(11)}, "<dict of 11 items>"),
    (frozenset(range(12)), "<frozenset of 12 items>"),
    ("x" * 101, "<str of 101 characters>"),
    (10**400, "<int of 1,329 bits>"),
    (RaisingRepr(), "<RaisingRepr object>"),  # its own repr never runs
    (RaisingIteration([1, 2]), "[1, 2]"),
    (LongRepr(), "<LongRepr object>"),
    (pykeldrix.KeldrixOptions, "<class 'pykeldrix.KeldrixOptions'>"),
], ids=lambda value: type(value).__name__)
def test_arguments_are_their_repr_or_their_type_and_size(argument, shown):
    assert refusal(lambda: pykeldrix.merge_keldrix(argument)).endswith(f"\n\nInvoked with: {shown}")


def test_many_arguments_are_cut_short():
    message = refusal(lambda: pykeldrix.merge_keldrix(*[b"y" * 90] * 40, key=1))
    assert len(message) < MESSAGE_LIMIT and message.endswith(", ...")


def test_every_function_of_the_module_refuses_briefly(large):
    found = bound_functions()
    names = {name for name, _, _ in found}
    assert {"read", "Percentile.__init__", "CDF.get_cdf", "KeldrixOptions.type.fset"} <= names
    arguments = [large] * 12  # more than any signature takes
    for name, owner, function in found:
        # A constructor runs only on an instance of its class: give every member one.
        first = [owner.__new__(owner)] if owner is not None else []
        try:
            result = function(*first, *arguments)
        except TypeError as error:
            assert len(str(error)) < MESSAGE_LIMIT, name
        else:
            assert result is NotImplemented, name  # operators decline instead


def test_docstrings_are_those_pybind11_wrote():
    with open(DOCSTRINGS) as fixture:
        expected = json.load(fixture)
    docstrings = {
        name: re.sub(r" at 0x[0-9a-f]+>", " at 0x...>", function.__doc__) if function.__doc__ else None
        for name, _, function in bound_functions()
    }
    assert docstrings == expected
