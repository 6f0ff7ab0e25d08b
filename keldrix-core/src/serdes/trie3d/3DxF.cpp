/*
 * Writes and reads the 3DxF tree, a 512-slot root over one to three 256-way levels. The root
 * functions handle a payload, the level functions a subtree inside it. A path may end at any
 * level, so level readers depend on the active count of the root slot.
 */
#include "serdes/trie3d/3DxF.hpp"

#include "trie/ShapeCode_impl.hpp"

using keldrix::core::detail::requireNode;
using keldrix::core::schema::trie3d::Trie3DxF;
namespace records = keldrix::core::serdes::detail;

void serialize_3DxF(const TLE_3D_888* root, std::vector<char>& out, bool recurse) {
  records::writeRoot(requireNode(root), out, recurse);
}

void serialize_3DxF_l0(const Node3D_888_l0* node, std::vector<char>& out, bool recurse) {
  records::writeLevel(requireNode(node), out, recurse);
}

std::unique_ptr<TLE_3D_888> deserialize_3DxF(const std::vector<char>& buffer, std::uint64_t& offset) {
  return records::readWholePayload<Trie3DxF>(buffer, offset);
}

std::unique_ptr<Node3D_888_l0> deserialize_3DxF_l0(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                   bool recurse) {
  return records::readTleLevel<Trie3DxF, Node3D_888_l0>(buffer, offset, dims, 0, recurse);
}

// Level 1 exists only for `dims` 2 or 3. At 2 the path ends here and no leaf records follow; at 3
// `recurse` decides whether they are read.
std::unique_ptr<TrieNode_16> deserialize_3DxF_l1(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                 bool recurse) {
  return records::readTleLevel<Trie3DxF, TrieNode_16>(buffer, offset, dims, 1, recurse);
}

// Leaves exist only under root slots with three active values, so the unnamed count is ignored and
// 3 is passed.
std::unique_ptr<TrieNode_16_Level1> deserialize_3DxF_l2(const std::vector<char>& buffer, std::uint64_t& offset, int) {
  return records::readTleLevel<Trie3DxF, TrieNode_16_Level1>(buffer, offset, 3, 2, false);
}

std::pair<std::unique_ptr<TLE_3D_888>, keldrix::core::common::KeldrixHeader> processBuffer_3DxF(
    const std::vector<char>& buffer) {
  return records::processBufferAs<Trie3DxF>(buffer, "processBuffer_3DxF");
}

template struct keldrix::core::detail::ShapeRecords<keldrix::core::schema::trie3d::Trie3DxF>;
