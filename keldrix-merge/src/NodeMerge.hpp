#pragma once

// Merging nodes held in memory: the named node mergers of the strategies and the root merge
// read from two buffers. The streaming merge itself holds no nodes (detail/RecordStream.hpp).

#include <bit>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "detail/RecordStream.hpp"
#include "trie/TrieNode.hpp"

namespace keldrix::merge::detail {

// The second node added into the first: counts summed slot by slot, presence bits ORed and,
// where both nodes hold a child under a slot, the children merged the same way (a child of
// the second alone is taken over). A null node gives the other. Throws std::runtime_error
// "Merged count exceeds 4294967295" when a sum passes 2^32 - 1.
template <class Node>
std::unique_ptr<Node> mergeNodes(std::unique_ptr<Node> first, std::unique_ptr<Node> second) {
  if (!first) return second;
  if (!second) return first;
  for (std::size_t slot = 0; slot < Node::kSlots; ++slot) {
    first->counts[slot] = addCounts(first->counts[slot], second->counts[slot]);
  }
  if constexpr (core::detail::HasPresence<Node>) {
    auto& words = first->presence.words();
    for (std::size_t w = 0; w < words.size(); ++w) words[w] |= second->presence.words()[w];
  }
  if constexpr (core::detail::HasChildren<Node>) {
    for (std::size_t slot = 0; slot < Node::kSlots; ++slot) {
      first->children[slot] = mergeNodes(std::move(first->children[slot]), std::move(second->children[slot]));
    }
  }
  return first;
}

}  // namespace keldrix::merge::detail

namespace keldrix::merge {

// The merged root record of two buffers whose root records stand at the cursors: a root
// without children whose presence is the union and whose counts are the sums. Fills each
// input's root presence bits and moves both cursors past the root records. Throws
// std::runtime_error with the reason when a root record does not read, and when a sum
// passes 2^32 - 1.
template <class Root, std::size_t N>
std::unique_ptr<Root> Root_merge(const std::vector<char>& buffer1, const std::vector<char>& buffer2,
                                 std::uint64_t& cursor1, std::uint64_t& cursor2, std::bitset<N>& presence1,
                                 std::bitset<N>& presence2) {
  static_assert(N == Root::kSlots, "the fan-out is the root's number of slots");
  constexpr std::size_t kWords = core::detail::PresenceBits<N>::kWords;
  constexpr auto kSlotBits = static_cast<unsigned>(std::bit_width(N - 1));
  detail::Input first{core::serdes::PayloadCursor(buffer1, cursor1), 1};
  detail::Input second{core::serdes::PayloadCursor(buffer2, cursor2), 2};
  detail::Record<kWords> firstRecord;
  detail::Record<kWords> secondRecord;
  try {
    detail::readRecord(first, kSlotBits, firstRecord);
    detail::readRecord(second, kSlotBits, secondRecord);
  } catch (const detail::InputStop& stop) {
    throw std::runtime_error((stop.number == 1 ? first : second).cursor.failure());
  }
  auto root = std::make_unique<Root>();
  presence1.reset();
  presence2.reset();
  detail::forEachUnionSlot(firstRecord, secondRecord, [&](std::size_t slot, std::uint32_t a, std::uint32_t b) {
    presence1[slot] = a != 0;
    presence2[slot] = b != 0;
    root->presence.set(slot);
    root->counts[slot] = detail::addCounts(a, b);
  });
  cursor1 = first.cursor.offset();
  cursor2 = second.cursor.offset();
  return root;
}

template <class Root, std::size_t N>
std::unique_ptr<Root> Root_merge_TLE(const std::vector<char>& buffer1, const std::vector<char>& buffer2,
                                     std::uint64_t& cursor1, std::uint64_t& cursor2, std::bitset<N>& presence1,
                                     std::bitset<N>& presence2) {
  return Root_merge<Root, N>(buffer1, buffer2, cursor1, cursor2, presence1, presence2);
}

}  // namespace keldrix::merge
