// Builds 1DxT, 1DxF and 1DxP buffers from 10^7 float64 values (lognormal, both signs, a few
// specials) and, beside each, the bare loop that computes the same keys and increments a flat
// counter array of 2^13, 2^16 or 2^20 entries. Prints ns/value and each build's ratio to its
// bare loop.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/BinKeyLanes.hpp"
#include "common/Classification.hpp"
#include "schema/trie1d/1DxF.hpp"
#include "schema/trie1d/1DxP.hpp"
#include "schema/trie1d/1DxT.hpp"
#include "trie/RowCounting.hpp"

namespace {

// Each benchmark body runs over one shared column: buildBuffer hands it to a generator, while
// bareKeyLoop keys it block by block and counts in a flat array. RatioReporter collects the time
// of each run as it is reported and, once the last has finished, divides build by baseline. The
// two are matched only by name, "1DxT" with "1DxT-baseline", so a renamed benchmark loses its
// ratio line.
constexpr std::size_t kValues = 10'000'000;

const std::vector<double>& sample() {
  // Filled on the first call and kept for the process; both bodies make that call before their
  // timed loop, so drawing the values is not measured.
  static const std::vector<double> values = [] {
    std::mt19937_64 random(42);
    std::lognormal_distribution<double> lognormal(0.0, 2.0);
    std::vector<double> out(kValues);
    for (auto& value : out) value = (random() & 1 ? 1.0 : -1.0) * lognormal(random);
    // One NaN per 100'000 values, 100 in all, overwriting values already drawn.
    for (std::size_t i = 0; i < kValues; i += 100'000) out[i] = std::numeric_limits<double>::quiet_NaN();
    return out;
  }();
  return values;
}

FPHArray sampleArray() { return FPHArray{sample().data(), static_cast<std::int32_t>(kValues), FPH_dtype::Double}; }

template <std::vector<char> (*Generate)(const FPHArray&, bool)>
void buildBuffer(benchmark::State& state) {
  const auto array = sampleArray();
  for (auto _ : state) benchmark::DoNotOptimize(Generate(array, true));
  // Rate times iterations, inverted, gives seconds per value: 20 ms per iteration over 10^7 values
  // is 2e-9, which the console shows with an SI suffix as 2n.
  state.counters["ns/value"] = benchmark::Counter(kValues, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}

// The same block keys as the builds, each counted in a flat array.
template <unsigned P>
void bareKeyLoop(benchmark::State& state) {
  using namespace keldrix::core::detail;
  const auto& values = sample();
  // P + 6 bits of key: 7 gives 2^13 counters, 10 gives 2^16, 14 gives 2^20. Allocated outside the
  // timed loop, so counts carry on from one iteration to the next.
  std::vector<std::uint32_t> counters(std::size_t{1} << (P + 6));
  std::array<std::uint32_t, kBlockRows> keys;
  for (auto _ : state) {
    SpecialCounts specials;
    for (std::size_t start = 0; start < kValues; start += kBlockRows) {
      // The last block may be shorter than kBlockRows.
      const auto block = static_cast<std::int32_t>(std::min<std::size_t>(kBlockRows, kValues - start));
      keyBlock<OneDimensionalKeying<P, true>>(values.data() + start, block, keys.data());
      for (std::int32_t i = 0; i < block; ++i) {
        // Tested before indexing, because kSpecialKey stands for a value without a counter of its
        // own.
        if (keys[i] == kSpecialKey) {
          isSpecialCase(std::bit_cast<std::uint64_t>(values[start + i]), specials);
        } else {
          ++counters[keys[i]];
        }
      }
    }
    // Lets the array's address escape, so the increments can't be discarded as unused.
    benchmark::DoNotOptimize(counters.data());
  }
  state.counters["ns/value"] = benchmark::Counter(kValues, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}

BENCHMARK(buildBuffer<generate_1DxT>)->Name("1DxT")->Unit(benchmark::kMillisecond);
BENCHMARK(bareKeyLoop<7>)->Name("1DxT-baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(buildBuffer<generate_1DxF>)->Name("1DxF")->Unit(benchmark::kMillisecond);
BENCHMARK(bareKeyLoop<10>)->Name("1DxF-baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(buildBuffer<generate_1DxP>)->Name("1DxP")->Unit(benchmark::kMillisecond);
BENCHMARK(bareKeyLoop<14>)->Name("1DxP-baseline")->Unit(benchmark::kMillisecond);

// The console report, then each build's time over its bare loop's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      // With repetitions, compare medians.
      if (run.aggregate_name.empty() || run.aggregate_name == "median") {
        // run_name leaves out the aggregate suffix, so a median lands under the plain name and
        // replaces the single repetitions stored before it.
        seconds_[run.run_name.str()] = run.GetAdjustedRealTime();
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* name : {"1DxT", "1DxF", "1DxP"}) {
      const auto build = seconds_.find(name);
      const auto bare = seconds_.find(std::string(name) + "-baseline");
      // A benchmark filter can leave out either half of a pair; no ratio is printed then.
      if (build != seconds_.end() && bare != seconds_.end()) {
        std::printf("%s / bare key loop: %.2f\n", name, build->second / bare->second);
      }
    }
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  // Calls ReportRuns as results arrive and Finalize at the end, which prints the ratios below the
  // table.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
