#pragma once

// Node records of every configuration, written and read by one walk.
//
// A record is the node's presence bitmap (whole little-endian u64 words; for a leaf without
// presence bits, bit s set where count s is non-zero), then the counts block of its
// non-zero counts. Children follow depth-first in ascending slot order: a record is
// followed by the subtree of each present slot that has a child. The record format marks no
// children, so the reader knows the depth under each slot from the trie's shape: 1-D tries
// have one path, multi-dimensional tries one path per number of active dimensions of a root
// slot (from the slot's TLE index).
//
// Readers never trust a record: a node is allocated only once its whole record is known to
// be in the buffer, and a presence bit beyond the level's slots, a present slot whose count
// is 0, or a count that differs from the sum of its child's counts is a corrupt record.
// Any failure gives no tree at all.

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <memory>
#include <vector>

#include "common/Classification.hpp"
#include "common/Header.hpp"
#include "trie/PayloadCursor.hpp"
#include "trie/RecordBlocks.hpp"
#include "trie/ShapeCode.hpp"
#include "trie/TriePath.hpp"

namespace keldrix::core::serdes::detail {

using core::detail::countSum;
using core::detail::forEachSetBit;
using core::detail::HasChildren;
using core::detail::HasPresence;
using core::detail::LevelPath;
using core::detail::NodeArena;

// A record of the given presence words and counts: the bitmap, then the counts of the present
// slots; a node's present slots are exactly its non-zero counts, so only they are visited.
// Returns the sum of the counts.
template <std::size_t Words, std::size_t Slots>
std::uint64_t appendRecordOf(std::vector<char>& out, const std::array<std::uint64_t, Words>& words,
                             const std::array<std::uint32_t, Slots>& counts) {
  std::uint32_t largest = 0;
  std::uint64_t sum = 0;
  std::size_t present = 0;
  forEachSetBit(words, [&](std::size_t slot) {
    largest = std::max(largest, counts[slot]);
    sum += counts[slot];
    ++present;
  });
  appendBitmapWords(out, words.data(), Words);
  const unsigned width = countWidth(largest);
  const std::size_t start = out.size();
  out.resize(start + countsBlockBytes(present, width));
  CountPacker packer(out.data() + start, width);
  forEachSetBit(words, [&](std::size_t slot) { packer.add(counts[slot]); });
  packer.finish();
  return sum;
}

template <class Node>
void appendRecord(std::vector<char>& out, const Node& node) {
  appendRecordOf(out, core::detail::presenceWords(node), node.counts);
}

// A node's record, then its children's subtrees.
template <class Node>
void appendSubtree(std::vector<char>& out, const Node& node) {
  appendRecord(out, node);
  if constexpr (HasChildren<Node>) {
    core::detail::forEachChildAhead(node, [&](std::size_t slot) {
      if (const auto* child = node.children[slot].get()) appendSubtree(out, *child);
    });
  }
}

// Root record, every subtree, end marker.
template <class Root>
void appendPayload(std::vector<char>& out, const Root& root) {
  appendSubtree(out, root);
  appendEndMarker(out);
}

// The subtree of a node on level `Level` of a counted tree, whose counts above the path's last
// level are not yet summed (see ShapeBuild::count); returns the sum of the node's counts. The
// subtree of each child is written first, its sum becoming the node's count of the slot, and
// the child freed; the node's record then goes in front of them, through `record`. So each
// last-level node is read once, for its sum and its record together, and a tree far larger
// than the cache is walked once rather than twice; the bytes moved to make room are those
// of the subtree's records, a fraction of its nodes'.
template <class Shape, unsigned Active, unsigned Level, class Node>
std::uint64_t appendCountedSubtree(std::vector<char>& out, std::vector<char>& record, Node& node) {
  constexpr LevelPath kPath = core::detail::pathOf<Shape, Active>();
  if constexpr (Level + 1 < kPath.depth) {
    const auto start = static_cast<std::ptrdiff_t>(out.size());
    std::uint64_t total = 0;
    core::detail::forEachChildAhead(node, [&](std::size_t slot) {
      auto& child = node.children[slot];
      const std::uint64_t sum = appendCountedSubtree<Shape, Active, Level + 1>(out, record, *child);
      node.counts[slot] = static_cast<std::uint32_t>(sum);
      total += node.counts[slot];
      core::detail::releaseEmptied(child);
    });
    record.clear();
    appendRecord(record, node);
    out.insert(out.begin() + start, record.begin(), record.end());
    return total;
  } else {
    // A bulk count leaves the last level's presence bits unset: its counts tell them.
    return appendRecordOf(out, core::detail::presenceOfCounts(node.counts), node.counts);
  }
}

// The payload of a counted tree: root record, every subtree, end marker. A multi-dimensional
// root holds its own counts, so its record comes first and each root slot's subtree follows
// on the path of its active dimensions.
template <class Shape>
void appendCountedPayload(std::vector<char>& out, typename Shape::Root& root) {
  std::vector<char> record;
  if constexpr (Shape::kDims == 1) {
    appendCountedSubtree<Shape, 1, 0>(out, record, root);
  } else {
    root.presence.words() = core::detail::presenceOfCounts(root.counts);
    appendRecord(out, root);
    core::detail::forEachChildAhead(root, [&](std::size_t slot) {
      auto& child = root.children[slot];
      if (!child) return;
      core::detail::withSlotPath<Shape>(slot, [&]<unsigned Active, unsigned Level>() {
        appendCountedSubtree<Shape, Active, Level>(out, record, *child);
      });
      core::detail::releaseEmptied(child);
    });
  }
  appendEndMarker(out);
}

template <std::size_t N>
bool anyBitFrom(const std::array<std::uint64_t, N>& words, std::size_t first) {
  for (std::size_t w = first / 64; w < N; ++w) {
    const std::uint64_t from = w == first / 64 ? ~std::uint64_t{0} << (first % 64) : ~std::uint64_t{0};
    if (words[w] & from) return true;
  }
  return false;
}

// One record's presence bitmap and counts block, checked and consumed but not yet decoded:
// what a node is made from, and what a consumer that builds no node (the merge) reads.
template <std::size_t Words>
struct RecordView {
  std::array<std::uint64_t, Words> words;
  PackedCounts counts;
  std::size_t present;
};

// Reads one record's bitmap and counts block; `slotBits` bounds the slots the level may use.
template <std::size_t Words>
std::optional<RecordView<Words>> readRecordView(PayloadCursor& in, unsigned slotBits) {
  std::array<std::uint64_t, Words> words;
  if (!readBitmapWords(in, words.data(), words.size())) return std::nullopt;
  const std::size_t usable = std::size_t{1} << slotBits;
  if (usable < words.size() * 64 && anyBitFrom(words, usable)) {
    KELDRIX_READ_FAIL(in, "Corrupt node record: presence bit beyond the level's {} slots", usable);
    return std::nullopt;
  }
  std::size_t present = 0;
  for (std::uint64_t word : words) present += static_cast<std::size_t>(std::popcount(word));
  const auto block = readCountsBlock(in, present);
  if (!block) return std::nullopt;
  return RecordView<Words>{words, *block, present};
}

// Decodes the counts of the view's present slots in slot order, calling put(index, slot,
// count) for each, index counting the present slots from 0. False, with the failure noted,
// when a present slot's count is 0: no writer stores one.
template <std::size_t Words, class Put>
bool decodeCounts(PayloadCursor& in, const RecordView<Words>& view, Put&& put) {
  // A local decoder stays in registers: the stores of `put` could alias the view's.
  PackedCounts decoder = view.counts;
  std::size_t index = 0;
  bool anyZero = false;
  forEachSetBit(view.words, [&](std::size_t slot) {
    const std::uint32_t count = decoder.next();
    anyZero |= count == 0;
    put(index++, slot, count);
  });
  if (!anyZero) return true;
  PackedCounts again = view.counts;
  std::optional<std::size_t> zeroSlot;
  forEachSetBit(view.words, [&](std::size_t slot) {
    if (again.next() == 0 && !zeroSlot) zeroSlot = slot;
  });
  KELDRIX_READ_FAIL(in, "Corrupt node record: present slot {} has count 0", *zeroSlot);
  return false;
}

// Decodes the counts of the view's present slots, in slot order, into counts[0 .. present).
template <std::size_t Words>
bool decodeCounts(PayloadCursor& in, const RecordView<Words>& view, std::uint32_t* counts) {
  const auto put = [counts](std::size_t index, std::size_t, std::uint32_t count) { counts[index] = count; };
  return decodeCounts(in, view, put);
}

// One record read and decoded without a node: its presence words, the counts of its present
// slots in slot order followed by a 0, how many they are and their sum. What the consumers
// that build no tree (the merge, the bin walk of a buffer) hold of a record while they walk
// below it.
template <std::size_t Words>
struct DecodedRecord {
  std::array<std::uint64_t, Words> presence;
  std::array<std::uint32_t, Words * 64 + 1> counts;
  std::size_t present = 0;
  std::uint64_t sum = 0;

