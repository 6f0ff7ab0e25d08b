/*
 * Writes 2DxPc trees as records and reads them back, with an entry point for the whole payload and
 * one for each level. Writers append to the caller's vector, and readers work from a shared offset
 * into the buffer, so level calls must follow the depth-first order of the records.
 * processBuffer_2DxPc starts at the header instead and returns it with the tree.
 */
#include "serdes/trie2d/2DxPc.hpp"

#include "trie/ShapeCode_impl.hpp"

namespace keldrix::core::internal::serdes::trie2d {

using core::detail::requireNode;
using schema::trie2d::Trie2DxPc;
namespace records = core::serdes::detail;

void serialize_2DxPc(const TLEoption1_2D* root, std::vector<char>& out) {
  records::writeRoot(requireNode(root), out, true);
}

void serialize2D_option1l0(const TrieNode_20* node, std::vector<char>& out) {
  records::writeLevel(requireNode(node), out, true);
}

void serialize2D_option1l1(const TrieNode_20_Level1* node, std::vector<char>& out) {
  records::writeLevel(requireNode(node), out, true);
}

// A leaf has no children, so its own record is all there is to append.
void serialize2D_option1l2(const TrieNode_20_Level2* leaf, std::vector<char>& out) {
  records::appendRecord(out, requireNode(leaf));
}

std::unique_ptr<TLEoption1_2D> deserialize_2DxPc(const std::vector<char>& buffer, std::uint64_t& offset) {
  return records::readWholePayload<Trie2DxPc>(buffer, offset);
}

std::unique_ptr<TrieNode_20> deserialize2D866l0(const std::vector<char>& buffer, std::uint64_t& offset, int levels) {
  return records::readTleLevel<Trie2DxPc, TrieNode_20>(buffer, offset, levels, 0, true);
}

std::unique_ptr<TrieNode_20_Level1> deserialize2D866l1(const std::vector<char>& buffer, std::uint64_t& offset,
                                                       int levels) {
  return records::readTleLevel<Trie2DxPc, TrieNode_20_Level1>(buffer, offset, levels, 1, true);
}

// The fixed arguments say two active values, level 2: the path for one active value is {8, 2} and
// ends at level 1, so a leaf belongs to a two-value row.
std::unique_ptr<TrieNode_20_Level2> deserialize2D866l2(const std::vector<char>& buffer, std::uint64_t& offset) {
  return records::readTleLevel<Trie2DxPc, TrieNode_20_Level2>(buffer, offset, 2, 2, false);
}

std::pair<std::unique_ptr<TLEoption1_2D>, common::KeldrixHeader> processBuffer_2DxPc(const std::vector<char>& buffer) {
  return records::processBufferAs<Trie2DxPc>(buffer, "processBuffer_2DxPc");
}

}  // namespace keldrix::core::internal::serdes::trie2d

template struct keldrix::core::detail::ShapeRecords<keldrix::core::internal::schema::trie2d::Trie2DxPc>;
