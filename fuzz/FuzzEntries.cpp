// The fuzz entries: every function that takes bytes from outside, one row each.
//
// To add an entry, add one row to the table at the end of this file: a name, what one input
// does (call the function, let the exceptions it documents pass, check what it accepted)
// and the seeds a campaign starts from. The entries of each configuration come from the
// configuration tables. The helpers frame the usual inputs:
//   - a whole buffer, as `readWithReader` and `processBufferEntry<Shape>` read one: seeds
//     `everyConfigurationBuffers()` or `sampleBuffers<Shape>()`, and `withFreshCrc(input)` so
//     that mutations get past the header's CRC;
//   - two buffers (a merge): `splitPair(input)`, seeds `bufferPairs(everyConfigurationBuffers())`;
//   - node records: `levelEntry<Shape>()`, the readers of the whole payload and of each level;
//   - a record of a query's parameters, then a whole buffer: `parameterEntry<Record>(name,
//     ask, buffers, records)` (ParameterEntries.cpp).
// scripts/fuzz runs every row; a crash, a leak, a sanitizer report, a timeout or an
// allocation over the memory limit fails it.

#include <cstdint>
#include <exception>
#include <limits>
#include <utility>
#include <variant>

#include "bin-boundary/BinBoundary.hpp"
#include "bounding-box/BoundingBox.hpp"
#include "cdf/CDF.hpp"
#include "FuzzSupport.hpp"
#include "grid/GridQuery.hpp"
#include "io/KeldrixReader.hpp"
#include "KeldrixMerge.hpp"
#include "minmax/MinMax.hpp"
#include "ParameterEntries.hpp"
#include "percentile/Percentile.hpp"
#include "schema/CompactConfigs.hpp"
#include "serdes/BooleanArray.hpp"
#include "serdes/Count.hpp"
#include "serdes/EOF.hpp"
#include "topk/TopK.hpp"
#include "trie/ConfigTable.hpp"
#include "trie/TrieRecords.hpp"

namespace keldrix::fuzz {

namespace {

using core::common::KeldrixHeader;

// The buffers of every configuration, the compact ones included.
std::vector<Bytes> everyConfigurationBuffers() {
  std::vector<Bytes> seeds;
  const auto add = [&]<class Shape>() {
    for (auto& buffer : sampleBuffers<Shape>()) seeds.push_back(std::move(buffer));
  };
  core::detail::forEachConfigRow(core::detail::ReadableConfigs{}, add);
  core::detail::forEachConfigRow(core::internal::detail::CompactConfigs{}, add);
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

// Reads a whole buffer as a configuration's processBuffer function does.
template <class Shape>
void readWithProcessBuffer(const Bytes& buffer, const char* function) {
  try {
    const auto [root, header] = core::serdes::detail::processBufferAs<Shape>(buffer, function);
    if (root) requireStableRewrite<Shape>(*root, header);
  } catch (const std::exception&) {
  }
}

template <class Shape>
FuzzEntry processBufferEntry() {
  const std::string function = "processBuffer_" + core::common::configName(Shape::kWire);
  return {function, [function](const Bytes& input) { readWithProcessBuffer<Shape>(withFreshCrc(input), function.c_str()); },
          [] { return sampleBuffers<Shape>(); }};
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
  static const std::vector<FuzzEntry> entries = [] {
    std::vector<FuzzEntry> all = {
        {"reader", readWithReader, everyConfigurationBuffers},
        {"reader-crc", [](const Bytes& input) { readWithReader(withFreshCrc(input)); }, everyConfigurationBuffers},
        {"queries", askQuery, querySeeds},
        lineParametersEntry("percentile-cdf"),
        boxParametersEntry("boxes"),
        gridParametersEntry("grids"),
        {"blocks", readBlock, blockSeeds},
        {"merge", mergePair, [] { return bufferPairs(everyConfigurationBuffers()); }},
    };
    core::detail::forEachConfigRow(core::internal::detail::CompactConfigs{},
                                   [&]<class Shape>() { all.push_back(processBufferEntry<Shape>()); });
    const auto addLevels = [&]<class Shape>() { all.push_back(levelEntry<Shape>()); };
    core::detail::forEachConfigRow(core::detail::ReadableConfigs{}, addLevels);
    core::detail::forEachConfigRow(core::internal::detail::CompactConfigs{}, addLevels);
    return all;
  }();
  return entries;
}

}  // namespace keldrix::fuzz
