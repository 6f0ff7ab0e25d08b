// The fuzz entries: every function that takes bytes from outside, one row each.
//
// To add an entry, add one row to the table at the end of this file: a name, what one input
// does (call the function, let the exceptions it documents pass, check what it accepted)
// and the seeds a campaign starts from. The helpers frame the usual inputs:
//   - a whole buffer, as `readWithReader` and `processBufferEntry<Shape, function>` read
//     one: seeds `everyConfigurationBuffers()` or `sampleBuffers<Shape>()`, and
//     `withFreshCrc(input)` so that mutations get past the header's CRC;
//   - two buffers (a merge): `splitPair(input)`, seeds `bufferPairs(everyConfigurationBuffers())`;
//   - node records: `levelEntry<Shape>(name, {{level, reader}, ...})`;
//   - a record of a query's parameters, then a whole buffer: `parameterEntry<Record>(name,
//     ask, buffers, records)` (ParameterEntries.cpp).
// scripts/fuzz runs every row; a crash, a leak, a sanitizer report, a timeout or an
// allocation over the memory limit fails it.

#include <cstdint>
#include <exception>
#include <limits>
#include <utility>
#include <variant>

#include "FuzzSupport.hpp"
#include "ParameterEntries.hpp"
#include "io/KeldrixReader.hpp"
#include "KeldrixMerge.hpp"
#include "trie/ConfigTable.hpp"
#include "serdes/BooleanArray.hpp"
#include "serdes/Count.hpp"
#include "serdes/EOF.hpp"
#include "serdes/trie1d/1DxF.hpp"
#include "serdes/trie1d/1DxP.hpp"
#include "serdes/trie1d/1DxT.hpp"
#include "serdes/trie2d/2DxF.hpp"
#include "serdes/trie2d/2DxP.hpp"
#include "serdes/trie2d/2DxPc.hpp"
#include "serdes/trie3d/3DxF.hpp"
#include "serdes/trie3d/3DxP.hpp"
#include "serdes/trie3d/3DxPc.hpp"
#include "serdes/trie4d/4DxF.hpp"
#include "serdes/trie4d/4DxP.hpp"
#include "serdes/trie4d/4DxPc.hpp"
#include "bin-boundary/BinBoundary.hpp"
#include "bounding-box/BoundingBox.hpp"
#include "cdf/CDF.hpp"
#include "grid/GridQuery.hpp"
#include "minmax/MinMax.hpp"
#include "percentile/Percentile.hpp"
#include "topk/TopK.hpp"

