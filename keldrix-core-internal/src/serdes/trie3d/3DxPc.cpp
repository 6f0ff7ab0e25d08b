/*
 * Converts 3DxPc trees to depth-first records and back. The writers append to one output vector,
 * and a call on a node also writes everything below it. The readers take the number of active
 * dimensions as well, because the records alone do not say how deep a path goes: the root slot
 * decides that.
 */
#include "serdes/trie3d/3DxPc.hpp"

#include "trie/ShapeCode_impl.hpp"

namespace keldrix::core::internal::serdes::trie3d {

using core::detail::requireNode;
using schema::trie3d::Trie3DxPc;
namespace records = core::serdes::detail;

void serialize_3DxPc(const TLE3D* root, std::vector<char>& out) { records::writeRoot(requireNode(root), out, true); }

// The overload is picked by the node's type, which fixes its level. These four pass true to
// include the subtree, while the Node6l4 overload appends a single record.
void serializeNode6(const Node6l0* node, std::vector<char>& out) { records::writeLevel(requireNode(node), out, true); }
void serializeNode6(const Node6l1* node, std::vector<char>& out) { records::writeLevel(requireNode(node), out, true); }
void serializeNode6(const Node6l2* node, std::vector<char>& out) { records::writeLevel(requireNode(node), out, true); }
void serializeNode6(const Node6l3* node, std::vector<char>& out) { records::writeLevel(requireNode(node), out, true); }
void serializeNode6(const Node6l4* node, std::vector<char>& out) { records::appendRecord(out, requireNode(node)); }

std::unique_ptr<TLE3D> deserialize_3DxPc(const std::vector<char>& buffer, std::uint64_t& offset) {
  return records::readWholePayload<Trie3DxPc>(buffer, offset);
}

std::unique_ptr<Node6l0> deserialize3D5x6l0(const std::vector<char>& buffer, std::uint64_t& offset, int dims) {
  return records::readTleLevel<Trie3DxPc, Node6l0>(buffer, offset, dims, 0, true);
}
std::unique_ptr<Node6l1> deserialize3D5x6l1(const std::vector<char>& buffer, std::uint64_t& offset, int dims) {
  return records::readTleLevel<Trie3DxPc, Node6l1>(buffer, offset, dims, 1, true);
}
// The path for one active value is {6, 4}, so level 2 exists for `dims` 2 and 3 only.
std::unique_ptr<Node6l2> deserialize3D5x6l2(const std::vector<char>& buffer, std::uint64_t& offset, int dims) {
  return records::readTleLevel<Trie3DxPc, Node6l2>(buffer, offset, dims, 2, true);
}
// With two active values this is the last level and its slice has 2 bits, so slots 0 to 3 are
// used; with three it is a full 6-bit level.
std::unique_ptr<Node6l3> deserialize3D5x6l3(const std::vector<char>& buffer, std::uint64_t& offset, int dims) {
  return records::readTleLevel<Trie3DxPc, Node6l3>(buffer, offset, dims, 3, true);
}
// A fifth level is reached with three active values only, hence the fixed 3 and 4.
std::unique_ptr<Node6l4> deserialize3D5x6l4(const std::vector<char>& buffer, std::uint64_t& offset) {
  return records::readTleLevel<Trie3DxPc, Node6l4>(buffer, offset, 3, 4, false);
}

std::pair<std::unique_ptr<TLE3D>, common::KeldrixHeader> processBuffer_3DxPc(const std::vector<char>& buffer) {
  return records::processBufferAs<Trie3DxPc>(buffer, "processBuffer_3DxPc");
}

}  // namespace keldrix::core::internal::serdes::trie3d

template struct keldrix::core::detail::ShapeRecords<keldrix::core::internal::schema::trie3d::Trie3DxPc>;
