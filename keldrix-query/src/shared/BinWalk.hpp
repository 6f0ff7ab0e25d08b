#pragma once

// The one walk over the populated bins of a trie, for every configuration and every consumer,
// and the lookup of one bin by its key.
//
// A bin's key is rebuilt from the slots of its path, the inverse of the insertion's slot
// arithmetic: the level path of the shape (one for a 1-D trie, one per number of active
// dimensions below a TLE root) says which key bits each level's slot holds. A 1-D bin is
// visited as (key, count). A multi-dimensional bin is visited as a TleBin: its root slot, the
// interleaved key split back into one 10-bit key per active axis, and its count; a root slot
// whose dimensions are all special is one bin with its root count.
//
// The walk reads either a tree (TreeLevel) or the node records of a buffer in the order the
// writer put them (RecordLevel), without building a tree; records are read through one
// cursor, checked as the reader checks them, and a corrupt or short record throws. Bins are
// visited in ascending root slot, then ascending key.

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "common/BitCodec.hpp"
#include "common/Classification.hpp"
#include "trie/TriePath.hpp"
#include "trie/TrieRecords.hpp"

namespace keldrix::query::detail {

// The shapes whose bins the walk lists: the 1-D ones and the Precise multi-dimensional ones,
// whose interleaved keys split generically (the 2DxF pair layout does not).
template <class Shape>
constexpr bool walksBins() {
  if constexpr (Shape::kDims == 1) {
    return true;
  } else {
    return std::is_same_v<typename Shape::KeyHalves, core::detail::PreciseHalves>;
  }
}

template <unsigned Dims>
struct TleBin {
  std::uint32_t slot = 0;                  // TLE root index, first dimension in the highest bits
  std::array<std::uint32_t, Dims> keys{};  // the 10-bit key of each active axis, 0 on a special axis
  std::uint32_t count = 0;
};

template <class Node>
class TreeLevel {
 public:
  explicit TreeLevel(const Node& node) : node_(&node) {}

  const Node& node() const { return *node_; }
  auto words() const { return core::detail::presenceWords(*node_); }
  std::uint32_t count(std::size_t slot) const { return node_->counts[slot]; }

  // The subtree under a present slot; none where the tree holds no child.
  auto child(std::size_t slot, unsigned /*slotBits*/) const {
    using ChildLevel = TreeLevel<typename Node::Child>;
    const auto& child = node_->children[slot];
    return child ? std::optional<ChildLevel>(ChildLevel(*child)) : std::optional<ChildLevel>();
  }

 private:
  const Node* node_;
};

inline std::runtime_error corruptPayload(const core::serdes::PayloadCursor& in) {
  return std::runtime_error("Corrupt Keldrix payload: " + in.failure());
}

// A node record at the cursor, checked as the reader checks it. Its counts are taken in
// ascending slot order, each present slot's once; its children are the records that follow.
template <class Node>
class RecordLevel {
 public:
  static RecordLevel read(core::serdes::PayloadCursor& in, unsigned slotBits) {
    RecordLevel level(in);
    if (!level.record_.read(in, slotBits)) throw corruptPayload(in);
    return level;
  }

  const auto& words() const { return record_.presence; }
  std::uint32_t count(std::size_t /*slot*/) { return record_.counts[next_++]; }
  auto child(std::size_t /*slot*/, unsigned slotBits) const {
    return std::optional(RecordLevel<typename Node::Child>::read(*in_, slotBits));
  }

 private:
  explicit RecordLevel(core::serdes::PayloadCursor& in) : in_(&in) {}

