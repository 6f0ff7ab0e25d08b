"""Calls that try to break the refusal of unmatched calls, to run a method without its object or
to hand the module a value that holds none. The rows and the census run in child processes (this
file run as a script), so that a crash or a hang fails the test instead of ending pytest."""

import collections
import copy
import dataclasses
import itertools
import json
import os
import pickle
import re
import resource
import subprocess
import sys
import time

import numpy as np
import pytest

import pykeldrix

MESSAGE_LIMIT = 2000
CHILD_MEMORY = 4 << 30  # bytes of address space: a row that takes memory without end fails
SHORT_MESSAGE = 500
REFUSAL_SECONDS = 0.005
ROW_SECONDS = 10
CENSUS_SECONDS = 120
CENSUS_LINE = "census:"


def outcome(call):
    """What a call gave, as a JSON-able dict; addresses in a message are written 0x..."""
    try:
        result = call()
    except BaseException as error:  # the census must see KeyboardInterrupt and SystemExit too
        message = re.sub(r" at 0x[0-9a-f]+>", " at 0x...>", str(error))
        return {"raised": type(error).__name__, "length": len(message), "message": message[:MESSAGE_LIMIT]}
    return {"returned": "NotImplemented" if result is NotImplemented else type(result).__name__,
            "value": repr(result)[:200]}


def small_buffer():
    return pykeldrix.generate_1DxT(pykeldrix.buildFPHArray(np.array([1.0])))


def pair_buffer():
    one = pykeldrix.buildFPHArray(np.array([1.0]))
    return pykeldrix.generate_2DxP(one, one)


def million_floats():
    return np.random.default_rng(1).random(10**6)


# Arguments whose own code, run while the refusal describes them, would crash, hang, swallow
# an interrupt, spoil the message or take time that grows with their size.
def dict_whose_key_clears_it():
    d = {}

    class Key(list):
        __hash__ = lambda self: 0  # noqa: E731

        def __iter__(self):
            d.clear()
            return iter(())

    d[Key()] = [[0] * 3 for _ in range(5)]
    return d


class Forever(list):
    __iter__ = lambda self: itertools.count()  # noqa: E731


class ForeverTuple(tuple):
    __iter__ = lambda self: itertools.count()  # noqa: E731


class ForeverSet(set):
    __iter__ = lambda self: itertools.count()  # noqa: E731


class ForeverDict(dict):
    __iter__ = lambda self: itertools.count()  # noqa: E731
    keys = items = values = __iter__


class EndlessItems(collections.OrderedDict):
    """Its repr would call items(), which never ends."""

    def items(self):
        return ((i, i) for i in itertools.count())


class InterruptedIteration(list):
    def __iter__(self):
        raise KeyboardInterrupt


class Sized(list):
    __len__ = lambda self: 10**12  # noqa: E731


def interrupting(*_):
    raise KeyboardInterrupt


def raising_repr(error):
    class Raising:
        def __repr__(self):
            raise error

    return Raising()


class SurrogateRepr:
    def __repr__(self):
        return "\udc80"


class InterruptingList(list):
    """A list whose own repr would raise KeyboardInterrupt: shown without it."""

    __repr__ = interrupting


@dataclasses.dataclass
class Batch:
    values: list


class CountedArray(np.ndarray):
    """An array that counts the reprs made of it."""

    reprs = 0

    def __repr__(self):
        CountedArray.reprs += 1
        return super().__repr__()


def nested_arrays():
    return [[[np.arange(100.0).view(CountedArray) for _ in range(10)] for _ in range(10)] for _ in range(10)]


def formatted(formatter):
    """A small array whose repr, the one kind of repr made that runs Python code, runs `formatter`
    on its items, as NumPy's print options let a user ask."""
    np.set_printoptions(formatter={"float": formatter})
    return np.arange(2.0)


def raising(error):
    def formatter(_):
        raise error

    return formatter


def object_array_of_deques():
    array = np.empty(5, dtype=object)
    array[:] = [collections.deque(million_floats()[:200_000]) for _ in range(5)]
    return array


def patched_repr(cls):
    """The module's class `cls` with a repr of its own that would raise KeyboardInterrupt."""
    cls.__repr__ = interrupting
    return cls


def cdf_with_keyword(name):
    cdf = pykeldrix.CDF(small_buffer())
    return lambda: cdf.get_cdf(1.0, **{name: 1})


