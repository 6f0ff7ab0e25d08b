import numpy as np
import pytest

import pykeldrix
from conftest import fph

PERCENTILES = [1e-9, 0.001, *np.arange(0.5, 100, 0.5), 99.999]

# Values built in default mode and outside it, then merged: tiny values then fall on two keys
# that decode to one value.
TWO_MODE_VALUES = {
    "four and four": ([2e-308] * 4, [2e-308] * 4),
    "three and one": ([2e-308] * 3, [2e-308]),
    "subnormals and normals": ([1e-310, 2e-309, 3e-308, 1.5, 7.0], [1e-310, 2e-309, 3e-308, 3e-308, 1.5]),
    "both signs": ([-2e-308, -1e-309, -3e-310, 2e-308, 1.0, -np.inf, 0.0], [-2e-308, -2e-308, -1e-309, 2e-308, -0.0]),
}


def merged(config, in_default_mode, outside):
    generate = getattr(pykeldrix, "generate_" + config)
    return pykeldrix.merge_keldrix(generate(fph(in_default_mode), default_mode=True),
                                   generate(fph(outside), default_mode=False))


def along_the_line(values):
    """Sorts doubles along the number line, -0.0 before +0.0."""
    return sorted(values, key=lambda v: (v, not np.signbit(v)))


@pytest.mark.parametrize("config", ["1DxF", "1DxP"])
@pytest.mark.parametrize("values", TWO_MODE_VALUES)
def test_percentiles_and_cdf_rise_where_keys_share_a_value(config, values):
    buffer = merged(config, *TWO_MODE_VALUES[values])
    percentile, cdf = pykeldrix.Percentile(buffer), pykeldrix.CDF(buffer)
    answers = [percentile.get_percentile(p) for p in PERCENTILES]
    assert answers == along_the_line(answers)
    # The interpolated CDF of a finite answer inside a bin gives its share back.
    for p, answer in zip(PERCENTILES, answers):
        if np.isfinite(answer) and answer != 0.0:
            assert cdf.get_cdf(answer, interpolate=True) == pytest.approx(p / 100, abs=1e-9)
    probes = along_the_line(set(answers) | {v * s for v in (1e-310, 2e-308, 2.2e-308, 1.0) for s in (-1, 1)})
    for interpolate in (False, True):
        shares = [cdf.get_cdf(x, interpolate=interpolate) for x in probes]
        assert shares == sorted(shares)


def test_shared_value_is_one_bin_in_the_percentile():
    buffer = merged("1DxP", [2e-308] * 4, [2e-308] * 4)
    percentile = pykeldrix.Percentile(buffer)
    low, high = percentile.get_percentile(1e-9), percentile.get_percentile(100 - 1e-9)
    assert low < 2e-308 < high
    assert percentile.get_percentile(50) == pytest.approx(low + 0.5 * (high - low), rel=1e-12, abs=0)
    assert pykeldrix.CDF(buffer).get_cdf(low + 0.25 * (high - low), interpolate=True) == pytest.approx(0.25)


@pytest.mark.parametrize("p", [5e-324, 1e-322, 2.5e-322, 3e-322])
def test_tiny_percentiles_land_on_the_first_value(p):
    assert pykeldrix.Percentile(pykeldrix.generate_1DxT(fph([42.0, 43.0, 44.0]))).get_percentile(p) == 42.0
    assert pykeldrix.Percentile(pykeldrix.generate_1DxT(fph([-0.0, 1.0]))).get_percentile(p) == 0.0
    assert np.signbit(pykeldrix.Percentile(pykeldrix.generate_1DxT(fph([-0.0, 1.0]))).get_percentile(p))
    assert pykeldrix.Percentile(pykeldrix.generate_1DxT(fph([-np.inf, 1.0]))).get_percentile(p) == -np.inf
