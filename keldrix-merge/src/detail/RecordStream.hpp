#pragma once

// The streaming merge of two payloads of one configuration. Both inputs are walked once,
// front to back, in the order their writer laid the records down: a node's record, then the
// subtrees of its present slots in ascending order. Where a slot is present in both inputs,
// the two records become one record with the union of their presence bits and the sums of
// their counts, and the walk goes on into both subtrees; where a slot is present in one
// input, that input's subtree is copied record by record. No tree is built: a record is held
// as its presence words and decoded counts, on the stack, while the walk is below it, and
// every record written is re-encoded at the width its largest count needs.
//
// Each input is checked as the reader checks it and in the reader's order for that input
// (a record, the subtrees of its present slots, then the sum of each slot against its
// child), so the first failure of an input is the reader's first failure for it.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/Classification.hpp"
#include "trie/TriePath.hpp"
#include "trie/TrieRecords.hpp"

namespace keldrix::merge::detail {

using core::serdes::PayloadCursor;

inline constexpr const char* kCountOverflowMessage = "Merged count exceeds 4294967295";

// A merged count or header counter beyond 2^32 - 1: it cannot be stored, and a wrapped
// count would leave a present slot without a count.
class CountOverflow : public std::runtime_error {
 public:
  CountOverflow() : std::runtime_error(kCountOverflowMessage) {}
};

inline std::uint32_t addCounts(std::uint32_t first, std::uint32_t second) {
  const std::uint64_t sum = std::uint64_t{first} + second;
  if (sum > std::numeric_limits<std::uint32_t>::max()) throw CountOverflow();
  return static_cast<std::uint32_t>(sum);
}

// One input of a walk: its cursor and its number in messages (1 or 2).
struct Input {
  PayloadCursor cursor;
  int number;
};

// Thrown when an input's record does not read; the reason is in that input's cursor.
struct InputStop {
  int number;
};

// One record as read: its presence words and the counts of its present slots in slot order,
// then a 0.
template <std::size_t Words>
using Record = core::serdes::detail::DecodedRecord<Words>;

template <std::size_t Words>
void readRecord(Input& in, unsigned slotBits, Record<Words>& record) {
  if (!record.read(in.cursor, slotBits)) throw InputStop{in.number};
}

// The record under a parent's present slot.
template <std::size_t Words>
void readChildRecord(Input& in, unsigned slotBits, Record<Words>& record) {
  if (!core::serdes::detail::childRecordFollows(in.cursor)) throw InputStop{in.number};
  readRecord(in, slotBits, record);
}

// Checked once the child's subtree has been read, as the reader checks it.
inline void checkChildSum(Input& in, std::size_t slot, std::uint32_t expected, std::uint64_t sum) {
  if (!core::serdes::detail::childSumMatches(in.cursor, slot, expected, sum)) throw InputStop{in.number};
}

inline void readEnd(Input& in) {
  if (!core::serdes::readEndMarker(in.cursor)) throw InputStop{in.number};
}

template <std::size_t Words>
void appendRecord(std::vector<char>& out, const std::array<std::uint64_t, Words>& presence,
                  const std::uint32_t* counts, std::size_t present, std::uint32_t largest) {
  core::serdes::appendBitmapWords(out, presence.data(), Words);
  core::serdes::appendPackedCounts(out, counts, present, largest);
}

template <std::size_t Words>
void appendRecord(std::vector<char>& out, const Record<Words>& record) {
  const auto* counts = record.counts.data();
  appendRecord(out, record.presence, counts, record.present,
               record.present == 0 ? 0 : *std::max_element(counts, counts + record.present));
}

// Calls visit(slot, first, second) for every slot present in either record, in ascending
// order, with each record's count of the slot (0 where the record lacks it: a present
// slot's count is never 0).
template <std::size_t Words, class Visit>
void forEachUnionSlot(const Record<Words>& first, const Record<Words>& second, Visit&& visit) {
  std::size_t inFirst = 0;
  std::size_t inSecond = 0;
  for (std::size_t w = 0; w < Words; ++w) {
    const std::uint64_t firstWord = first.presence[w];
    const std::uint64_t secondWord = second.presence[w];
    for (std::uint64_t bits = firstWord | secondWord; bits != 0; bits &= bits - 1) {
      // hot: branch-free, the slots of the two records interleave at random. A record's
      // counts end in a 0, so the count after its last is there to read and mask away.
      const auto bit = static_cast<unsigned>(std::countr_zero(bits));
      const auto fromFirst = static_cast<std::uint32_t>((firstWord >> bit) & 1);
      const auto fromSecond = static_cast<std::uint32_t>((secondWord >> bit) & 1);
      const std::uint32_t firstCount = first.counts[inFirst] & (0u - fromFirst);
      const std::uint32_t secondCount = second.counts[inSecond] & (0u - fromSecond);
      inFirst += fromFirst;
      inSecond += fromSecond;
      visit(w * 64 + bit, firstCount, secondCount);
    }
  }
}

// The record of the union of both records' slots, each count the sum of the two.
template <std::size_t Words>
void appendMergedRecord(std::vector<char>& out, const Record<Words>& first, const Record<Words>& second) {
  std::array<std::uint64_t, Words> presence;
  for (std::size_t w = 0; w < Words; ++w) presence[w] = first.presence[w] | second.presence[w];
  std::array<std::uint32_t, Words * 64> sums;
  std::size_t present = 0;
  std::uint32_t largest = 0;
  forEachUnionSlot(first, second, [&](std::size_t, std::uint32_t a, std::uint32_t b) {
    sums[present] = addCounts(a, b);
    largest = std::max(largest, sums[present++]);
  });
  appendRecord(out, presence, sums.data(), present, largest);
}

// Where a configuration's records lie: the root record, then below each root slot the levels
// of the path the slot selects (see withSlotPath).
template <class Shape>
struct Layout {
  using Root = typename Shape::Root;
  using Top = std::conditional_t<Shape::kDims == 1, Root, typename Root::Child>;

