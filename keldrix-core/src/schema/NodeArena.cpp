#include "schema/NodeArena.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace keldrix::core::detail {

namespace {

constexpr std::size_t kFirstBlockBytes = std::size_t{64} << 10;
constexpr std::size_t kLargestBlockBytes = std::size_t{64} << 20;
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// While its arena cuts nodes from a block, the block holds this many more than its nodes, so
// that deleting one of them cannot release it; closing the block gives the surplus back.
constexpr std::size_t kOpenHold = std::size_t{1} << 62;

// A block starts with its ArenaBlock, on a line of its own.
constexpr std::size_t kHeaderBytes = 64;

}  // namespace

struct ArenaBlock {
  std::atomic<std::size_t> holds{kOpenHold};
  void* memory;
  std::size_t bytes;  // of the mapping; 0 for a block from the heap
};

namespace {

void freeBlock(ArenaBlock* block) noexcept {
  void* memory = block->memory;
  const std::size_t bytes = block->bytes;
  block->~ArenaBlock();
  if (bytes == 0) {
    std::free(memory);
  } else {
    munmap(memory, bytes);
  }
}

void dropHolds(ArenaBlock* block, std::size_t holds) noexcept {
  if (block->holds.fetch_sub(holds, std::memory_order_acq_rel) == holds) freeBlock(block);
}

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

}  // namespace

static_assert(sizeof(ArenaBlock) <= kHeaderBytes);

NodeArena::~NodeArena() { closeBlock(); }

void NodeArena::closeBlock() noexcept {
  if (block_ != nullptr) dropHolds(block_, kOpenHold - nodes_);
  block_ = nullptr;
  next_ = end_ = nullptr;
  nodes_ = 0;
}

void NodeArena::openBlock(std::size_t need) {
  closeBlock();
  const std::size_t bytes = std::max(std::max(nextBlockBytes_, kFirstBlockBytes), kHeaderBytes + need);
  nextBlockBytes_ = std::min(bytes * 2, kLargestBlockBytes);
  const bool mapped = bytes >= kHugePageBytes;
  const std::size_t size = mapped ? (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1) : bytes;
  void* memory = mapped ? mapHugePageAligned(size) : std::malloc(size);
  if (memory == nullptr) throw std::bad_alloc();
  block_ = new (memory) ArenaBlock{};
  block_->memory = memory;
  block_->bytes = mapped ? size : 0;
  next_ = static_cast<char*>(memory) + kHeaderBytes;
  end_ = static_cast<char*>(memory) + size;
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
