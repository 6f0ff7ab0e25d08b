/*
 * Tests the three four-column configurations from single insertions up to complete buffers. Fast,
 * Precise and PreciseCompact give them one common interface, so the path, payload and typed tests
 * run the same helpers over each. Insertion tests compare slots, counts and charged node bytes;
 * payload tests compare exact bytes worked out by hand. The rest cover the size cap, counter
 * overflow, registration, wrong array counts and damaged buffers. Offsets in them build on a
 * 49-byte header followed by a 514-byte root record when the root's counts fit in one byte.
 */
#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "api/KeldrixGeneratorFactory.hpp"
#include "common/BinKeys.hpp"
#include "common/BitCodec.hpp"
#include "common/Logger.hpp"
#include "io/KeldrixReader.hpp"
#include "serdes/trie4d/4DxF.hpp"
#include "serdes/trie4d/4DxP.hpp"
#include "serdes/trie4d/4DxPc.hpp"
#include "TestSupport.hpp"
#include "trie/SizeCap.hpp"

namespace {

namespace pc = keldrix::core::internal::schema::trie4d;
namespace pcRecords = keldrix::core::internal::serdes::trie4d;
using keldrix::core::common::ConfigWire;
using keldrix::core::common::deserializeHeader;
using keldrix::core::detail::HasChildren;
using keldrix::test::slice;
using keldrix::test::view;
using Row = std::array<double, 4>;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Key helpers take the raw bit pattern of a double, not its value.
std::uint64_t bitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }

// The named entry points of one configuration, for the tests that run over all three.
struct Fast {
  using Root = TLE_4D_4x8;
  // Compared with the log, and not the same text in every configuration.
  static constexpr const char* kNullRootLine = "Root is null.";
  static std::unique_ptr<Root> root() { return CreateParentNode_TLE4D_4x8(); }
  // Four 8-bit slices fill exactly 32 bits, so narrowing the key drops nothing a path uses.
  static void insert(Root* root, std::uint64_t key, std::uint32_t index, int mask, std::uint64_t& bytes) {
    insertintoTrie_4D_4x8(root, static_cast<std::uint32_t>(key), index, mask, bytes);
  }
  static std::vector<char> generate(const FPHArray& a, const FPHArray& b, const FPHArray& c, const FPHArray& d) {
    return generate_4DxF(a, b, c, d, true);
  }
};

struct Precise {
  using Root = TLE_4D_4x10;
  static constexpr const char* kNullRootLine = "Root is null.";
  static std::unique_ptr<Root> root() { return CreateParentNode_TLE4D_4x10(); }
  // Four 10-bit slices need 40 bits, so the key stays 64 bits wide here.
  static void insert(Root* root, std::uint64_t key, std::uint32_t index, int mask, std::uint64_t& bytes) {
    insertintoTrie_4D_4x10(root, key, index, mask, bytes);
  }
  static std::vector<char> generate(const FPHArray& a, const FPHArray& b, const FPHArray& c, const FPHArray& d) {
    return generate_4DxP(a, b, c, d, true);
  }
};

struct PreciseCompact {
  using Root = pc::TLE_4D_5x8;
  static constexpr const char* kNullRootLine = "Error: Root is null.";
  static std::unique_ptr<Root> root() { return pc::CreateParentNode_TLE4D_5x8(); }
  static void insert(Root* root, std::uint64_t key, std::uint32_t index, int mask, std::uint64_t& bytes) {
    pc::insertintoTrie_4D_5x8(root, key, index, mask, bytes);
  }
  static std::vector<char> generate(const FPHArray& a, const FPHArray& b, const FPHArray& c, const FPHArray& d) {
    return pc::generate_4DxPc(a, b, c, d, true);
  }
};

// Turns rows into the four columns the generators take. An empty list gives four empty columns,
// which is how the empty-tree payload is made.
template <class Named>
std::vector<char> generateRows(const std::vector<Row>& rows) {
  std::array<std::vector<double>, 4> columns;
  for (const auto& row : rows) {
    for (std::size_t d = 0; d < 4; ++d) columns[d].push_back(row[d]);
  }
  return Named::generate(view(columns[0]), view(columns[1]), view(columns[2]), view(columns[3]));
}