LONG_NAMED = type("A" * 199 + "é", (), {})


def merge(*arguments):
    return lambda: pykeldrix.merge_keldrix(*arguments)


# name: (what makes the call, what it must raise: the end of the TypeError's text, or another
# exception's name). The call itself is timed, not what makes it.
REFUSALS = {
    "a dict key that clears the dict": (
        lambda: merge(dict_whose_key_clears_it()), "Invoked with: {[]: [[0, 0, 0]" + ", [0, 0, 0]" * 4 + "]}"),
    "a list whose iteration never ends": (lambda: merge(Forever([1])), "Invoked with: [1]"),
    "a tuple whose iteration never ends": (lambda: merge(ForeverTuple((1, 2))), "Invoked with: (1, 2)"),
    "a set whose iteration never ends": (lambda: merge(ForeverSet({1, 2})), "Invoked with: <ForeverSet of 2 items>"),
    "a dict whose iteration never ends": (lambda: merge(ForeverDict(a=1)), "Invoked with: {'a': 1}"),
    "a list whose iteration raises KeyboardInterrupt": (
        lambda: merge(InterruptedIteration([2])), "Invoked with: [2]"),
    "a list whose len lies": (lambda: merge(Sized([1])), "Invoked with: [1]"),
    "a repr that raises ValueError": (
        lambda: merge(formatted(raising(ValueError()))), "Invoked with: <repr raised Error>"),
    "a repr that raises KeyboardInterrupt": (
        lambda: merge(formatted(raising(KeyboardInterrupt()))), "KeyboardInterrupt"),
    "a repr that raises SystemExit": (lambda: merge(formatted(raising(SystemExit(3)))), "SystemExit"),
    "a repr in a tuple that raises KeyboardInterrupt": (
        lambda: merge((1, formatted(raising(KeyboardInterrupt())))), "KeyboardInterrupt"),
    "a repr with a lone surrogate": (
        lambda: merge(formatted(lambda _: "\udc80")), "Invoked with: array([\\udc80, \\udc80])"),
    "a keyword with a lone surrogate": (lambda: cdf_with_keyword("\udc80"), ", 1.0; kwargs: \\udc80=1"),
    "a type name cut inside a character": (
        lambda: merge(LONG_NAMED()), "Invoked with: <" + "A" * 199 + " object>"),
    "a path of a type whose name is cut inside a character": (
        lambda: lambda: pykeldrix.write(b"", LONG_NAMED()),
        "a path must be str, bytes, bytearray or os.PathLike, not " + "A" * 199),
    "nested arrays": (lambda: merge(nested_arrays()), "Invoked with: <list of 10 items>"),
    "sets and dicts of tuples": (
        lambda: merge({(1, 2): frozenset({(3,)})}, {4}), "Invoked with: {(1, 2): frozenset({(3,)})}, {4}"),
    # objects whose repr is their own code: it never runs
    "an object whose repr raises KeyboardInterrupt": (
        lambda: merge(raising_repr(KeyboardInterrupt())), "Invoked with: <Raising object>"),
    "an object whose repr has a lone surrogate": (lambda: merge(SurrogateRepr()), "Invoked with: <SurrogateRepr object>"),
    "a list with a repr of its own": (lambda: merge(InterruptingList([1, 2])), "Invoked with: <InterruptingList of 2 items>"),
    "an array subclass of a few items": (
        lambda: merge(np.arange(3.0).view(CountedArray)), "Invoked with: <CountedArray of 3 items>"),
    "a class of the module with a patched repr": (
        lambda: merge(patched_repr(pykeldrix.KeldrixOptions)()), "Invoked with: <pykeldrix.KeldrixOptions object>"),
    "an enum of the module with a patched repr": (
        lambda: merge(patched_repr(pykeldrix.ExportFormat).PARQUET), "Invoked with: <pykeldrix.ExportFormat object>"),
    # slips with large arguments
    "a deque of a million floats": (
        lambda: lambda d=collections.deque(million_floats()): pykeldrix.generate_1DxP(d),
        "Invoked with: <collections.deque object>"),
    "the values of a dict of a million floats": (
        lambda: lambda v=dict(enumerate(million_floats())).values(): pykeldrix.generate(v),
        "Invoked with: <dict_values object>"),
    "a dataclass holding a list of a million floats": (
        lambda: merge(small_buffer(), Batch(million_floats().tolist())), ", <Batch object>"),
    "an object array of five deques": (
        lambda: lambda a=object_array_of_deques(): pykeldrix.generate_1DxP(a), "Invoked with: <numpy.ndarray of 5 items>"),
    "an item of a million bytes": (
        lambda: merge(np.zeros(1, dtype="V1000000")), "Invoked with: <numpy.ndarray of 1 item>"),
    "an OrderedDict whose items never end": (lambda: merge(EndlessItems(a=1)), "Invoked with: <EndlessItems of 1 item>"),
    "a hundred thousand arguments": (lambda: merge(*[object()] * 10**5), ", ..."),
    "a keyword name of 10^8 characters": (
        lambda: lambda b=small_buffer(), k={"k" * 10**8: 1}: pykeldrix.merge_keldrix(b, **k), "; kwargs: ..."),
    "a type name of 10^7 characters": (
        lambda: merge(type("N" * 10**7, (), {})()), "Invoked with: <" + "N" * 200 + " object>"),
    # small plain arguments keep their repr
    "small plain arguments": (
        lambda: merge("latency.keld", None, 1.5, [1, 2, 3], pykeldrix.PARQUET),
        "Invoked with: 'latency.keld', None, 1.5, [1, 2, 3], <ExportFormat.PARQUET: 1>"),
    "objects of the module": (
        lambda: merge(pykeldrix.read(small_buffer()).header, pykeldrix.KeldrixOptions()),
        "Invoked with: <KeldrixHeader version=1 config=0 payload_length=48 trie_count=0>, "
        "<pykeldrix.KeldrixOptions object at 0x...>"),
}


