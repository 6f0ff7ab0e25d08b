// Query figures on large buffers, each after a first object has built the shared bin tables:
//   - from bytes to p50 / p99 / p99.9 of a 1DxP buffer of 10^7 lognormal values: parsing the
//     bytes into a Percentile, parse + p99, and the three answers of a parsed object; the
//     answers' relative distance to the exact quantiles is printed once;
//   - a 3-D box with infinite bounds and a finite one on a 3DxP buffer of 10^6 rows
//     (normal, mean 50, standard deviation 10);
//   - a 3-D grid of 10 Linear steps per axis over [-inf, +inf] on the same buffer.
// The peers (DDSketch, KLL) are timed by quantile_peers.py on the same kind of data.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "bounding-box/BoundingBox.hpp"
#include "grid/GridQuery.hpp"
#include "percentile/Percentile.hpp"
#include "schema/trie1d/1DxP.hpp"
#include "schema/trie3d/3DxP.hpp"

namespace {

using keldrix::query::bounding_box::BoundingBox;
using keldrix::query::bounding_box::BoundingBoxCoordinate3D;
using keldrix::query::grid::GridAxisSpec;
using keldrix::query::grid::GridQuery;
using keldrix::query::grid::GridScaling;
using keldrix::query::percentile::Percentile;

constexpr std::size_t kValues = 10'000'000;
constexpr std::size_t kRows = 1'000'000;
constexpr double kInf = std::numeric_limits<double>::infinity();

template <class Distribution>
std::vector<double> sample(std::size_t n, unsigned seed, Distribution distribution) {
  std::mt19937_64 random(seed);
  std::vector<double> values(n);
  for (auto& value : values) value = distribution(random);
  return values;
}

std::vector<double> normal(std::size_t n, unsigned seed) {
  return sample(n, seed, std::normal_distribution<double>(50.0, 10.0));
}

FPHArray view(const std::vector<double>& values) {
  return FPHArray{values.data(), static_cast<std::int32_t>(values.size()), FPH_dtype::Double};
}

const std::vector<double>& values1D() {
  static const auto values = sample(kValues, 1, std::lognormal_distribution<double>(0.0, 1.0));
  return values;
}

const std::vector<char>& buffer1D() {
  static const auto buffer = [] {
    auto bytes = generate_1DxP(view(values1D()), true);
    const Percentile first(bytes);  // builds the shared 20-bit table
    std::vector<double> sorted = values1D();
    std::sort(sorted.begin(), sorted.end());
    std::printf("1DxP buffer of %zu lognormal values: %zu bytes\n", kValues, bytes.size());
    for (double p : {50.0, 99.0, 99.9}) {
      const double exact = sorted[static_cast<std::size_t>(std::ceil(p / 100 * kValues)) - 1];
      const double answer = first.getPercentile(p);
      std::printf("  p%-4g %.9g (exact %.9g, relative distance %.2e)\n", p, answer, exact,
                  std::fabs(answer - exact) / exact);
    }
    return bytes;
  }();
  return buffer;
}

const std::vector<char>& buffer3D() {
  static const auto buffer = [] {
    // Rows like measurements, normal around 50: a trie of independent wide-spread values
    // would pass the builder's 1 GiB cap long before 10^6 rows.
    const auto x = normal(kRows, 2);
    const auto y = normal(kRows, 3);
    const auto z = normal(kRows, 4);
    auto bytes = generate_3DxP(view(x), view(y), view(z), true);
    const auto everything =
        BoundingBox(bytes).getCounts(BoundingBoxCoordinate3D(-kInf, kInf, -kInf, kInf, -kInf, kInf));
    std::printf("3DxP buffer of %zu rows: %zu bytes, %llu rows in the infinite box\n", kRows, bytes.size(),
                static_cast<unsigned long long>(std::get<1>(everything.first)));
    return bytes;
  }();
  return buffer;
}

void parse1DxP(benchmark::State& state) {
  const auto& bytes = buffer1D();
  for (auto _ : state) benchmark::DoNotOptimize(Percentile(bytes));
}

void parseAndP99(benchmark::State& state) {
  const auto& bytes = buffer1D();
  for (auto _ : state) benchmark::DoNotOptimize(Percentile(bytes).getPercentile(99));
}

void threePercentiles(benchmark::State& state) {
  const Percentile percentile(buffer1D());
  for (auto _ : state) {
    for (double p : {50.0, 99.0, 99.9}) benchmark::DoNotOptimize(percentile.getPercentile(p));
  }
}

void box3D(benchmark::State& state, BoundingBoxCoordinate3D box) {
  const BoundingBox boxes(buffer3D());
  for (auto _ : state) benchmark::DoNotOptimize(boxes.getCounts(box));
}

void grid3D(benchmark::State& state) {
  const GridQuery grid(buffer3D());
  const std::vector<GridAxisSpec> axes(3, GridAxisSpec{-kInf, kInf, 10, GridScaling::Linear});
  for (auto _ : state) benchmark::DoNotOptimize(grid.getGrid(axes, 1'000'000));
}

BENCHMARK(parse1DxP)->Name("1DxP parse (bytes -> Percentile)")->Unit(benchmark::kMicrosecond);
BENCHMARK(parseAndP99)->Name("1DxP parse + p99")->Unit(benchmark::kMicrosecond);
BENCHMARK(threePercentiles)->Name("1DxP p50 + p99 + p99.9 (parsed)")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(box3D, infinite, BoundingBoxCoordinate3D(-kInf, kInf, -kInf, kInf, -kInf, kInf))
    ->Name("3DxP box, infinite bounds")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(box3D, finite, BoundingBoxCoordinate3D(40.0, 60.5, 35.0, 70.0, -kInf, 55.0))
    ->Name("3DxP box, finite bounds")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(grid3D)->Name("3DxP grid, 10 steps per axis over [-inf, inf]")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
