/*
 * Writes and reads 4DxPc trees as bitmap-and-count records, one entry point per level plus one for
 * the root. Unlike a call for a whole payload, a level call can stop at a single record: `recurse`
 * chooses between the node alone and its subtree. Readers share an offset with the caller, who
 * must supply the active-dimension count that the root slot implies. processBuffer_4DxPc takes a
 * complete buffer, header included.
 */
#include "serdes/trie4d/4DxPc.hpp"

#include "trie/ShapeCode_impl.hpp"

namespace keldrix::core::internal::serdes::trie4d {

using core::detail::requireNode;
using schema::trie4d::Trie4DxPc;
namespace records = core::serdes::detail;

// With `recurse` false the levels below are left to the caller, who must then append them depth
// first to keep the payload readable.
void serialize_4DxPc(const TLE_4D_5x8* root, std::vector<char>& out, bool recurse) {
  records::writeRoot(requireNode(root), out, recurse);
}

void serialize_4DxPc_l0(const Node4D_5x8_l0* node, std::vector<char>& out, bool recurse) {
  records::writeLevel(requireNode(node), out, recurse);
}

void serialize_4DxPc_l1(const Node4D_5x8_l1* node, std::vector<char>& out, bool recurse) {
  records::writeLevel(requireNode(node), out, recurse);
}

void serialize_4DxPc_l2(const Node4D_5x8_l2* node, std::vector<char>& out, bool recurse) {
  records::writeLevel(requireNode(node), out, recurse);
}

void serialize_4DxPc_l3(const Node4D_5x8_l3* node, std::vector<char>& out, bool recurse) {
  records::writeLevel(requireNode(node), out, recurse);
}

void serialize_4DxPc_l4(const Node4D_5x8_l4* leaf, std::vector<char>& out) {
  records::appendRecord(out, requireNode(leaf));
}

// On corrupt records the result is null and `offset` stays where it was.
std::unique_ptr<TLE_4D_5x8> deserialize_4DxPc(const std::vector<char>& buffer, std::uint64_t& offset) {
  return records::readWholePayload<Trie4DxPc>(buffer, offset);
}

std::unique_ptr<Node4D_5x8_l0> deserialize_4DxPc_l0(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                    bool recurse) {
  return records::readTleLevel<Trie4DxPc, Node4D_5x8_l0>(buffer, offset, dims, 0, recurse);
}

// For `dims` 1 this is the last level, with a 2-bit slice, so a present slot above 3 is corrupt.
std::unique_ptr<Node4D_5x8_l1> deserialize_4DxPc_l1(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                    bool recurse) {
  return records::readTleLevel<Trie4DxPc, Node4D_5x8_l1>(buffer, offset, dims, 1, recurse);
}

std::unique_ptr<Node4D_5x8_l2> deserialize_4DxPc_l2(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                    bool recurse) {
  return records::readTleLevel<Trie4DxPc, Node4D_5x8_l2>(buffer, offset, dims, 2, recurse);
}

std::unique_ptr<Node4D_5x8_l3> deserialize_4DxPc_l3(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                    bool recurse) {
  return records::readTleLevel<Trie4DxPc, Node4D_5x8_l3>(buffer, offset, dims, 3, recurse);
}

// The path reaches level 4 with four active values only, so both numbers are fixed, and a leaf
// leaves nothing to recurse into.
std::unique_ptr<Node4D_5x8_l4> deserialize_4DxPc_l4(const std::vector<char>& buffer, std::uint64_t& offset) {
  return records::readTleLevel<Trie4DxPc, Node4D_5x8_l4>(buffer, offset, 4, 4, false);
}

// A buffer of another configuration throws, while one that ends after its header gives a null
// tree.
std::pair<std::unique_ptr<TLE_4D_5x8>, common::KeldrixHeader> processBuffer_4DxPc(const std::vector<char>& buffer) {
  return records::processBufferAs<Trie4DxPc>(buffer, "processBuffer_4DxPc");
}

}  // namespace keldrix::core::internal::serdes::trie4d

template struct keldrix::core::detail::ShapeRecords<keldrix::core::internal::schema::trie4d::Trie4DxPc>;