  core::serdes::PayloadCursor* in_;
  core::serdes::detail::DecodedRecord<core::detail::PresenceBits<Node::kSlots>::kWords> record_;
  std::size_t next_ = 0;
};

// Calls atLast(key, level, slot) for every present slot of the path's last level below
// `level`, the node at `Level` of the path for `Active` active dimensions; `prefix` holds the
// key bits of the levels above, and `key` adds the slot's.
template <class Shape, unsigned Active, unsigned Level, class View, class AtLast>
void descendPath(View& level, std::uint64_t prefix, AtLast& atLast) {
  constexpr core::detail::LevelPath kPath = core::detail::pathOf<Shape, Active>();
  constexpr unsigned kShift = kPath.slices[Level].shift;
  const auto& words = level.words();
  core::detail::forEachSetBit(words, [&](std::size_t slot) {
    const std::uint64_t key = prefix | (std::uint64_t{slot} << kShift);
    if constexpr (Level + 1 == kPath.depth) {
      atLast(key, level, slot);
    } else if (auto child = level.child(slot, kPath.slices[Level + 1].width)) {
      descendPath<Shape, Active, Level + 1>(*child, key, atLast);
    }
  });
}

// Visits emit(key, count) for every populated bin below `level`.
template <class Shape, unsigned Active, unsigned Level, class View, class Emit>
void descend(View& level, std::uint64_t prefix, Emit& emit) {
  auto atLast = [&](std::uint64_t key, auto& last, std::size_t slot) { emit(key, last.count(slot)); };
  descendPath<Shape, Active, Level>(level, prefix, atLast);
}

// The keys of the active axes, in axis order, put in their axes' places; bit 0 of the mask
// is the last axis.
template <unsigned Dims, std::size_t Active>
std::array<std::uint32_t, Dims> scatterKeys(const std::array<std::uint32_t, Active>& keys, std::uint32_t mask) {
  std::array<std::uint32_t, Dims> out{};
  std::size_t next = 0;
  for (unsigned axis = 0; axis < Dims; ++axis) {
    if ((mask >> (Dims - 1 - axis)) & 1u) out[axis] = keys[next++];
  }
  return out;
}

template <class Shape, unsigned Active, class View, class Visit>
void descendSlot(View& child, std::uint32_t slot, std::uint32_t mask, Visit& visit) {
  using Halves = typename Shape::KeyHalves;
  auto emit = [&](std::uint64_t key, std::uint32_t count) {
    visit(TleBin<Shape::kDims>{slot, scatterKeys<Shape::kDims>(core::detail::deinterleave<Halves, Active>(key), mask),
                               count});
  };
  descend<Shape, Active, 0>(child, 0, emit);
}

template <class Shape, class View, class Visit>
void walkTle(View& root, Visit& visit) {
  static_assert(walksBins<Shape>());
  constexpr unsigned kDims = Shape::kDims;
  const auto& words = root.words();
  core::detail::forEachSetBit(words, [&](std::size_t slot) {
    const auto index = static_cast<std::uint32_t>(slot);
    const std::uint32_t count = root.count(slot);
    const std::uint32_t mask = core::detail::activeMask(index, kDims);
    if (mask == 0) {
      visit(TleBin<kDims>{index, {}, count});
      return;
    }
    core::detail::withSlotPath<Shape>(slot, [&]<unsigned Active, unsigned Level>() {
      constexpr core::detail::LevelPath kPath = core::detail::pathOf<Shape, Active>();
      if (auto child = root.child(slot, kPath.slices[Level].width)) descendSlot<Shape, Active>(*child, index, mask, visit);
    });
  });
}

template <class Shape, class View, class Visit>
void walkRoot(View& root, Visit& visit) {
  if constexpr (Shape::kDims == 1) {
    descend<Shape, 1, 0>(root, 0, visit);
  } else {
    walkTle<Shape>(root, visit);
  }
}

// Every populated bin of a read tree: visit(key, count) in 1-D, visit(const TleBin&) above.
template <class Shape, class Visit>
void forEachBin(const typename Shape::Root& root, Visit&& visit) {
  TreeLevel<typename Shape::Root> view(root);
  walkRoot<Shape>(view, visit);
}

// Every populated bin of the node records at the cursor, which ends behind the root's
// subtree (the end marker is not read). Throws std::runtime_error on a short or corrupt record.
template <class Shape, class Visit>
void forEachRecordBin(core::serdes::PayloadCursor& in, Visit&& visit) {
  auto view = RecordLevel<typename Shape::Root>::read(in, core::detail::rootSlotBits<Shape>());
  walkRoot<Shape>(view, visit);
}

// The path of a 1-D shape without its last level.
template <class Shape>
struct AboveLeaves {
  static constexpr unsigned kDims = 1;
  static constexpr core::detail::LevelPath kPath = [] {
    core::detail::LevelPath path = Shape::kPath;
    path.slices[--path.depth] = {};
    return path;
  }();
};

// Calls visit(key, leaf, count) for every leaf of a 1-D tree: its key bits above the leaf
// level, and its total count as its parent holds it.
template <class Shape, class Visit>
void forEachLeaf(const typename Shape::Root& root, Visit&& visit) {
  TreeLevel<typename Shape::Root> view(root);
  auto atLast = [&](std::uint64_t key, auto& parent, std::size_t slot) {
    if (auto leaf = parent.child(slot, 0)) visit(key, leaf->node(), parent.count(slot));
  };
  descendPath<AboveLeaves<Shape>, 1, 0>(view, 0, atLast);
}

// The count of one bin found by its key on the path for `Active` active dimensions; 0 where
// a node of the path is absent.
template <class Shape, unsigned Active, unsigned Level, class Node>
std::uint32_t countOnPath(const Node& node, std::uint64_t key) {
  constexpr core::detail::LevelPath kPath = core::detail::pathOf<Shape, Active>();
  const std::size_t slot = kPath.slot(key, Level);
  if constexpr (Level + 1 == kPath.depth) {
    return node.counts[slot];
  } else {
    const auto* child = node.presence.test(slot) ? node.children[slot].get() : nullptr;
    return child != nullptr ? countOnPath<Shape, Active, Level + 1>(*child, key) : 0;
  }
}

// The count of the bin of a multi-dimensional tree under a root slot (TLE index below the
// root's slots) and an interleaved key: the root count for a slot without active dimensions.
template <class Shape>
std::uint32_t countAt(const typename Shape::Root& root, std::uint32_t index, std::uint64_t key) {
  if (!root.presence.test(index)) return 0;
  if (core::detail::activeMask(index, Shape::kDims) == 0) return root.counts[index];
  const auto* child = root.children[index].get();
  if (child == nullptr) return 0;
  std::uint32_t count = 0;
  core::detail::withSlotPath<Shape>(index, [&]<unsigned Active, unsigned Level>() {
    count = countOnPath<Shape, Active, Level>(*child, key);
  });
  return count;
}

}  // namespace keldrix::query::detail
