/*
 * Writes and reads the 2DxF tree, a 64-slot root over subtrees as many levels deep as the slot has
 * active values.
 */
#include "serdes/trie2d/2DxF.hpp"

#include "trie/ShapeCode_impl.hpp"

using keldrix::core::detail::requireNode;
using keldrix::core::schema::trie2d::Trie2DxF;
namespace records = keldrix::core::serdes::detail;

void serialize_2DxF(const TLETrieNode_2D* root, std::vector<char>& out, bool recurse) {
  records::writeRoot(requireNode(root), out, recurse);
}

std::unique_ptr<TLETrieNode_2D> deserialize_2DxF(std::vector<char> buffer, std::uint64_t& offset) {
  return records::readWholePayload<Trie2DxF>(buffer, offset);
}

// With `dims` 1 this node is the last level and has no leaf records, even when `recurse` is set;
// with 2 its leaves are read if `recurse` asks for them.
std::unique_ptr<TrieNode_16> deserialize_2DxF_l0(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                 bool recurse) {
  return records::readTleLevel<Trie2DxF, TrieNode_16>(buffer, offset, dims, 0, recurse);
}

// The unnamed argument is ignored: leaves exist only when both values are active, so the count is
// fixed at 2.
std::unique_ptr<TrieNode_16_Level1> deserialize_2DxF_l1(const std::vector<char>& buffer, std::uint64_t& offset, int) {
  return records::readTleLevel<Trie2DxF, TrieNode_16_Level1>(buffer, offset, 2, 1, false);
}

std::pair<std::unique_ptr<TLETrieNode_2D>, keldrix::core::common::KeldrixHeader> processBuffer_2DxF(
    const std::vector<char>& buffer) {
  return records::processBufferAs<Trie2DxF>(buffer, "processBuffer_2DxF");
}

template struct keldrix::core::detail::ShapeRecords<keldrix::core::schema::trie2d::Trie2DxF>;
