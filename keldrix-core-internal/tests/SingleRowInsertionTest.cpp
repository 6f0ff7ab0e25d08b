// A bulk build gives the tree that inserting its rows one at a time through the named
// single-row (1-D: single-value) insertion gives, for every configuration. The rows are
// keyed here from the public classification, key and interleaving functions, apart from the
// bulk build's own keying.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/BinKeys.hpp"
#include "common/BitCodec.hpp"
#include "schema/trie1d/1DxF.hpp"
#include "schema/trie1d/1DxP.hpp"
#include "schema/trie1d/1DxT.hpp"
#include "schema/trie2d/2DxF.hpp"
#include "schema/trie2d/2DxP.hpp"
#include "schema/trie2d/2DxPc.hpp"
#include "schema/trie3d/3DxF.hpp"
#include "schema/trie3d/3DxP.hpp"
#include "schema/trie3d/3DxPc.hpp"
#include "schema/trie4d/4DxF.hpp"
#include "schema/trie4d/4DxP.hpp"
#include "schema/trie4d/4DxPc.hpp"
#include "TestSupport.hpp"
#include "trie/TrieBuild.hpp"

namespace {

namespace builds = keldrix::core::detail;
namespace internal = keldrix::core::internal::schema;
using keldrix::test::view;

// Selects both the key function and the joiner of a case. Precise pairs 10-bit keys with
// combine_chunks_10b; Fast and FastPair both use 8-bit keys and part only when exactly two
// dimensions are active.
enum class Join { Fast, FastPair, Precise };

// A configuration: its shape, its named insertion, how its rows' keys are joined, and whether
// its single-row insertion refuses a one-active key of its level's width or more.
template <class ShapeType, auto Insert, Join HowJoined, bool RefusesWideKey>
struct Named {
  using Shape = ShapeType;
  // The signature depends on the dimension count: a 1-D insertion takes the value's raw bits and
  // the mode, the others a joined key with its TLE index and active mask, so calls sit in branches
  // on kDims.
  static constexpr auto kInsert = Insert;
  static constexpr Join kJoin = HowJoined;
  // Read only by the wide-key test, which does nothing for 1-D shapes, so their false asserts
  // nothing.
  static constexpr bool kRefusesWideKey = RefusesWideKey;
};

using Named1DxT = Named<keldrix::core::schema::trie1d::Trie1DxT, &createAndInsertFP, Join::Fast, false>;
using Named1DxF = Named<keldrix::core::schema::trie1d::Trie1DxF, &createAndInsertFP16, Join::Fast, false>;
using Named1DxP = Named<keldrix::core::schema::trie1d::Trie1DxP, &createAndInsertFP20, Join::Fast, false>;
using Named2DxF = Named<keldrix::core::schema::trie2d::Trie2DxF, &insertintoTLETrie_2D_88, Join::FastPair, true>;
using Named2DxP = Named<keldrix::core::schema::trie2d::Trie2DxP, &insertintoTLETrie_2D_option3, Join::Precise, true>;
using Named2DxPc = Named<internal::trie2d::Trie2DxPc, &internal::trie2d::insertintoTLETrie_2D, Join::Precise, false>;
using Named3DxF = Named<keldrix::core::schema::trie3d::Trie3DxF, &insertintoTrie_3D_888, Join::Fast, true>;
using Named3DxP = Named<keldrix::core::schema::trie3d::Trie3DxP, &insertintoTrie_3D_3x10, Join::Precise, true>;
using Named3DxPc = Named<internal::trie3d::Trie3DxPc, &internal::trie3d::insertintoTrie3D5x6, Join::Precise, false>;
using Named4DxF = Named<keldrix::core::schema::trie4d::Trie4DxF, &insertintoTrie_4D_4x8, Join::Fast, true>;
using Named4DxP = Named<keldrix::core::schema::trie4d::Trie4DxP, &insertintoTrie_4D_4x10, Join::Precise, false>;
using Named4DxPc = Named<internal::trie4d::Trie4DxPc, &internal::trie4d::insertintoTrie_4D_5x8, Join::Precise, false>;

struct WireName {
  template <class Case>
  static std::string GetName(int) {
    return keldrix::core::common::wireText(static_cast<std::uint8_t>(Case::Shape::kWire));
  }
};

// Takes the keys of the active dimensions alone, in dimension order, so the size is the number of
// active values. A row of specials yields 0, and the default branch reads exactly four keys.
std::uint64_t joinKeys(Join join, const std::vector<std::uint32_t>& k) {
  switch (k.size()) {
    case 0: return 0;
    case 1: return k[0];
    case 2:
      if (join == Join::Precise) return combine_chunks_10b(k[0], k[1]);
      return join == Join::FastPair ? combine_chunks_8b_temp(k[0], k[1]) : combine_chunks_8b(k[0], k[1]);
    case 3: return join == Join::Precise ? combine_chunks_10b(k[0], k[1], k[2]) : combine_chunks_8b(k[0], k[1], k[2]);
    default:
      // Four 10-bit keys fill 40 bits, past a 32-bit word, so they are widened before joining;
      // four 8-bit keys fill exactly 32.
      return join == Join::Precise ? combine_chunks_10b(std::uint64_t{k[0]}, std::uint64_t{k[1]}, std::uint64_t{k[2]},
                                                        std::uint64_t{k[3]})
                                   : combine_chunks_8b(k[0], k[1], k[2], k[3]);
  }
}

// Columns of values from a small pool (specials, both signs, both sides of one), so that rows
// share paths and every active mask occurs.
std::vector<std::vector<double>> poolColumns(unsigned dims, std::size_t rows) {
  const double pool[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(), 0.0, -0.0, 1.0, 1.5, 2.0, 3.75, 100.0, 1e12,
                         0.5, 0.1, 1e-9, -1.0, -2.5, -1000.0, -0.3, -1e-5, 7.0};
  // Seeding with the dimension count gives shapes of equal dimensions the same columns on each
  // run. The standard fixes the raw mt19937 sequence, so a plain modulo keeps the draws the same
  // across libraries, which a distribution would not.
  std::mt19937 random(dims);
  std::vector<std::vector<double>> columns(dims, std::vector<double>(rows));
  for (auto& column : columns) {
    for (auto& value : column) value = pool[random() % std::size(pool)];
  }
  return columns;
}

template <class Case>
class SingleRowInsertion : public testing::Test {};
using Cases = testing::Types<Named1DxT, Named1DxF, Named1DxP, Named2DxF, Named2DxP, Named2DxPc, Named3DxF, Named3DxP,
                             Named3DxPc, Named4DxF, Named4DxP, Named4DxPc>;
TYPED_TEST_SUITE(SingleRowInsertion, Cases, WireName);

// Builds the same rows twice per mode, in bulk and row by row, then compares the written buffers,
// which cover the tree and the special counts without a walk over child pointers.
TYPED_TEST(SingleRowInsertion, BulkBuildEqualsOneRowAtATime) {
  using Shape = typename TypeParam::Shape;
  constexpr unsigned kDims = Shape::kDims;
  const auto columns = poolColumns(kDims, 800);
  for (bool mode : {true, false}) {
    std::array<FPHArray, kDims> arrays;
    for (unsigned d = 0; d < kDims; ++d) arrays[d] = view(columns[d]);
    SpecialCounts bulkCounts;
    std::uint64_t bulkBytes = 0;
    const auto bulk = builds::ShapeBuild<Shape>::build(bulkBytes, bulkCounts, mode, arrays);

    auto single = std::make_unique<typename Shape::Root>();
    auto counts = std::make_unique<SpecialCounts>();
    // Insertions add only the nodes they create, so the root's own size goes in first for the
    // total to match bulkBytes.
    std::uint64_t bytes = sizeof(typename Shape::Root);
    for (std::size_t row = 0; row < columns[0].size(); ++row) {
      if constexpr (kDims == 1) {
        const auto bits = std::bit_cast<std::uint64_t>(columns[0][row]);
        // A special value is tallied in the counts and kept out of the trie; the rest are keyed
        // inside the insertion, which is why it needs the mode.
        if (!isSpecialCase(bits, *counts)) TypeParam::kInsert(single.get(), bits, bytes, mode);
      } else {
        std::uint32_t index = 0;
        int mask = 0;
        std::vector<std::uint32_t> keys;
        for (unsigned d = 0; d < kDims; ++d) {
          const auto bits = std::bit_cast<std::uint64_t>(columns[d][row]);
          const TLE tle = setTLEComponents(bits);
          // Each dimension adds one octal digit, the first dimension highest: codes 3 then 1 give
          // 3 * 8 + 1 = 25. Specials add theirs too.
          index = (index << 3) | tle.code;
          const bool special = update_special_counts(tle, counts);
          // One bit per dimension, in the same order. A 3-D row whose middle value is special gets
          // binary 101, or 5, and pushes two keys; the mask tells which dimensions they belong to.
          mask = (mask << 1) | (special ? 0 : 1);
          if (!special) {
            keys.push_back(TypeParam::kJoin == Join::Precise ? createInternal10Bit(bits, mode)
                                                             : createInternal8Bit(bits, mode));
          }
        }
        // Runs even for a row of specials only (key 0, mask 0), because the root counts rows by
        // TLE index; the 1-D branch skips such values.
        TypeParam::kInsert(single.get(), joinKeys(TypeParam::kJoin, keys), index, mask, bytes);
      }
    }
    EXPECT_EQ(builds::writeBuffer<Shape>(*single, *counts, 0), builds::writeBuffer<Shape>(*bulk, bulkCounts, 0))
        << "default_mode " << mode;
    if constexpr (kDims > 1) {
      EXPECT_EQ(bytes, bulkBytes);
    }
  }
}

// Passes a key 3 past the key width with one active dimension: 259 for 8-bit keys, 1027 for 10-bit
// ones. A refusing insertion throws; the others must act as if given the low bits alone, 1027 mod
// 1024 = 3. For 1-D shapes the body is empty and the test passes.
TYPED_TEST(SingleRowInsertion, WideOneDimensionKeyIsRefusedOrCut) {
  using Shape = typename TypeParam::Shape;
  if constexpr (Shape::kDims > 1) {
    using Root = typename Shape::Root;
    constexpr std::uint64_t kWidth = TypeParam::kJoin == Join::Precise ? 1024 : 256;
    constexpr std::uint32_t kIndex = 2;  // a TLE index whose last dimension alone is active
    auto wide = std::make_unique<Root>();
    // Starts at zero, without the root's size, so it holds just what the insertion adds.
    std::uint64_t bytes = 0;
    if constexpr (TypeParam::kRefusesWideKey) {
      EXPECT_THROW(TypeParam::kInsert(wide.get(), kWidth + 3, kIndex, 1, bytes), std::out_of_range);
      // The root slot was counted and its level-0 node made before the range error.
      EXPECT_EQ(wide->counts[kIndex], 1u);
      // Stops the test on failure, since the next line dereferences the child.
      ASSERT_TRUE(wide->children[kIndex]);
      EXPECT_EQ(builds::countSum(*wide->children[kIndex]), 0u);
      EXPECT_EQ(bytes, sizeof(typename Root::Child));
    } else {
      auto cut = std::make_unique<Root>();
      std::uint64_t cutBytes = 0;
      TypeParam::kInsert(wide.get(), kWidth + 3, kIndex, 1, bytes);
      TypeParam::kInsert(cut.get(), 3, kIndex, 1, cutBytes);
      EXPECT_EQ(builds::writeBuffer<Shape>(*wide, {}, 0), builds::writeBuffer<Shape>(*cut, {}, 0));
      EXPECT_EQ(bytes, cutBytes);
    }
  }
}

}  // namespace