  // Reads the record at the cursor; false, with the failure noted, when it is short or corrupt.
  bool read(PayloadCursor& in, unsigned slotBits) {
    auto view = readRecordView<Words>(in, slotBits);
    if (!view || !decodeCounts(in, *view, counts.data())) return false;
    presence = view->words;
    present = view->present;
    counts[present] = 0;
    sum = 0;
    for (std::size_t i = 0; i < present; ++i) sum += counts[i];
    return true;
  }
};

// A present slot's child record must follow.
inline bool childRecordFollows(PayloadCursor& in) {
  if (in.atEnd()) {
    KELDRIX_READ_FAIL(in, "Buffer underflow when attempting to deserialize children.");
    return false;
  }
  return true;
}

// A slot counts every value below it: its count equals the sum of its child's counts.
inline bool childSumMatches(PayloadCursor& in, std::size_t slot, std::uint32_t expected, std::uint64_t sum) {
  if (sum != expected) {
    KELDRIX_READ_FAIL(in, "Corrupt node record: count {} of slot {} differs from the sum {} of its child's counts",
                      expected, slot, sum);
    return false;
  }
  return true;
}

// One node record; `slotBits` bounds the slots the level may use. The node is cut from the
// arena when one is given.
template <class Node>
std::unique_ptr<Node> readRecord(PayloadCursor& in, unsigned slotBits, NodeArena* arena) {
  auto view = readRecordView<core::detail::PresenceBits<Node::kSlots>::kWords>(in, slotBits);
  if (!view) return nullptr;
  auto node = core::detail::makeNode<Node>(arena);
  const auto put = [&counts = node->counts](std::size_t, std::size_t slot, std::uint32_t count) {
    counts[slot] = count;
  };
  if (!decodeCounts(in, *view, put)) return nullptr;
  if constexpr (HasPresence<Node>) node->presence.words() = view->words;
  return node;
}

template <class Node>
std::unique_ptr<Node> readSubtree(PayloadCursor& in, const LevelPath& path, unsigned level, bool recurse,
                                  NodeArena* arena);

// The subtree under a present slot whose count is `expected`.
template <class Node>
std::unique_ptr<Node> readChild(PayloadCursor& in, const LevelPath& path, unsigned level, std::size_t slot,
                                std::uint32_t expected, NodeArena* arena) {
  if (!childRecordFollows(in)) return nullptr;
  auto child = readSubtree<Node>(in, path, level, true, arena);
  if (!child) {
    KELDRIX_READ_FAIL(in, "Deserialization of child node failed at index {}", slot);
    return nullptr;
  }
  if (!childSumMatches(in, slot, expected, countSum(*child))) return nullptr;
  return child;
}

template <class Node>
std::unique_ptr<Node> readSubtree(PayloadCursor& in, const LevelPath& path, unsigned level, bool recurse,
                                  NodeArena* arena) {
  auto node = readRecord<Node>(in, path.slices[level].width, arena);
  if (!node) return nullptr;
  if constexpr (HasChildren<Node>) {
    if (recurse && level + 1 < path.depth) {
      bool complete = true;
      forEachSetBit(node->presence.words(), [&](std::size_t slot) {
        if (!complete) return;
        node->children[slot] =
            readChild<typename Node::Child>(in, path, level + 1, slot, node->counts[slot], arena);
        complete = node->children[slot] != nullptr;
      });
      if (!complete) return nullptr;
    }
  }
  return node;
}

// A whole payload: the root record, the subtree of every present root slot on the path the
// slot selects (a TLE slot without active dimensions has none), then the end marker.
template <class Shape>
std::unique_ptr<typename Shape::Root> readRootAndSubtrees(PayloadCursor& in, NodeArena* arena) {
  using Root = typename Shape::Root;
  auto root = readRecord<Root>(in, core::detail::rootSlotBits<Shape>(), arena);
  if (!root) return nullptr;
  bool complete = true;
  forEachSetBit(root->presence.words(), [&](std::size_t slot) {
    if (!complete) return;
    core::detail::withSlotPath<Shape>(slot, [&]<unsigned Active, unsigned Level>() {
      root->children[slot] = readChild<typename Root::Child>(in, core::detail::pathOf<Shape, Active>(), Level, slot,
                                                             root->counts[slot], arena);
      complete = root->children[slot] != nullptr;
    });
  });
  if (!complete) return nullptr;
  if (!readEndMarker(in)) {
    if constexpr (Shape::kReportsMissingEndMarker) {
      KELDRIX_LOG_ERROR("NODE DESERIALIZATION ERROR : End marker not found at expected position.");
    }
    return nullptr;
  }
  return root;
}

// A whole payload's nodes are cut from one arena, in sequence in memory and without an
// allocation each, once the payload is as large as the arena's first block; the nodes of a
// smaller payload are allocated one by one, so that a small tree does not hold a whole block.
template <class Shape>
std::unique_ptr<typename Shape::Root> readPayload(PayloadCursor& in) {
  if (in.remaining() < NodeArena::kFirstBlockBytes) return readRootAndSubtrees<Shape>(in, nullptr);
  NodeArena arena;
  return readRootAndSubtrees<Shape>(in, &arena);
}

}  // namespace keldrix::core::serdes::detail

