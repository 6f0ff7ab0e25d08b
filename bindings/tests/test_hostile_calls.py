"""Calls that try to break the refusal of unmatched calls or to run a method without its object.
The rows and the census run in child processes (this file run as a script), so that a crash or
a hang fails the test instead of ending pytest."""

import itertools
import json
import os
import subprocess
import sys
import time

import numpy as np
import pytest

import pykeldrix

MESSAGE_LIMIT = 2000
ROW_SECONDS = 10
CENSUS_SECONDS = 120
CENSUS_LINE = "census:"


def outcome(call):
    """What a call gave, as a JSON-able dict."""
    try:
        result = call()
    except BaseException as error:  # the census must see KeyboardInterrupt and SystemExit too
        return {"raised": type(error).__name__, "length": len(str(error)), "message": str(error)[:MESSAGE_LIMIT]}
    return {"returned": "NotImplemented" if result is NotImplemented else type(result).__name__}


# Arguments whose own code, run while the refusal describes them, would crash, hang, swallow
# an interrupt or spoil the message. Each builds its argument and names what it must raise.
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


class InterruptedIteration(list):
    def __iter__(self):
        raise KeyboardInterrupt


class Sized(list):
    __len__ = lambda self: 10**12  # noqa: E731


def raising_repr(error):
    class Raising:
        def __repr__(self):
            raise error

    return Raising()


class SurrogateRepr:
    def __repr__(self):
        return "\udc80"


class CountedArray(np.ndarray):
    """An array that counts the reprs made of it."""

    reprs = 0

    def __repr__(self):
        CountedArray.reprs += 1
        return super().__repr__()


def nested_arrays():
    CountedArray.reprs = 0
    return [[[np.arange(100.0).view(CountedArray) for _ in range(10)] for _ in range(10)] for _ in range(10)]


def cdf_with_keyword(name):
    cdf = pykeldrix.CDF(pykeldrix.generate_1DxT(pykeldrix.buildFPHArray(np.array([1.0]))))
    return lambda: cdf.get_cdf(1.0, **{name: 1})


LONG_NAMED = type("A" * 199 + "é", (), {})


def merge(*arguments):
    return lambda: pykeldrix.merge_keldrix(*arguments)


# name: (call, what it must raise: the end of the TypeError's text, or another exception's name)
ROWS = {
    "a dict key that clears the dict": (
        lambda: pykeldrix.merge_keldrix(dict_whose_key_clears_it()),
        "Invoked with: {[]: [[0, 0, 0]" + ", [0, 0, 0]" * 4 + "]}"),
    "a list whose iteration never ends": (merge(Forever([1])), "Invoked with: [1]"),
    "a tuple whose iteration never ends": (merge(ForeverTuple((1, 2))), "Invoked with: (1, 2)"),
    "a set whose iteration never ends": (merge(ForeverSet({1, 2})), "Invoked with: <ForeverSet of 2 items>"),
    "a dict whose iteration never ends": (merge(ForeverDict(a=1)), "Invoked with: {'a': 1}"),
    "a list whose iteration raises KeyboardInterrupt": (merge(InterruptedIteration([2])), "Invoked with: [2]"),
    "a list whose len lies": (merge(Sized([1])), "Invoked with: [1]"),
    "a repr that raises ValueError": (merge(raising_repr(ValueError())), "Invoked with: <repr raised Error>"),
    "a repr that raises KeyboardInterrupt": (merge(raising_repr(KeyboardInterrupt())), "KeyboardInterrupt"),
    "a repr that raises SystemExit": (merge(raising_repr(SystemExit(3))), "SystemExit"),
    "a repr in a tuple that raises KeyboardInterrupt": (
        merge((1, raising_repr(KeyboardInterrupt()))), "KeyboardInterrupt"),
    "a repr with a lone surrogate": (merge(SurrogateRepr()), "Invoked with: \\udc80"),
    "a keyword with a lone surrogate": (cdf_with_keyword("\udc80"), ", 1.0; kwargs: \\udc80=1"),
    "a type name cut inside a character": (merge(LONG_NAMED()), "Invoked with: <" + "A" * 199 + " object>"),
    "a path of a type whose name is cut inside a character": (
        lambda: pykeldrix.write(b"", LONG_NAMED()),
        "a path must be str, bytes, bytearray or os.PathLike, not " + "A" * 199),
    "nested arrays": (lambda: pykeldrix.merge_keldrix(nested_arrays()), "Invoked with: <list of 10 items>"),
    "sets and dicts of tuples": (
        merge({(1, 2): frozenset({(3,)})}, {4}), "Invoked with: {(1, 2): frozenset({(3,)})}, {4}"),
}


def child(*arguments):
    """Runs this file as a script under the module being tested; returns the process."""
    env = dict(os.environ, PYTHONPATH=os.path.dirname(pykeldrix.__file__))
    return subprocess.Popen([sys.executable, __file__, *arguments], env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)


@pytest.mark.parametrize("name", ROWS)
def test_describing_an_argument_runs_none_of_its_code_but_repr(name):
    process = child("row", name)
    try:
        out, _ = process.communicate(timeout=ROW_SECONDS)
    except subprocess.TimeoutExpired:
        process.kill()
        process.communicate()
        pytest.fail(f"no answer in {ROW_SECONDS} s")
    assert process.returncode == 0, f"the child ended with {process.returncode}"
    result, reprs_of_nested_arrays = json.loads(out)
    expected = ROWS[name][1]
    if expected in ("KeyboardInterrupt", "SystemExit"):
        assert result["raised"] == expected
    else:
        assert result["raised"] == "TypeError" and result["length"] < MESSAGE_LIMIT
        assert result["message"].endswith(expected), result["message"]
    assert reprs_of_nested_arrays == 0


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
    if sys.argv[1] == "row":
        print(json.dumps([outcome(ROWS[sys.argv[2]][0]), CountedArray.reprs]))
    else:
        run_census(int(sys.argv[2]))
