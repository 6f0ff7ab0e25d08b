// Inputs the merge refuses: exactly those the reader refuses, with its messages, buffer 1
// before buffer 2 and both before their configurations are compared; and sums that do not fit
// in 32 bits.

#include <gtest/gtest.h>

#include <spdlog/spdlog.h>

#include "MergeLogger.hpp"
#include "MergeTestSupport.hpp"
#include "schema/trie1d/1DxF.hpp"
#include "schema/trie1d/1DxP.hpp"
#include "schema/trie1d/1DxT.hpp"
#include "schema/trie2d/2DxF.hpp"
#include "schema/trie2d/2DxP.hpp"
#include "schema/trie2d/2DxPc.hpp"
#include "schema/trie3d/3DxP.hpp"
#include "schema/trie4d/4DxP.hpp"

namespace {

using keldrix::core::common::finalizeHeader;
using keldrix::merge::mergeKeldrix;
using keldrix::test::build;
using keldrix::test::configName;
using keldrix::test::drawRows;
using keldrix::test::errorOf;
using keldrix::test::kMixedValues;
using keldrix::test::readerError;
using keldrix::test::slice;
using keldrix::test::treeMerge;
using keldrix::test::view;

// Silences the core and merge loggers for a test that makes thousands of refusals.
class QuietLogs {
 public:
  QuietLogs() {
    keldrix::core::logger()->set_level(spdlog::level::off);
    keldrix::merge::logger()->set_level(spdlog::level::off);
  }
  ~QuietLogs() {
    keldrix::core::logger()->set_level(spdlog::level::warn);
    keldrix::merge::logger()->set_level(spdlog::level::warn);
  }
};

std::string mergeError(const std::vector<char>& buffer1, const std::vector<char>& buffer2) {
  return errorOf([&] { mergeKeldrix(buffer1, buffer2); });
}

// What merging the two buffers must give: the first reader refusal, prefixed with its
// buffer's number, or the merge of the two trees.
void expectMergeAsReaderSays(const std::vector<char>& buffer1, const std::vector<char>& buffer2,
                             const std::string& what) {
  if (const auto refusal = readerError(buffer1); !refusal.empty()) {
    EXPECT_EQ(mergeError(buffer1, buffer2), "Invalid Keldrix buffer 1: " + refusal) << what;
  } else if (const auto refusal = readerError(buffer2); !refusal.empty()) {
    EXPECT_EQ(mergeError(buffer1, buffer2), "Invalid Keldrix buffer 2: " + refusal) << what;
  } else {
    EXPECT_EQ(mergeKeldrix(buffer1, buffer2), treeMerge(buffer1, buffer2)) << what;
  }
}

// The buffer cut after `length` bytes, its header declaring what is left.
std::vector<char> cutPayload(const std::vector<char>& buffer, std::size_t length) {
  auto cut = slice(buffer, 0, length);
  finalizeHeader(cut, length - 49);
  return cut;
}

TEST(MergeRefusal, ConfigurationsMustMatch) {
  const auto x = view(kMixedValues);
  EXPECT_EQ(mergeError(generate_1DxT(x, true), generate_1DxF(x, true)), "Buffer configuration mismatch: 0x00 vs 0x01");
  EXPECT_EQ(mergeError(generate_2DxF(x, x, true), generate_2DxP(x, x, true)),
            "Buffer configuration mismatch: 0x10 vs 0x11");
  EXPECT_EQ(mergeError(generate_4DxP(x, x, x, x, true), generate_3DxP(x, x, x, true)),
            "Buffer configuration mismatch: 0x31 vs 0x21");
}

TEST(MergeRefusal, ReportsTheFirstBufferTheReaderRefuses) {
  const auto x = view(kMixedValues);
  const auto good = generate_1DxP(x, true);
  const auto compact = keldrix::core::internal::schema::trie2d::generate_2d_866(x, x, true);
  auto badMarker = good;
  badMarker.back() = 0;
  auto badRoot = generate_1DxF(x, true);
  badRoot[49] = static_cast<char>(badRoot[49] ^ 0x10);  // a root slot whose leaf is missing
  const std::vector<char> garbage(30, 'K');
  struct Case {
    std::vector<char> buffer1, buffer2;
    std::string message;
  };
  const Case cases[] = {
      {compact, compact, "Invalid Keldrix buffer 1: Unsupported Keldrix format"},
      {compact, garbage, "Invalid Keldrix buffer 1: Unsupported Keldrix format"},
      {good, compact, "Invalid Keldrix buffer 2: Unsupported Keldrix format"},
      {good, garbage, "Invalid Keldrix buffer 2: Buffer too small to contain Keldrix header"},
      {good, slice(good, 0, 60), "Invalid Keldrix buffer 2: " + readerError(slice(good, 0, 60))},
      // Buffer 1's payload is checked whole before buffer 2's header, and both payloads
      // before the configurations are compared.
      {badMarker, garbage, "Invalid Keldrix buffer 1: " + readerError(badMarker)},
      {badMarker, good, "Invalid Keldrix buffer 1: " + readerError(badMarker)},
      {good, badRoot, "Invalid Keldrix buffer 2: " + readerError(badRoot)},
      // Buffer 2 fails at its root record, long before the merge reaches buffer 1's fault.
      {badMarker, cutPayload(good, 60), "Invalid Keldrix buffer 1: " + readerError(badMarker)},
  };
  for (const auto& c : cases) EXPECT_EQ(mergeError(c.buffer1, c.buffer2), c.message);
}

// Every cut of either payload and a flip of every byte of it (each bit position in turn): the
// merge refuses what the reader refuses, with its message, and merges what it accepts as the
// trees would merge.
TEST(MergeRefusal, AgreesWithTheReaderOnEveryCutAndFlip) {
  const QuietLogs quiet;
  std::mt19937_64 random(5);
  keldrix::core::detail::forEachConfigRow(keldrix::core::detail::ReadableConfigs{}, [&]<class Shape>() {
    // A few rows reach every level; the wider configurations take fewer.
    const std::size_t rows = 12 / Shape::kDims;
    const auto first = build<Shape>(drawRows<double>(random, Shape::kDims, rows));
    const auto second = build<Shape>(drawRows<double>(random, Shape::kDims, rows));
    for (const bool damageFirst : {true, false}) {
      const auto& damaged = damageFirst ? first : second;
      const auto check = [&](const std::vector<char>& variant, const std::string& what) {
        const auto name = configName<Shape>() + (damageFirst ? " buffer 1 " : " buffer 2 ") + what;
        expectMergeAsReaderSays(damageFirst ? variant : first, damageFirst ? second : variant, name);
      };
      for (std::size_t length = 49; length < damaged.size(); ++length) {
        check(cutPayload(damaged, length), "cut at " + std::to_string(length));
      }
      for (std::size_t at = 49; at < damaged.size(); ++at) {
        const int bit = static_cast<int>(at % 8);
        auto flipped = damaged;
        flipped[at] = static_cast<char>(flipped[at] ^ (1 << bit));
        check(flipped, "bit " + std::to_string(bit) + " of byte " + std::to_string(at) + " flipped");
      }
    }
  });
}

// Counts of a 1DxT buffer rewritten through its tree: every count of the one value's leaf
// and root slot becomes `count`, the NaN counter `nans`.
std::vector<char> withCounts(std::uint32_t count, std::uint32_t nans) {
  const std::vector<double> one = {1.5};
  const auto buffer = generate_1DxT(view(one), true);
  keldrix::core::io::KeldrixReader reader;
  reader.read(buffer);
  auto root = std::get<1>(reader.getType());
  keldrix::core::detail::forEachSetBit(root->presence.words(), [&](std::size_t slot) {
    root->counts[slot] = count;
    for (auto& leafCount : root->children[slot]->counts) leafCount = leafCount != 0 ? count : 0;
  });
  auto header = reader.getHeader();
  header.nan_count = nans;
  std::vector<char> out;
  keldrix::core::common::serializeHeader(header, out);
  keldrix::core::serdes::detail::writeRoot(*root, out, true);
  finalizeHeader(out, out.size() - 49);
  return out;
}

TEST(MergeRefusal, SumsBeyond32BitsAreRefused) {
  constexpr std::uint32_t kMax = 0xFFFFFFFF;
  const auto nearMax = withCounts(kMax - 5, 0);
  EXPECT_EQ(mergeError(nearMax, withCounts(5, 0)), "");
  EXPECT_EQ(mergeError(nearMax, withCounts(6, 0)), "Merged count exceeds 4294967295");
  EXPECT_EQ(mergeError(withCounts(1, kMax), withCounts(1, 1)), "Merged count exceeds 4294967295");
  // A corrupt input is reported before the overflow.
  auto corrupt = withCounts(6, 0);
  corrupt.back() = 0;
  EXPECT_EQ(mergeError(nearMax, corrupt), "Invalid Keldrix buffer 2: " + readerError(corrupt));

  // Doubling a count of 1 by self-merges reaches 2^31 after 31 merges; the 32nd is refused.
  auto doubled = withCounts(1, 0);
  for (int merge = 0; merge < 31; ++merge) doubled = mergeKeldrix(doubled, doubled);
  EXPECT_EQ(doubled, withCounts(0x80000000u, 0));
  EXPECT_EQ(mergeError(doubled, doubled), "Merged count exceeds 4294967295");
}

}  // namespace
