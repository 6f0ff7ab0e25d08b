/*
 * Writes and reads the 3DxP tree, a 512-slot root over up to three 1024-way levels. The root
 * functions handle the payload, and each level below has its own writer and reader. With three
 * active values, a 30-bit key is cut into bits 29..20, 19..10 and 9..0, one slice per level.
 */
#include "serdes/trie3d/3DxP.hpp"

#include "trie/ShapeCode_impl.hpp"

using keldrix::core::detail::requireNode;
using keldrix::core::schema::trie3d::Trie3DxP;
namespace records = keldrix::core::serdes::detail;

void serialize_3DxP(const TLE_3D_3x10* root, std::vector<char>& out, bool recurse) {
  records::writeRoot(requireNode(root), out, recurse);
}

void serialize_3DxP_l0(const Node3D_3x10_l0* node, std::vector<char>& out, bool recurse) {
  records::writeLevel(requireNode(node), out, recurse);
}

void serialize_3DxP_l1(const Node3D_3x10_l1* node, std::vector<char>& out, bool recurse) {
  records::writeLevel(requireNode(node), out, recurse);
}

void serialize_3DxP_l2(const Node3D_3x10_l2* leaf, std::vector<char>& out) {
  records::appendRecord(out, requireNode(leaf));
}

std::unique_ptr<TLE_3D_3x10> deserialize_3DxP(const std::vector<char>& buffer, std::uint64_t& offset) {
  return records::readWholePayload<Trie3DxP>(buffer, offset);
}

std::unique_ptr<Node3D_3x10_l0> deserialize_3DxP_l0(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                    bool recurse) {
  return records::readTleLevel<Trie3DxP, Node3D_3x10_l0>(buffer, offset, dims, 0, recurse);
}

// `dims` is still the active count of the root slot, not the number of levels left: 2 makes this
// the last level, 3 puts leaves under it.
std::unique_ptr<Node3D_3x10_l1> deserialize_3DxP_l1(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                    bool recurse) {
  return records::readTleLevel<Trie3DxP, Node3D_3x10_l1>(buffer, offset, dims, 1, recurse);
}

std::unique_ptr<Node3D_3x10_l2> deserialize_3DxP_l2(const std::vector<char>& buffer, std::uint64_t& offset) {
  return records::readTleLevel<Trie3DxP, Node3D_3x10_l2>(buffer, offset, 3, 2, false);
}

std::pair<std::unique_ptr<TLE_3D_3x10>, keldrix::core::common::KeldrixHeader> processBuffer_3DxP(
    const std::vector<char>& buffer) {
  return records::processBufferAs<Trie3DxP>(buffer, "processBuffer_3DxP");
}

// ConfigTable.hpp declares this shape compiled elsewhere. This line compiles its record code here;
// without it, other units would have no definition to link to.
template struct keldrix::core::detail::ShapeRecords<keldrix::core::schema::trie3d::Trie3DxP>;
