#pragma once

// The node shapes every configuration is made of. A trie level is either an inner node
// (presence bits, one u32 count and one owning child pointer per slot) or a leaf (counts,
// with or without presence bits). Nodes are created zero-filled and own their children;
// destroying a node frees its subtree, highest slot first.
//
// Nodes take their memory through NodeAllocation: a build cuts them from its arena, any other
// node has an allocation of its own (see NodeArena.hpp); either is freed by delete.
//
// Each node type's byte charge, the amount a build adds to its running total when it creates
// the node, is the node's size on a 64-bit target: presence bytes, 4 bytes per count and 8
// per child pointer. The configurations static_assert their charges against sizeof.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "trie/NodeArena.hpp"

namespace keldrix::core::detail {

template <std::size_t Slots>
class PresenceBits {
 public:
  static constexpr std::size_t kWords = (Slots + 63) / 64;
  using Words = std::array<std::uint64_t, kWords>;

  bool test(std::size_t slot) const noexcept { return (words_[slot >> 6] >> (slot & 63)) & 1u; }
  void set(std::size_t slot) noexcept { words_[slot >> 6] |= std::uint64_t{1} << (slot & 63); }
  std::size_t count() const noexcept {
    std::size_t total = 0;
    for (std::uint64_t word : words_) total += static_cast<std::size_t>(std::popcount(word));
    return total;
  }
  const Words& words() const noexcept { return words_; }
  Words& words() noexcept { return words_; }

 private:
  Words words_{};
};

template <std::size_t Slots, class ChildNode>
struct InnerNode : NodeAllocation {
  static constexpr std::size_t kSlots = Slots;
  using Child = ChildNode;

  PresenceBits<Slots> presence;
  std::array<std::uint32_t, Slots> counts{};
  std::array<std::unique_ptr<Child>, Slots> children{};
};

// A leaf without presence bits holds a slot exactly when its count is non-zero.
template <std::size_t Slots, bool WithPresence>
struct LeafNode : NodeAllocation {
  static constexpr std::size_t kSlots = Slots;
  std::array<std::uint32_t, Slots> counts{};
};

template <std::size_t Slots>
struct LeafNode<Slots, true> : NodeAllocation {
  static constexpr std::size_t kSlots = Slots;
  PresenceBits<Slots> presence;
  std::array<std::uint32_t, Slots> counts{};
};

template <class Node>
concept HasChildren = requires { typename Node::Child; };

template <class Node>
concept HasPresence = requires(Node node) { node.presence; };

// Calls visit(slot) for every set bit of the words, in ascending order.
template <std::size_t N, class Visit>
void forEachSetBit(const std::array<std::uint64_t, N>& words, Visit&& visit) {
  for (std::size_t w = 0; w < N; ++w) {
    for (std::uint64_t bits = words[w]; bits != 0; bits &= bits - 1) {
      visit(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
    }
  }
}

// The presence words of counts: bit s set where counts[s] is non-zero. Sixteen counts at a
// time are compared with zero and their sixteen results gathered into one mask, each word
// built in a register.
template <std::size_t Slots>
typename PresenceBits<Slots>::Words presenceOfCounts(const std::array<std::uint32_t, Slots>& counts) {
  typename PresenceBits<Slots>::Words words{};
#if defined(__SSE2__)
  static_assert(Slots % 16 == 0);
  const __m128i zero = _mm_setzero_si128();
  const auto isZero = [&](std::size_t slot) {
    return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(counts.data() + slot)), zero);
  };
  for (std::size_t w = 0; w < words.size(); ++w) {
    std::uint64_t word = 0;
    for (std::size_t group = 0; group < 64 && w * 64 + group < Slots; group += 16) {
      const std::size_t slot = w * 64 + group;
      const __m128i zeros = _mm_packs_epi16(_mm_packs_epi32(isZero(slot), isZero(slot + 4)),
                                            _mm_packs_epi32(isZero(slot + 8), isZero(slot + 12)));
      word |= std::uint64_t{~static_cast<unsigned>(_mm_movemask_epi8(zeros)) & 0xFFFFu} << group;
    }
    words[w] = word;
  }
#else
  for (std::size_t slot = 0; slot < Slots; ++slot) words[slot >> 6] |= std::uint64_t{counts[slot] != 0} << (slot & 63);
#endif
  return words;
}

template <class Node>
typename PresenceBits<Node::kSlots>::Words presenceWords(const Node& node) {
  if constexpr (HasPresence<Node>) {
    return node.presence.words();
  } else {
    return presenceOfCounts(node.counts);
  }
}

// Starts on its way to the cache what a walk reads of a node past its first line: a leaf's
// every line, an inner node's lines of child pointers that its presence bits (read here)
// name.
template <class Node>
[[gnu::always_inline]] inline void prefetchInside(const Node& node) {
  if constexpr (HasChildren<Node>) {
    constexpr std::size_t kPerLine = 64 / sizeof(node.children[0]);
    const auto& words = node.presence.words();
    for (std::size_t first = 0; first < Node::kSlots; first += kPerLine) {
      if ((words[first / 64] >> (first % 64)) & ((std::uint64_t{1} << kPerLine) - 1)) {
        __builtin_prefetch(&node.children[first]);
        __builtin_prefetch(&node.children[first + kPerLine - 1]);
      }
    }
  } else {
    const auto first = reinterpret_cast<std::uintptr_t>(&node);
    for (std::uintptr_t line = (first | 63) + 1; line < first + sizeof(Node); line += 64) {
      __builtin_prefetch(reinterpret_cast<const void*>(line));
    }
  }
}

// Calls visit(slot) for every present slot of an inner node, in ascending order, for a walk
// of a tree far larger than the cache (its sums, its records). The first line of every child
// is started on its way to the cache at once, and the inside of the next child while the walk
// is in one, so that the walk finds its nodes arriving together rather than waits for each.
template <class Node, class Visit>
void forEachChildAhead(const Node& node, Visit&& visit) {
  std::array<std::uint16_t, Node::kSlots> slots;
  std::size_t present = 0;
  forEachSetBit(node.presence.words(), [&](std::size_t slot) {
    if (const auto* child = node.children[slot].get()) __builtin_prefetch(child);
    slots[present++] = static_cast<std::uint16_t>(slot);
  });
  for (std::size_t k = 0; k < present; ++k) {
    if (k + 1 < present) {
      if (const auto* next = node.children[slots[k + 1]].get()) prefetchInside(*next);
    }
    visit(slots[k]);
  }
}

// Frees a node whose children are freed already, without the destructor's walk of its child
// pointers, null by now: a cold walk, when the node is one of a large tree freed as it is
// written. Ending the node's life so is sound because that walk is all its destructor does.
template <class Node>
void releaseEmptied(std::unique_ptr<Node>& node) noexcept {
  Node::operator delete(node.release());
}

template <class Node>
std::uint64_t countSum(const Node& node) {
  std::uint64_t total = 0;
  for (std::uint32_t count : node.counts) total += count;
  return total;
}

}  // namespace keldrix::core::detail
