// Exports a 1DxP buffer with about 10^5 populated bins to an Arrow IPC, a Parquet and a CSV
// file, and prints the best of five times and the file sizes, with the time spent listing the
// bins and building the Arrow table apart. The files stay in the directory given as the first
// argument (default: a fresh one under the temporary directory), for bench/export_pyarrow.py to
// write the same table with pyarrow.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "KeldrixExporter.hpp"
#include "bin-boundary/BinBoundary.hpp"
#include "core/ArrowTableBuilder.hpp"
#include "schema/trie1d/1DxP.hpp"

namespace {

constexpr int kRepeats = 5;

std::vector<char> sampleBuffer() {
  // Lognormal magnitudes of both signs, spread so that about 10^5 of the 2^20 bins are hit.
  std::mt19937_64 random(42);
  std::lognormal_distribution<double> lognormal(0.0, 3.0);
  std::vector<double> values(120'000);
  for (auto& value : values) value = (random() & 1 ? 1.0 : -1.0) * lognormal(random);
  values[0] = std::numeric_limits<double>::infinity();
  values[1] = std::numeric_limits<double>::quiet_NaN();
  const FPHArray array{values.data(), static_cast<std::int32_t>(values.size()), FPH_dtype::Double};
  return generate_1DxP(array, true);
}

// Best wall time of `run` in milliseconds. The bin listing's two header lines per call go to a
// discarded stream.
template <class Run>
double bestMilliseconds(Run&& run) {
  std::ostringstream discarded;
  auto* const console = std::cout.rdbuf(discarded.rdbuf());
  double best = std::numeric_limits<double>::infinity();
  for (int repeat = 0; repeat < kRepeats; ++repeat) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    discarded.str({});
  }
  std::cout.rdbuf(console);
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  using keldrix::query::bin_boundary::BinBoundary;
  using keldrix::xport::ExportFormat;

  const fs::path directory = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "keldrix-export-bench";
  fs::create_directories(directory);
  const auto buffer = sampleBuffer();

  std::size_t bins = 0;
  const double listing = bestMilliseconds(
      [&] { bins = std::get<0>(*BinBoundary(buffer).generateBinBoundaries().getBoundaries()).size(); });
  std::ostringstream discarded;
  auto* const console = std::cout.rdbuf(discarded.rdbuf());
  const auto records = std::get<0>(*BinBoundary(buffer).generateBinBoundaries().getBoundaries());
  std::cout.rdbuf(console);
  const double table = bestMilliseconds([&] { keldrix::xport::core::toArrowTable(records); });

  std::printf("1DxP buffer: %zu bytes, %zu populated bins\n", buffer.size(), bins);
  std::printf("  listing the bins     %8.2f ms\n", listing);
  std::printf("  building the table   %8.2f ms\n", table);
  const struct {
    const char* name;
    ExportFormat format;
    const char* file;
  } formats[] = {{"Arrow IPC", ExportFormat::ARROW, "bins.arrow"},
                 {"Parquet", ExportFormat::PARQUET, "bins.parquet"},
                 {"CSV", ExportFormat::CSV, "bins.csv"}};
  for (const auto& [name, format, file] : formats) {
    const auto path = (directory / file).string();
    const double total = bestMilliseconds([&] { keldrix::xport::exportKeldrix(buffer, path, format); });
    std::printf("exportKeldrix %-14s %8.2f ms %12ju bytes  %s\n", name, total,
                static_cast<std::uintmax_t>(fs::file_size(path)), path.c_str());
  }
}