// Callers must catch exceptions inside `run`: one that escaped would leave stdout captured, and
// Google Test permits one capture at a time.
std::string capturedLog(auto&& run) {
  testing::internal::CaptureStdout();
  run();
  // Lines still held in the logger's buffer would otherwise be missing from the captured text.
  keldrix::core::logger()->flush();
  return testing::internal::GetCapturedStdout();
}

// Expects the path of `slots` below `node` to hold `count` at every level, and its last level
// to have no child.
template <class Node>
void expectPath(const Node& node, const std::vector<std::size_t>& slots, std::size_t level, std::uint32_t count) {
  const std::size_t slot = slots[level];
  EXPECT_EQ(node.counts[slot], count) << "level " << level << " slot " << slot;
  // Leaf nodes have no `children` member, so this branch must not be compiled for them; it also
  // ends the recursion at the deepest type.
  if constexpr (HasChildren<Node>) {
    const auto* child = node.children[slot].get();
    // Shorter paths end in an inner node, whose slot is counted but must not point to anything.
    if (level + 1 == slots.size()) {
      EXPECT_EQ(child, nullptr) << "level " << level;
    } else if (child != nullptr) {
      expectPath(*child, slots, level + 1, count);
    } else {
      // Reports the break in the path instead of dereferencing a null child.
      ADD_FAILURE() << "no child at level " << level << " slot " << slot;
    }
  }
}

// One row of a single-row insertion: its mask and key, the slots it takes below the root and
// the node bytes its first insertion adds.
struct PathCase {
  int mask;
  std::uint64_t key;
  // One slot per level from level 0 down, so its length is also the depth of the path.
  std::vector<std::size_t> slots;
  // Excludes the root, which exists before the insertion.
  std::uint64_t bytes;
};

// Every case uses root slot 1170, even where its mask does not match the codes of that slot: an
// insertion takes index and mask as given and does not compare them.
template <class Named>
void expectPaths(std::initializer_list<PathCase> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE("mask " + std::to_string(c.mask) + " key " + std::to_string(c.key));
    auto root = Named::root();
    std::uint64_t bytes = 0;
    Named::insert(root.get(), c.key, 1170, c.mask, bytes);
    EXPECT_EQ(bytes, c.bytes);
    Named::insert(root.get(), c.key, 1170, c.mask, bytes);
    EXPECT_EQ(bytes, c.bytes);  // a row on an existing path creates nothing
    // Both insertions are counted although the second one adds no node.
    EXPECT_EQ(root->counts[1170], 2u);
    ASSERT_TRUE(root->children[1170]);
    expectPath(*root->children[1170], c.slots, 0, 2);
  }
}

// The number of bits set in the mask chooses the path, so masks 12 and 3 give the same slots for
// the same key. Slices are taken from the top of the path's bits.
TEST(FourDimensional, SingleRowPathsAndCharges) {
  // Two active values of 4DxP: keys 0x2C5 and 0x1A3 interleave to slots 0x2D8 and 0x163.
  const std::uint64_t pair = combine_chunks_10b(0x2C5u, 0x1A3u);
  // A full path costs three inner nodes of 3104 bytes and a leaf of 1024, or 10336. Mask 7 has
  // three active values and ends in an inner node, so it costs 3 * 3104 = 9312.
  expectPaths<Fast>({{15, 0xA1B2C3D4, {161, 178, 195, 212}, 10336},
                     {7, 0xA1B2C3D4, {178, 195, 212}, 9312},  // bits above the path's 24 are ignored
                     {12, 0x1234, {0x12, 0x34}, 6208},
                     {3, 0x1234, {0x12, 0x34}, 6208},
                     {1, 212, {212}, 3104}});
  // 0xFFFF000000 starts with sixteen ones: ten make slot 1023, and the other six, followed by four
  // zeros, make 1008. `pair` is 1011 0110 000101 100011 in binary, the top four bits of each key
  // and then the low six of each; cut into tens it gives 0x2D8 and 0x163.
  expectPaths<Precise>({{15, 0xFFFF000000, {1023, 1008, 0, 0}, 41472},
                        {10, pair, {0x2D8, 0x163}, 24832},
                        {14, (5ull << 20) | (6 << 10) | 7, {5, 6, 7}, 37248},
                        {8, 0x3C0, {0x3C0}, 12416},
                        {4, 1024 + 5, {5}, 12416}});  // a one-active key is cut to its 10 bits
  // 0x2B7 is 1010110111 in binary: the top eight bits are 0xAD and the last two are 3. Only the
  // five-level path reaches a leaf, so it costs 4 * 3104 + 1056 = 13472, while the shorter ones
  // cost 3104 per level.
  expectPaths<PreciseCompact>({{8, 0x2B7, {0xAD, 3}, 6208},
                               {2, 1024 + 0x2B7, {0xAD, 3}, 6208},
                               {12, 0xA7DC5, {0xA7, 0xDC, 5}, 9312},
                               {14, (41ull << 22) | (63 << 14) | (55 << 6) | 5, {41, 63, 55, 5}, 12416},
                               {15, 0x1122334455, {0x11, 0x22, 0x33, 0x44, 0x55}, 13472}});
}

