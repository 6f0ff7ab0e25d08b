#pragma once

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "common/Header.hpp"
#include "schema/trie1d/1DxF.hpp"
#include "schema/trie1d/1DxP.hpp"
#include "schema/trie1d/1DxT.hpp"
#include "schema/trie2d/2DxF.hpp"
#include "schema/trie2d/2DxP.hpp"
#include "schema/trie3d/3DxF.hpp"
#include "schema/trie3d/3DxP.hpp"
#include "schema/trie4d/4DxF.hpp"
#include "schema/trie4d/4DxP.hpp"

namespace keldrix::core::io {

// The tree of a read buffer; the alternative's index names the configuration.
using KeldrixType =
    std::variant<std::monostate, std::unique_ptr<TrieNode_13>, std::unique_ptr<TrieNode_16>,
                 std::unique_ptr<TrieNode_20>, std::unique_ptr<TLETrieNode_2D>, std::unique_ptr<TLEoption3_2D>,
                 std::unique_ptr<TLE_3D_888>, std::unique_ptr<TLE_3D_3x10>, std::unique_ptr<TLE_4D_4x8>,
                 std::unique_ptr<TLE_4D_4x10>>;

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

}  // namespace keldrix::core::io
