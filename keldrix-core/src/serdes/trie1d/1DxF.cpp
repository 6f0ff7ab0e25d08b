/*
 * Turns the two-level 1DxF tree into records and back, through shared templates bound to its node
 * types. Writers pass their node through requireNode and append to `out`. Readers start at the
 * caller's `offset`; processBuffer_1DxF takes none and also returns the header.
 */
#include "serdes/trie1d/1DxF.hpp"

#include "trie/ShapeCode_impl.hpp"

using keldrix::core::detail::requireNode;
using keldrix::core::schema::trie1d::Trie1DxF;
namespace records = keldrix::core::serdes::detail;

void serialize_1DxF(const TrieNode_16* root, std::vector<char>& out, bool recurse) {
  records::writeRoot(requireNode(root), out, recurse);
}

void serialize_1DxF_l1(const TrieNode_16_Level1* leaf, std::vector<char>& out) {
  records::appendRecord(out, requireNode(leaf));
}

// Goes through writeLevel, not writeRoot, because a multi-dimensional payload continues after this
// subtree and an end marker here would break its record order.
void serializeTrieNode_16_ND(const TrieNode_16* node, std::vector<char>& out, bool recurse) {
  records::writeLevel(requireNode(node), out, recurse);
}

std::unique_ptr<TrieNode_16> deserialize_1DxF(const std::vector<char>& buffer, std::uint64_t& offset) {
  return records::readWholePayload<Trie1DxF>(buffer, offset);
}

std::unique_ptr<TrieNode_16_Level1> deserialize_1DxF_l1(const std::vector<char>& buffer, std::uint64_t& offset) {
  return records::readLevel<TrieNode_16_Level1>(buffer, offset, Trie1DxF::kPath, 1, false);
}

std::pair<std::unique_ptr<TrieNode_16>, keldrix::core::common::KeldrixHeader> processBuffer_1DxF(
    const std::vector<char>& buffer) {
  return records::processBufferAs<Trie1DxF>(buffer, "processBuffer_1DxF");
}

template struct keldrix::core::detail::ShapeRecords<keldrix::core::schema::trie1d::Trie1DxF>;