template <class Named>
class NamedInsertion : public testing::Test {};
using NamedConfigurations = testing::Types<Fast, Precise, PreciseCompact>;
// Each TYPED_TEST of this suite runs once per configuration in the list.
TYPED_TEST_SUITE(NamedInsertion, NamedConfigurations);

// Covers the edges of the insertion arguments: masks that select no path, the last root slot, the
// first index past it, and a null root.
TYPED_TEST(NamedInsertion, RootOnlyRowsBadIndexesAndANullRoot) {
  auto root = TypeParam::root();
  std::uint64_t bytes = 0;
  // 0 has no active value, and 16 and -1 lie outside 1 to 15. All three rows are counted in the
  // root and go no deeper.
  for (int mask : {0, 16, -1}) TypeParam::insert(root.get(), 0x3C, 103, mask, bytes);
  EXPECT_EQ(root->counts[103], 3u);
  EXPECT_TRUE(root->presence.test(103));
  EXPECT_FALSE(root->children[103]);
  EXPECT_EQ(bytes, 0u);

  TypeParam::insert(root.get(), 0x3C, 4095, 8, bytes);
  EXPECT_EQ(root->counts[4095], 1u);
  const auto before = bytes;
  // The index is rejected before anything is charged, so `bytes` keeps its value.
  EXPECT_THROW(TypeParam::insert(root.get(), 0x3C, 4096, 8, bytes), std::out_of_range);
  EXPECT_EQ(bytes, before);

  // A null root is logged and the call returns normally, unlike the bad index above.
  const auto log = capturedLog([&] { TypeParam::insert(nullptr, 0x3C, 7, 8, bytes); });
  // The bracket and spaces before the message matter: "Root is null." alone would also be found
  // inside "Error: Root is null.".
  EXPECT_NE(log.find(std::string("]  ") + TypeParam::kNullRootLine), std::string::npos) << log;
  EXPECT_EQ(bytes, before);
}

TEST(FourDimensional, WideOneDimensionKeyIsRefusedByTheFastTrieOnly) {
  auto root = CreateParentNode_TLE4D_4x8();
  std::uint64_t bytes = 0;
  // The range error comes once the root slot is counted and its level-0 node made.
  EXPECT_THROW(insertintoTrie_4D_4x8(root.get(), 256, 1024, 8, bytes), std::out_of_range);
  // The failed row stays counted in the root while its new child holds nothing, so the tree no
  // longer adds up after this exception.
  EXPECT_EQ(root->counts[1024], 1u);
  ASSERT_TRUE(root->children[1024]);
  EXPECT_EQ(keldrix::core::detail::countSum(*root->children[1024]), 0u);
  EXPECT_EQ(bytes, 3104u);
  // A wide key of two or more active values is cut to the path's slices.
  insertintoTrie_4D_4x8(root.get(), 0x10203, 1040, 10, bytes);
  // Two slices of 8 use the low 16 bits of 0x10203, which are 0x0203, so the slots are 2 and 3.
  EXPECT_EQ(root->children[1040]->children[2]->counts[3], 1u);
}

// Payload bytes after the header: its size and its non-zero bytes.
struct PayloadCase {
  std::vector<Row> rows;
  // Includes the four-byte end marker but not the 49-byte header.
  std::size_t size;
  // Keys are offsets from the start of the payload.
  std::map<std::size_t, unsigned char> bytes;
};

