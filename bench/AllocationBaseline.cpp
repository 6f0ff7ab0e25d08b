// The memory baseline of a build that reaches the 1 GiB size cap: the time to allocate 1 GiB
// in 4 KiB blocks, write every byte and free it, and the same gigabyte as one mapping with
// transparent huge pages requested. Prints one line per form: its name and seconds (the best
// of a few runs).

#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kTotal = std::size_t{1} << 30;
constexpr std::size_t kBlock = 4096;
constexpr int kRuns = 3;

void blocks4KiB() {
  std::vector<void*> blocks(kTotal / kBlock);
  for (auto& block : blocks) {
    block = std::malloc(kBlock);
    if (block == nullptr) std::abort();
    std::memset(block, 1, kBlock);
  }
  for (void* block : blocks) std::free(block);
}

void hugePages() {
  void* memory = mmap(nullptr, kTotal, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) std::abort();
#ifdef MADV_HUGEPAGE
  madvise(memory, kTotal, MADV_HUGEPAGE);
#endif
  std::memset(memory, 1, kTotal);
  munmap(memory, kTotal);
}

template <class Run>
double bestSeconds(Run run) {
  double best = 1e30;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main() {
  std::printf("4KiB-blocks %.3f\n", bestSeconds(blocks4KiB));
  std::printf("huge-pages %.3f\n", bestSeconds(hugePages));
}
