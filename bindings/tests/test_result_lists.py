"""The list protocol of MinMaxResultVector and TopKResultVector, run on both. The changes made
while records and iterators are held are also run under AddressSanitizer by the C++ binding
tests (ResultListTest.cpp)."""

import pytest

import pykeldrix
from conftest import build

# 1, 2 and 4 fall in three bins, each counted once
VALUES = [1.0, 2.0, 4.0]


def minmax_list():
    return pykeldrix.MinMax(build("1DxP", [VALUES])).min


def topk_list():
    return pykeldrix.TopK(build("1DxP", [VALUES])).top_k(100)


KINDS = {
    "MinMaxResultVector": (minmax_list, pykeldrix.MinMaxResultVector),
    "TopKResultVector": (topk_list, pykeldrix.TopKResultVector),
}


@pytest.fixture(params=list(KINDS))
def kind(request):
    return KINDS[request.param]


def bounds(records):
    return [record.lower_bound for record in records]


def test_a_query_gives_three_records(kind):
    make, cls = kind
    records = make()
    assert type(records) is cls and len(records) == 3 and records
    assert sorted(bounds(records)) == VALUES


def test_indexing(kind):
    records = kind[0]()
    every = bounds(records)
    assert records[-1].lower_bound == every[-1] and records[0].lower_bound == every[0]
    for outside in (3, -4):
        with pytest.raises(IndexError, match="^$"):
            records[outside]
        with pytest.raises(IndexError):
            records[outside] = records[0]
        with pytest.raises(IndexError):
            del records[outside]
        with pytest.raises(IndexError):
            records.pop(outside)
    records[0] = records[2]
    assert bounds(records) == [every[2], every[1], every[2]]


def test_insert_counts_from_the_end_without_clamping(kind):
    records = kind[0]()
    every = bounds(records)
    records.insert(3, records[0])
    assert bounds(records) == every + [every[0]]
    records.insert(-1, records[1])
    assert bounds(records) == every + [every[1], every[0]]
    records.insert(-5, records[2])
    assert bounds(records)[0] == every[2]
    for outside in (7, -8):
        with pytest.raises(IndexError):
            records.insert(outside, records[0])
    assert len(records) == 6


def test_pop(kind):
    records = kind[0]()
    every = bounds(records)
    assert records.pop().lower_bound == every[2]
    assert records.pop(-2).lower_bound == every[0]
    assert records.pop(0).lower_bound == every[1]
    with pytest.raises(IndexError):
        records.pop()


@pytest.mark.parametrize("selection", [slice(None), slice(None, None, 2), slice(None, None, -1), slice(1, 2),
                                       slice(5, 9), slice(-2, None), slice(2, 0, -1)])
def test_slices_read_set_and_delete_like_a_python_list(kind, selection):
    make, cls = kind
    records = make()
    every = bounds(records)
    part = records[selection]
    assert type(part) is cls and bounds(part) == every[selection]

    expected = list(every)
    replacement = make()[selection]
    expected[selection] = bounds(replacement)
    records[selection] = replacement
    assert bounds(records) == expected

    records, expected = make(), list(every)
    del records[selection]
    del expected[selection]
    assert bounds(records) == expected


def test_slice_assignment_of_another_length(kind):
    records = kind[0]()
    with pytest.raises(RuntimeError, match="^Left and right hand size of slice assignment have different sizes!$"):
        records[0:3] = records[0:2]
    assert len(records) == 3


def test_constructors_append_extend_and_clear(kind):
    make, cls = kind
    records = make()
    every = bounds(records)
    assert len(cls()) == 0 and not cls()
    assert bounds(cls(records)) == bounds(cls(list(records))) == bounds(cls(iter(records))) == every
    records.append(records[1])
    records.extend(make())
    records.extend(record for record in make())
    assert bounds(records) == every + [every[1]] + every + every
    records.clear()
    assert len(records) == 0 and not records


def test_items_that_are_no_records_are_refused(kind):
    make, cls = kind
    records = make()
    other = KINDS["TopKResultVector" if cls is pykeldrix.MinMaxResultVector else "MinMaxResultVector"][0]()
    with pytest.raises(RuntimeError):
        cls([records[0], 1])
    for items in ([records[0], 1], other):
        with pytest.raises(RuntimeError):
            records.extend(items)
    for wrong in (1, other[0], None):
        with pytest.raises(TypeError):
            records.append(wrong)
        with pytest.raises(TypeError):
            records.insert(0, wrong)
        with pytest.raises(TypeError):
            records[0] = wrong
    assert len(records) == 3


def test_records_read_from_a_list_are_copies(kind):
    records = kind[0]()
    every = bounds(records)
    taken = [records[0], next(iter(records)), records[-1]]
    popped = records.pop()
    del records[:]
    assert bounds(taken) == [every[0], every[0], every[2]] and popped.lower_bound == every[2]
    assert records[0:0] is not records


def test_iteration_follows_the_current_list(kind):
    records = kind[0]()
    every = bounds(records)
    iterator = iter(records)
    assert next(iterator).lower_bound == every[0]
    records.extend(kind[0]())
    assert bounds(iterator) == every[1:] + every
    iterator = iter(records)
    del records
    assert len(list(iterator)) == 6


def test_no_equality_representation_or_pickling(kind):
    make, cls = kind
    assert make() != make()
    assert cls.__repr__ is object.__repr__
    assert not any(hasattr(cls, name) for name in ("count", "remove", "__contains__", "__getstate__"))
