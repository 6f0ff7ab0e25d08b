#include "KeldrixMerge.hpp"

#include <exception>
#include <optional>
#include <stdexcept>

#include "detail/RecordStream.hpp"
#include "io/FileReplacement.hpp"
#include "io/KeldrixReader.hpp"
#include "MergeLogger.hpp"
#include "MergeStrategy.hpp"

namespace keldrix::merge {
namespace {

using core::common::KeldrixHeader;
using core::common::wireText;

[[noreturn]] void refuseBuffer(int number, const std::string& reason) {
  KELDRIX_MERGE_LOG_ERROR("Failed to read buffer {}: {}", number, reason);
  throw std::runtime_error("Invalid Keldrix buffer " + std::to_string(number) + ": " + reason);
}

// The checks the reader makes before it parses a payload.
KeldrixHeader checkHeader(const std::vector<char>& buffer) {
  const auto header = core::common::deserializeHeader(buffer);
  core::common::configParams(header);
  core::io::visitPayloadShape(buffer, header, []<class Shape>() {});
  return header;
}

// Refuses a buffer with a checked header whose payload the reader would refuse, with the
// reader's message; walks the payload without building its tree.
void refuseUnreadablePayload(const std::vector<char>& buffer, const KeldrixHeader& header, int number) {
  const auto wire = static_cast<std::uint8_t>(header.config);
  core::detail::visitShape(
      wire,
      [&]<class Shape>() {
        detail::Input in{core::serdes::PayloadCursor(buffer, header.header_length), number};
        try {
          detail::checkPayload<Shape>(in);
        } catch (const detail::InputStop&) {
          refuseBuffer(number, core::io::corruptPayloadMessage(wire, in.cursor.failure()));
        }
      },
      [] {});
}

}  // namespace

MergeConfig detectConfigFromHeader(core::common::ConfigWire config) {
  std::optional<MergeConfig> found;
  std::uint8_t index = 0;
  core::detail::forEachConfigRow(core::detail::ReadableConfigs{}, [&]<class Shape>() {
    if (Shape::kWire == config) found = static_cast<MergeConfig>(index);
    ++index;
  });
  if (!found) {
    KELDRIX_MERGE_LOG_ERROR("Unsupported trie configuration: 0x{:02x}", static_cast<std::uint8_t>(config));
    throw std::runtime_error("Unsupported Keldrix configuration: " + wireText(static_cast<std::uint8_t>(config)));
  }
  return *found;
}

std::vector<char> mergeKeldrix(const std::vector<char>& buffer1, const std::vector<char>& buffer2) {
  const auto inputs = detail::checkInputs(buffer1, buffer2);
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
    refuseBuffer(1, e.what());
  }
  KeldrixHeader secondHeader;
  try {
    secondHeader = checkHeader(second);
  } catch (const std::exception& e) {
    refuseUnreadablePayload(first, firstHeader, 1);
    refuseBuffer(2, e.what());
  }
  if (firstHeader.config != secondHeader.config) {
    refuseUnreadablePayload(first, firstHeader, 1);
    refuseUnreadablePayload(second, secondHeader, 2);
    const auto firstWire = static_cast<std::uint8_t>(firstHeader.config);
    const auto secondWire = static_cast<std::uint8_t>(secondHeader.config);
    KELDRIX_MERGE_LOG_ERROR("Cannot merge buffers with different configurations: 0x{:02x} vs 0x{:02x}", firstWire,
                            secondWire);
    throw std::runtime_error("Buffer configuration mismatch: " + wireText(firstWire) + " vs " + wireText(secondWire));
  }
  return {first, second, firstHeader, secondHeader};
}

void refuseStoppedInput(const MergeInputs& inputs, int number, const std::string& failure) {
  if (number == 2) refuseUnreadablePayload(inputs.first, inputs.firstHeader, 1);
  const auto& header = number == 1 ? inputs.firstHeader : inputs.secondHeader;
  refuseBuffer(number, core::io::corruptPayloadMessage(static_cast<std::uint8_t>(header.config), failure));
}

void refuseOverflow(const MergeInputs& inputs) {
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
    throw;
  }
}

}  // namespace detail
}  // namespace keldrix::merge
