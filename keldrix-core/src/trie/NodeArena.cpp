#include "trie/NodeArena.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace keldrix::core::detail {

namespace {

// Block sizes double from the first to the largest; those from the huge page up are mapped.
constexpr unsigned kBlockSizes = 11;
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
constexpr std::size_t blockBytes(unsigned size) { return NodeArena::kFirstBlockBytes << size; }

// A released block of one of the smaller sizes is kept, one per size, for the next build: a
// small build then cuts its nodes from memory it already touched, as allocations of their
// own would reuse the heap's.
constexpr unsigned kSparedSizes = 8;  // up to 8 MiB
std::atomic<ArenaBlock*> spareBlocks[kSparedSizes];

// While its arena cuts nodes from a block, the block holds this many more than its nodes, so
// that deleting one of them cannot release it; closing the block gives the surplus back.
constexpr std::size_t kOpenHold = std::size_t{1} << 62;

// A block starts with its ArenaBlock, on a line of its own.
constexpr std::size_t kHeaderBytes = 64;

}  // namespace

struct ArenaBlock {
  std::atomic<std::size_t> holds{kOpenHold};
  unsigned size;
};

static_assert(sizeof(ArenaBlock) <= kHeaderBytes);
static_assert(blockBytes(kBlockSizes - 1) == std::size_t{64} << 20);

namespace {

// A mapping of `bytes` (a multiple of the huge page) that starts on a huge-page boundary, so
// that the kernel can back all of it with huge pages.
void* mapHugePageAligned(std::size_t bytes) {
  const std::size_t padded = bytes + kHugePageBytes;
  void* mapped = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  if (const std::uintptr_t tail = start + padded - (aligned + bytes); tail > 0) {
    munmap(reinterpret_cast<void*>(aligned + bytes), tail);
  }
  void* memory = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  madvise(memory, bytes, MADV_HUGEPAGE);  // advice only: without huge pages the block still works
#endif
  return memory;
}

ArenaBlock* newBlock(unsigned size) {
  if (size < kSparedSizes) {
    if (ArenaBlock* spare = spareBlocks[size].exchange(nullptr, std::memory_order_acquire)) {
      spare->holds.store(kOpenHold, std::memory_order_relaxed);
      return spare;
    }
  }
  const std::size_t bytes = blockBytes(size);
  void* memory = bytes >= kHugePageBytes ? mapHugePageAligned(bytes) : std::malloc(bytes);
  if (memory == nullptr) throw std::bad_alloc();
  auto* block = new (memory) ArenaBlock{};
  block->size = size;
  return block;
}

void freeBlock(ArenaBlock* block) noexcept {
  if (block->size < kSparedSizes) {
    block = spareBlocks[block->size].exchange(block, std::memory_order_acq_rel);
    if (block == nullptr) return;
  }
  const std::size_t bytes = blockBytes(block->size);
  block->~ArenaBlock();
  if (bytes >= kHugePageBytes) {
    munmap(block, bytes);
  } else {
    std::free(block);
  }
}

void dropHolds(ArenaBlock* block, std::size_t holds) noexcept {
  if (block->holds.fetch_sub(holds, std::memory_order_acq_rel) == holds) freeBlock(block);
}

}  // namespace

NodeArena::~NodeArena() { closeBlock(); }

void NodeArena::closeBlock() noexcept {
  if (block_ != nullptr) dropHolds(block_, kOpenHold - nodes_);
  block_ = nullptr;
  next_ = end_ = nullptr;
  nodes_ = 0;
}

void NodeArena::openBlock(std::size_t need) {
  closeBlock();
  const unsigned size = nextSize_;
  if (kHeaderBytes + need > blockBytes(size)) throw std::bad_alloc();  // no node comes near 64 KiB
  block_ = newBlock(size);
  nextSize_ = std::min(size + 1, kBlockSizes - 1);
  next_ = reinterpret_cast<char*>(block_) + kHeaderBytes;
  end_ = reinterpret_cast<char*>(block_) + blockBytes(size);
}

void* allocateOwnNode(std::size_t size) {
  void* memory = std::malloc(NodeArena::kPrefixBytes + size);
  if (memory == nullptr) throw std::bad_alloc();
  ArenaBlock* none = nullptr;
  std::memcpy(memory, &none, sizeof none);
  return static_cast<char*>(memory) + NodeArena::kPrefixBytes;
}

void releaseNode(void* node) noexcept {
  if (node == nullptr) return;
  char* at = static_cast<char*>(node) - NodeArena::kPrefixBytes;
  ArenaBlock* block;
  std::memcpy(&block, at, sizeof block);
  if (block == nullptr) {
    std::free(at);
  } else {
    dropHolds(block, 1);
  }
}

}  // namespace keldrix::core::detail
