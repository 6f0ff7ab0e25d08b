// Merges two 1DxP and two 4DxP buffers, about 1 MB and about 50 MB, beside reading both
// inputs with the reader. Prints, per pair: the input sizes, the best time of reading both
// and of merging them, the merge's throughput in MB of input per second and its time over
// the reading time, and the memory of each: the merge's peak heap against the nodes of the
// two parsed trees.
//
// A 1DxP buffer has at most 2^20 bins: 10^8 values over every magnitude class give about
// 0.6 MB, and no 1DxP buffer comes near 50 MB. A 4DxP build stops at its 1 GiB tree near
// 30 MB, so each 50 MB 4DxP input is the merge of two builds over disjoint root slots.

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "KeldrixMerge.hpp"
#include "common/Logger.hpp"
#include "io/KeldrixReader.hpp"
#include "schema/trie1d/1DxP.hpp"
#include "schema/trie4d/4DxP.hpp"
#include "TreeBytes.hpp"

// The heap in use and its peak since the last reset, counted by the global allocation
// functions of this program.
namespace {
std::atomic<std::size_t> heapInUse{0};
std::atomic<std::size_t> heapPeak{0};

void* allocate(std::size_t size) {
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) throw std::bad_alloc();
  const std::size_t now = heapInUse += malloc_usable_size(memory);
  std::size_t peak = heapPeak.load();
  while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
  }
  return memory;
}

void release(void* memory) noexcept {
  if (memory == nullptr) return;
  heapInUse -= malloc_usable_size(memory);
  std::free(memory);
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* memory) noexcept { release(memory); }
void operator delete[](void* memory) noexcept { release(memory); }
void operator delete(void* memory, std::size_t) noexcept { release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { release(memory); }

namespace {

using Buffer = std::vector<char>;

FPHArray viewOf(const std::vector<double>& values) {
  return FPHArray{values.data(), static_cast<std::int32_t>(values.size()), FPH_dtype::Double};
}

// 1-D values of random sign and mantissa, their binary exponents evenly in -range .. range.
Buffer build1DxP(std::uint64_t seed, std::size_t rows, unsigned range) {
  std::mt19937_64 random(seed);
  std::vector<double> values(rows);
  for (auto& value : values) {
    const std::uint64_t bits = random();
    const std::uint64_t exponent = 1023 - range + (bits >> 52) % (2 * range + 1);
    value = std::bit_cast<double>((bits & 0x800FFFFFFFFFFFFFull) | exponent << 52);
  }
  return generate_1DxP(viewOf(values), true);
}

// 4-D rows in [1, 2) on every axis, each axis negated where `signs` has its bit: the sign
// pattern picks the root slot, so builds of two patterns hold disjoint subtrees.
Buffer build4DxP(std::uint64_t seed, std::size_t rows, unsigned signs) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> unit(1.0, 2.0);
  std::vector<std::vector<double>> columns(4, std::vector<double>(rows));
  for (unsigned axis = 0; axis < 4; ++axis) {
    const double sign = (signs >> axis) & 1 ? -1.0 : 1.0;
    for (auto& value : columns[axis]) value = sign * unit(random);
  }
  return generate_4DxP(viewOf(columns[0]), viewOf(columns[1]), viewOf(columns[2]), viewOf(columns[3]), true);
}

struct Measure {
  double seconds;
  std::size_t peakBytes;
};

// The best time of `repeats` runs and the peak heap above what was in use before them.
template <class Run>
Measure measure(int repeats, Run&& run) {
  Measure best{1e300, 0};
  for (int i = 0; i < repeats; ++i) {
    const std::size_t before = heapInUse.load();
    heapPeak = before;
    const auto start = std::chrono::steady_clock::now();
    run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best.seconds = std::min(best.seconds, seconds);
    best.peakBytes = std::max(best.peakBytes, heapPeak.load() - before);
  }
  return best;
}

void report(const char* name, const Buffer& first, const Buffer& second, int repeats) {
  const double inputMB = static_cast<double>(first.size() + second.size()) / 1e6;
  keldrix::core::io::KeldrixReader reader1;
  keldrix::core::io::KeldrixReader reader2;
  const auto read = measure(repeats, [&] {
    reader1.read(first);
    reader2.read(second);
  });
  const std::size_t treesBytes =
      keldrix::bench::treeBytes(reader1.getType()) + keldrix::bench::treeBytes(reader2.getType());
  std::size_t mergedSize = 0;
  const auto merge = measure(repeats, [&] { mergedSize = keldrix::merge::mergeKeldrix(first, second).size(); });
  std::printf("%-10s %8.2f MB + %6.2f MB -> %6.2f MB | read both %9.2f ms, trees %8.1f MB | merge %9.2f ms, "
              "%7.0f MB/s, peak %6.1f MB | merge / read %.2f\n",
              name, first.size() / 1e6, second.size() / 1e6, mergedSize / 1e6, read.seconds * 1e3,
              treesBytes / 1e6, merge.seconds * 1e3, inputMB / merge.seconds, merge.peakBytes / 1e6,
              merge.seconds / read.seconds);
}

}  // namespace

int main() {
  // Builds that reach the 1 GiB cap say so; the benchmark needs no log.
  keldrix::core::logger()->set_level(spdlog::level::off);

  report("1DxP 0.6MB", build1DxP(1, 100'000'000, 16), build1DxP(2, 100'000'000, 16), 10);
  report("4DxP 1MB", build4DxP(5, 5'000, 0), build4DxP(6, 5'000, 0), 20);
  const auto wide = [](std::uint64_t seed, unsigned otherSigns) {
    return keldrix::merge::mergeKeldrix(build4DxP(seed, 1'000'000, 0), build4DxP(seed + 1, 1'000'000, otherSigns));
  };
  report("4DxP 50MB", wide(7, 1), wide(9, 2), 3);
}
