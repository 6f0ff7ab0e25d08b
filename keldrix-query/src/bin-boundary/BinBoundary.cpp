/*
 * Lists the populated bins of a serialized buffer as value bounds with counts. The constructor
 * takes the bytes over, parses the header once and keeps the special counts. Listing then goes
 * through one template, buildBinBoundaries, whose Shape is either picked at run time from the
 * configuration byte or fixed by a named builder. The template walks the node records with a fresh
 * cursor and turns keys into bounds through a bin table, so an object can be listed repeatedly. An
 * object made from an empty buffer has no header, and listing it throws.
 */
#include "bin-boundary/BinBoundary.hpp"

#include <spdlog/spdlog.h>

#include <iostream>
#include <stdexcept>
#include <string>
#include <variant>

#include "shared/BinTable.hpp"
#include "shared/BinWalk.hpp"
#include "shared/TleSlots.hpp"
#include "trie/ConfigTable.hpp"

namespace keldrix::query::bin_boundary {
namespace {

using core::common::KeldrixHeader;

// The variant's alternatives are ordered by dimension count, so Dims 3 picks index 2, the 3-D
// list. Reordering them would break this mapping.
template <unsigned Dims>
using RecordOf = typename std::variant_alternative_t<Dims - 1, BinBoundaries>::value_type;

// The bounds of one axis of a multi-dimensional bin.
query::detail::BinBounds axisBounds(const query::detail::TleDimension& dimension, std::uint32_t key,
                                    const query::detail::BinTable& table) {
  // The key is not read on a special axis; only an active axis has a representation to look up.
  if (dimension.special) {
    const auto [lower, upper] = getSpecialValue(dimension.value_type);
    return {lower, upper};
  }
  return table.boundsOf(dimension.representation(key));
}

}  // namespace

BinBoundary::BinBoundary(std::vector<char> bytes) {
  if (bytes.empty()) {
    SPDLOG_ERROR("Buffer is empty");
    return;
  }
  buffer = std::move(bytes);
  // Parsing reads the member because bytes has just been moved from.
  header = std::make_unique<KeldrixHeader>(core::common::deserializeHeader(buffer));
  const auto params = core::common::configParams(*header);
  std::cout << "Header Dims: " << static_cast<unsigned>(params.dims) << std::endl;
  // std::dec puts the stream back, as std::hex would otherwise stay in force for later output to
  // std::cout.
  std::cout << "Header Config: 0x" << std::hex << static_cast<unsigned>(header->config) << std::dec << std::endl;
  // The counters are matched to the members by position, so this order must follow the declaration
  // of SpecialCounts.
  specialCounts = std::make_unique<SpecialCounts>(SpecialCounts{
      header->pos_inf_count, header->neg_inf_count, header->pos_zero_count, header->neg_zero_count, header->nan_count});
}

const KeldrixHeader& BinBoundary::parsedHeader() const {
  if (!header) throw std::runtime_error("BinBoundary holds no buffer: it was made from an empty buffer");
  return *header;
}

// The return type is deduced, so this definition must stay above every function that calls it.
template <class Shape>
auto BinBoundary::buildBinBoundaries() {
  const auto& parsed = parsedHeader();
  // The walk below is compiled for one record layout, and another configuration's bytes would be
  // misread as that layout.
  if (parsed.config != Shape::kWire) {
    throw std::runtime_error("BinBoundary: buffer holds configuration " +
                             core::common::wireText(static_cast<std::uint8_t>(parsed.config)) + ", not " +
                             core::common::wireText(static_cast<std::uint8_t>(Shape::kWire)));
  }
  constexpr unsigned kDims = Shape::kDims;
  const auto table = query::detail::binTable(Shape::kParams.bit_length);
  std::vector<RecordOf<kDims>> bins;
  // Starting at the parsed header length and not at a fixed 49 also handles longer headers.
  core::serdes::PayloadCursor in(buffer, parsed.header_length);
  if constexpr (kDims == 1) {
    query::detail::forEachRecordBin<Shape>(in, [&](std::uint64_t key, std::uint32_t count) {
      const auto bounds = table->boundsOf(static_cast<std::uint32_t>(key));
      bins.emplace_back(bounds.lower, bounds.upper, count);
    });
  } else {
    const auto& slots = query::detail::tleSlotTable(kDims);
    query::detail::forEachRecordBin<Shape>(in, [&](const query::detail::TleBin<kDims>& bin) {
      const auto& slot = slots[bin.slot];
      std::array<double, kDims> lower;
      std::array<double, kDims> upper;
      for (unsigned axis = 0; axis < kDims; ++axis) {
        // In a 2-D bin with axis 0 active and axis 1 special at +inf, lower becomes {l, inf} and
        // upper {u, inf}, where l and u are the table's bounds for axis 0.
        const auto bounds = axisBounds(slot.dims[axis], bin.keys[axis], *table);
        lower[axis] = bounds.lower;
        upper[axis] = bounds.upper;
      }
      bins.emplace_back(lower, upper, bin.count);
    });
  }
  return bins;
}

BinBoundaryResult BinBoundary::generateBinBoundaries() {
  const auto config = static_cast<std::uint8_t>(parsedHeader().config);
  // Serves two cases: a byte that matches no Shape, and a known Shape whose bins cannot be walked.
  // The declared return type lets it stand where a result is expected, although it always throws.
  const auto unsupported = [config]() -> BinBoundaryResult {
    SPDLOG_ERROR("Unsupported configuration: 0x{:02x}", config);
    throw std::runtime_error("Unsupported BinBoundary configuration");
  };
  return core::detail::visitShape(
      config,
      [&]<class Shape>() -> BinBoundaryResult {
        // The compile-time test keeps buildBinBoundaries from being instantiated for a Shape
        // without a bin walk.
        if constexpr (query::detail::walksBins<Shape>()) {
          auto bins = buildBinBoundaries<Shape>();
          // specialCounts is set here, because parsedHeader has already thrown for an object
          // without a header. It is copied so that the object keeps its own.
          return BinBoundaryResult(std::make_unique<SpecialCounts>(*specialCounts), BinBoundaries(std::move(bins)));
        } else {
          return unsupported();
        }
      },
      unsupported);
}

// The named builders return the bins without the special counts, and a mismatch throws the message
// that names both configurations.
std::vector<BinBoundary1D> BinBoundary::buildBinBoundaries1DxT() {
  return buildBinBoundaries<core::schema::trie1d::Trie1DxT>();
}
std::vector<BinBoundary1D> BinBoundary::buildBinBoundaries1DxF() {
  return buildBinBoundaries<core::schema::trie1d::Trie1DxF>();
}
std::vector<BinBoundary1D> BinBoundary::buildBinBoundaries1DxP() {
  return buildBinBoundaries<core::schema::trie1d::Trie1DxP>();
}
std::vector<BinBoundary2D> BinBoundary::buildBinBoundaries2DxP() {
  return buildBinBoundaries<core::schema::trie2d::Trie2DxP>();
}
std::vector<BinBoundary3D> BinBoundary::buildBinBoundaries3DxP() {
  return buildBinBoundaries<core::schema::trie3d::Trie3DxP>();
}
std::vector<BinBoundary4D> BinBoundary::buildBinBoundaries4DxP() {
  return buildBinBoundaries<core::schema::trie4d::Trie4DxP>();
}

std::vector<double> generateNBitBinBoundaries(unsigned int n) {
  // Held while its values are copied: a width without a shared table gets one of its own.
  const auto table = query::detail::binTable(n);
  const auto values = table->values();
  return {values.begin(), values.end()};
}

BinBoundaryResult::BinBoundaryResult(std::unique_ptr<SpecialCounts> specialCounts, BinBoundaries boundaries)
    : specialCounts_(std::move(specialCounts)), boundaries_(std::move(boundaries)) {}

// A result built with null counts gives a default SpecialCounts, so callers need no null check.
std::unique_ptr<SpecialCounts> BinBoundaryResult::getSpecialCounts() const {
  return std::make_unique<SpecialCounts>(specialCounts_ ? *specialCounts_ : SpecialCounts{});
}

// Each call copies the whole bin list, so callers should keep the returned pointer instead of
// calling again.
std::unique_ptr<BinBoundaries> BinBoundaryResult::getBoundaries() const {
  return std::make_unique<BinBoundaries>(boundaries_);
}

}  // namespace keldrix::query::bin_boundary
