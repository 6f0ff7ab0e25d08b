#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "common/Header.hpp"
#include "common/Logger.hpp"
#include "trie/ConfigTable.hpp"

namespace keldrix::core::io {

// The tree of a read buffer: the empty state, then one root alternative per readable
// configuration in table order (1DxT, 1DxF, 1DxP, 2DxF, 2DxP, 3DxF, 3DxP, 4DxF, 4DxP).
using KeldrixType = detail::RootVariant<detail::ReadableConfigs>::type;
static_assert(std::is_same_v<std::variant_alternative_t<9, KeldrixType>, std::unique_ptr<TLE_4D_4x10>>);

// Parses a whole buffer: header, the configuration's dimensions and bit length, and the tree.
class KeldrixReader {
 public:
  KeldrixReader() = default;
  KeldrixReader(KeldrixReader&&) noexcept = default;
  KeldrixReader& operator=(KeldrixReader&&) noexcept = default;

  // A bad header throws and leaves the reader as it was. A payload that does not parse (or
  // a configuration that cannot be read) throws and leaves the reader empty; no partial
  // tree is ever kept.
  void read(const std::vector<char>& buffer);

  std::uint32_t getDims() const noexcept { return dims; }
  std::uint32_t getBitLength() const noexcept { return bit_length; }
  const common::KeldrixHeader& getHeader() const noexcept { return header; }

  // Hands the tree over; the reader keeps the same alternative with an empty pointer.
  KeldrixType getType() { return std::move(trie); }

  // The alternative index of the held tree, or -1 when the reader holds none.
  int heldTypeIndex() const noexcept;

 private:
  std::uint32_t dims = 0;
  std::uint32_t bit_length = 0;
  common::KeldrixHeader header;
  KeldrixType trie;
};

// The reader's checks between a parsed header and its payload, for the reader and for any
// consumer that walks a payload without building its tree (the merge): the declared payload
// must fit in the buffer and the configuration must be readable. Returns
// onShape.template operator()<Shape>() for the configuration's shape; throws
// std::runtime_error with the reader's messages otherwise.
void checkPayloadLength(const std::vector<char>& buffer, const common::KeldrixHeader& header);
[[noreturn]] void refuseUnreadableConfig(std::uint8_t wire);

template <class OnShape>
decltype(auto) visitPayloadShape(const std::vector<char>& buffer, const common::KeldrixHeader& header,
                                 OnShape&& onShape) {
  checkPayloadLength(buffer, header);
  using Result = decltype(onShape.template operator()<schema::trie1d::Trie1DxT>());
  const auto wire = static_cast<std::uint8_t>(header.config);
  return detail::visitShape(wire, onShape, [&]() -> Result { refuseUnreadableConfig(wire); });
}

// The reader's message for a payload that does not parse, given the first failure's reason.
std::string corruptPayloadMessage(std::uint8_t wire, const std::string& failure);

}  // namespace keldrix::core::io
