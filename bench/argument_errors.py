"""Times the TypeError of calls that no overload of the module takes, beside large arguments.

The buffer is a 3DxP build of values spread over the whole double range, which stops at the
1 GiB size cap; the lists and arrays are of 200,000 floats. The calls after those pass arguments
whose description must stay cheap and run none of their own code: nested lists of a thousand
arrays, a list whose own iteration never ends, a keyword that is not valid UTF-8, and the slips
of passing a million floats in a container that is not an array (a deque, a dict's values, a
dataclass, an object array of deques), an array of one item of a million bytes, an OrderedDict
whose items() never ends, a hundred thousand arguments and a keyword name of 10^8 characters.
For each call the script prints the length of the message and the best time of the refusal.

    PYTHONPATH=build/release/bindings .venv/bin/python bench/argument_errors.py
"""

import collections
import dataclasses
import itertools
import warnings

import numpy as np

import pykeldrix
from timing import best_time


def capped_3dxp(rows=4_000_000, seed=3):
    rng = np.random.default_rng(seed)
    columns = [rng.choice([-1.0, 1.0], size=rows) * 10.0 ** rng.uniform(-300, 300, size=rows) for _ in range(3)]
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", RuntimeWarning)
        return pykeldrix.generate_3DxP(*(pykeldrix.buildFPHArray(column) for column in columns))


class Endless(list):
    """A list whose own iteration never ends: describing it must not iterate it."""

    def __iter__(self):
        return itertools.count()


class EndlessItems(collections.OrderedDict):
    """An OrderedDict whose items() never ends: its own repr would call it."""

    def items(self):
        return ((i, i) for i in itertools.count())


@dataclasses.dataclass
class Batch:
    values: list


def refusal(call):
    try:
        call()
    except TypeError as error:
        return str(error)
    raise AssertionError("the call was taken")


def main():
    capped = capped_3dxp()
    small = pykeldrix.generate_1DxP(pykeldrix.buildFPHArray(np.random.default_rng(1).lognormal(3.0, 0.8, 1_000_000)))
    floats = np.random.default_rng(2).random(200_000)
    capped_array, small_array, float_list = bytearray(capped), bytearray(small), floats.tolist()
    nested = [[[np.arange(100.0) for _ in range(10)] for _ in range(10)] for _ in range(10)]
    cdf = pykeldrix.CDF(small)
    million = np.random.default_rng(4).random(1_000_000)
    deque, batch = collections.deque(million), Batch(million.tolist())
    values = dict(enumerate(million.tolist())).values()
    deques = np.empty(5, dtype=object)
    deques[:] = [collections.deque(million[:200_000]) for _ in range(5)]
    wide_item = np.zeros(1, dtype="V1000000")
    endless_items = EndlessItems(a=1)
    many = [object()] * 100_000
    long_keyword = {"k" * 10**8: 1}
    calls = {
        f"GridQuery(bytearray of {len(capped):,} bytes)": lambda: pykeldrix.GridQuery(capped_array),
        f"Percentile(bytearray of {len(small):,} bytes)": lambda: pykeldrix.Percentile(small_array),
        "merge_keldrix(buffer, None)": lambda: pykeldrix.merge_keldrix(small, None),
        "merge_keldrix_to_file(buffer, buffer, path, 1)": lambda: pykeldrix.merge_keldrix_to_file(small, small, "m", 1),
        "generate_1DxP(list of 200,000 floats)": lambda: pykeldrix.generate_1DxP(float_list),
        "generate(list of 200,000 floats)": lambda: pykeldrix.generate(float_list),
        "generate(array of 200,000 floats, None)": lambda: pykeldrix.generate(floats, None),
        "merge_keldrix(10 x 10 x 10 lists of arrays)": lambda: pykeldrix.merge_keldrix(nested),
        "merge_keldrix(a list with endless iteration)": lambda: pykeldrix.merge_keldrix(Endless([1])),
        "get_cdf(1.0, **{lone surrogate: 1})": lambda: cdf.get_cdf(1.0, **{"\udc80": 1}),
        "generate_1DxP(deque of 10^6 floats)": lambda: pykeldrix.generate_1DxP(deque),
        "generate(dict values of 10^6 floats)": lambda: pykeldrix.generate(values),
        "merge_keldrix(buffer, dataclass of 10^6 floats)": lambda: pykeldrix.merge_keldrix(small, batch),
        "generate_1DxP(object array of 5 deques)": lambda: pykeldrix.generate_1DxP(deques),
        "merge_keldrix(array of one V1000000 item)": lambda: pykeldrix.merge_keldrix(wide_item),
        "merge_keldrix(OrderedDict, items() endless)": lambda: pykeldrix.merge_keldrix(endless_items),
        "merge_keldrix(*100,000 objects)": lambda: pykeldrix.merge_keldrix(*many),
        "merge_keldrix(buffer, **{10^8 characters: 1})": lambda: pykeldrix.merge_keldrix(small, **long_keyword),
    }
    print(f"{'call':52} {'message':>12} {'refusal':>12}")
    for name, call in calls.items():
        message = refusal(call)
        seconds = best_time(lambda: refusal(call), 3)
        print(f"{name:52} {len(message):>12,} {seconds * 1e6:>10.1f} us")


if __name__ == "__main__":
    main()