template <class Named>
void expectPayloads(const std::vector<PayloadCase>& cases) {
  for (const auto& c : cases) {
    const auto buffer = generateRows<Named>(c.rows);
    // Starting from zeros means a stray non-zero byte in the output fails the comparison as well.
    std::vector<char> expected(c.size, 0);
    for (const auto& [offset, byte] : c.bytes) expected[offset] = static_cast<char>(byte);
    // Hex text makes a mismatch readable in the failure message.
    EXPECT_EQ(keldrix::test::hex(slice(buffer, 49, buffer.size())), keldrix::test::hex(expected))
        << c.rows.size() << " rows";
    EXPECT_EQ(deserializeHeader(buffer).payload_length, c.size);
  }
}

// Takes the map by value, so a case can pass a braced list and get it back with the four 0xFF
// bytes added.
std::map<std::size_t, unsigned char> endMarkerAt(std::size_t at, std::map<std::size_t, unsigned char> bytes) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = 0xFF;
  return bytes;
}

// A record is a bitmap, one byte for the bit width of the counts, then the counts of the present
// slots packed at that width. Slot 1170 therefore sets bit 2 of bitmap byte 146, since 1170 = 146
// * 8 + 2.
TEST(FourDimensional, WorkedPayloads) {
  const Row nans = {kNaN, kNaN, kNaN, kNaN};
  const Row ones = {1.0, 1.0, 1.0, 1.0};
  const Row oneActive = {1.5, kNaN, kNaN, kNaN};
  // 4DxF: two rows under root slot 1024 (count 2, key K one level down), one under slot 0.
  const unsigned k = createInternal8Bit(bitsOf(1.5), true);
  // The root's counts are 1 for slot 0 and 2 for slot 1024. At width 2 they share one byte, lowest
  // slot in the lowest bits: 1 + (2 << 2) = 0x09. The level-0 record follows at 514 with a 32-byte
  // bitmap, so its width and count are at 546 and 547.
  expectPayloads<Fast>(
      {{{oneActive, oneActive, nans},
        552,
        endMarkerAt(548, {{0, 0x01}, {128, 0x01}, {512, 0x02}, {513, 0x09}, {514 + k / 8, 1u << (k % 8)},
                          {546, 0x02}, {547, 0x02}})}});
  // 4DxP: the all-ones row (root slot 1170; slots 1023, 1008, 0, 0), a one-active row, a NaN row.
  expectPayloads<Precise>({{{ones},
                            1038,
                            endMarkerAt(1034, {{146, 0x04}, {512, 1}, {513, 1}, {641, 0x80}, {642, 1}, {643, 1},
                                               {770, 0x01}, {772, 1}, {773, 1}, {774, 0x01}, {902, 1}, {903, 1},
                                               {904, 0x01}, {1032, 1}, {1033, 1}})},
                           {{{1.0, kNaN, kNaN, kNaN}},
                            648,
                            endMarkerAt(644, {{128, 0x01}, {512, 1}, {513, 1}, {634, 0x01}, {642, 1}, {643, 1}})},
                           {{nans}, 518, endMarkerAt(514, {{0, 0x01}, {512, 1}, {513, 1}})}});
  // 4DxPc: a NaN row and an empty tree.
  expectPayloads<PreciseCompact>({{{nans}, 518, endMarkerAt(514, {{0, 0x01}, {512, 1}, {513, 1}})},
                                  {{}, 517, endMarkerAt(513, {{512, 1}})}});
  // The 1038 payload bytes above plus the 49 of the header.
  EXPECT_EQ(generateRows<Precise>({ones}).size(), 1087u);
}

