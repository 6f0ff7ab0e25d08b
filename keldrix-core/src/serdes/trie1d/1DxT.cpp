/*
 * Writes and reads the 1DxT tree, 256 root slots over 32-counter leaves. The 13-bit key 0x1234
 * lands in root slot 145, counter 20. The _l1 functions handle a single leaf record.
 */
#include "serdes/trie1d/1DxT.hpp"

#include "trie/ShapeCode_impl.hpp"

using keldrix::core::detail::requireNode;
using keldrix::core::schema::trie1d::Trie1DxT;
namespace records = keldrix::core::serdes::detail;

void serialize_1DxT(const TrieNode_13* root, std::vector<char>& out, bool recurse) {
  records::writeRoot(requireNode(root), out, recurse);
}

void serialize_1DxT_l1(const TrieNode_13_Level1* leaf, std::vector<char>& out) {
  records::appendRecord(out, requireNode(leaf));
}

std::unique_ptr<TrieNode_13> deserialize_1DxT(const std::vector<char>& buffer, std::uint64_t& offset, bool recurse) {
  // Only the recursive read takes the whole payload, end marker included. Otherwise the root
  // record is read alone, since leaf records stand between it and the marker.
  if (recurse) return records::readWholePayload<Trie1DxT>(buffer, offset);
  return records::readLevel<TrieNode_13>(buffer, offset, Trie1DxT::kPath, 0, false);
}

std::unique_ptr<TrieNode_13_Level1> deserialize_1DxT_l1(const std::vector<char>& buffer, std::uint64_t& offset) {
  return records::readLevel<TrieNode_13_Level1>(buffer, offset, Trie1DxT::kPath, 1, false);
}

std::pair<std::unique_ptr<TrieNode_13>, keldrix::core::common::KeldrixHeader> processBuffer_1DxT(
    const std::vector<char>& buffer) {
  return records::processBufferAs<Trie1DxT>(buffer, "processBuffer_1DxT");
}

template struct keldrix::core::detail::ShapeRecords<keldrix::core::schema::trie1d::Trie1DxT>;