def unmade(cls):
    """An instance of `cls` whose __init__ never ran."""
    return cls.__new__(cls)


def reclassed(instance, cls):
    instance.__class__ = cls
    return instance


class OptionsSubclass(pykeldrix.KeldrixOptions):
    pass


class OtherOptionsSubclass(pykeldrix.KeldrixOptions):
    pass


def vector_with(item):
    vector = pykeldrix.TopKResultVector()
    vector.append(item)
    return vector[0].lower_bound


UNMADE = "an instance whose __init__ never ran holds no value"
RECLASSED = "__class__ assignment: "

# name: (what makes a call that must be refused with a short TypeError or ValueError, the start of
# its message); its process must then end cleanly.
UNUSABLE = {
    "an unmade record appended": (lambda: lambda: vector_with(unmade(pykeldrix.TopKResult)), UNMADE),
    "an unmade list copied": (lambda: lambda: pykeldrix.TopKResultVector(unmade(pykeldrix.TopKResultVector)), UNMADE),
    "an unmade input array": (lambda: lambda: pykeldrix.generate_1DxP(unmade(pykeldrix.FPHArray)), UNMADE),
    "an unmade input array by keyword": (
        lambda: lambda: pykeldrix.generate_1DxP(array=unmade(pykeldrix.FPHArray)), UNMADE),
    "an unmade record in a list": (
        lambda: lambda: pykeldrix.TopKResultVector([unmade(pykeldrix.TopKResult)]), UNMADE),
    "an unmade record from an iterator": (
        lambda: lambda: pykeldrix.TopKResultVector().extend(iter([unmade(pykeldrix.TopKResult)])), UNMADE),
    "an unmade enum set as an option": (
        lambda: lambda: setattr(pykeldrix.KeldrixOptions(), "type", unmade(pykeldrix.ConfigType)), UNMADE),
    "unmade options": (lambda: lambda: pykeldrix.generate(np.zeros(3), unmade(pykeldrix.KeldrixOptions)), UNMADE),
    "an unmade axis in a list": (
        lambda: lambda q=pykeldrix.GridQuery(pair_buffer()): q.get_grid(
            [pykeldrix.GridAxisSpec(0.0, 1.0, 1), unmade(pykeldrix.GridAxisSpec)]), UNMADE),
    "an unmade box": (
        lambda: lambda b=pykeldrix.BoundingBox(pair_buffer()): b.get_counts(
            unmade(pykeldrix.BoundingBoxCoordinate2D)), UNMADE),
    "an unmade export format": (
        lambda: lambda: pykeldrix.export_tree(small_buffer(), "/nonexistent/out", unmade(pykeldrix.ExportFormat)),
        UNMADE),
    "options made a percentile": (
        lambda: lambda: reclassed(pykeldrix.KeldrixOptions(), pykeldrix.Percentile).get_percentile(50.0), RECLASSED),
    "a percentile made a list": (
        lambda: lambda p=pykeldrix.Percentile(small_buffer()): reclassed(p, pykeldrix.TopKResultVector), RECLASSED),
    "a header made a reader": (
        lambda: lambda: reclassed(pykeldrix.read(small_buffer()).header, pykeldrix.KeldrixReader).header, RECLASSED),
    "an iterator made a percentile": (
        lambda: lambda: reclassed(iter(pykeldrix.TopKResultVector()), pykeldrix.Percentile), RECLASSED),
}