// Checks the buffer size for one to four active values, then the byte total of a build.
TEST(FourDimensional, CompactLevelsPerActiveValues) {
  // A row with k active values takes k + 1 levels of 34-byte records below the root record.
  const std::vector<Row> rows = {{1.5, kNaN, kNaN, kNaN}, {1.5, 2.5, kNaN, 0.0}, {1.5, 2.5, -3.0, kInf},
                                 {1.5, 2.5, -3.0, 0.25}};
  for (std::size_t k = 1; k <= 4; ++k) {
    const auto buffer = generateRows<PreciseCompact>({rows[k - 1]});
    // With one present slot a level record is 32 bitmap bytes, a width byte and a count byte,
    // which makes 34. The last 4 bytes are the end marker.
    EXPECT_EQ(buffer.size(), 49 + 514 + (k + 1) * 34 + 4) << k;
    const auto [root, header] = pcRecords::processBuffer_4DxPc(buffer);
    ASSERT_TRUE(root) << k;
  }
  // Starts at a non-zero total so that a build which reset it would be noticed.
  std::uint64_t bytes = 49664;
  auto counts = std::make_unique<SpecialCounts>();
  const std::vector<double> first = {1.5}, rest = {kNaN};
  const auto root = pc::execCreateAndInsert_4D_5x8(view(first), view(rest), view(rest), view(rest), bytes, counts, true);
  EXPECT_EQ(bytes, 2 * 49664u + 2 * 3104u);  // the build adds to the total it is given
  EXPECT_EQ(root->counts[1024], 1u);
  // The three NaN values of the row are counted one by one, not once per row.
  EXPECT_EQ(counts->nan, 3u);
}

// A root index has one octal digit per column. NaN gives 0, infinity 1, the values 1.0, 1.5 and
// 2.0 give 2, negative zero 4 and negative infinity 7. The second row is thus 0, 1, 4, 7, or 64 +
// 32 + 7 = 103, and the third is 2, 0, 2, 1, or 1024 + 16 + 1 = 1041.
TEST(FourDimensional, RootSlotsAndSpecialCounts) {
  const auto buffer = generateRows<Precise>({{1.0, 1.0, 1.0, 1.0}, {kNaN, kInf, -0.0, -kInf}, {1.5, kNaN, 2.0, kInf}});
  const auto [root, header] = processBuffer_4DxP(buffer);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->counts[1170], 1u);
  EXPECT_EQ(root->counts[103], 1u);
  EXPECT_EQ(root->counts[1041], 1u);
  // No value of this row is active, so the row ends at the root.
  EXPECT_FALSE(root->children[103]);
  EXPECT_EQ(header.nan_count, 2u);
  EXPECT_EQ(header.pos_inf_count, 2u);
  // The -0.0 of the second row is counted as positive zero, and the negative-zero count stays at
  // 0.
  EXPECT_EQ(header.pos_zero_count, 1u);
  EXPECT_EQ(header.neg_zero_count, 0u);
  EXPECT_EQ(header.neg_inf_count, 1u);
}

// Uses four element types at once, so that a message which converted them all to one type would
// show.
TEST(FourDimensional, CapStopLogsTheRowInItsOwnElementTypes) {
  const std::vector<float> a = {2.0f, 0.1f};
  const std::vector<std::int64_t> b = {1, -7};
  const std::vector<double> c = {3.0, 0.25};
  const std::vector<std::int32_t> d = {4, 42};
  auto counts = std::make_unique<SpecialCounts>();
  // The build adds 49664 for the root and 41472 for the four nodes of row 0, which brings the
  // total to the cap. Row 1 needs other nodes and is the one reported.
  std::uint64_t bytes = keldrix::core::kTrieSizeCap - 49664 - 41472;  // row 0 reaches the cap exactly
  keldrix::core::SizeCapWatch watch;
  const auto log = capturedLog(
      [&] { execCreateAndInsert_4D_4x10(view(a), view(b), view(c), view(d), bytes, counts, true); });
  EXPECT_EQ(watch.stop().row, 1);
  EXPECT_NE(log.find("Insertion process stopped at index 1 of the input dataset."), std::string::npos) << log;
  // 0.1 is stored as a float; printed as a double it would show further digits.
  EXPECT_NE(log.find("Last filed values -> @ 0: 0.1 @ 1: -7 @ 2: 0.25 @ 3: 42"), std::string::npos) << log;
}

// Guards the 32-bit counters against silently starting again from zero.
TEST(FourDimensional, SpecialCountersRefuseToWrap) {
  auto counts = std::make_unique<SpecialCounts>();
  // One row of four NaN values adds 4, and 4294967292 + 4 is one more than the counter can hold.
  counts->nan = std::numeric_limits<std::uint32_t>::max() - 3;
  std::uint64_t bytes = 0;
  const std::vector<double> nan = {kNaN};
  EXPECT_THROW(execCreateAndInsert_4D_4x8(view(nan), view(nan), view(nan), view(nan), bytes, counts, true),
               std::runtime_error);
}

