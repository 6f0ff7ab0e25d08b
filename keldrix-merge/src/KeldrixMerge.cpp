/*
 * Merges two serialized buffers of one configuration, or works out which of them to blame when
 * that is impossible. Control passes from checkInputs, which checks the headers, to the strategy
 * that MergeFactory creates for the configuration, and that strategy receives the raw buffers. The
 * checks here walk a payload only after something has failed, so that an unreadable earlier buffer
 * is reported ahead of the failure at hand. refuseStoppedInput and refuseOverflow apply the same
 * rule to failures met while merging.
 */
#include "KeldrixMerge.hpp"

#include <exception>
#include <stdexcept>

#include "detail/RecordStream.hpp"
#include "io/FileReplacement.hpp"
#include "io/KeldrixReader.hpp"
#include "MergeLogger.hpp"
#include "MergeStrategy.hpp"
#include "trie/ConfigTable.hpp"

namespace keldrix::merge {
namespace {

using core::common::ConfigWire;
using core::common::KeldrixHeader;
using core::common::wireText;

// Callers depend on this not returning: after the catch blocks in checkInputs, the headers would
// otherwise be used without having been read.
[[noreturn]] void refuseBuffer(int number, const std::string& reason) {
  KELDRIX_MERGE_LOG_ERROR("Failed to read buffer {}: {}", number, reason);
  throw std::runtime_error("Invalid Keldrix buffer " + std::to_string(number) + ": " + reason);
}

// The checks the reader makes before it parses a payload.
KeldrixHeader checkHeader(const std::vector<char>& buffer) {
  const auto header = core::common::deserializeHeader(buffer);
  // This call and the next are made only for the exceptions they throw; their results are dropped
  // and the visitor does nothing.
  core::common::configParams(header);
  core::io::visitPayloadShape(buffer, header, []<class Shape>() {});
  return header;
}

// Refuses a buffer with a checked header whose payload the reader would refuse, with the
// reader's message; walks the payload without building its tree.
void refuseUnreadablePayload(const std::vector<char>& buffer, const KeldrixHeader& header, int number) {
  const auto wire = static_cast<std::uint8_t>(header.config);
  // Turns the run-time wire value into the compile-time Shape that checkPayload needs.
  core::detail::visitShape(
      wire,
      [&]<class Shape>() {
        // The cursor starts right behind the header. It is declared outside the try because the
        // failure text is read from the cursor, not from the exception.
        detail::Input in{core::serdes::PayloadCursor(buffer, header.header_length), number};
        try {
          detail::checkPayload<Shape>(in);
        } catch (const detail::InputStop&) {
          refuseBuffer(number, core::io::corruptPayloadMessage(wire, in.cursor.failure()));
        }
      },
      [] {});
}

// A MergeConfig value is the position of its configuration's row in the configuration table.
constexpr bool namesRow(MergeConfig config, ConfigWire wire) {
  // rowOf yields an optional. An empty one compares unequal to any value, so a wire without a row
  // fails the assertion instead of matching row 0.
  return core::detail::rowOf(static_cast<std::uint8_t>(wire)) == static_cast<std::size_t>(config);
}
// detectConfigFromHeader casts a row number straight to MergeConfig. Without these assertions,
// reordering the table would silently select another configuration's strategy.
static_assert(namesRow(MergeConfig::Trie1DxT, ConfigWire::Config_1D_Tiny));
static_assert(namesRow(MergeConfig::Trie1DxF, ConfigWire::Config_1D_Fast));
static_assert(namesRow(MergeConfig::Trie1DxP, ConfigWire::Config_1D_Precise));
static_assert(namesRow(MergeConfig::Trie2DxF, ConfigWire::Config_2D_Fast));
static_assert(namesRow(MergeConfig::Trie2DxP, ConfigWire::Config_2D_Precise));
static_assert(namesRow(MergeConfig::Trie3DxF, ConfigWire::Config_3D_Fast));
static_assert(namesRow(MergeConfig::Trie3DxP, ConfigWire::Config_3D_Precise));
static_assert(namesRow(MergeConfig::Trie4DxF, ConfigWire::Config_4D_Fast));
static_assert(namesRow(MergeConfig::Trie4DxP, ConfigWire::Config_4D_Precise));
// A tenth row would otherwise be cast to a value that has no enumerator.
static_assert(core::detail::ReadableConfigs::kSize == 9, "every readable configuration has a MergeConfig value");

}  // namespace

MergeConfig detectConfigFromHeader(ConfigWire config) {
  const auto wire = static_cast<std::uint8_t>(config);
  const auto row = core::detail::rowOf(wire);
  if (!row) {
    KELDRIX_MERGE_LOG_ERROR("Unsupported trie configuration: 0x{:02x}", wire);
    throw std::runtime_error("Unsupported Keldrix configuration: " + wireText(wire));
  }
  return static_cast<MergeConfig>(*row);
}

std::vector<char> mergeKeldrix(const std::vector<char>& buffer1, const std::vector<char>& buffer2) {
  const auto inputs = detail::checkInputs(buffer1, buffer2);
  // The first header's configuration serves for both, since checkInputs has thrown if they differ.
  return MergeFactory::create(detectConfigFromHeader(inputs.firstHeader.config))->merge(buffer1, buffer2);
}

void mergeKeldrix(const std::vector<char>& buffer1, const std::vector<char>& buffer2, const std::string& output_path) {
  detail::writeMergedFile(mergeKeldrix(buffer1, buffer2), output_path);
}

namespace detail {

MergeInputs checkInputs(const std::vector<char>& first, const std::vector<char>& second) {
  KeldrixHeader firstHeader;
  try {
    firstHeader = checkHeader(first);
  } catch (const std::exception& e) {
    // Reported at once, as no buffer comes before this one.
    refuseBuffer(1, e.what());
  }
  KeldrixHeader secondHeader;
  try {
    secondHeader = checkHeader(second);
  } catch (const std::exception& e) {
    // Only the first header has been checked so far, so its payload is walked now; the call
    // returns if it reads. With a cut payload in buffer 1 and a broken header in buffer 2, the
    // error therefore names buffer 1.
    refuseUnreadablePayload(first, firstHeader, 1);
    refuseBuffer(2, e.what());
  }
  if (firstHeader.config != secondHeader.config) {
    // A mismatch is reported only if both payloads read, checked in buffer order.
    refuseUnreadablePayload(first, firstHeader, 1);
    refuseUnreadablePayload(second, secondHeader, 2);
    const auto firstWire = static_cast<std::uint8_t>(firstHeader.config);
    const auto secondWire = static_cast<std::uint8_t>(secondHeader.config);
    KELDRIX_MERGE_LOG_ERROR("Cannot merge buffers with different configurations: 0x{:02x} vs 0x{:02x}", firstWire,
                            secondWire);
    throw std::runtime_error("Buffer configuration mismatch: " + wireText(firstWire) + " vs " + wireText(secondWire));
  }
  // The result refers to the caller's buffers and does not copy them, so it must not outlive them.
  return {first, second, firstHeader, secondHeader};
}

void refuseStoppedInput(const MergeInputs& inputs, int number, const std::string& failure) {
  // A merge can stop in input 2 while a later part of buffer 1 is still unread and broken, so
  // buffer 1 is walked whole first. A stop in input 1 needs no such walk.
  if (number == 2) refuseUnreadablePayload(inputs.first, inputs.firstHeader, 1);
  const auto& header = number == 1 ? inputs.firstHeader : inputs.secondHeader;
  refuseBuffer(number, core::io::corruptPayloadMessage(static_cast<std::uint8_t>(header.config), failure));
}

void refuseOverflow(const MergeInputs& inputs) {
  // Two readable records can overflow ahead of a broken one, so both payloads are walked before
  // the overflow is reported.
  refuseUnreadablePayload(inputs.first, inputs.firstHeader, 1);
  refuseUnreadablePayload(inputs.second, inputs.secondHeader, 2);
  KELDRIX_MERGE_LOG_ERROR("{}", kCountOverflowMessage);
  throw std::runtime_error(kCountOverflowMessage);
}

void writeMergedFile(const std::vector<char>& buffer, const std::string& path) {
  try {
    core::io::writeFileReplacing(path, buffer.data(), buffer.size(), "Failed to open output file: " + path,
                                 "Failed to write to output file: " + path);
  } catch (const std::runtime_error& e) {
    KELDRIX_MERGE_LOG_ERROR("{}", e.what());
    // Rethrows the caught exception itself, so its type and message reach the caller unchanged
    // after logging.
    throw;
  }
}

}  // namespace detail
}  // namespace keldrix::merge
