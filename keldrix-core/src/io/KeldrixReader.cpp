/*
 * Turns a whole buffer into a tree: the header is parsed first, then the declared payload length
 * is checked, and the configuration's wire selects the shape whose records are read. Failures are
 * thrown, and the length check and messages stand apart from the reader so that they work without
 * building a tree.
 */
#include "io/KeldrixReader.hpp"

#include <stdexcept>
#include <string>

#include "common/Logger.hpp"
#include "trie/PayloadCursor.hpp"
#include "trie/ShapeCode.hpp"

namespace keldrix::core::io {
namespace {

using common::wireText;

template <class Shape>
KeldrixType readTrie(const std::vector<char>& buffer, std::size_t payloadOffset) {
  serdes::PayloadCursor in(buffer, payloadOffset);
  auto root = detail::ShapeRecords<Shape>::read(in);
  if (!root) throw std::runtime_error(corruptPayloadMessage(static_cast<std::uint8_t>(Shape::kWire), in.failure()));
  return KeldrixType{std::move(root)};
}

}  // namespace

void KeldrixReader::read(const std::vector<char>& buffer) {
  const auto parsed = common::deserializeHeader(buffer);
  const auto params = common::configParams(parsed);
  try {
    trie = visitPayloadShape(buffer, parsed,
                             [&]<class Shape>() { return readTrie<Shape>(buffer, parsed.header_length); });
  } catch (...) {
    *this = KeldrixReader{};
    throw;
  }
  // Set only after the tree is built, so header, dims and bit_length never describe a payload that
  // failed to parse.
  header = parsed;
  dims = params.dims;
  bit_length = params.bit_length;
}

// Bytes beyond the declared payload pass: with a 49-byte header, a 100-byte buffer accepts up to
// 51 and refuses 52.
void checkPayloadLength(const std::vector<char>& buffer, const common::KeldrixHeader& header) {
  // The header's length check guarantees header_length <= buffer size.
  if (header.payload_length > buffer.size() - header.header_length) {
    throw std::runtime_error("Truncated Keldrix buffer: the header declares " + std::to_string(header.payload_length) +
                             " payload bytes, the buffer holds " +
                             std::to_string(buffer.size() - header.header_length));
  }
}

void refuseUnreadableConfig(std::uint8_t wire) {
  KELDRIX_LOG_ERROR("Unsupported trie configuration: 0x{:02x}", wire);
  throw std::runtime_error("Unsupported Keldrix format");
}

std::string corruptPayloadMessage(std::uint8_t wire, const std::string& failure) {
  return "Corrupt Keldrix payload for configuration " + wireText(wire) + ": " + failure;
}

// The variant index alone is not enough: after getType() moves out a tree at index 1, the index
// stays 1 but the pointer is null, so this returns -1.
int KeldrixReader::heldTypeIndex() const noexcept {
  const bool held = std::visit(
      [](const auto& alternative) {
        if constexpr (std::is_same_v<std::decay_t<decltype(alternative)>, std::monostate>) {
          return false;
        } else {
          return alternative != nullptr;
        }
      },
      trie);
  return held ? static_cast<int>(trie.index()) : -1;
}

}  // namespace keldrix::core::io
