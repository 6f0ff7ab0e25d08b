#pragma once

// Where the memory of trie nodes comes from. A build, and the read of a whole payload of 64 KiB or
// more, cut their nodes from a NodeArena: blocks that double from 64 KiB to 64 MiB, those of 2 MiB
// and more mapped on huge-page boundaries with transparent huge pages requested, so that a tree of
// a gigabyte of nodes takes a few dozen mappings rather than a million allocations, and its nodes
// lie in sequence. Every other node (one of a smaller payload or read by a per-level reader, one
// made by a single-row insertion or by a caller) has an allocation of its own.
//
// One word before each node names the block that holds it, or is null for a node of its own
// allocation, so that deleting a node works alike for both. A block counts the nodes cut from
// it and is released with its last node, so trees may be destroyed, and may hand subtrees to
// each other, in any order and on any thread. A released block of up to 8 MiB is kept, one
// per size, for the next build.

#include <cstddef>
#include <cstring>

namespace keldrix::core::detail {

struct ArenaBlock;

class NodeArena {
 public:
  NodeArena() = default;
  // The arena's nodes outlive it; each block is released with its last node.
  ~NodeArena();
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;

  // Memory for one node of `size` bytes, a multiple of 8.
  void* allocate(std::size_t size) {
    const std::size_t need = kPrefixBytes + size;
    if (static_cast<std::size_t>(end_ - next_) < need) openBlock(need);
    char* at = next_;
    next_ += need;
    ++nodes_;
    std::memcpy(at, &block_, sizeof block_);
    return at + kPrefixBytes;
  }

  static constexpr std::size_t kPrefixBytes = sizeof(ArenaBlock*);
  // The size of an arena's first block: the least memory a tree cut from an arena holds.
  static constexpr std::size_t kFirstBlockBytes = std::size_t{64} << 10;

 private:
  void openBlock(std::size_t need);
  void closeBlock() noexcept;

  ArenaBlock* block_ = nullptr;
  char* next_ = nullptr;
  char* end_ = nullptr;
  std::size_t nodes_ = 0;  // cut from the current block
  unsigned nextSize_ = 0;  // of the next block: blocks double in size
};

// A node's allocation of its own, and the release of any node.
void* allocateOwnNode(std::size_t size);
void releaseNode(void* node) noexcept;

// The allocation functions of every node type: `new Node()` allocates on its own,
// `new (arena) Node()` cuts the node from the arena, and delete releases either.
struct NodeAllocation {
  static void* operator new(std::size_t size) { return allocateOwnNode(size); }
  static void* operator new(std::size_t size, NodeArena& arena) { return arena.allocate(size); }
  static void operator delete(void* node) noexcept { releaseNode(node); }
  static void operator delete(void* node, NodeArena&) noexcept { releaseNode(node); }
};

}  // namespace keldrix::core::detail
