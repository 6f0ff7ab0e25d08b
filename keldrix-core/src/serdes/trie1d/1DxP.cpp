/*
 * Writes and reads the three-level 1DxP tree. The root functions handle a complete payload, while
 * the _l1 and _l2 functions handle records inside it. A 20-bit key is cut 8, 6, 6, so 0xABCDE
 * means root slot 171, level-1 slot 51 and leaf counter 30.
 */
#include "serdes/trie1d/1DxP.hpp"

#include "trie/ShapeCode_impl.hpp"

using keldrix::core::detail::requireNode;
using keldrix::core::schema::trie1d::Trie1DxP;
namespace records = keldrix::core::serdes::detail;

void serialize_1DxP(const TrieNode_20* root, std::vector<char>& out, bool recurse) {
  records::writeRoot(requireNode(root), out, recurse);
}

void serialize_1DxP_l1(const TrieNode_20_Level1* node, std::vector<char>& out, bool recurse) {
  records::writeLevel(requireNode(node), out, recurse);
}

void serialize_1DxP_l2(const TrieNode_20_Level2* leaf, std::vector<char>& out) {
  records::appendRecord(out, requireNode(leaf));
}

std::unique_ptr<TrieNode_20> deserialize_1DxP(const std::vector<char>& buffer, std::uint64_t& offset) {
  return records::readWholePayload<Trie1DxP>(buffer, offset);
}

// `offset` must stand at a level-1 record. With `recurse` set, the leaf records of its present
// slots are read too, as they follow it directly in depth-first order.
std::unique_ptr<TrieNode_20_Level1> deserialize_1DxP_l1(const std::vector<char>& buffer, std::uint64_t& offset,
                                                        bool recurse) {
  return records::readLevel<TrieNode_20_Level1>(buffer, offset, Trie1DxP::kPath, 1, recurse);
}

std::unique_ptr<TrieNode_20_Level2> deserialize_1DxP_l2(const std::vector<char>& buffer, std::uint64_t& offset) {
  return records::readLevel<TrieNode_20_Level2>(buffer, offset, Trie1DxP::kPath, 2, false);
}

std::pair<std::unique_ptr<TrieNode_20>, keldrix::core::common::KeldrixHeader> processBuffer_1DxP(
    const std::vector<char>& buffer) {
  return records::processBufferAs<Trie1DxP>(buffer, "processBuffer_1DxP");
}

template struct keldrix::core::detail::ShapeRecords<keldrix::core::schema::trie1d::Trie1DxP>;
