/*
 * Checks the three 1-D configurations from values to bytes and back. The typed tests run once for
 * each of them through a common set of function names, and cover special values, element types,
 * round trips, damaged payloads and the size cap. The tests after them pin exact bytes, slots and
 * node sizes of one configuration at a time. A payload starts at offset 49 and holds the node
 * records, each a presence bitmap followed by its counts, and then an end marker of four 0xFF
 * bytes; readers take an offset and move it past what they read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "api/KeldrixGeneratorFactory.hpp"
#include "common/Header.hpp"
#include "common/LittleEndian.hpp"
#include "io/KeldrixReader.hpp"
#include "serdes/trie1d/1DxF.hpp"
#include "serdes/trie1d/1DxP.hpp"
#include "serdes/trie1d/1DxT.hpp"
#include "TestSupport.hpp"
#include "trie/SizeCap.hpp"
#include "trie/TrieBuild.hpp"

namespace {

using keldrix::core::common::ConfigWire;
using keldrix::core::common::deserializeHeader;
using keldrix::test::bytes;
using keldrix::test::slice;
using keldrix::test::view;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Fixes the third argument, which asks for the children as well, so that 1DxT can be read through
// the same two-argument call as the other two configurations.
std::unique_ptr<TrieNode_13> readTiny(const std::vector<char>& buffer, std::uint64_t& offset) {
  return deserialize_1DxT(buffer, offset, true);
}

// The shape and the named functions of one 1-D configuration.
template <class ShapeType, auto Generate, auto Build, auto Serialize, auto Read, auto Process>
struct Named {
  using Shape = ShapeType;
  static constexpr ConfigWire kWire = Shape::kWire;
  static constexpr auto generate = Generate;
  static constexpr auto build = Build;
  // The counts come by reference and the byte total by value, which matters to a caller that fills
  // both in a build call within the same argument list.
  static auto serialize(const auto& root, const SpecialCounts& counts, std::uint64_t bytes) {
    return Serialize(root, counts, bytes, true);
  }
  static constexpr auto read = Read;
  static constexpr auto process = Process;
};
using keldrix::core::schema::trie1d::Trie1DxF;
using keldrix::core::schema::trie1d::Trie1DxP;
using keldrix::core::schema::trie1d::Trie1DxT;
using Tiny = Named<Trie1DxT, &generate_1DxT, &execCreateAndInsert_TrieNode13, &execSerialization_TrieNode13,
                   &readTiny, &processBuffer_1DxT>;
using Fast = Named<Trie1DxF, &generate_1DxF, &execCreateAndInsert_TrieNode16, &execSerialization_TrieNode16,
                   &deserialize_1DxF, &processBuffer_1DxF>;
using Precise = Named<Trie1DxP, &generate_1DxP, &execCreateAndInsert_TrieNode20, &execSerialization_TrieNode20,
                      &deserialize_1DxP, &processBuffer_1DxP>;

// The node bytes of a tree holding one value: one node on every level.
template <class Node>
constexpr std::uint64_t onePathBytes() {
  // Adds the node sizes from the root down to the leaf. For 1DxP that is 3104 + 776 + 256 = 4136
  // bytes, for 1DxT 3232 and for 1DxF 4128.
  if constexpr (keldrix::core::detail::HasChildren<Node>) {
    return sizeof(Node) + onePathBytes<typename Node::Child>();
  } else {
    return sizeof(Node);
  }
}

template <class Config>
class OneDimensional : public testing::Test {};
using Configs = testing::Types<Tiny, Fast, Precise>;
TYPED_TEST_SUITE(OneDimensional, Configs);

std::vector<double> lognormalSample(std::size_t n, unsigned seed) {
  std::mt19937_64 random(seed);
  std::lognormal_distribution<double> lognormal(0.0, 3.0);
  std::vector<double> values(n);
  // Either sign is equally likely, so both halves of the root's slots are used.
  for (auto& value : values) value = (random() & 1 ? 1 : -1) * lognormal(random);
  // Puts in exactly two special values, which the caller subtracts from the tree's total. The two
  // places differ only from n = 4 on, apart from n = 2: for n = 3 both are index 1, and for n = 0
  // there is no element to write.
  values[n / 3] = kNaN;
  values[n / 2] = -0.0;
  return values;
}

TYPED_TEST(OneDimensional, SpecialsOnlyGiveAnEmptyRootAndTheirCounts) {
  const std::vector<double> values = {kNaN, -kInf, -0.0, 0.0, kInf, kInf};
  const auto buffer = TypeParam::generate(view(values), true);
  ASSERT_EQ(buffer.size(), 86u);
  const auto header = deserializeHeader(buffer);
  EXPECT_EQ(header.config, TypeParam::kWire);
  EXPECT_EQ(header.payload_length, 37u);
  EXPECT_EQ(header.nan_count, 1u);
  EXPECT_EQ(header.neg_inf_count, 1u);
  EXPECT_EQ(header.pos_inf_count, 2u);
  EXPECT_EQ(header.neg_zero_count, 1u);
  EXPECT_EQ(header.pos_zero_count, 1u);
  // An empty root still writes its whole 32-byte bitmap, one byte for its counts and the marker:
  // 32 + 1 + 4 = 37 bytes, and 86 with the header.
  std::vector<char> payload(32, 0);
  payload.insert(payload.end(), {0x01, -1, -1, -1, -1});
  EXPECT_EQ(slice(buffer, 49, buffer.size()), payload);
}

TYPED_TEST(OneDimensional, SameValuesInEveryElementTypeGiveTheSameBytes) {
  // Whole numbers that a float and both integer types hold exactly, so the conversions lose
  // nothing. Negative zero is left out, as an integer cannot carry it.
  const std::vector<double> doubles = {3.0, -7.0, 1.0, 1024.0, -1.0, 0.0, 65536.0, 3.0, 12.0};
  const std::vector<float> floats(doubles.begin(), doubles.end());
  const std::vector<std::int32_t> ints(doubles.begin(), doubles.end());
  const std::vector<std::int64_t> longs(doubles.begin(), doubles.end());
  for (bool mode : {true, false}) {
    const auto expected = TypeParam::generate(view(doubles), mode);
    EXPECT_EQ(TypeParam::generate(view(floats), mode), expected);
    EXPECT_EQ(TypeParam::generate(view(ints), mode), expected);
    EXPECT_EQ(TypeParam::generate(view(longs), mode), expected);
  }
}

TYPED_TEST(OneDimensional, GeneratedBufferIsTheBuiltTreeWrittenAndReadsBackToIt) {
  const auto values = lognormalSample(20000, 7);
  for (bool mode : {true, false}) {
    // Generation sums the tree's levels as it writes them; the build sums them first.
    const auto buffer = TypeParam::generate(view(values), mode);
    SpecialCounts built;
    std::uint64_t bytes = 0;
    // The counts are bound by reference, so the build has filled them before the writer reads
    // them. The byte total is copied, and C++ does not fix whether that happens before or after
    // the build; the buffer must not depend on it, and the second write below passes 0 and expects
    // the same bytes.
    EXPECT_EQ(TypeParam::serialize(TypeParam::build(built, bytes, view(values), mode), built, bytes), buffer);
    const auto header = deserializeHeader(buffer);
    EXPECT_EQ(header.payload_length, buffer.size() - 49);
    std::uint64_t offset = 49;
    const auto root = TypeParam::read(buffer, offset);
    ASSERT_TRUE(root);
    EXPECT_EQ(offset, buffer.size());
    // The special values are not in the payload, so their counts have to be carried over from the
    // header to get the same buffer again.
    SpecialCounts counts{header.pos_inf_count, header.neg_inf_count, header.pos_zero_count, header.neg_zero_count,
                         header.nan_count};
    EXPECT_EQ(TypeParam::serialize(root, counts, 0), buffer);
    std::uint64_t total = 0;
    for (auto count : root->counts) total += count;
    // Each ordinary value is counted once in a root slot; the NaN and the negative zero of the
    // sample are not in the tree.
    EXPECT_EQ(total, values.size() - 2);
  }
}

TYPED_TEST(OneDimensional, EveryTruncationAndFlipIsRefusedOrReadSafely) {
  // 1.5 and 1.5625 share a root slot and the repeated 7.0 gives a count above one, so the damage
  // also meets shared paths and larger counts.
  const std::vector<double> values = {1.5, 1.5625, -3.0, 1e300, 1e-300, 0.5, 7.0, 7.0, 7.0};
  keldrix::test::expectCutsAndFlipsHandled(
      TypeParam::generate(view(values), true), TypeParam::read,
      [](const auto& root) { return TypeParam::serialize(root, {}, 0).size(); });
}

TYPED_TEST(OneDimensional, ProcessBufferChecksTheConfiguration) {
  const std::vector<double> values = {2.0};
  const auto buffer = TypeParam::generate(view(values), true);
  const auto [root, header] = TypeParam::process(buffer);
  EXPECT_TRUE(root);
  EXPECT_EQ(header.config, TypeParam::kWire);

  // A valid header with no payload behind it gives an empty root, not an exception.
  const auto headerOnly = TypeParam::process(slice(buffer, 0, 49));
  EXPECT_FALSE(headerOnly.first);

  const ConfigWire other = TypeParam::kWire == ConfigWire::Config_1D_Tiny ? ConfigWire::Config_1D_Fast
                                                                          : ConfigWire::Config_1D_Tiny;
  auto foreign = buffer;
  foreign[8] = static_cast<char>(other);
  // Makes the header valid again for the other wire, so that the only thing left to refuse is the
  // mismatch with the configuration being processed.
  keldrix::core::common::finalizeHeader(foreign, foreign.size() - 49);
  EXPECT_THROW(TypeParam::process(foreign), std::runtime_error);
}

TYPED_TEST(OneDimensional, UnknownElementTypeIsRefusedBeforeAnyRow) {
  // There are no rows and no data, so the refusal cannot depend on reaching a value.
  const FPHArray bad{nullptr, 0, static_cast<FPH_dtype>(7)};
  EXPECT_THROW(TypeParam::generate(bad, true), std::runtime_error);
}

TYPED_TEST(OneDimensional, GeneratorTakesExactlyOneArray) {
  const auto generator = keldrix::core::api::KeldrixGeneratorFactory::create(TypeParam::kWire);
  const std::vector<double> values = {1.0, 2.0};
  const auto array = view(values);
  EXPECT_EQ(generator->generate({&array}, false), TypeParam::generate(array, false));
  // Tries no array and then two, the counts on either side of the one accepted.
  for (const std::vector<const FPHArray*>& arrays : {std::vector<const FPHArray*>{}, {&array, &array}}) {
    try {
      generator->generate(arrays, true);
      FAIL();
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), "Expected exactly 1 array for 1D generation");
    }
  }
}

TYPED_TEST(OneDimensional, SizeCapStopsAfterTheRowThatPassesIt) {
  // Under a cap of the first value's path the first row reaches it exactly (the build goes
  // on); the next new node passes it and stops the build after its row.
  using Shape = typename TypeParam::Shape;
  constexpr std::uint64_t kCap = onePathBytes<typename Shape::Root>();
  // Row 0 builds one path and reaches the cap exactly, row 1 adds no node and row 2 is only
  // counted as NaN. Row 3 needs new nodes and passes the cap, so 5.0 and the second NaN are never
  // taken.
  const std::vector<double> values = {1.5, 1.5, kNaN, -3.0, 5.0, kNaN};
  SpecialCounts counts;
  std::uint64_t bytes = 0;
  // Has to exist before the build, as it is asked afterwards whether and at which row that build
  // stopped.
  keldrix::core::SizeCapWatch watch;
  auto root = keldrix::core::detail::count1D<Shape, kCap>(counts, bytes, view(values), true);
  // The counting step alone leaves the levels unsummed; this has to run before the root's counts
  // are added up or the tree is written.
  keldrix::core::detail::sumCountedTree<Shape>(*root);
  EXPECT_TRUE(watch.stop().stopped);
  EXPECT_EQ(watch.stop().row, 3);
  EXPECT_GT(bytes, kCap);
  EXPECT_EQ(counts.nan, 1u);
  std::uint64_t total = 0;
  for (auto count : root->counts) total += count;
  // The two 1.5 and the -3.0: the row that passed the cap is kept whole.
  EXPECT_EQ(total, 3u);

  // A tree cut short by the cap is still complete in itself, so it can be written and read like
  // any other.
  const auto buffer = TypeParam::serialize(root, counts, 0);
  std::uint64_t offset = 49;
  EXPECT_TRUE(TypeParam::read(buffer, offset));
}

TYPED_TEST(OneDimensional, ByteTotalStartsAtTheRootWhateverTheCallerHeld) {
  // A total left at the cap by an earlier build does not stop the next one.
  SpecialCounts counts;
  std::uint64_t bytes = keldrix::core::kTrieSizeCap;
  keldrix::core::SizeCapWatch watch;
  // The view only points into the temporary vector, which lives until the end of this statement;
  // the tree is used after that, the view is not.
  const auto root = TypeParam::build(counts, bytes, view(std::vector<double>{1.5, 1.5}), true);
  EXPECT_FALSE(watch.stop().stopped);
  EXPECT_EQ(bytes, onePathBytes<typename TypeParam::Shape::Root>());
  EXPECT_EQ(root->counts[40], 2u);
}

TEST(Trie1DxT, WorkedBuffers) {
  const auto one = generate_1DxT(view(std::vector<double>{1.5}), true);
  ASSERT_EQ(one.size(), 97u);
  EXPECT_EQ(deserializeHeader(one).payload_length, 48u);
  // 1.5 falls in root slot 40, and 40 / 8 = 5 with no remainder, so the lowest bit of bitmap byte
  // 5 is set.
  std::vector<char> payload = bytes({0, 0, 0, 0, 0, 0x01, 0, 0});
  payload.resize(32, 0);
  // Root counts, the leaf's 8-byte bitmap word, leaf counts and marker. With the root bitmap that
  // makes 32 + 2 + 8 + 2 + 4 = 48 bytes.
  payload.insert(payload.end(), {0x01, 0x01, 0x01, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x01, -1, -1, -1, -1});
  EXPECT_EQ(slice(one, 49, one.size()), payload);

  const auto two = generate_1DxT(view(std::vector<double>{1.5, 1.5625}), true);
  // Both values meet in root slot 40 and part in the leaf at slots 0 and 16, which sets bits in
  // word bytes 0 and 2. The two leaf counts of 1 share the byte 0x03, so the payload is no longer
  // than for one value.
  EXPECT_EQ(slice(two, 49 + 32, two.size()),
            bytes({0x02, 0x02, 0x01, 0x00, 0x01, 0, 0, 0, 0, 0, 0x01, 0x03, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(Trie1DxT, SlotsOfSampleValues) {
  // 1.5 and -1.5 differ by 128, the top bit of the 8-bit root slot: negative values take the upper
  // half.
  const std::pair<double, std::size_t> cases[] = {{1.5, 40}, {1.75, 42}, {1.25, 44}, {-1.5, 168}, {0.5, 124}};
  for (auto [value, slot] : cases) {
    SpecialCounts counts;
    std::uint64_t bytes = 0;
    const auto root = execCreateAndInsert_TrieNode13(counts, bytes, view(std::vector<double>{value}), true);
    EXPECT_EQ(root->counts[slot], 1u) << value;
    EXPECT_TRUE(root->presence.test(slot));
    EXPECT_EQ(bytes, 3232u);
  }
  SpecialCounts counts;
  std::uint64_t bytes = 0;
  // The mode flag changes the slot of the same value: 0.5 is at 124 with true and at 100 with
  // false.
  const auto root = execCreateAndInsert_TrieNode13(counts, bytes, view(std::vector<double>{0.5}), false);
  EXPECT_EQ(root->counts[100], 1u);

  const auto shared = execCreateAndInsert_TrieNode13(counts, bytes, view(std::vector<double>{1.5, 1.5625}), true);
  EXPECT_EQ(shared->counts[40], 2u);
  EXPECT_EQ(shared->children[40]->counts[0], 1u);
  EXPECT_EQ(shared->children[40]->counts[16], 1u);
}

TEST(Trie1DxT, LeafWordWithBitsBeyondItsSlotsIsCorrupt) {
  // A 13-bit key spends 8 bits on the root and leaves 5 for the leaf, which therefore has 32
  // slots, while its bitmap takes a 64-bit word. Bits 32 to 63 can never be valid, and byte 5 of
  // the word holds bits 40 to 47.
  auto buffer = generate_1DxT(view(std::vector<double>{1.5}), true);
  // Leaf bitmap word at payload offset 34: set bit 40 as well, and give it a count.
  buffer[49 + 34 + 5] = 0x01;
  std::uint64_t offset = 49;
  EXPECT_FALSE(deserialize_1DxT(buffer, offset, true));
}

TEST(Trie1DxT, RootOnlyRecordsReadWithoutChildren) {
  const auto buffer = generate_1DxT(view(std::vector<double>{1.5, 3.0}), true);
  std::uint64_t offset = 49;
  // With false only the root's own record is read and the offset stops right behind it, at 49 +
  // 34, so the next call can read a leaf from there.
  const auto root = deserialize_1DxT(buffer, offset, false);
  ASSERT_TRUE(root);
  EXPECT_EQ(offset, 49u + 32 + 2);
  EXPECT_FALSE(root->children[40]);
  const auto leaf = deserialize_1DxT_l1(buffer, offset);
  ASSERT_TRUE(leaf);
  EXPECT_EQ(leaf->counts[0], 1u);
  std::vector<char> rootOnly;
  // Written without children the root has no end marker either: the result is just its 34-byte
  // record.
  serialize_1DxT(root.get(), rootOnly, false);
  EXPECT_EQ(rootOnly, slice(buffer, 49, 49 + 34));
}

TEST(Trie1DxF, WorkedBuffers) {
  const auto one = generate_1DxF(view(std::vector<double>{1.5}), true);
  EXPECT_EQ(deserializeHeader(one).payload_length, 72u);
  const auto two = generate_1DxF(view(std::vector<double>{1.5, 1.5625}), true);
  // A 1DxF leaf has 256 slots and so a 32-byte bitmap, placed after the 34 bytes of the root
  // record. 1.5625 sets the lowest bit of byte 16, which is slot 128.
  const auto leaf = slice(two, 49 + 34, 49 + 34 + 32);
  EXPECT_EQ(leaf[0], 0x01);
  EXPECT_EQ(leaf[16], 0x01);
  EXPECT_EQ(slice(two, 49 + 32, 49 + 34), bytes({0x02, 0x02}));
  EXPECT_EQ(slice(two, 49 + 66, 49 + 68), bytes({0x01, 0x03}));

  SpecialCounts counts;
  std::uint64_t bytes = 0;
  const auto root = execCreateAndInsert_TrieNode16(counts, bytes, view(std::vector<double>{1.5}), true);
  EXPECT_EQ(bytes, 4128u);
  std::vector<char> record;
  serializeTrieNode_16_ND(root.get(), record, false);
  EXPECT_EQ(record.size(), 34u);
}

TEST(Trie1DxP, WorkedBuffers) {
  const auto one = generate_1DxP(view(std::vector<double>{1.5}), true);
  EXPECT_EQ(deserializeHeader(one).payload_length, 58u);
  std::vector<char> payload = bytes({0, 0, 0, 0, 0, 0x01, 0, 0});
  payload.resize(32, 0);
  // Three records, of 34, 10 and 10 bytes, and the marker make 58. The two lower levels each
  // resolve 6 of the 20 key bits and need one 8-byte word.
  payload.insert(payload.end(), {0x01, 0x01, 0x01, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x01, 0x01, 0, 0, 0, 0, 0, 0, 0, 0x01,
                                 0x01, -1, -1, -1, -1});
  EXPECT_EQ(slice(one, 49, one.size()), payload);

  SpecialCounts counts;
  std::uint64_t bytes = 0;
  const auto root = execCreateAndInsert_TrieNode20(counts, bytes, view(std::vector<double>{1.5, 1.5625}), true);
  EXPECT_EQ(root->counts[40], 2u);
  EXPECT_EQ(root->children[40]->counts[0], 1u);
  EXPECT_EQ(root->children[40]->counts[32], 1u);
  // The two values part at the middle level, in slots 0 and 32, so they share the root and one
  // inner node but need a leaf each.
  EXPECT_EQ(bytes, 3104u + 776 + 2 * 256);
}

TEST(Trie1DxP, LevelRecordsReadOneAtATime) {
  const auto buffer = generate_1DxP(view(std::vector<double>{1.5, 1.5625, 100.0}), true);
  std::uint64_t offset = 49;
  const auto root = deserialize_1DxP(buffer, offset);
  ASSERT_TRUE(root);
  std::vector<char> rewritten;
  serialize_1DxP(root.get(), rewritten, true);
  EXPECT_EQ(rewritten, slice(buffer, 49, buffer.size()));

  // Root counts of 2 and 1 still fit the two bytes after the 32-byte bitmap. From here each call
  // moves the offset past its own record, so the calls must follow the order in which the records
  // were written.
  offset = 49 + 32 + 2;  // after the root record
  const auto level1 = deserialize_1DxP_l1(buffer, offset, false);
  ASSERT_TRUE(level1);
  const auto leaf = deserialize_1DxP_l2(buffer, offset);
  ASSERT_TRUE(leaf);
  EXPECT_EQ(leaf->counts[0], 1u);
}

TEST(Trie1DxP, AWrongOrShortEndMarkerIsReportedByTheReaderOnEveryPath) {
  const auto good = generate_1DxP(view(std::vector<double>{1.5}), true);
  ASSERT_EQ(good.size(), 49u + 58);
  // The marker keeps its length and has one wrong byte in the first case; in the second its last
  // two bytes are missing.
  auto wrong = slice(good, 0, good.size() - 1);
  wrong.push_back(0);
  auto cut = slice(good, 0, good.size() - 2);
  // Declares the shorter payload, so that the reader gets past its length check and comes to the
  // marker itself.
  keldrix::core::common::finalizeHeader(cut, cut.size() - 49);
  const std::string reported = "NODE DESERIALIZATION ERROR : End marker not found at expected position.";
  const std::pair<std::vector<char>, std::string> cases[] = {{wrong, reported},
                                                             {cut, "Insufficient data for end marker."}};
  for (const auto& [corrupted, markerLine] : cases) {
    const std::vector<char>& buffer = corrupted;
    // The same fault through the direct call, the buffer function and the reader class. The first
    // two return an empty root and the reader throws, but all must log it.
    const std::function<void()> paths[] = {
        [&] {
          std::uint64_t offset = 49;
          EXPECT_FALSE(deserialize_1DxP(buffer, offset));
        },
        [&] { EXPECT_FALSE(processBuffer_1DxP(buffer).first); },
        [&] {
          keldrix::core::io::KeldrixReader reader;
          EXPECT_THROW(reader.read(buffer), std::runtime_error);
        },
    };
    for (const auto& path : paths) {
      const auto log = keldrix::test::loggedBy(path);
      const auto marker = log.find(markerLine);
      ASSERT_NE(marker, std::string::npos) << log;
      // Searches behind the first hit, so for the wrong marker the same sentence has to appear
      // twice, and for the short one it has to follow the line about insufficient data.
      EXPECT_NE(log.find(reported, marker + 1), std::string::npos) << log;
    }
  }
}

}  // namespace
