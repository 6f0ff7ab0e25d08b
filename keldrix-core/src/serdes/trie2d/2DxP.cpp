/*
 * Writes and reads the 2DxP tree, a 64-slot root over one 1024-way level, or two when both values
 * are active. The root functions handle the payload. The level-0 reader gets the active dimensions
 * as a bit mask and turns them into the count that selects the path.
 */
#include "serdes/trie2d/2DxP.hpp"

#include <bit>

#include "trie/ShapeCode_impl.hpp"

using keldrix::core::detail::requireNode;
using keldrix::core::schema::trie2d::Trie2DxP;
namespace records = keldrix::core::serdes::detail;

void serialize_2DxP(const TLEoption3_2D* root, std::vector<char>& out, bool recurse) {
  records::writeRoot(requireNode(root), out, recurse);
}

void serialize_2DxP_l0(const TrieNode_2D_10* node, std::vector<char>& out, bool recurse) {
  records::writeLevel(requireNode(node), out, recurse);
}

void serialize_2DxP_l1(const TrieNode_2D_10_Level1* leaf, std::vector<char>& out) {
  records::appendRecord(out, requireNode(leaf));
}

std::unique_ptr<TLEoption3_2D> deserialize_2DxP(std::vector<char> buffer, std::uint64_t& offset) {
  return records::readWholePayload<Trie2DxP>(buffer, offset);
}

std::unique_ptr<TrieNode_2D_10> deserialize_2DxP_l0(const std::vector<char>& buffer, std::uint64_t& offset, int mask,
                                                    bool recurse) {
  // Must come before the count below, which would turn 0 into -1. `offset` is left untouched.
  if (mask == 0) return nullptr;
  // Masks 1 and 2 give 1, and mask 3 gives 2. Anything else becomes -1, a count that matches
  // neither path. std::popcount takes only unsigned types, hence the cast.
  const int active = mask > 0 && mask < 4 ? std::popcount(static_cast<unsigned>(mask)) : -1;
  return records::readTleLevel<Trie2DxP, TrieNode_2D_10>(buffer, offset, active, 0, recurse);
}

std::unique_ptr<TrieNode_2D_10_Level1> deserialize_2DxP_l1(const std::vector<char>& buffer, std::uint64_t& offset) {
  return records::readTleLevel<Trie2DxP, TrieNode_2D_10_Level1>(buffer, offset, 2, 1, false);
}

std::pair<std::unique_ptr<TLEoption3_2D>, keldrix::core::common::KeldrixHeader> processBuffer_2DxP(
    const std::vector<char>& buffer) {
  return records::processBufferAs<Trie2DxP>(buffer, "processBuffer_2DxP");
}

template struct keldrix::core::detail::ShapeRecords<keldrix::core::schema::trie2d::Trie2DxP>;
