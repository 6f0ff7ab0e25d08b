#pragma once

// The merge of one configuration: the inputs' headers checked, the merged header, the
// merged payloads streamed behind it, and the payload length and CRC patched in. Included by
// the unit that instantiates a configuration's strategy.

#include <stdexcept>
#include <vector>

#include "MergeStrategy.hpp"
#include "common/Header.hpp"
#include "detail/RecordStream.hpp"

namespace keldrix::merge::detail {

template <class Shape>
std::vector<char> StrategyFor<Shape>::merge(const std::vector<char>& buffer1,
                                            const std::vector<char>& buffer2) const {
  auto inputs = checkInputs(buffer1, buffer2);
  if (inputs.firstHeader.config != Shape::kWire) {
    throw std::invalid_argument(
        "Merge strategy for " + core::common::wireText(static_cast<std::uint8_t>(Shape::kWire)) +
        " given buffers of " + core::common::wireText(static_cast<std::uint8_t>(inputs.firstHeader.config)));
  }
  Input first{core::serdes::PayloadCursor(buffer1, inputs.firstHeader.header_length), 1};
  Input second{core::serdes::PayloadCursor(buffer2, inputs.secondHeader.header_length), 2};
  std::vector<char> out;
  // The merged buffer is about as long as the two payloads together.
  out.reserve(buffer1.size() + buffer2.size());
  try {
    auto header = inputs.firstHeader;
    core::common::serializeHeader(mergeHeaders(header, inputs.secondHeader), out);
    mergePayloads<Shape>(first, second, out);
    add_EOF(out);
  } catch (const InputStop& stop) {
    refuseStoppedInput(inputs, stop.number, (stop.number == 1 ? first : second).cursor.failure());
  } catch (const CountOverflow&) {
    refuseOverflow(inputs);
  }
  core::common::finalizeHeader(out, out.size() - core::common::kHeaderLength);
  return out;
}

}  // namespace keldrix::merge::detail