def pickled_and_copied(member):
    return all(copy_of == member and type(copy_of) is type(member) for copy_of in (
        pickle.loads(pickle.dumps(member)), copy.copy(member), copy.deepcopy(member)))


def options_reclassed_between_subclasses():
    options = OptionsSubclass()
    options.dimensions = 3
    options.__class__ = OtherOptionsSubclass
    return type(options) is OtherOptionsSubclass and options.dimensions == 3


def patched_method():
    pykeldrix.Percentile.get_percentile = lambda self, p: 42.0
    return pykeldrix.Percentile(small_buffer()).get_percentile(50.0) == 42.0


def class_read():
    options = pykeldrix.KeldrixOptions()
    return (options.__class__ is pykeldrix.KeldrixOptions and isinstance(options, pykeldrix.KeldrixOptions)
            and not isinstance(options, pykeldrix.Percentile)
            and pykeldrix.KeldrixOptions.__class__ is type(pykeldrix.KeldrixOptions))


def made_then_initialised():
    options = unmade(pykeldrix.KeldrixOptions)
    pykeldrix.KeldrixOptions.__init__(options)
    options.dimensions = 2
    return options.dimensions == 2


# name: what makes a call that must return True.
KEPT = {
    "enums pickled and copied": lambda: lambda: all(
        pickled_and_copied(member) for member in (pykeldrix.PARQUET, pykeldrix.Multiplicative, pykeldrix.PosInf)),
    "re-classing between subclasses of one class": lambda: options_reclassed_between_subclasses,
    "a patched method": lambda: patched_method,
    "the class read": lambda: class_read,
    "an instance made, then initialised": lambda: made_then_initialised,
}

TABLES = {"refusals": REFUSALS, "unusable": UNUSABLE, "kept": KEPT}


def run_row(table, name):
    """The outcome of the row's call and the best time of three, with the reprs counted."""
    make = TABLES[table][name]
    call = (make if table == "kept" else make[0])()
    CountedArray.reprs = 0
    result = outcome(call)
    seconds = float("inf")
    for _ in range(3 if "raised" in result else 0):
        start = time.perf_counter()
        outcome(call)
        seconds = min(seconds, time.perf_counter() - start)
    return result, seconds, CountedArray.reprs


def child(*arguments):
    """Runs this file as a script under the module being tested; returns the process."""
    env = dict(os.environ, PYTHONPATH=os.path.dirname(pykeldrix.__file__), OPENBLAS_NUM_THREADS="1")
    return subprocess.Popen([sys.executable, __file__, *arguments], env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)


def row_in_child(table, name):
    """run_row of a row in a child process, which must end cleanly in time."""
    process = child("row", table, name)
    try:
        out, _ = process.communicate(timeout=ROW_SECONDS)
    except subprocess.TimeoutExpired:
        process.kill()
        process.communicate()
        pytest.fail(f"no answer in {ROW_SECONDS} s")
    assert process.returncode == 0, f"the child ended with {process.returncode}"
    return json.loads(out)


@pytest.mark.parametrize("name", REFUSALS)
def test_describing_an_argument_runs_none_of_its_code_and_takes_no_time(name):
    result, seconds, reprs_counted = row_in_child("refusals", name)
    expected = REFUSALS[name][1]
    if expected in ("KeyboardInterrupt", "SystemExit"):
        assert result["raised"] == expected
    else:
        assert result["raised"] == "TypeError" and result["length"] < MESSAGE_LIMIT
        assert result["message"].endswith(expected), result["message"]
        assert seconds < REFUSAL_SECONDS
    assert reprs_counted == 0


@pytest.mark.parametrize("name", UNUSABLE)
def test_no_value_is_read_that_its_class_does_not_hold(name):
    result, _, _ = row_in_child("unusable", name)
    assert result.get("raised") in ("TypeError", "ValueError"), result
    assert result["message"].startswith(UNUSABLE[name][1]) and result["length"] < SHORT_MESSAGE, result


