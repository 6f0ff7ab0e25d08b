#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <typeinfo>

#include "common/BitCodec.hpp"
#include "schema/trie2d/2DxF.hpp"
#include "schema/trie2d/2DxP.hpp"
#include "schema/trie3d/3DxF.hpp"
#include "schema/trie3d/3DxP.hpp"
#include "schema/trie4d/4DxF.hpp"
#include "schema/trie4d/4DxP.hpp"
#include "trie/RowKeying.hpp"

namespace {

using keldrix::core::detail::BlockWords;
using keldrix::core::detail::kBlockRows;
using keldrix::core::detail::KeyedRows;
using keldrix::core::detail::kTleCodeShift;

// A block of TLE words: every code, so that every pattern of active values occurs, and keys
// of the keying's width on the active values (a special value's key bits are 0).
template <class Shape>
BlockWords<Shape> randomWords(std::uint64_t seed) {
  std::mt19937_64 random(seed);
  BlockWords<Shape> words;
  const std::uint32_t keyLimit = 1u << (Shape::kMagnitudeBits + Shape::kPrecisionBits);
  for (auto& column : words) {
    for (auto& word : column) {
      const auto code = static_cast<std::uint32_t>(random() & 7u);
      const std::uint32_t key = keldrix::core::detail::isActiveCode(code) ? random() % keyLimit : 0;
      word = (code << kTleCodeShift) | key;
    }
  }
  return words;
}

// A row's key as the interleave of its active keys alone, in dimension order.
template <class Shape>
std::uint64_t compactedKey(const BlockWords<Shape>& words, std::int32_t row) {
  std::array<std::uint32_t, Shape::kDims> active{};
  unsigned n = 0;
  for (unsigned d = 0; d < Shape::kDims; ++d) {
    if (keldrix::core::detail::isActiveCode(words[d][row] >> kTleCodeShift)) active[n++] = words[d][row] & 0xFFFFu;
  }
  return keldrix::core::detail::interleave<typename Shape::InterleaveParts>(active.data(), n);
}

// Every row of a block, keyed by the block keying (eight or four lanes where the processor
// can), equals the same row keyed alone: its TLE index, its number of active values, and its
// active keys interleaved.
template <class Shape>
void expectBlockRowsEqualRowsAlone() {
  SCOPED_TRACE(typeid(Shape).name());
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    const auto words = randomWords<Shape>(seed);
    for (std::int32_t n : {kBlockRows, kBlockRows - 5, 3}) {
      KeyedRows block;
      keldrix::core::detail::keyRows<Shape>(words, n, block);
      for (std::int32_t row = 0; row < n; ++row) {
        KeyedRows alone;
        keldrix::core::detail::keyRow<Shape>(words, row, alone);
        ASSERT_EQ(block.keys[row], alone.keys[row]) << "row " << row;
        ASSERT_EQ(block.slots[row], alone.slots[row]) << "row " << row;
        ASSERT_EQ(alone.keys[row], compactedKey<Shape>(words, row)) << "row " << row;
        std::uint32_t index = 0;
        std::uint32_t active = 0;
        for (unsigned d = 0; d < Shape::kDims; ++d) {
          index = (index << 3) | (words[d][row] >> kTleCodeShift);
          active += keldrix::core::detail::isActiveCode(words[d][row] >> kTleCodeShift);
        }
        ASSERT_EQ(keldrix::core::detail::slotIndex(alone.slots[row]), index);
        ASSERT_EQ(keldrix::core::detail::slotActive(alone.slots[row]), active);
      }
    }
  }
}

TEST(RowKeying, BlockRowsEqualRowsKeyedAlone) {
  expectBlockRowsEqualRowsAlone<keldrix::core::schema::trie2d::Trie2DxF>();
  expectBlockRowsEqualRowsAlone<keldrix::core::schema::trie2d::Trie2DxP>();
  expectBlockRowsEqualRowsAlone<keldrix::core::schema::trie3d::Trie3DxF>();
  expectBlockRowsEqualRowsAlone<keldrix::core::schema::trie3d::Trie3DxP>();
  expectBlockRowsEqualRowsAlone<keldrix::core::schema::trie4d::Trie4DxF>();
  expectBlockRowsEqualRowsAlone<keldrix::core::schema::trie4d::Trie4DxP>();
}

// The 2DxF pair layout takes the parts of its two keys in turn: both classes, both bit-4
// precision bits, then four precision bits of each key; one key alone keeps its bits.
TEST(RowKeying, FastPairLayout) {
  using keldrix::core::detail::FastPairParts;
  const std::uint32_t pair[] = {0b101'1'0110, 0b011'0'1001};
  EXPECT_EQ(keldrix::core::detail::interleave<FastPairParts>(pair, 2), 0b101'011'1'0'0110'1001u);
  EXPECT_EQ(keldrix::core::detail::interleave<FastPairParts>(pair, 1), pair[0]);
  EXPECT_EQ((keldrix::core::detail::deinterleave<FastPairParts, 2>(0b101'011'1'0'0110'1001u)),
            (std::array<std::uint32_t, 2>{pair[0], pair[1]}));
}

}  // namespace