  static constexpr std::size_t kRootWords = core::detail::PresenceBits<Root::kSlots>::kWords;
  template <unsigned Level>
  static constexpr std::size_t kWords =
      core::detail::PresenceBits<core::detail::PathNode<Top, Level>::type::kSlots>::kWords;
  template <unsigned Active>
  static constexpr core::detail::LevelPath kPath = core::detail::pathOf<Shape, Active>();
};

// Reads one input's subtree under a slot whose count in its parent is `expected` and, when
// `out` is given, appends it record by record.
template <class Shape, unsigned Active, unsigned Level>
void copySubtree(Input& in, std::vector<char>* out, std::size_t slot, std::uint32_t expected) {
  using L = Layout<Shape>;
  constexpr auto kPath = L::template kPath<Active>;
  Record<L::template kWords<Level>> record;
  readChildRecord(in, kPath.slices[Level].width, record);
  if (out) appendRecord(*out, record);
  if constexpr (Level + 1 < kPath.depth) {
    std::size_t next = 0;
    core::detail::forEachSetBit(record.presence, [&](std::size_t child) {
      copySubtree<Shape, Active, Level + 1>(in, out, child, record.counts[next++]);
    });
  }
  checkChildSum(in, slot, expected, record.sum);
}

template <class Shape, unsigned Active, unsigned Level>
void mergeSubtrees(Input& first, Input& second, std::vector<char>& out, std::size_t slot, std::uint32_t firstCount,
                   std::uint32_t secondCount);

// The subtree of a slot held by either input or both, as the counts say.
template <class Shape, unsigned Active, unsigned Level>
void mergeOrCopy(Input& first, Input& second, std::vector<char>& out, std::size_t slot, std::uint32_t firstCount,
                 std::uint32_t secondCount) {
  if (firstCount != 0 && secondCount != 0) {
    mergeSubtrees<Shape, Active, Level>(first, second, out, slot, firstCount, secondCount);
  } else if (firstCount != 0) {
    copySubtree<Shape, Active, Level>(first, &out, slot, firstCount);
  } else {
    copySubtree<Shape, Active, Level>(second, &out, slot, secondCount);
  }
}

template <class Shape, unsigned Active, unsigned Level>
void mergeSubtrees(Input& first, Input& second, std::vector<char>& out, std::size_t slot, std::uint32_t firstCount,
                   std::uint32_t secondCount) {
  using L = Layout<Shape>;
  constexpr auto kPath = L::template kPath<Active>;
  constexpr unsigned kSlotBits = kPath.slices[Level].width;
  Record<L::template kWords<Level>> firstRecord;
  Record<L::template kWords<Level>> secondRecord;
  readChildRecord(first, kSlotBits, firstRecord);
  readChildRecord(second, kSlotBits, secondRecord);
  appendMergedRecord(out, firstRecord, secondRecord);
  if constexpr (Level + 1 < kPath.depth) {
    forEachUnionSlot(firstRecord, secondRecord, [&](std::size_t child, std::uint32_t a, std::uint32_t b) {
      mergeOrCopy<Shape, Active, Level + 1>(first, second, out, child, a, b);
    });
  }
  checkChildSum(first, slot, firstCount, firstRecord.sum);
  checkChildSum(second, slot, secondCount, secondRecord.sum);
}

// Both payloads from their cursors to their end markers, merged into `out`. Throws InputStop
// for an input that does not read and CountOverflow for a sum beyond 2^32 - 1.
template <class Shape>
void mergePayloads(Input& first, Input& second, std::vector<char>& out) {
  using L = Layout<Shape>;
  Record<L::kRootWords> firstRoot;
  Record<L::kRootWords> secondRoot;
  readRecord(first, core::detail::rootSlotBits<Shape>(), firstRoot);
  readRecord(second, core::detail::rootSlotBits<Shape>(), secondRoot);
  appendMergedRecord(out, firstRoot, secondRoot);
  forEachUnionSlot(firstRoot, secondRoot, [&](std::size_t slot, std::uint32_t a, std::uint32_t b) {
    core::detail::withSlotPath<Shape>(slot, [&]<unsigned Active, unsigned Level>() {
      mergeOrCopy<Shape, Active, Level>(first, second, out, slot, a, b);
    });
  });
  readEnd(first);
  readEnd(second);
}

// One payload from its cursor to its end marker, checked as the merge checks it but not
// copied. Throws InputStop when it does not read.
template <class Shape>
void checkPayload(Input& in) {
  using L = Layout<Shape>;
  Record<L::kRootWords> root;
  readRecord(in, core::detail::rootSlotBits<Shape>(), root);
  std::size_t next = 0;
  core::detail::forEachSetBit(root.presence, [&](std::size_t slot) {
    const std::uint32_t count = root.counts[next++];
    core::detail::withSlotPath<Shape>(slot, [&]<unsigned Active, unsigned Level>() {
      copySubtree<Shape, Active, Level>(in, nullptr, slot, count);
    });
  });
  readEnd(in);
}

}  // namespace keldrix::merge::detail