@pytest.mark.parametrize("name", KEPT)
def test_what_instances_of_the_module_keep(name):
    result, _, _ = row_in_child("kept", name)
    assert result == {"returned": "bool", "value": "True"}


# The census: every method and property accessor of every class of the module, the result
# lists' iterator types among them, called with a self that is not a live instance.
def census_classes():
    classes = [value for _, value in sorted(vars(pykeldrix).items())
               if isinstance(value, type) and value.__module__ == "pykeldrix"]
    iterators = [type(iter(cls())) for cls in (pykeldrix.MinMaxResultVector, pykeldrix.TopKResultVector)]
    return classes + iterators


def census_members(cls):
    """(qualified name, function) of every method and property accessor a self is passed to.
    Static properties (an enum's __doc__ and __members__) take the class instead."""
    for attribute, member in sorted(vars(cls).items()):
        qualified = f"{cls.__name__}.{attribute}"
        if type(member) is property:
            for part in ("fget", "fset"):
                if getattr(member, part) is not None:
                    yield f"{qualified}.{part}", getattr(member, part)
        elif type(member).__name__ == "instancemethod":  # how pybind11 holds a method
            yield qualified, member.__func__


def census_cases():
    """(name, call) of every census call: three kinds of self, 0 to 2 arguments."""
    cases = []
    for cls in census_classes():
        for qualified, function in census_members(cls):
            selves = {"None": lambda: None, "fresh": lambda cls=cls: cls.__new__(cls), "object": object}
            if qualified.endswith(("__init__", "__setstate__")):
                del selves["fresh"]  # they run on the fresh instance: that is their job
            for (kind, self), count in itertools.product(selves.items(), range(3)):
                cases.append((f"{qualified}({kind}{', 1' * count})",
                              lambda f=function, s=self, n=count: f(s(), *[1] * n)))
    return cases


def run_census(start):
    for index, (_, call) in enumerate(census_cases()[start:], start):
        print(CENSUS_LINE, json.dumps([index, outcome(call)]), flush=True)


def census_outcomes(cases):
    """The outcome of every case, run in children that are restarted after one crashes or hangs."""
    outcomes = {}
    deadline = time.monotonic() + CENSUS_SECONDS
    while len(outcomes) < len(cases):
        start = len(outcomes)
        process = child("census", str(start))
        try:
            out, _ = process.communicate(timeout=max(deadline - time.monotonic(), 1))
        except subprocess.TimeoutExpired:
            process.kill()
            out, _ = process.communicate()
        for line in out.splitlines():
            if line.startswith(CENSUS_LINE):  # not what a call printed itself
                index, result = json.loads(line[len(CENSUS_LINE):])
                outcomes[index] = result
        if len(outcomes) < len(cases):
            outcomes[len(outcomes)] = {"ended": process.returncode}
    return outcomes


def test_no_method_runs_without_a_live_instance():
    cases = census_cases()
    assert len(cases) > 2000
    outcomes = census_outcomes(cases)
    wrong = {}
    for index, (name, _) in enumerate(cases):
        result = outcomes[index]
        operator = name.split(".")[1].startswith("__")
        if result.get("raised") == "TypeError" and result["length"] < MESSAGE_LIMIT:
            continue
        if result.get("returned") == "NotImplemented" and operator:
            continue
        wrong[name] = result
    assert not wrong, f"{len(wrong)} of {len(cases)} calls not refused: {dict(itertools.islice(wrong.items(), 20))}"


def test_the_list_iterators_refuse_briefly():
    large = b"x" * 10**6
    for cls in (pykeldrix.MinMaxResultVector, pykeldrix.TopKResultVector):
        iterator = iter(cls())
        for method in (type(iterator).__next__, type(iterator).__iter__):
            with pytest.raises(TypeError) as caught:
                method(iterator, large)
            assert len(str(caught.value)) < MESSAGE_LIMIT and "<bytes of 1,000,000 bytes>" in str(caught.value)


if __name__ == "__main__":
    resource.setrlimit(resource.RLIMIT_AS, (CHILD_MEMORY, CHILD_MEMORY))
    if sys.argv[1] == "row":
        print(json.dumps(run_row(*sys.argv[2:])))
    else:
        run_census(int(sys.argv[2]))