// Follows wire 0x32 through lookup, generation and reading. The general reader refuses it, while
// its own processBuffer_4DxPc accepts the same buffer.
TEST(FourDimensional, CompactConfigurationIsRegisteredButNotRead) {
  const auto params = keldrix::core::common::lookupConfig(std::uint8_t{0x32});
  ASSERT_TRUE(params);
  EXPECT_EQ((std::array<int, 6>{static_cast<int>(params->wire), params->dims, params->bit_length,
                                params->node_width, params->m_width, params->precision_bits}),
            (std::array<int, 6>{0x32, 4, 12, 10, 4, 6}));
  const std::vector<double> a = {1.5, kNaN}, b = {-2.0, 3.0}, c = {0.25, 0.0}, d = {7.0, -kInf};
  const FPHArray w = view(a), x = view(b), y = view(c), z = view(d);
  const auto generator = keldrix::core::api::KeldrixGeneratorFactory::create(ConfigWire{0x32});
  const auto buffer = generator->generate({&w, &x, &y, &z}, false);
  // The registered generator must give the same bytes as the direct call, which also shows that
  // the mode flag is passed on unchanged.
  EXPECT_EQ(buffer, pc::generate_4DxPc(w, x, y, z, false));
  EXPECT_EQ(deserializeHeader(buffer).config, ConfigWire{0x32});
  const std::vector<std::vector<const FPHArray*>> otherArities = {{&w, &x, &y}, {&w, &x, &y, &z, &w}};
  for (const auto& arrays : otherArities) {
    // try and catch instead of EXPECT_THROW, because the text of the message is checked too.
    try {
      generator->generate(arrays, true);
      ADD_FAILURE() << arrays.size() << " arrays";
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), "Generator4DxPc requires exactly 4 input arrays");
    }
  }
  // The number of arrays is right here, so it is the null pointer that is refused.
  EXPECT_THROW(generator->generate({&w, &x, nullptr, &z}, true), std::invalid_argument);

  keldrix::core::io::KeldrixReader reader;
  const auto log = capturedLog([&] {
    try {
      // The exception is caught within the lambda so that the log can still be collected
      // afterwards.
      reader.read(buffer);
      ADD_FAILURE();
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "Unsupported Keldrix format");
    }
  });
  EXPECT_NE(log.find("Unsupported trie configuration: 0x32"), std::string::npos) << log;
  EXPECT_TRUE(pcRecords::processBuffer_4DxPc(buffer).first);
  // processBuffer_* read only their own configuration.
  EXPECT_THROW(pcRecords::processBuffer_4DxPc(generate_4DxP(w, x, y, z, true)), std::runtime_error);
  EXPECT_THROW(processBuffer_4DxP(buffer), std::runtime_error);
  EXPECT_THROW(processBuffer_4DxF(buffer), std::runtime_error);
  // A bare header gives a null tree, not an exception as a foreign configuration does.
  EXPECT_FALSE(pcRecords::processBuffer_4DxPc(slice(buffer, 0, 49)).first);
}

// Checks that the two other generators match their direct calls, and that three arrays are refused
// with a message that differs from the compact generator's.
TEST(FourDimensional, FourArrayGeneratorsRefuseOtherArities) {
  const std::vector<double> values = {1.0};
  const FPHArray x = view(values);
  for (auto wire : {ConfigWire::Config_4D_Fast, ConfigWire::Config_4D_Precise}) {
    const auto generator = keldrix::core::api::KeldrixGeneratorFactory::create(wire);
    EXPECT_EQ(generator->generate({&x, &x, &x, &x}, true),
              wire == ConfigWire::Config_4D_Fast ? generate_4DxF(x, x, x, x, true) : generate_4DxP(x, x, x, x, true));
    try {
      generator->generate({&x, &x, &x}, true);
      ADD_FAILURE();
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), "Expected exactly 4 arrays for 4D generation");
    }
  }
}