namespace keldrix::core::serdes::detail {

// The entry points behind the per-configuration writer and reader names.

// Root record; with recurse set, every subtree and the end marker too.
template <class Root>
void writeRoot(const Root& root, std::vector<char>& out, bool recurse) {
  if (recurse) {
    appendPayload(out, root);
  } else {
    appendRecord(out, root);
  }
}

// One level record; with recurse set, its subtree too (never an end marker).
template <class Node>
void writeLevel(const Node& node, std::vector<char>& out, bool recurse) {
  if (recurse) {
    appendSubtree(out, node);
  } else {
    appendRecord(out, node);
  }
}

// One record at `level` of `path` and, with recurse set, its subtree. On failure the offset
// is left where it was.
template <class Node>
std::unique_ptr<Node> readLevel(const std::vector<char>& buffer, std::uint64_t& offset, const LevelPath& path,
                                unsigned level, bool recurse) {
  PayloadCursor in(buffer, offset);
  auto node = readSubtree<Node>(in, path, level, recurse, nullptr);
  if (node) offset = in.offset();
  return node;
}

// A whole payload at the offset, end marker included; on failure the offset is left where it was.
template <class Shape>
std::unique_ptr<typename Shape::Root> readWholePayload(const std::vector<char>& buffer, std::uint64_t& offset) {
  PayloadCursor in(buffer, offset);
  auto root = core::detail::ShapeRecords<Shape>::read(in);
  if (root) offset = in.offset();
  return root;
}

// A whole buffer of the shape's configuration: the header (its errors propagate; a buffer of
// another configuration is refused), then the payload. No payload bytes, or a payload that
// does not read, give an empty root beside the header.
template <class Shape>
std::pair<std::unique_ptr<typename Shape::Root>, common::KeldrixHeader> processBufferAs(
    const std::vector<char>& buffer, const char* function) {
  auto header = common::deserializeHeader(buffer);
  if (header.config != Shape::kWire) {
    throw std::runtime_error(std::string(function) + ": buffer holds configuration " +
                             common::wireText(static_cast<std::uint8_t>(header.config)) + ", not " +
                             common::wireText(static_cast<std::uint8_t>(Shape::kWire)));
  }
  if (header.header_length >= buffer.size()) {
    if constexpr (Shape::kDims == 1) {
      KELDRIX_LOG_ERROR("Insufficient buffer size for trie data.");
    } else {
      KELDRIX_LOG_ERROR("Deserialization failed. Offset is out of bounds.");
    }
    return {nullptr, header};
  }
  std::uint64_t offset = header.header_length;
  auto root = readWholePayload<Shape>(buffer, offset);
  if (!root && Shape::kDims == 1) KELDRIX_LOG_ERROR("Deserialization resulted in a null root node.");
  return {std::move(root), header};
}

}  // namespace keldrix::core::serdes::detail

namespace keldrix::core::serdes::detail {

// One record at `level` of a multi-dimensional trie, below a root slot with `active` active
// dimensions, and with recurse set its subtree. A level that does not lie on that path
// reads nothing.
template <class Shape, class Node>
std::unique_ptr<Node> readTleLevel(const std::vector<char>& buffer, std::uint64_t& offset, int active, unsigned level,
                                   bool recurse) {
  if (active < 1 || active > static_cast<int>(Shape::kDims) || level >= Shape::kPaths[active].depth) {
    KELDRIX_LOG_ERROR("No level {} below a root slot with {} active dimensions", level, active);
    return nullptr;
  }
  return readLevel<Node>(buffer, offset, Shape::kPaths[active], level, recurse);
}

}  // namespace keldrix::core::serdes::detail
