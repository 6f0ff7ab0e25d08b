/*
 * Writes and reads the 4DxP tree, a 4096-slot root over one to four 1024-way levels, with a writer
 * and a reader for each. Writing takes only the node. Reading also takes the active count of the
 * root slot, which tells where the path ends. The level number in a reader's call must match its
 * node type's place on the path.
 */
#include "serdes/trie4d/4DxP.hpp"

#include "trie/ShapeCode_impl.hpp"

using keldrix::core::detail::requireNode;
using keldrix::core::schema::trie4d::Trie4DxP;
namespace records = keldrix::core::serdes::detail;

void serialize_4DxP(const TLE_4D_4x10* root, std::vector<char>& out, bool recurse) {
  records::writeRoot(requireNode(root), out, recurse);
}

void serialize_4DxP_l0(const Node4D_4x10_l0* node, std::vector<char>& out, bool recurse) {
  records::writeLevel(requireNode(node), out, recurse);
}

void serialize_4DxP_l1(const Node4D_4x10_l1* node, std::vector<char>& out, bool recurse) {
  records::writeLevel(requireNode(node), out, recurse);
}

void serialize_4DxP_l2(const Node4D_4x10_l2* node, std::vector<char>& out, bool recurse) {
  records::writeLevel(requireNode(node), out, recurse);
}

void serialize_4DxP_l3(const Node4D_4x10_l3* leaf, std::vector<char>& out) {
  records::appendRecord(out, requireNode(leaf));
}

std::unique_ptr<TLE_4D_4x10> deserialize_4DxP(const std::vector<char>& buffer, std::uint64_t& offset) {
  return records::readWholePayload<Trie4DxP>(buffer, offset);
}

std::unique_ptr<Node4D_4x10_l0> deserialize_4DxP_l0(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                    bool recurse) {
  return records::readTleLevel<Trie4DxP, Node4D_4x10_l0>(buffer, offset, dims, 0, recurse);
}

std::unique_ptr<Node4D_4x10_l1> deserialize_4DxP_l1(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                    bool recurse) {
  return records::readTleLevel<Trie4DxP, Node4D_4x10_l1>(buffer, offset, dims, 1, recurse);
}

// Level 2 exists only for `dims` 3 or 4. With 3 it ends the path; with 4 its leaf records are read
// too when `recurse` is set.
std::unique_ptr<Node4D_4x10_l2> deserialize_4DxP_l2(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                    bool recurse) {
  return records::readTleLevel<Trie4DxP, Node4D_4x10_l2>(buffer, offset, dims, 2, recurse);
}

std::unique_ptr<Node4D_4x10_l3> deserialize_4DxP_l3(const std::vector<char>& buffer, std::uint64_t& offset, int) {
  return records::readTleLevel<Trie4DxP, Node4D_4x10_l3>(buffer, offset, 4, 3, false);
}

// The string repeats the function's own name, so a rename has to change both.
std::pair<std::unique_ptr<TLE_4D_4x10>, keldrix::core::common::KeldrixHeader> processBuffer_4DxP(
    const std::vector<char>& buffer) {
  return records::processBufferAs<Trie4DxP>(buffer, "processBuffer_4DxP");
}

// Other units see this shape declared as compiled elsewhere, so its record code has to be
// instantiated here, where ShapeCode_impl.hpp is included.
template struct keldrix::core::detail::ShapeRecords<Trie4DxP>;