TEST(FourDimensional, CompactLastLevelSlotsOutsideTheirRangeAreCorrupt) {
  // One row with k active values; its last-level record, after the root and k records, may
  // use slots below 4, 16, 64 only. Its one present slot is moved just beyond.
  const std::vector<Row> rows = {{1.5, kNaN, kNaN, kNaN}, {1.5, 2.5, kNaN, 0.0}, {1.5, 2.5, -3.0, kInf}};
  // Two to the power of the last slice, which has 2, 4 or 6 bits.
  const std::size_t usable[] = {4, 16, 64};
  for (std::size_t k = 1; k <= 3; ++k) {
    auto buffer = generateRows<PreciseCompact>({rows[k - 1]});
    // There are k + 1 level records, so k of them lie before the last: for k = 1 it starts at 49 +
    // 514 + 34 = 597.
    const std::size_t last = 49 + 514 + k * 34;
    // Clears the 32-byte bitmap only. The width and count bytes after it stay valid, so the slot
    // number is the one thing wrong with the record.
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(last), buffer.begin() + static_cast<std::ptrdiff_t>(last + 32),
              0);
    // Marks the first slot past the usable range: slot 4 is bit 4 of byte 0, slot 16 is bit 0 of
    // byte 2, and slot 64 is bit 0 of byte 8.
    buffer[last + usable[k - 1] / 8] = static_cast<char>(1 << (usable[k - 1] % 8));
    std::uint64_t offset = 49;
    EXPECT_FALSE(pcRecords::deserialize_4DxPc(buffer, offset)) << k;
    // A failed read must not move the caller's offset.
    EXPECT_EQ(offset, 49u);
  }
}

// Damages the counts but leaves every record at its length, so the parser stays aligned and has to
// notice the values themselves.
TEST(FourDimensional, ZeroCountsAndCountsThatDoNotAddUpGiveNoTree) {
  const auto good = generateRows<Precise>({{1.0, 1.0, 1.0, 1.0}});
  auto zero = good;
  // With one present slot, the root's count is the byte after its 512-byte bitmap and the width
  // byte.
  zero[49 + 513] = 0;  // root slot 1170 present with count 0
  auto unequal = good;
  // A count of 2 needs width 2 and still fits in one byte, so the records after it do not shift.
  unequal[49 + 642] = 2;  // level-0 slot 1023 counts 2 (width 2), its child holds 1
  unequal[49 + 643] = 2;
  for (auto* buffer : {&zero, &unequal}) {
    // The header is finalised again after the edit, so that the refusal comes from the counts and
    // not from a stale header.
    keldrix::core::common::finalizeHeader(*buffer, buffer->size() - 49);
    EXPECT_FALSE(processBuffer_4DxP(*buffer).first);
    keldrix::core::io::KeldrixReader reader;
    // The direct call reports the damage with a null tree, the reader with an exception.
    EXPECT_THROW(reader.read(*buffer), std::runtime_error);
  }
}

// Shows what `recurse` changes for a level reader, both in the nodes returned and in how far the
// offset moves.
TEST(FourDimensional, LevelReadersReadOneRecordOrASubtree) {
  const auto buffer = generateRows<Precise>({{1.0, 1.0, 1.0, 1.0}});
  std::uint64_t offset = 49 + 514;
  const auto l0 = deserialize_4DxP_l0(buffer, offset, 4, false);
  ASSERT_TRUE(l0);
  // One record of a 1024-way node: 128 bitmap bytes, a width byte and a count byte.
  EXPECT_EQ(offset, 49 + 514 + 130u);
  EXPECT_EQ(l0->counts[1023], 1u);
  // The slot is counted but has no child, because the records below were not read.
  EXPECT_FALSE(l0->children[1023]);
  offset = 49 + 514;
  const auto whole = deserialize_4DxP_l0(buffer, offset, 4, true);
  ASSERT_TRUE(whole);
  // The subtree ends right before the four-byte end marker, which a level reader does not consume.
  EXPECT_EQ(offset, buffer.size() - 4);
  EXPECT_EQ(whole->children[1023]->children[1008]->children[0]->counts[0], 1u);
  offset = 49 + 514;
  EXPECT_FALSE(deserialize_4DxP_l1(buffer, offset, 1, false));  // no level 1 below a one-active slot
  // Asking for a level the path does not have gives null and leaves the offset in place.
  EXPECT_EQ(offset, 49 + 514u);
}

}  // namespace
