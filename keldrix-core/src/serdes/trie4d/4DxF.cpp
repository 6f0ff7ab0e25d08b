/*
 * Writes and reads the 4DxF tree, a 4096-slot root over one to four 256-way levels. The root
 * functions handle the payload, the level functions subtrees of it. Writers stand here for the
 * root and the two upper levels, as the lower two share the 1DxF node types and writers. Readers
 * cover every level, because each must follow this tree's own paths.
 */
#include "serdes/trie4d/4DxF.hpp"

#include "trie/ShapeCode_impl.hpp"

using keldrix::core::detail::requireNode;
using keldrix::core::schema::trie4d::Trie4DxF;
namespace records = keldrix::core::serdes::detail;

void serialize_4DxF(const TLE_4D_4x8* root, std::vector<char>& out, bool recurse) {
  records::writeRoot(requireNode(root), out, recurse);
}

void serialize_4DxF_l0(const Node4D_4x8_l0* node, std::vector<char>& out, bool recurse) {
  records::writeLevel(requireNode(node), out, recurse);
}

void serialize_4DxF_l1(const Node4D_4x8_l1* node, std::vector<char>& out, bool recurse) {
  records::writeLevel(requireNode(node), out, recurse);
}

std::unique_ptr<TLE_4D_4x8> deserialize_4DxF(const std::vector<char>& buffer, std::uint64_t& offset) {
  return records::readWholePayload<Trie4DxF>(buffer, offset);
}

// `dims` picks the path and 0 is the position on it. With `recurse` set, 3 leads on through levels
// 1 and 2, while 1 stops at this record.
std::unique_ptr<Node4D_4x8_l0> deserialize_4DxF_l0(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                   bool recurse) {
  return records::readTleLevel<Trie4DxF, Node4D_4x8_l0>(buffer, offset, dims, 0, recurse);
}

std::unique_ptr<Node4D_4x8_l1> deserialize_4DxF_l1(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                   bool recurse) {
  return records::readTleLevel<Trie4DxF, Node4D_4x8_l1>(buffer, offset, dims, 1, recurse);
}

std::unique_ptr<TrieNode_16> deserialize_4DxF_l2(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                 bool recurse) {
  return records::readTleLevel<Trie4DxF, TrieNode_16>(buffer, offset, dims, 2, recurse);
}

// Only the four-value path has a level 3, so the unnamed count is ignored and 4 is passed.
std::unique_ptr<TrieNode_16_Level1> deserialize_4DxF_l3(const std::vector<char>& buffer, std::uint64_t& offset, int) {
  return records::readTleLevel<Trie4DxF, TrieNode_16_Level1>(buffer, offset, 4, 3, false);
}

std::pair<std::unique_ptr<TLE_4D_4x8>, keldrix::core::common::KeldrixHeader> processBuffer_4DxF(
    const std::vector<char>& buffer) {
  return records::processBufferAs<Trie4DxF>(buffer, "processBuffer_4DxF");
}

template struct keldrix::core::detail::ShapeRecords<Trie4DxF>;
