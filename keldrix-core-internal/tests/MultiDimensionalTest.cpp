/*
 * Checks the tries over two, three and four columns of doubles, from building and writing them to
 * reading them back. The typed suite runs each of its tests on nine shapes; the plain tests after
 * it pin byte sizes, slots and messages worked out by hand for single configurations. Columns are
 * turned into views, which go either straight to a finished buffer or to a tree that is then
 * written out, and the two results are compared byte for byte. A buffer is a 49-byte header
 * followed by the payload, so reads start with the offset at 49. The byte total is passed by
 * reference and added to, so a test can start it high to bring a size limit or threshold close.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <utility>

#include "api/KeldrixGeneratorFactory.hpp"
#include "api/KeldrixGeneratorRegistry.hpp"
#include <spdlog/spdlog.h>

#include "common/Logger.hpp"
#include "io/KeldrixReader.hpp"
#include "schema/trie1d/1DxT.hpp"
#include "serdes/trie2d/2DxF.hpp"
#include "serdes/trie2d/2DxP.hpp"
#include "serdes/trie2d/2DxPc.hpp"
#include "serdes/trie3d/3DxF.hpp"
#include "serdes/trie3d/3DxP.hpp"
#include "serdes/trie3d/3DxPc.hpp"
#include "serdes/trie4d/4DxF.hpp"
#include "serdes/trie4d/4DxP.hpp"
#include "serdes/trie4d/4DxPc.hpp"
#include "TestSupport.hpp"
#include "trie/SizeCap.hpp"
#include "trie/TrieBuild.hpp"

namespace {

namespace builds = keldrix::core::detail;
namespace records = keldrix::core::serdes::detail;
using keldrix::core::common::ConfigWire;
using keldrix::core::common::deserializeHeader;
using keldrix::core::common::KeldrixHeader;
using keldrix::test::slice;
using keldrix::test::view;
using Columns = std::vector<std::vector<double>>;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using keldrix::core::internal::schema::trie2d::Trie2DxPc;
using keldrix::core::internal::schema::trie3d::Trie3DxPc;
using keldrix::core::internal::schema::trie4d::Trie4DxPc;
using keldrix::core::schema::trie2d::Trie2DxF;
using keldrix::core::schema::trie2d::Trie2DxP;
using keldrix::core::schema::trie3d::Trie3DxF;
using keldrix::core::schema::trie3d::Trie3DxP;
using keldrix::core::schema::trie4d::Trie4DxF;
using keldrix::core::schema::trie4d::Trie4DxP;

// Unpacks the first kDims columns into separate arguments by calling a lambda on an index
// sequence, so one helper serves every dimension count. The columns vector must hold at least
// Shape::kDims entries, since columns[I] is not range checked.
template <class Shape, class Call>
auto withViews(const Columns& columns, Call&& call) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return call(view(columns[I])...);
  }(std::make_index_sequence<Shape::kDims>{});
}

template <class Shape>
std::vector<char> generate(const Columns& columns, bool mode = true) {
  return withViews<Shape>(columns,
                          [&](const auto&... arrays) { return builds::ShapeBuild<Shape>::generate(mode, {arrays...}); });
}

// The build adds the tree's size to whatever bytes already holds, so a caller wanting the plain
// size must pass zero. The size includes the root itself, even when there are no rows.
template <class Shape>
std::unique_ptr<typename Shape::Root> buildTree(const Columns& columns, std::uint64_t& bytes, SpecialCounts& counts,
                                               bool mode = true) {
  return withViews<Shape>(columns, [&](const auto&... arrays) {
    return builds::ShapeBuild<Shape>::build(bytes, counts, mode, {arrays...});
  });
}

// The offset is both input and output: callers pass 49, the end of the header, and after a
// successful read it stands at the end of the buffer.
template <class Shape>
std::unique_ptr<typename Shape::Root> readBack(const std::vector<char>& buffer, std::uint64_t& offset) {
  return records::readWholePayload<Shape>(buffer, offset);
}

SpecialCounts countsOf(const KeldrixHeader& header) {
  // The values are matched by position, not by name: positive infinity, negative infinity,
  // positive zero, negative zero, NaN. Swapping two of them would still compile, but the rewritten
  // buffer in the round-trip test would then differ.
  return {header.pos_inf_count, header.neg_inf_count, header.pos_zero_count, header.neg_zero_count, header.nan_count};
}

// `rows` rows of mixed values: clustered finite values, their negatives, below-one values and specials.
Columns sample(unsigned dims, std::size_t rows, unsigned seed) {
  // A fixed seed makes the rows repeatable within one standard library. The distribution's exact
  // output is left to the implementation, so tests using this sample should compare results with
  // each other and not with stored numbers.
  std::mt19937_64 random(seed);
  std::lognormal_distribution<double> lognormal(0.0, 2.0);
  Columns columns(dims, std::vector<double>(rows));
  const double specials[] = {kNaN, kInf, -kInf, 0.0, -0.0};
  for (auto& column : columns) {
    for (auto& value : column) {
      const auto pick = random() % 16;
      // Picks 0 to 2 of 16 give one of the five specials. Of the remaining 13, the seven odd picks
      // give negative values and the six even ones positive values.
      value = pick < 3 ? specials[random() % 5] : (pick & 1 ? -1.0 : 1.0) * lognormal(random);
    }
  }
  return columns;
}

template <class Shape>
class MultiDimensional : public testing::Test {};
using Shapes =
    testing::Types<Trie2DxF, Trie2DxP, Trie2DxPc, Trie3DxF, Trie3DxP, Trie3DxPc, Trie4DxF, Trie4DxP, Trie4DxPc>;
// Test names carry the configuration's wire rather than the shape's long type name.
struct WireName {
  template <class Shape>
  static std::string GetName(int) {
    return keldrix::core::common::wireText(static_cast<std::uint8_t>(Shape::kWire));
  }
};
TYPED_TEST_SUITE(MultiDimensional, Shapes, WireName);

TYPED_TEST(MultiDimensional, EmptyArraysGiveAnEmptyRoot) {
  const Columns empty(TypeParam::kDims);
  const auto buffer = generate<TypeParam>(empty);
  const std::size_t rootBitmap = TypeParam::Root::kSlots / 8;
  // With no rows the root record is its bitmap, one bit per slot, and a lone width byte with no
  // counts behind it; four bytes end the payload. For a 64-slot root that is 49 + 8 + 1 + 4 = 62
  // bytes, with a payload length of 13.
  ASSERT_EQ(buffer.size(), 49 + rootBitmap + 1 + 4);
  EXPECT_EQ(deserializeHeader(buffer).payload_length, rootBitmap + 5);
  EXPECT_EQ(buffer[49 + rootBitmap], 0x01);
  std::uint64_t bytes = 0;
  SpecialCounts counts;
  buildTree<TypeParam>(empty, bytes, counts);
  EXPECT_EQ(bytes, sizeof(typename TypeParam::Root));
}

TYPED_TEST(MultiDimensional, GeneratedBufferIsTheBuiltTreeWrittenAndReadsBackToIt) {
  const auto columns = sample(TypeParam::kDims, 5000, 11);
  for (bool mode : {true, false}) {
    // Generation sums the tree's levels as it writes them; the build sums them first.
    const auto buffer = generate<TypeParam>(columns, mode);
    SpecialCounts built;
    std::uint64_t bytes = 0;
    // Both routes to a buffer must agree for either mode. The tree is built as an argument of the
    // same call that passes built and bytes, so built must be taken by reference or evaluated
    // after the build for the header counts to be filled in.
    EXPECT_EQ(builds::writeBuffer<TypeParam>(*buildTree<TypeParam>(columns, bytes, built, mode), built, bytes), buffer);
    const auto header = deserializeHeader(buffer);
    EXPECT_EQ(header.config, TypeParam::kWire);
    // The sample contains -0.0, yet this count stays zero, because negative zeros are added to the
    // positive ones.
    EXPECT_EQ(header.neg_zero_count, 0u);
    EXPECT_EQ(header.payload_length, buffer.size() - 49);
    std::uint64_t offset = 49;
    const auto root = readBack<TypeParam>(buffer, offset);
    ASSERT_TRUE(root);
    EXPECT_EQ(offset, buffer.size());
    // Writing the tree that was read must give the first buffer again, with the special counts
    // taken from its header. The byte total is passed as 0 here and as the real size above, so it
    // must not influence what is written.
    EXPECT_EQ(builds::writeBuffer<TypeParam>(*root, countsOf(header), 0), buffer);
    std::uint64_t rows = 0;
    // Each row passes through exactly one root slot, so the root counts add up to the number of
    // rows, including rows made only of specials.
    for (auto count : root->counts) rows += count;
    EXPECT_EQ(rows, 5000u);
  }
}

TYPED_TEST(MultiDimensional, SpecialsAreCountedPerValueAndZerosAsPositive) {
  Columns columns(TypeParam::kDims);
  const double row1[] = {kNaN, -0.0, kInf, 7.0};
  const double row2[] = {-kInf, 0.0, 2.5, -3.0};
  // Each shape takes only the first kDims entries of both rows. With two dimensions these are NaN,
  // -0.0 and -infinity, 0.0, which leaves positive infinity uncounted; it enters with the third
  // column, hence the dimension test on the last expectation.
  for (unsigned d = 0; d < TypeParam::kDims; ++d) columns[d] = {row1[d], row2[d]};
  const auto header = deserializeHeader(generate<TypeParam>(columns));
  EXPECT_EQ(header.nan_count, 1u);
  EXPECT_EQ(header.neg_inf_count, 1u);
  EXPECT_EQ(header.pos_zero_count, 2u);
  EXPECT_EQ(header.neg_zero_count, 0u);
  EXPECT_EQ(header.pos_inf_count, TypeParam::kDims >= 3 ? 1u : 0u);
}

TYPED_TEST(MultiDimensional, EveryElementTypeCombinationGivesTheSameBytes) {
  // All the values are whole numbers that float, int32 and int64 hold exactly, so converting them
  // changes nothing and the buffers can be compared byte for byte. A fraction or a -0.0 would not
  // survive the integer columns.
  const std::vector<double> base = {3.0, -7.0, 1.0, 0.0, 1024.0, -1.0, 65536.0, 12.0, 3.0, -200.0};
  struct Typed {
    std::vector<double> d;
    std::vector<float> f;
    std::vector<std::int32_t> i;
    std::vector<std::int64_t> l;
    // The result refers to one of this object's own vectors, so views are taken only after the
    // typed list has stopped growing.
    FPHArray as(int type) const {
      switch (type) {
        case 0: return view(d);
        case 1: return view(f);
        case 2: return view(i);
        default: return view(l);
      }
    }
  };
  std::vector<Typed> typed;
  Columns columns;
  for (unsigned d = 0; d < TypeParam::kDims; ++d) {
    // Column d is the base list reversed with its first d entries dropped, then filled up to ten
    // with 5.0. The columns therefore differ from each other, and mixing up two dimensions would
    // change the bytes.
    std::vector<double> column(base.rbegin() + d, base.rend());
    column.resize(base.size(), 5.0);
    columns.push_back(column);
    typed.push_back({column, {column.begin(), column.end()}, {column.begin(), column.end()},
                     {column.begin(), column.end()}});
  }
  const auto expected = generate<TypeParam>(columns);
  // Two bits per dimension choose among four element types, which gives 16, 64 or 256
  // combinations. Combination 6, binary 0110, makes the first column int32 and the second float.
  const int combinations = 1 << (2 * TypeParam::kDims);
  for (int combination = 0; combination < combinations; ++combination) {
    const auto buffer = [&]<std::size_t... I>(std::index_sequence<I...>) {
      return builds::ShapeBuild<TypeParam>::generate(true, {typed[I].as((combination >> (2 * I)) & 3)...});
    }(std::make_index_sequence<TypeParam::kDims>{});
    EXPECT_EQ(buffer, expected) << "combination " << combination;
  }
}

TYPED_TEST(MultiDimensional, UnequalLengthsAreRefusedWhicheverIsShorter) {
  // Shortening each position in turn shows that the lengths are all compared, and not just the
  // first against the second.
  for (unsigned shorter = 0; shorter < TypeParam::kDims; ++shorter) {
    Columns columns(TypeParam::kDims, std::vector<double>(5, 1.5));
    columns[shorter].pop_back();
    try {
      generate<TypeParam>(columns);
      FAIL() << "array " << shorter;
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), "Dimensions must be of equal length");
    }
  }
}

TYPED_TEST(MultiDimensional, UnknownElementTypeIsRefusedBeforeAnyRow) {
  // Both rows are NaN so that handling even one of them would raise the NaN count. The bad type
  // sits in the last array, behind valid ones, and the count must still be zero after the throw.
  const std::vector<double> values = {kNaN, kNaN};
  std::array<FPHArray, TypeParam::kDims> arrays;
  arrays.fill(view(values));
  arrays.back().type = static_cast<FPH_dtype>(4);
  SpecialCounts counts;
  std::uint64_t bytes = 0;
  EXPECT_THROW(builds::ShapeBuild<TypeParam>::build(bytes, counts, true, arrays), std::runtime_error);
  EXPECT_EQ(counts.nan, 0u);
}

TYPED_TEST(MultiDimensional, EveryTruncationAndFlipIsRefusedOrReadSafely) {
  // Twelve rows keep the buffer short, as the helper works through many altered copies of it. The
  // last argument rewrites a tree that was accepted, which makes the writer walk the tree instead
  // of merely checking that a root came back.
  keldrix::test::expectCutsAndFlipsHandled(
      generate<TypeParam>(sample(TypeParam::kDims, 12, 5)), readBack<TypeParam>,
      [](const auto& root) { return builds::writeBuffer<TypeParam>(*root, {}, 0).size(); });
}

TYPED_TEST(MultiDimensional, SizeCapStopsAfterTheRowThatPassesIt) {
  Columns first(TypeParam::kDims), columns(TypeParam::kDims);
  for (unsigned d = 0; d < TypeParam::kDims; ++d) {
    first[d] = {1.5 + d};
    // Row 1 repeats row 0 and row 2 is all NaN, so neither adds a node. Row 3 has the opposite
    // signs and needs new nodes, which takes the total past the cap. Row 4 must never be inserted.
    columns[d] = {1.5 + d, 1.5 + d, kNaN, -(1.5 + d), 9.0};
  }
  std::uint64_t bytes = 0;
  SpecialCounts counts;
  buildTree<TypeParam>(first, bytes, counts);

  keldrix::core::SizeCapWatch watch;
  // The first build's size is subtracted from the cap, so row 0 lands on it exactly. Reaching the
  // cap must not stop the build; only passing it does.
  bytes = keldrix::core::kTrieSizeCap - bytes;  // the first row reaches the cap exactly
  counts = {};
  const auto root = buildTree<TypeParam>(columns, bytes, counts);
  EXPECT_TRUE(watch.stop().stopped);
  EXPECT_EQ(watch.stop().row, 3);
  EXPECT_EQ(counts.nan, TypeParam::kDims);
  std::uint64_t rows = 0;
  for (auto count : root->counts) rows += count;
  // The row that passes the cap is kept in full, so rows 0 to 3 are counted. Stopping before it
  // would give 3, and the tree left behind must still be writable and readable.
  EXPECT_EQ(rows, 4u);
  const auto buffer = builds::writeBuffer<TypeParam>(*root, counts, 0);
  std::uint64_t offset = 49;
  EXPECT_TRUE(readBack<TypeParam>(buffer, offset));
}

TYPED_TEST(MultiDimensional, RowsLookedUpAheadInALargeTreeCountAsInASmallOne) {
  // 5000 rows drawn from 300, so that most find their path made by an earlier row
  const auto pool = sample(TypeParam::kDims, 300, 11);
  Columns columns(TypeParam::kDims);
  std::mt19937_64 random(12);
  for (int row = 0; row < 5000; ++row) {
    const auto pick = random() % 300;
    for (unsigned d = 0; d < TypeParam::kDims; ++d) columns[d].push_back(pool[d][pick]);
  }
  std::uint64_t small = 0;
  std::uint64_t large = builds::kPrefetchTreeBytes;  // as if the tree were large from its first row
  SpecialCounts smallCounts, largeCounts;
  const auto direct = buildTree<TypeParam>(columns, small, smallCounts);
  const auto ahead = buildTree<TypeParam>(columns, large, largeCounts);
  // Once the starting value is taken off, both builds must have added the same number of bytes.
  // Looking rows up ahead may change the order of memory access, but not which nodes are made.
  EXPECT_EQ(large - builds::kPrefetchTreeBytes, small);
  EXPECT_EQ(builds::writeBuffer<TypeParam>(*ahead, largeCounts, 0),
            builds::writeBuffer<TypeParam>(*direct, smallCounts, 0));
}

TYPED_TEST(MultiDimensional, ProcessBufferRefusesOtherConfigurations) {
  const auto buffer = generate<TypeParam>(sample(TypeParam::kDims, 10, 3));
  const auto [root, header] = records::processBufferAs<TypeParam>(buffer, "processBuffer");
  EXPECT_TRUE(root);
  EXPECT_EQ(header.config, TypeParam::kWire);
  // A buffer cut to its header alone is not an exception: the call returns a null root. A valid
  // buffer of another configuration does throw, as the next lines show.
  EXPECT_FALSE(records::processBufferAs<TypeParam>(slice(buffer, 0, 49), "processBuffer").first);
  const auto foreign = generate_1DxT(view(std::vector<double>{1.0}), true);
  EXPECT_THROW(records::processBufferAs<TypeParam>(foreign, "processBuffer"), std::runtime_error);
}

// Payload sizes of one row given twice (a counts block of the single count 2 is as long as
// one of count 1), and the bytes of the nodes below the root, per configuration.
struct PayloadCase {
  std::vector<double> row;
  std::size_t payload;
  std::uint64_t nodeBytes;  // beyond the root
};

template <class Shape>
void expectPayloads(std::initializer_list<PayloadCase> cases) {
  for (const auto& c : cases) {
    Columns columns;
    // Each column holds its value twice, so both rows follow one path and every node on it has a
    // single occupied slot with count 2.
    for (double value : c.row) columns.push_back({value, value});
    const auto buffer = generate<Shape>(columns);
    EXPECT_EQ(deserializeHeader(buffer).payload_length, c.payload) << c.row[0] << ", " << c.row[1];
    std::uint64_t bytes = 0;
    SpecialCounts counts;
    buildTree<Shape>(columns, bytes, counts);
    EXPECT_EQ(bytes - sizeof(typename Shape::Root), c.nodeBytes) << c.row[0] << ", " << c.row[1];
  }
}

TEST(Trie2DxF, WorkedPayloadsAndSlots) {
  // A node record is its bitmap, a width byte and, for a single count, one more byte: 8 + 2 = 10
  // for the 64-slot root and 32 + 2 = 34 for a 256-slot node. Four bytes end the payload. Each
  // finite value adds one node, so a row of two finite values takes 10 + 34 + 34 + 4 = 82 bytes,
  // and a row of two NaNs stops at the root.
  expectPayloads<Trie2DxF>({{{3.5, -0.25}, 10 + 34 + 34 + 4, 3104 + 1024},
                            {{1.5, kNaN}, 10 + 34 + 4, 3104},
                            {{kNaN, kNaN}, 10 + 4, 0}});
  auto counts = std::make_unique<SpecialCounts>();
  std::uint64_t bytes = 0;
  const std::vector<double> a = {-0.0, 3.5, kInf}, b = {3.5, -0.25, -kInf};
  const auto root = execCreateAndInsert_2D(view(a), view(b), bytes, counts, true);
  // The root slot is eight times the first value's class plus the second's. Zero of either sign is
  // class 4, 3.5 is 2, -0.25 is 5, infinity is 1 and -infinity is 7. The rows thus land in 4 * 8 +
  // 2 = 34, 2 * 8 + 5 = 21 and 1 * 8 + 7 = 15.
  EXPECT_EQ(root->counts[34], 1u);
  EXPECT_EQ(root->counts[21], 1u);
  EXPECT_EQ(root->counts[15], 1u);
  // Neither infinity leaves anything to store below the root, so the slot has a count but no
  // child.
  EXPECT_FALSE(root->children[15]);
  // With two finite values the joined key has 16 bits: the upper eight choose the slot in the
  // first node and the lower eight the slot in the last. With one finite value its 8-bit chunk is
  // the slot directly, as checked for root slot 34.
  const auto k = combine_chunks_8b_temp(createInternal8Bit(std::bit_cast<std::uint64_t>(3.5), true),
                                        createInternal8Bit(std::bit_cast<std::uint64_t>(-0.25), true));
  EXPECT_EQ(root->children[21]->children[k >> 8]->counts[k & 255], 1u);
  EXPECT_EQ(root->children[34]->counts[createInternal8Bit(std::bit_cast<std::uint64_t>(3.5), true)], 1u);
  EXPECT_EQ(counts->pos_zero, 1u);
}

TEST(Trie2DxF, UnequalLengthsAreLoggedAndRefused) {
  const std::vector<double> a = {1.0, 2.0}, b = {1.0, 2.0, 3.0};
  // Both orders are tried, so that a longer first array is refused just like a longer second one.
  for (const auto& lengths : {std::pair{view(a), view(b)}, std::pair{view(b), view(a)}}) {
    const auto& first = lengths.first;
    const auto& second = lengths.second;
    const auto log = keldrix::test::loggedBy([&] {
      EXPECT_THROW(generate_2DxF(first, second, true), std::invalid_argument);
      std::uint64_t bytes = 0;
      auto counts = std::make_unique<SpecialCounts>();
      EXPECT_THROW(execCreateAndInsert_2D(first, second, bytes, counts, true), std::invalid_argument);
    });
    const std::string line = "Length of Dimension-1 and Dimension-2 is not equal";
    const auto at = log.find(line);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.find(line, at + 1), std::string::npos) << log;  // once per entry point
  }
}

TEST(Trie2DxP, WorkedPayloads) {
  // Nodes below the root have 1024 slots here, so a record with one count takes 128 + 2 = 130
  // bytes. The last node costs 4096 bytes in memory against 12416 for the one above it.
  expectPayloads<Trie2DxP>({{{3.5, -0.25}, 10 + 130 + 130 + 4, 12416 + 4096},
                            {{1.5, kInf}, 10 + 130 + 4, 12416},
                            {{kNaN, kNaN}, 10 + 4, 0}});
  std::uint64_t offset = 49;
  const auto buffer = generate_2DxP(view(std::vector<double>{kNaN}), view(std::vector<double>{5.0}), true);
  EXPECT_FALSE(deserialize_2DxP_l0(buffer, offset, 0, true));
  // A refused read leaves the offset where it was, so the caller can still tell where the payload
  // starts.
  EXPECT_EQ(offset, 49u);
}

TEST(Trie3DxF, WorkedPayloads) {
  // The three-dimensional root has 512 slots, giving a record of 64 + 2 = 66 bytes. Nodes are
  // added only for finite values, wherever they stand: NaN in the middle costs one node less, and
  // two leading zeros leave only one.
  expectPayloads<Trie3DxF>({{{1.5, 2.5, 0.5}, 66 + 34 + 34 + 34 + 4, 3104 + 3104 + 1024},
                            {{1.5, kNaN, 2.5}, 66 + 34 + 34 + 4, 3104 + 3104},
                            {{0.0, 0.0, 7.0}, 66 + 34 + 4, 3104},
                            {{kNaN, kNaN, kNaN}, 66 + 4, 0}});
}

TEST(Trie3DxP, WorkedPayloads) {
  // The last node takes 4224 bytes, 128 more than the last node of Trie2DxP, so the figures of the
  // two shapes cannot be exchanged.
  expectPayloads<Trie3DxP>({{{1.5, 2.5, 0.5}, 66 + 130 + 130 + 130 + 4, 12416 + 12416 + 4224},
                            {{1.0, kNaN, 2.0}, 66 + 130 + 130 + 4, 12416 + 12416},
                            {{kNaN, kNaN, kNaN}, 66 + 4, 0}});
  const std::vector<double> a = {0.0}, b = {-0.0}, c = {kInf};
  const auto buffer = generate_3DxP(view(a), view(b), view(c), true);
  const auto [root, header] = processBuffer_3DxP(buffer);
  ASSERT_TRUE(root);
  // Three classes form the root slot as digits in base eight: zero is 4, negative zero is also 4
  // and infinity is 1, so the slot is 256 + 32 + 1 = 289.
  EXPECT_EQ(root->counts[4 * 64 + 4 * 8 + 1], 1u);
  EXPECT_EQ(header.pos_zero_count, 2u);
}

TEST(Trie2DxPc, WorkedPayloadsAndSlices) {
  // Two finite values give a 20-bit key split 8, 6, 6, hence one 256-slot node and two 64-slot
  // nodes. One finite value gives 10 bits split 8, 2, hence two nodes.
  expectPayloads<Trie2DxPc>({{{3.5, -0.25}, 10 + 34 + 10 + 10 + 4, 3104 + 776 + 256},
                             {{1.5, kNaN}, 10 + 34 + 10 + 4, 3104 + 776},
                             {{kNaN, kNaN}, 10 + 4, 0}});
  using namespace keldrix::core::internal::schema::trie2d;
  auto root = CreateParent_TLE2D();
  std::uint64_t bytes = 0;
  // 0xA7DC5 is 10100111 110111 000101 in binary, so the path below root slot 18 is 167, 55 and 5.
  // The 3 asks for three nodes below the root.
  insertintoTLETrie_2D(root.get(), 0xA7DC5, 18, 3, bytes);
  EXPECT_EQ(root->children[18]->children[167]->children[55]->counts[5], 1u);
  // 0x2B7 is 10101101 11 in binary, giving slots 173 and 3 in two nodes. They cost 3104 + 776 =
  // 3880 bytes, as slot 20 shares nothing with slot 18.
  insertintoTLETrie_2D(root.get(), 0x2B7, 20, 2, bytes);
  EXPECT_EQ(root->children[20]->children[173]->counts[3], 1u);
  EXPECT_EQ(bytes, 4136u + 3880u);
  // With no levels below the root only the root count rises, and bytes is left alone. Slot 64 on
  // the next call is the first one past the root's range.
  insertintoTLETrie_2D(root.get(), 0, 15, 0, bytes);
  EXPECT_EQ(root->counts[15], 1u);
  EXPECT_THROW(insertintoTLETrie_2D(root.get(), 0, 64, 0, bytes), std::out_of_range);
}

TEST(Trie2DxPc, GeneratorComesOnlyFromTheRegistry) {
  const auto generator = keldrix::core::api::KeldrixGeneratorFactory::create(ConfigWire{0x12});
  const std::vector<double> a = {1.5, kNaN}, b = {-2.0, 3.0};
  const FPHArray x = view(a), y = view(b);
  const auto buffer = generator->generate({&x, &y}, true);
  EXPECT_EQ(buffer, keldrix::core::internal::schema::trie2d::generate_2d_866(x, y, true));
  // Byte 8 of the header holds the configuration's wire value. Options that set only the
  // dimensions lead to 0x11 instead, so 0x12 is asked for by its wire value here.
  EXPECT_EQ(static_cast<std::uint8_t>(buffer[8]), 0x12);
  const auto [root, header] = keldrix::core::internal::serdes::trie2d::processBuffer_2DxPc(buffer);
  EXPECT_TRUE(root);
  EXPECT_THROW(generator->generate({&x}, true), std::invalid_argument);
  keldrix::core::api::KeldrixOptions options;
  options.dimensions = 2;
  const auto twoDimensional = keldrix::core::api::KeldrixGeneratorFactory::create(options)->generate({&x, &y}, true);
  EXPECT_EQ(static_cast<std::uint8_t>(twoDimensional[8]), 0x11);
}

TEST(Trie3DxPc, WorkedPayloadsAndSlices) {
  // All nodes below the root have 64 slots and take 10 bytes each when written. One finite value
  // uses two of them, two use four and three use five. In memory each costs 776 bytes except the
  // fifth, which costs 264: 4 * 776 + 264 = 3368.
  expectPayloads<Trie3DxPc>({{{kNaN, kInf, 0.0}, 70, 0},
                             {{kNaN, 1.5, -0.0}, 66 + 10 + 10 + 4, 1552},
                             {{1.5, kNaN, 2.5}, 66 + 4 * 10 + 4, 3104},
                             {{1.5, 2.5, 0.5}, 66 + 5 * 10 + 4, 3368}});
  using namespace keldrix::core::internal::schema::trie3d;
  auto root = std::make_unique<TLE3D>();
  std::uint64_t bytes = 0;
  // A 10-bit key is split 6, 4: 0x2B7 is 101011 0111 in binary, which gives slots 43 and 7.
  insertintoTrie3D5x6(root.get(), 0x2B7, 4, 4, bytes);
  EXPECT_EQ(root->children[4]->children[43]->counts[7], 1u);
  // A 20-bit key is split 6, 6, 6, 2: 0xA7DC5 is 101001 111101 110001 01 in binary, which gives
  // slots 41, 61, 49 and 1.
  insertintoTrie3D5x6(root.get(), 0xA7DC5, 5, 6, bytes);
  EXPECT_EQ(root->children[5]->children[41]->children[61]->children[49]->counts[1], 1u);
  // Five slices of six bits make 30 bits, so the key still fits the 32-bit parameter and the cast
  // below loses nothing.
  const std::uint64_t key = (41ull << 24) | (63ull << 18) | (55ull << 12) | (5ull << 6) | 63ull;
  insertintoTrie3D5x6(root.get(), static_cast<std::uint32_t>(key), 6, 7, bytes);
  EXPECT_EQ(root->children[6]->children[41]->children[63]->children[55]->children[5]->counts[63], 1u);
  EXPECT_EQ(bytes, 1552u + 3104u + 3368u);
  EXPECT_THROW(insertintoTrie3D5x6(root.get(), 0, 512, 0, bytes), std::out_of_range);
}

TEST(Trie3DxPc, GeneratorComesFromTheRegistry) {
  const auto generator = keldrix::core::api::KeldrixGeneratorFactory::create(ConfigWire{0x22});
  const std::vector<double> a = {1.5, kNaN}, b = {-2.0, 3.0}, c = {0.25, 0.0};
  const FPHArray x = view(a), y = view(b), z = view(c);
  const auto buffer = generator->generate({&x, &y, &z}, false);
  EXPECT_EQ(buffer, keldrix::core::internal::schema::trie3d::generate3DxPc(x, y, z, false));
  EXPECT_EQ(static_cast<std::uint8_t>(buffer[8]), 0x22);
  try {
    generator->generate({&x, &y}, true);
    FAIL();
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "Generator3DxPc requires exactly 3 input arrays");
  }
}

TEST(Trie3DxPc, LowerSlotsOutsideTheirRangeAreCorrupt) {
  using namespace keldrix::core::internal;
  const std::vector<double> a = {kNaN}, b = {1.5}, c = {-0.0};
  auto buffer = schema::trie3d::generate3DxPc(view(a), view(b), view(c), true);
  ASSERT_EQ(buffer.size(), 49u + 90);
  // The Node6l1 bitmap follows the root record (66 bytes) and the Node6l0 record (10 bytes).
  const std::size_t level1 = 49 + 66 + 10;
  // Clearing the whole bitmap before setting one bit keeps the number of occupied slots at one, in
  // step with the single count that follows. Only the slot's position is then wrong.
  std::fill(buffer.begin() + level1, buffer.begin() + level1 + 8, 0);
  // Bits are numbered from the lowest of each byte, so bit 0 of byte 5 is slot 5 * 8 = 40. The
  // last slice of a 10-bit key has four bits, which is where the limit of 15 comes from.
  buffer[level1 + 5] = 0x01;  // slot 40: a one-dimension path uses slots 0..15 only
  std::uint64_t offset = 49;
  EXPECT_FALSE(serdes::trie3d::deserialize_3DxPc(buffer, offset));
  EXPECT_EQ(offset, 49u);
  EXPECT_FALSE(serdes::trie3d::processBuffer_3DxPc(buffer).first);
}

TEST(Records, NamedInsertionsLogANullRootAndCountNothing) {
  using keldrix::core::internal::schema::trie2d::insertintoTLETrie_2D;
  using keldrix::core::internal::schema::trie3d::insertintoTrie3D5x6;
  const std::pair<std::function<void(std::uint64_t&)>, std::string> cases[] = {
      {[](std::uint64_t& bytes) { insertintoTLETrie_2D_88(nullptr, 0x0101, 18, 3, bytes); },
       "Root is null in insertintoTLETrie_2D_88."},
      {[](std::uint64_t& bytes) { insertintoTLETrie_2D_option3(nullptr, 0x0101, 18, 3, bytes); },
       "Root is null in insertintoTLETrie_2D_option3."},
      {[](std::uint64_t& bytes) { insertintoTrie_3D_888(nullptr, 0x0101, 146, 7, bytes); }, "Root is null."},
      {[](std::uint64_t& bytes) { insertintoTrie_3D_3x10(nullptr, 0x0101, 146, 7, bytes); }, "Root is null."},
      {[](std::uint64_t& bytes) { insertintoTLETrie_2D(nullptr, 0x0101, 18, 3, bytes); },
       "Root is null in insertintoTLETrie_2D."},
      {[](std::uint64_t& bytes) { insertintoTrie3D5x6(nullptr, 0x0101, 146, 7, bytes); }, "Root is null."},
  };
  for (const auto& [insertion, message] : cases) {
    // A plain reference can be captured by the lambda below, whereas capturing a structured
    // binding needs C++20 and a compiler that supports it.
    const auto& insert = insertion;
    // Starting from 100 instead of zero shows that the total is neither raised nor reset when the
    // root is null.
    std::uint64_t bytes = 100;
    const auto log = keldrix::test::loggedBy([&] { EXPECT_NO_THROW(insert(bytes)); });
    EXPECT_NE(log.find("[error]"), std::string::npos) << log;
    EXPECT_NE(log.find("  " + message), std::string::npos) << log;
    EXPECT_EQ(bytes, 100u) << message;
  }
}

TEST(Records, ZeroCountsAndCountsThatDoNotAddUpAreCorrupt) {
  const std::vector<double> a = {1.5, -1.5}, b = {2.5, 2.5};
  const auto buffer = generate_2DxP(view(a), view(b), true);
  std::uint64_t offset = 49;
  ASSERT_TRUE(deserialize_2DxP(buffer, offset));
  // Root counts block after the 8-byte bitmap: width 1, values 1 and 1.
  ASSERT_EQ(buffer[49 + 8], 0x01);
  ASSERT_EQ(buffer[49 + 9], 0x03);
  auto zero = buffer;
  // With width 1 the byte 0x03 holds the counts 1 and 1; 0x01 turns the second into 0. The bitmap
  // still marks that slot as occupied, so the record contradicts itself and is refused.
  zero[49 + 9] = 0x01;
  offset = 49;
  EXPECT_FALSE(deserialize_2DxP(zero, offset));
  auto mismatch = buffer;
  mismatch[49 + 8] = 0x02;
  mismatch[49 + 9] = 0x06;  // values 2 and 1: slot 1's child still sums to 1
  offset = 49;
  EXPECT_FALSE(deserialize_2DxP(mismatch, offset));
}

TEST(Records, CapStopLogsTheRowInItsOwnElementTypes) {
  const std::vector<float> a = {0.1f, 0.2f};
  const std::vector<std::int32_t> b = {7, 8};
  // The total starts at the cap itself, so the nodes of the first row already pass it and the
  // build stops at index 0.
  std::uint64_t bytes = keldrix::core::kTrieSizeCap;
  auto counts = std::make_unique<SpecialCounts>();
  testing::internal::CaptureStdout();
  execCreateAndInsert_2D_2x10(view(a), view(b), bytes, counts, true);
  // The logger may hold output back, so it is flushed while stdout is still being captured;
  // otherwise the lines could miss the captured text.
  keldrix::core::logger()->flush();
  const auto output = testing::internal::GetCapturedStdout();
  EXPECT_NE(output.find("Trie size exceeded threshold limit of 1073741824."), std::string::npos) << output;
  EXPECT_NE(output.find("Insertion process stopped at index 0 of the input dataset."), std::string::npos);
  // The float prints as 0.1 and the integer as 7. Widening the float to double first would expose
  // its rounding error when printed at full precision.
  EXPECT_NE(output.find("Last filed values -> @ 0: 0.1 @ 1: 7"), std::string::npos) << output;
  EXPECT_NE(output.find("[keldrix-core]"), std::string::npos);
}

TEST(Reader, CompactConfigurationsPassTheHeaderButAreNotRead) {
  EXPECT_EQ(keldrix::core::common::lookupConfig(std::uint8_t{0x22})->dims, 3);
  const std::vector<double> a = {1.0}, b = {2.0}, c = {3.0};
  const auto buffer = keldrix::core::internal::schema::trie3d::generate3DxPc(view(a), view(b), view(c), true);
  EXPECT_EQ(deserializeHeader(buffer).config, ConfigWire{0x22});
  keldrix::core::io::KeldrixReader reader;
  try {
    reader.read(buffer);
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Unsupported Keldrix format");
  }
  // After the refusal the reader holds no tree: the type index is -1 and the dimension count 0,
  // although the header itself was valid and names three dimensions.
  EXPECT_EQ(reader.heldTypeIndex(), -1);
  EXPECT_EQ(reader.getDims(), 0u);
}

}  // namespace
