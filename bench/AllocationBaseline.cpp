// The memory baseline of a build that reaches the 1 GiB size cap: the time to allocate 1 GiB
// in 4 KiB blocks, write every byte and free it ("4KiB-blocks"), or the same gigabyte as one
// mapping with transparent huge pages requested ("huge-pages"). Runs the form named by its
// argument once, as a build runs once in its process, and prints its name and CPU seconds
// (its own and the kernel's for it, as the builds are timed).

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr std::size_t kTotal = std::size_t{1} << 30;
constexpr std::size_t kBlock = 4096;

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

}  // namespace

int main(int argc, char** argv) {
  const bool huge = argc > 1 && std::strcmp(argv[1], "huge-pages") == 0;
  const std::clock_t start = std::clock();
  huge ? hugePages() : blocks4KiB();
  const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  std::printf("%s %.3f\n", huge ? "huge-pages" : "4KiB-blocks", seconds);
}
