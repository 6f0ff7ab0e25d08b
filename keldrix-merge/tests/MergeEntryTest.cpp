// The merge's named pieces: configuration detection, the factory and its strategies, the
// header and node mergers, the root merge, and writing the merged buffer to a file.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/LittleEndian.hpp"
#include "dim1/Merge1D.hpp"
#include "dim4/Merge4D.hpp"
#include "MergeTestSupport.hpp"
#include "schema/trie1d/1DxF.hpp"
#include "schema/trie2d/2DxF.hpp"
#include "serdes/trie1d/1DxP.hpp"
#include "serdes/trie1d/1DxT.hpp"

namespace {

using keldrix::core::common::ConfigWire;
using keldrix::core::common::KeldrixHeader;
using keldrix::merge::detectConfigFromHeader;
using keldrix::merge::MergeConfig;
using keldrix::merge::MergeFactory;
using keldrix::merge::mergeKeldrix;
using keldrix::merge::MergeStrategy;
using keldrix::test::build;
using keldrix::test::configName;
using keldrix::test::drawRows;
using keldrix::test::errorOf;
using keldrix::test::kMixedValues;
using keldrix::test::view;

// The enum numbers are pinned as integers, so reordering MergeConfig breaks this test even if
// detection still pairs each byte with the right name. errorOf gives an empty string when nothing
// is thrown, so each message comparison also proves that the call threw.
TEST(MergeEntry, DetectsTheNineMergeableConfigurations) {
  const std::pair<std::uint8_t, int> mergeable[] = {{0x00, 0}, {0x01, 1}, {0x02, 2}, {0x10, 3}, {0x11, 4},
                                                    {0x20, 5}, {0x21, 6}, {0x30, 7}, {0x31, 8}};
  for (const auto& [wire, config] : mergeable) {
    EXPECT_EQ(static_cast<int>(detectConfigFromHeader(ConfigWire{wire})), config);
  }
  EXPECT_EQ(errorOf([] { detectConfigFromHeader(ConfigWire{0x12}); }), "Unsupported Keldrix configuration: 0x12");
  EXPECT_EQ(errorOf([] { detectConfigFromHeader(ConfigWire{0x32}); }), "Unsupported Keldrix configuration: 0x32");
  // 9 is one past the highest number in the table above. The cast skips detection, so the refusal
  // comes from the factory itself.
  EXPECT_EQ(errorOf([] { MergeFactory::create(MergeConfig{9}); }), "Unsupported config");
}

// Each configuration's strategy merges its own buffers and refuses another configuration's.
TEST(MergeEntry, FactoryStrategiesMergeTheirConfiguration) {
  std::mt19937_64 random(13);
  // One 1DxT buffer serves as the foreign input for every strategy. The check on Config_1D_Tiny
  // below leaves out the one configuration to which this buffer belongs.
  const auto other = generate_1DxT(view(kMixedValues), true);
  keldrix::core::detail::forEachConfigRow(keldrix::core::detail::ReadableConfigs{}, [&]<class Shape>() {
    const auto a = drawRows<double>(random, Shape::kDims, 50);
    const auto b = drawRows<double>(random, Shape::kDims, 50);
    const auto strategy = MergeFactory::create(detectConfigFromHeader(Shape::kWire));
    // a + b joins the rows column by column, so the expected buffer is built from 100 rows in one
    // go and compared byte for byte.
    EXPECT_EQ(strategy->merge(build<Shape>(a), build<Shape>(b)), build<Shape>(a + b)) << configName<Shape>();
    if (Shape::kWire != ConfigWire::Config_1D_Tiny) {
      EXPECT_THROW(strategy->merge(other, other), std::invalid_argument) << configName<Shape>();
    }
  });
}

TEST(MergeEntry, MergedHeaderSumsTheCountersAndTakesTheRestFromTheFirst) {
  KeldrixHeader first;
  // A length other than 49 shows that the merged header gets its own length instead of copying
  // this one.
  first.header_length = 53;
  first.config = ConfigWire::Config_2D_Precise;
  first.data_types = {1, 2, 3, 0};
  first.payload_length = 99;
  first.trie_count = 1;
  first.nan_count = 7;
  // 0xFFFFFFF0 plus the 0xF of the second header is 0xFFFFFFFF, the largest sum that still fits in
  // 32 bits.
  first.neg_zero_count = 0xFFFFFFF0;
  KeldrixHeader second;
  second.config = ConfigWire::Config_2D_Precise;
  second.trie_count = 2;
  second.nan_count = 5;
  second.pos_inf_count = 3;
  second.neg_zero_count = 0xF;

  auto merged = MergeStrategy::mergeHeaders(first, second);
  EXPECT_EQ(merged.header_length, 49);
  EXPECT_EQ(merged.data_types, first.data_types);
  EXPECT_EQ(merged.payload_length, 99u);
  EXPECT_EQ(merged.trie_count, 3u);
  EXPECT_EQ(merged.nan_count, 12u);
  EXPECT_EQ(merged.pos_inf_count, 3u);
  EXPECT_EQ(merged.neg_zero_count, 0xFFFFFFFFu);
  EXPECT_EQ(first.nan_count, 12u);  // summed in place

  // The first call left neg_zero_count at 0xFFFFFFFF, so adding 0xF again must overflow. nan_count
  // staying at 12 instead of becoming 17 shows that a refused merge does not leave that counter
  // half updated.
  const auto before = first.nan_count;
  EXPECT_EQ(errorOf([&] { MergeStrategy::mergeHeaders(first, second); }), "Merged count exceeds 4294967295");
  EXPECT_EQ(first.nan_count, before);

  // The leading 7 shows that the marker is appended behind existing bytes and does not replace
  // them.
  std::vector<char> out = {7};
  MergeStrategy::add_EOF(out);
  EXPECT_EQ(out, keldrix::test::bytes({7, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// A first buffer behind a longer header merges as the same buffer behind 49 bytes would.
TEST(MergeEntry, LongerHeadersMergeBehindA49ByteHeader) {
  const auto buffer = generate_1DxF(view(kMixedValues), true);
  // Four zero bytes are left between the copied 49 header bytes and the payload, which now starts
  // at 53.
  std::vector<char> longer(buffer.size() + 4, 0);
  std::copy(buffer.begin(), buffer.begin() + 49, longer.begin());
  std::copy(buffer.begin() + 49, buffer.end(), longer.begin() + 53);
  // The header length sits at offset 6 as two little-endian bytes. Without this change the payload
  // would be looked for at 49, in the zero padding.
  keldrix::core::common::storeLittleEndian<2>(longer.data() + 6, 53);
  // The payload length leaves out the four padding bytes, as they belong to the header.
  keldrix::core::common::finalizeHeader(longer, buffer.size() - 49);
  EXPECT_EQ(mergeKeldrix(longer, buffer), mergeKeldrix(buffer, buffer));
  EXPECT_EQ(mergeKeldrix(buffer, longer), mergeKeldrix(buffer, buffer));
}

TEST(MergeEntry, RootMergeSumsTheRootsAndMovesTheCursors) {
  std::mt19937_64 random(17);
  // The drawn rows are a temporary that lives until the end of this statement, so the view into
  // them stays valid while the buffer is generated.
  const auto buffer1 = generate_1DxP(view(drawRows<double>(random, 1, 40).columns[0]), true);
  const auto buffer2 = generate_1DxP(view(drawRows<double>(random, 1, 40).columns[0]), true);
  // Both cursors start right behind the 49-byte header, where the root record begins.
  std::uint64_t cursor1 = 49;
  std::uint64_t cursor2 = 49;
  std::bitset<256> presence1;
  std::bitset<256> presence2;
  // The merged root holds only the union of the slots. The two presence sets keep what the union
  // loses, namely which buffer has a child in a slot.
  const auto root = keldrix::merge::Root_merge<TrieNode_20, 256>(buffer1, buffer2, cursor1, cursor2, presence1,
                                                                  presence2);
  const auto [tree1, header1] = processBuffer_1DxP(buffer1);
  const auto [tree2, header2] = processBuffer_1DxP(buffer2);
  for (std::size_t slot = 0; slot < 256; ++slot) {
    EXPECT_EQ(presence1[slot], tree1->presence.test(slot));
    EXPECT_EQ(presence2[slot], tree2->presence.test(slot));
    EXPECT_EQ(root->presence.test(slot), presence1[slot] || presence2[slot]);
    EXPECT_EQ(root->counts[slot], tree1->counts[slot] + tree2->counts[slot]);
    // Only the root records are merged here. The children stay null, and their records are still
    // unread behind the cursors.
    EXPECT_EQ(root->children[slot], nullptr);
  }
  std::vector<char> rootRecord;
  // With false the output is expected to be the root record alone, so its size is the distance the
  // cursor must have moved.
  serialize_1DxP(tree1.get(), rootRecord, false);
  EXPECT_EQ(cursor1, 49 + rootRecord.size());
  rootRecord.clear();
  serialize_1DxP(tree2.get(), rootRecord, false);
  EXPECT_EQ(cursor2, 49 + rootRecord.size());
}

// Two whole trees merged in memory, children included, write the buffer of both rows.
TEST(MergeEntry, NodeMergersMergeWholeTrees) {
  std::mt19937_64 random(19);
  const auto a = drawRows<double>(random, 1, 200);
  const auto b = drawRows<double>(random, 1, 200);
  auto [first, header1] = processBuffer_1DxT(generate_1DxT(view(a.columns[0]), true));
  auto [second, header2] = processBuffer_1DxT(generate_1DxT(view(b.columns[0]), true));
  // Both trees are moved into the merger, so neither first nor second may be used afterwards.
  const auto merged = keldrix::merge::dim1::mergeTrieNode13(std::move(first), std::move(second));
  std::vector<char> payload;
  serialize_1DxT(merged.get(), payload, true);
  const auto whole = generate_1DxT(view((a + b).columns[0]), true);
  // The serializer writes no header, so the expected bytes start at offset 49 of the whole buffer.
  EXPECT_EQ(payload, keldrix::test::slice(whole, 49, whole.size()));

  auto leaf = std::make_unique<TrieNode_16_Level1>();
  leaf->counts[3] = 4;
  // The address is taken before the move, because leaf is null afterwards. Getting the same
  // address back shows that a node without a partner is handed on, not copied.
  const auto* kept = leaf.get();
  EXPECT_EQ(MergeStrategy::mergeTrieNode16Level1(nullptr, std::move(leaf)).get(), kept);
  auto node = std::make_unique<Node4D_4x10_l3>();
  // 0xFFFFFFFF + 1 needs 33 bits, so the node merger must refuse it with the same message as the
  // header merger.
  node->counts[1] = 0xFFFFFFFF;
  auto other = std::make_unique<Node4D_4x10_l3>();
  other->counts[1] = 1;
  EXPECT_EQ(errorOf([&] { keldrix::merge::dim4::Merge4DxP::mergeNode4D_4x10_l3(std::move(node), std::move(other)); }),
            "Merged count exceeds 4294967295");
}

// Gives each test a directory of its own, named after the process id so that test processes
// running at the same time do not share files.
class MergeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = std::filesystem::temp_directory_path() / ("keldrix-merge-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  // A file that cannot be opened reads as an empty vector, so a missing output fails the
  // comparison instead of throwing.
  static std::vector<char> contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path directory_;
  const std::vector<char> buffer_ = generate_2DxF(view(kMixedValues), view(kMixedValues), true);
};

TEST_F(MergeFile, WritesOrReplacesTheFile) {
  const auto path = (directory_ / "merged.keld").string();
  mergeKeldrix(buffer_, buffer_, path);
  EXPECT_EQ(contents(path), mergeKeldrix(buffer_, buffer_));
  // Reversing one column pairs the values differently, for example 1.5 with 3.0 instead of with
  // itself, so the second merge has to replace the file with different content.
  const std::vector<double> reversed(kMixedValues.rbegin(), kMixedValues.rend());
  const auto other = generate_2DxF(view(kMixedValues), view(reversed), true);
  mergeKeldrix(other, buffer_, path);
  EXPECT_EQ(contents(path), mergeKeldrix(other, buffer_));
  MergeStrategy::saveMergedBinaryFile_buffer(buffer_, path);
  EXPECT_EQ(contents(path), buffer_);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory_), {}), 1);  // no temporary left
}

TEST_F(MergeFile, FailuresLeaveTheFileSystemAlone) {
  const auto path = (directory_ / "kept.keld").string();
  // A known file is put in place first, so that any write by the refused merge below would show.
  MergeStrategy::saveMergedBinaryFile_buffer(buffer_, path);
  const auto mismatched = generate_1DxT(view(kMixedValues), true);
  EXPECT_EQ(errorOf([&] { mergeKeldrix(buffer_, mismatched, path); }), "Buffer configuration mismatch: 0x10 vs 0x00");
  EXPECT_EQ(contents(path), buffer_);

  const auto missing = (directory_ / "missing" / "merged.keld").string();
  EXPECT_EQ(errorOf([&] { mergeKeldrix(buffer_, buffer_, missing); }), "Failed to open output file: " + missing);
  EXPECT_FALSE(std::filesystem::exists(missing));
  // On Linux this device opens normally but fails writes as if the disk were full, which reaches
  // the write error and not the open error. Systems without it skip the check.
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_EQ(errorOf([&] { mergeKeldrix(buffer_, buffer_, "/dev/full"); }),
              "Failed to write to output file: /dev/full");
  }
}

}  // namespace
