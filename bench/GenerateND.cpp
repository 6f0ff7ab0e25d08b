// Builds every multi-dimensional configuration's buffer from float64 rows in one process:
// "clustered" rows (four Gaussian clusters, far under the size cap) at 10^3, 10^5
// and 2 * 10^6 rows, and "spread" rows (magnitudes across the whole double range, whose
// 3-D and 4-D builds stop at the 1 GiB size cap). Prints ns/row. The dense fills to compare
// with are in generate_nd.py; the memory baseline of a cap-reaching build is
// bench-allocation-baseline.

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "common/Logger.hpp"
#include "schema/trie2d/2DxF.hpp"
#include "schema/trie2d/2DxP.hpp"
#include "schema/trie2d/2DxPc.hpp"
#include "schema/trie3d/3DxF.hpp"
#include "schema/trie3d/3DxP.hpp"
#include "schema/trie3d/3DxPc.hpp"
#include "schema/trie4d/4DxF.hpp"
#include "schema/trie4d/4DxP.hpp"
#include "schema/trie4d/4DxPc.hpp"

namespace {

namespace internal = keldrix::core::internal::schema;

constexpr std::size_t kMaxRows = 2'000'000;
constexpr std::size_t kSpreadRows = 10'000'000;

enum class Data { Clustered, Spread };

// Column d of the data set; a fixed seed per data set and column.
std::vector<double> makeColumn(Data data, std::size_t rows, unsigned d) {
  std::mt19937_64 random(1000 * static_cast<unsigned>(data) + d);
  std::vector<double> column(rows);
  if (data == Data::Clustered) {
    std::uniform_real_distribution<double> centre(-50.0, 50.0);
    std::uniform_real_distribution<double> width(0.5, 3.0);
    std::array<std::normal_distribution<double>, 4> clusters;
    for (auto& cluster : clusters) cluster = std::normal_distribution<double>(centre(random), width(random));
    std::mt19937_64 rowCluster(7);  // the same for every column: a row lies in one cluster on every axis
    for (auto& value : column) value = clusters[rowCluster() & 3](random);
  } else {
    std::uniform_real_distribution<double> exponent(-300.0, 300.0);
    for (auto& value : column) value = (random() & 1 ? 1.0 : -1.0) * std::pow(10.0, exponent(random));
  }
  return column;
}

const std::vector<double>& column(Data data, unsigned d) {
  static std::array<std::array<std::vector<double>, 4>, 2> columns;
  auto& stored = columns[static_cast<unsigned>(data)][d];
  if (stored.empty()) stored = makeColumn(data, data == Data::Clustered ? kMaxRows : kSpreadRows, d);
  return stored;
}

template <std::size_t Dims>
std::array<FPHArray, Dims> arrays(Data data, std::int64_t rows) {
  std::array<FPHArray, Dims> out;
  for (unsigned d = 0; d < Dims; ++d) {
    out[d] = FPHArray{column(data, d).data(), static_cast<std::int32_t>(rows), FPH_dtype::Double};
  }
  return out;
}

template <std::size_t Dims, auto Generate>
void build(benchmark::State& state, Data data) {
  const auto rows = state.range(0);
  const auto input = arrays<Dims>(data, rows);
  keldrix::core::logger()->set_level(spdlog::level::off);  // the spread builds log their stop at the cap
  std::size_t size = 0;
  for (auto _ : state) {
    const auto buffer = std::apply([](const auto&... a) { return Generate(a..., true); }, input);
    size = buffer.size();
  }
  state.counters["buffer"] = static_cast<double>(size);
  state.counters["ns/row"] = benchmark::Counter(
      static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

struct Configuration {
  const char* name;
  void (*run)(benchmark::State&, Data);
  bool reachesCap;
};

constexpr Configuration kConfigurations[] = {
    {"2DxF", build<2, &generate_2DxF>, false},
    {"2DxP", build<2, &generate_2DxP>, false},
    {"2DxPc", build<2, &internal::trie2d::generate_2d_866>, false},
    {"3DxF", build<3, &generate_3DxF>, true},
    {"3DxP", build<3, &generate_3DxP>, true},
    {"3DxPc", build<3, &internal::trie3d::generate3DxPc>, true},
    {"4DxF", build<4, &generate_4DxF>, true},
    {"4DxP", build<4, &generate_4DxP>, true},
    {"4DxPc", build<4, &internal::trie4d::generate_4DxPc>, true},
};

}  // namespace

int main(int argc, char** argv) {
  for (const auto& configuration : kConfigurations) {
    benchmark::RegisterBenchmark(configuration.name, configuration.run, Data::Clustered)
        ->Arg(1000)
        ->Arg(100'000)
        ->Arg(kMaxRows)
        ->Unit(benchmark::kMillisecond);
  }
  for (const auto& configuration : kConfigurations) {
    if (!configuration.reachesCap) continue;
    benchmark::RegisterBenchmark((std::string(configuration.name) + "/spread").c_str(), configuration.run, Data::Spread)
        ->Arg(kSpreadRows)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