namespace keldrix::fuzz {

namespace {

using core::common::KeldrixHeader;

// The buffers of every configuration, the compact ones included.
std::vector<Bytes> everyConfigurationBuffers() {
  std::vector<Bytes> seeds;
  const auto add = [&]<class Shape>() {
    for (auto& buffer : sampleBuffers<Shape>()) seeds.push_back(std::move(buffer));
  };
  core::detail::forEachConfigRow(core::detail::ReadableConfigs{},
                                 [&]<class Shape>() { add.template operator()<Shape>(); });
  add.template operator()<core::internal::schema::trie2d::Trie2DxPc>();
  add.template operator()<core::internal::schema::trie3d::Trie3DxPc>();
  add.template operator()<core::internal::schema::trie4d::Trie4DxPc>();
  return seeds;
}

// The tree a reader holds writes a buffer that reads back into a tree writing the same bytes.
void requireStableTree(core::io::KeldrixReader& reader) {
  const KeldrixHeader header = reader.getHeader();
  const auto tree = reader.getType();
  core::detail::visitShape(
      static_cast<std::uint8_t>(header.config),
      [&]<class Shape>() {
        const auto& root = std::get<std::unique_ptr<typename Shape::Root>>(tree);
        if (!root) finding("KeldrixReader::read returned without a tree");
        requireStableRewrite<Shape>(*root, header);
      },
      [] { finding("KeldrixReader::read accepted a configuration it cannot read"); });
}

// Reads a whole buffer with KeldrixReader.
void readWithReader(const Bytes& buffer) {
  core::io::KeldrixReader reader;
  try {
    reader.read(buffer);
  } catch (const std::exception&) {
    return;  // refused with a message: the expected outcome of most inputs
  }
  requireStableTree(reader);
}

// Merges the two buffers of an input, each with a fresh CRC; what a merge returns must read.
void mergePair(const Bytes& input) {
  const auto [first, second] = splitPair(input);
  Bytes merged;
  try {
    merged = merge::mergeKeldrix(withFreshCrc(first), withFreshCrc(second));
  } catch (const std::exception&) {
    return;
  }
  core::io::KeldrixReader reader;
  try {
    reader.read(merged);
  } catch (const std::exception&) {
    finding("a merged buffer does not read");
  }
  requireStableTree(reader);
}

// Reads a whole buffer with a configuration's processBuffer function.
template <class Shape, auto ProcessBuffer>
void readWithProcessBuffer(const Bytes& buffer) {
  try {
    const auto [root, header] = ProcessBuffer(buffer);
    if (root) requireStableRewrite<Shape>(*root, header);
  } catch (const std::exception&) {
  }
}

template <class Shape, auto ProcessBuffer>
FuzzEntry processBufferEntry(std::string name) {
  return {std::move(name), [](const Bytes& input) { readWithProcessBuffer<Shape, ProcessBuffer>(withFreshCrc(input)); },
          [] { return sampleBuffers<Shape>(); }};
}

namespace pc2 = core::internal::serdes::trie2d;
namespace pc3 = core::internal::serdes::trie3d;
namespace pc4 = core::internal::serdes::trie4d;
using core::internal::schema::trie2d::Trie2DxPc;
using core::internal::schema::trie3d::Trie3DxPc;
using core::internal::schema::trie4d::Trie4DxPc;
using core::schema::trie1d::Trie1DxF;
using core::schema::trie1d::Trie1DxP;
using core::schema::trie1d::Trie1DxT;
using core::schema::trie2d::Trie2DxF;
using core::schema::trie2d::Trie2DxP;
using core::schema::trie3d::Trie3DxF;
using core::schema::trie3d::Trie3DxP;
using core::schema::trie4d::Trie4DxF;
using core::schema::trie4d::Trie4DxP;
constexpr int kWhole = LevelCall::kWholePayload;

// Wraps a named reader as a level call; the arguments it does not take are dropped.
#define KELDRIX_LEVEL_CALL(level, ...)                                                                    \
  LevelCall {                                                                                             \
    level, [](const Bytes& b, std::uint64_t& o, [[maybe_unused]] int n, [[maybe_unused]] bool r) -> bool { \
      return (__VA_ARGS__) != nullptr;                                                                    \
    }                                                                                                     \
  }

// The block readers of a node record, picked by the selector byte modulo 3, which also gives
// the number of words or counts to read (selector / 3); the block follows the selector.
void readBlock(const Bytes& input) {
  if (input.empty()) return;
  const unsigned selector = static_cast<unsigned char>(input[0]);
  const std::uint64_t n = selector / 3;
  std::uint64_t offset = 1;
  bool complete = true;
  switch (selector % 3) {
    case 0: {
      const auto words = deserializeCompactBooleanArray(input, offset, n);
      complete = words.empty() || words.size() == n;
      break;
    }
    case 1: {
      const auto counts = deserializeCounts(input, offset, 7 * n);
      complete = !counts || counts->size() == 7 * n;
      break;
    }
    default: verifyEndOfFileMarker(input, offset);
  }
  if (!complete || offset > input.size()) finding("a block reader returned part of a block or moved past the input");
}

std::vector<Bytes> blockSeeds() {
  const std::uint32_t counts[] = {5, 0, 3, 70000, 1, 1, 2, 9};
  Bytes bitmap{4 * 3 + 0}, packed{1 * 3 + 1}, marker{2};
  for (const auto& [seed, block] : {std::pair{&bitmap, serializeCompactBooleanArray(BooleanArray({1, 2, 3, 4}))},
                                    std::pair{&packed, serializeCounts(counts, 8)},
                                    std::pair{&marker, Bytes(4, static_cast<char>(0xFF))}}) {
    seed->insert(seed->end(), block.begin(), block.end());
  }
  return {bitmap, packed, marker};
}

// A query's constructor parses a buffer, then one cheap question is asked. The first input
// byte picks the query (and for a grid its number of axes); the buffer follows, with a fresh
// CRC. Refusals are exceptions; the bin listing is also the export's parse of a buffer.
void askQuery(const Bytes& input) {
  if (input.empty()) return;
  const unsigned selector = static_cast<unsigned char>(input[0]);
  const Bytes buffer = withFreshCrc(Bytes(input.begin() + 1, input.end()));
  constexpr double kInf = std::numeric_limits<double>::infinity();
  try {
    switch (selector % 7) {
      case 0: query::percentile::Percentile(buffer).getPercentile(99.0); break;
      case 1: query::cdf::CDF(buffer).getCDF(1.0, true); break;
      case 2: query::topk::TopK(buffer).getTopK(3); break;
      case 3: query::minmax::MinMax(buffer).getMinValue(); break;
      case 4: {
        const query::bounding_box::BoundingBox box(buffer);
        box.getCounts(query::bounding_box::BoundingBoxCoordinate2D(-kInf, kInf, -1.0, 2.0));
        box.getCounts(query::bounding_box::BoundingBoxCoordinate3D(-kInf, kInf, -1.0, 2.0, 0.5, kInf));
        break;
      }
      case 5: {
        const std::vector<query::grid::GridAxisSpec> axes(selector / 7 % 3 + 2, {-kInf, kInf, 3});
        query::grid::GridQuery(buffer).getGrid(axes, 1000);
        break;
      }
      default: query::bin_boundary::BinBoundary(buffer).generateBinBoundaries();
    }
  } catch (const std::exception&) {
  }
}

std::vector<Bytes> querySeeds() {
  std::vector<Bytes> seeds;
  for (const auto& buffer : everyConfigurationBuffers()) {
    for (char selector = 0; selector < 7; ++selector) {
      seeds.push_back(Bytes{selector});
      seeds.back().insert(seeds.back().end(), buffer.begin(), buffer.end());
    }
  }
  return seeds;
}

}  // namespace

const std::vector<FuzzEntry>& fuzzEntries() {
  static const std::vector<FuzzEntry> entries = {
      {"reader", readWithReader, everyConfigurationBuffers},
      {"reader-crc", [](const Bytes& input) { readWithReader(withFreshCrc(input)); }, everyConfigurationBuffers},
      processBufferEntry<Trie2DxPc, pc2::processBuffer_2DxPc>("processBuffer_2DxPc"),
      processBufferEntry<Trie3DxPc, pc3::processBuffer_3DxPc>("processBuffer_3DxPc"),
      processBufferEntry<Trie4DxPc, pc4::processBuffer_4DxPc>("processBuffer_4DxPc"),
      {"queries", askQuery, querySeeds},
      lineParametersEntry("percentile-cdf"),
      boxParametersEntry("boxes"),
      gridParametersEntry("grids"),
      {"blocks", readBlock, blockSeeds},
      {"merge", mergePair, [] { return bufferPairs(everyConfigurationBuffers()); }},
      levelEntry<Trie1DxT>("levels-1DxT", {KELDRIX_LEVEL_CALL(0, deserialize_1DxT(b, o, r)),
                                           KELDRIX_LEVEL_CALL(1, deserialize_1DxT_l1(b, o))}),
      levelEntry<Trie1DxF>("levels-1DxF", {KELDRIX_LEVEL_CALL(kWhole, deserialize_1DxF(b, o)),
                                           KELDRIX_LEVEL_CALL(1, deserialize_1DxF_l1(b, o))}),
      levelEntry<Trie1DxP>("levels-1DxP", {KELDRIX_LEVEL_CALL(kWhole, deserialize_1DxP(b, o)),
                                           KELDRIX_LEVEL_CALL(1, deserialize_1DxP_l1(b, o, r)),
                                           KELDRIX_LEVEL_CALL(2, deserialize_1DxP_l2(b, o))}),
      levelEntry<Trie2DxF>("levels-2DxF", {KELDRIX_LEVEL_CALL(kWhole, deserialize_2DxF(b, o)),
                                           KELDRIX_LEVEL_CALL(0, deserialize_2DxF_l0(b, o, n, r)),
                                           KELDRIX_LEVEL_CALL(1, deserialize_2DxF_l1(b, o, n))}),
      levelEntry<Trie2DxP>("levels-2DxP", {KELDRIX_LEVEL_CALL(kWhole, deserialize_2DxP(b, o)),
                                           KELDRIX_LEVEL_CALL(0, deserialize_2DxP_l0(b, o, n, r)),
                                           KELDRIX_LEVEL_CALL(1, deserialize_2DxP_l1(b, o))}),
      levelEntry<Trie3DxF>("levels-3DxF", {KELDRIX_LEVEL_CALL(kWhole, deserialize_3DxF(b, o)),
                                           KELDRIX_LEVEL_CALL(0, deserialize_3DxF_l0(b, o, n, r)),
                                           KELDRIX_LEVEL_CALL(1, deserialize_3DxF_l1(b, o, n, r)),
                                           KELDRIX_LEVEL_CALL(2, deserialize_3DxF_l2(b, o, n))}),
      levelEntry<Trie3DxP>("levels-3DxP", {KELDRIX_LEVEL_CALL(kWhole, deserialize_3DxP(b, o)),
                                           KELDRIX_LEVEL_CALL(0, deserialize_3DxP_l0(b, o, n, r)),
                                           KELDRIX_LEVEL_CALL(1, deserialize_3DxP_l1(b, o, n, r)),
                                           KELDRIX_LEVEL_CALL(2, deserialize_3DxP_l2(b, o))}),
      levelEntry<Trie2DxPc>("levels-2DxPc", {KELDRIX_LEVEL_CALL(kWhole, pc2::deserialize_2DxPc(b, o)),
                                             KELDRIX_LEVEL_CALL(0, pc2::deserialize2D866l0(b, o, n)),
                                             KELDRIX_LEVEL_CALL(1, pc2::deserialize2D866l1(b, o, n)),
                                             KELDRIX_LEVEL_CALL(2, pc2::deserialize2D866l2(b, o))}),
      levelEntry<Trie3DxPc>("levels-3DxPc", {KELDRIX_LEVEL_CALL(kWhole, pc3::deserialize_3DxPc(b, o)),
                                             KELDRIX_LEVEL_CALL(0, pc3::deserialize3D5x6l0(b, o, n)),
                                             KELDRIX_LEVEL_CALL(1, pc3::deserialize3D5x6l1(b, o, n)),
                                             KELDRIX_LEVEL_CALL(2, pc3::deserialize3D5x6l2(b, o, n)),
                                             KELDRIX_LEVEL_CALL(3, pc3::deserialize3D5x6l3(b, o, n)),
                                             KELDRIX_LEVEL_CALL(4, pc3::deserialize3D5x6l4(b, o))}),
      levelEntry<Trie4DxF>("levels-4DxF", {KELDRIX_LEVEL_CALL(kWhole, deserialize_4DxF(b, o)),
                                           KELDRIX_LEVEL_CALL(0, deserialize_4DxF_l0(b, o, n, r)),
                                           KELDRIX_LEVEL_CALL(1, deserialize_4DxF_l1(b, o, n, r)),
                                           KELDRIX_LEVEL_CALL(2, deserialize_4DxF_l2(b, o, n, r)),
                                           KELDRIX_LEVEL_CALL(3, deserialize_4DxF_l3(b, o, n))}),
      levelEntry<Trie4DxP>("levels-4DxP", {KELDRIX_LEVEL_CALL(kWhole, deserialize_4DxP(b, o)),
                                           KELDRIX_LEVEL_CALL(0, deserialize_4DxP_l0(b, o, n, r)),
                                           KELDRIX_LEVEL_CALL(1, deserialize_4DxP_l1(b, o, n, r)),
                                           KELDRIX_LEVEL_CALL(2, deserialize_4DxP_l2(b, o, n, r)),
                                           KELDRIX_LEVEL_CALL(3, deserialize_4DxP_l3(b, o, n))}),
      levelEntry<Trie4DxPc>("levels-4DxPc", {KELDRIX_LEVEL_CALL(kWhole, pc4::deserialize_4DxPc(b, o)),
                                             KELDRIX_LEVEL_CALL(0, pc4::deserialize_4DxPc_l0(b, o, n, r)),
                                             KELDRIX_LEVEL_CALL(1, pc4::deserialize_4DxPc_l1(b, o, n, r)),
                                             KELDRIX_LEVEL_CALL(2, pc4::deserialize_4DxPc_l2(b, o, n, r)),
                                             KELDRIX_LEVEL_CALL(3, pc4::deserialize_4DxPc_l3(b, o, n, r)),
                                             KELDRIX_LEVEL_CALL(4, pc4::deserialize_4DxPc_l4(b, o))}),
  };
  return entries;
}

}  // namespace keldrix::fuzz
