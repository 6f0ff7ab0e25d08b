/*
 * Offers the one-dimensional operations on a TrieNode_20 root as plain functions, each a thin call
 * into a template instantiated for Trie1DxP. Step-by-step use runs from creating the root, through
 * insertion or an array build, to serialization with the counts and byte total. The generate
 * function goes from array to buffer in one call and keeps neither the tree nor the totals for the
 * caller.
 */
#include "schema/trie1d/1DxP.hpp"

#include "trie/ShapeCode_impl.hpp"

using keldrix::core::detail::requireNode;
using keldrix::core::schema::trie1d::Trie1DxP;

std::unique_ptr<TrieNode_20> CreateParentNode_20() { return std::make_unique<TrieNode_20>(); }

void createAndInsertFP20(TrieNode_20* root, std::uint64_t bits, std::uint64_t& bytes, bool default_mode) {
  keldrix::core::detail::insertNamedKey<Trie1DxP>(root, createInternal20Bit(bits, default_mode), bytes);
}

// Ends in the same insertion as the 64-bit overload above, so values of both widths can go into
// one root.
void createAndInsertFP20_32(TrieNode_20* root, std::uint32_t bits, std::uint64_t& bytes, bool default_mode) {
  keldrix::core::detail::insertNamedKey<Trie1DxP>(root, createInternal20Bit_32(bits, default_mode), bytes);
}

// ShapeBuild::build takes the byte total before the counts, the reverse of this signature.
std::unique_ptr<TrieNode_20> execCreateAndInsert_TrieNode20(SpecialCounts& counts, std::uint64_t& bytes,
                                                            const FPHArray& array, bool default_mode) {
  return keldrix::core::detail::ShapeBuild<Trie1DxP>::build(bytes, counts, default_mode, {array});
}

std::vector<char> execSerialization_TrieNode20(const std::unique_ptr<TrieNode_20>& root, const SpecialCounts& counts,
                                               std::uint64_t bytes, bool /*default_mode*/) {
  return keldrix::core::detail::writeBuffer<Trie1DxP>(requireNode(root.get()), counts, bytes);
}

std::vector<char> generate_1DxP(const FPHArray& array, bool default_mode) {
  return keldrix::core::detail::ShapeBuild<Trie1DxP>::generate(default_mode, {array});
}

template struct keldrix::core::detail::ShapeBuild<keldrix::core::schema::trie1d::Trie1DxP>;
