/*
 * Connects the TrieNode_13 functions to the generic trie code through the shape type Trie1DxT. Raw
 * bits become a key first, and only the key reaches insertNamedKey, which also receives the
 * caller's byte total by reference. Serialization reads that total by value, so the caller's
 * variable keeps its value afterwards.
 */
#include "schema/trie1d/1DxT.hpp"

#include "trie/ShapeCode_impl.hpp"

using keldrix::core::detail::requireNode;
using keldrix::core::schema::trie1d::Trie1DxT;

std::unique_ptr<TrieNode_13> CreateParentNode() { return std::make_unique<TrieNode_13>(); }

void createAndInsertFP(TrieNode_13* root, std::uint64_t bits, std::uint64_t& bytes, bool default_mode) {
  keldrix::core::detail::insertNamedKey<Trie1DxT>(root, createInternal13Bit(bits, default_mode), bytes);
}

void createAndInsertFP_32(TrieNode_13* root, std::uint32_t bits, std::uint64_t& bytes, bool default_mode) {
  keldrix::core::detail::insertNamedKey<Trie1DxT>(root, createInternal13Bit_32(bits, default_mode), bytes);
}

// Both out-parameters belong to the caller and have to be kept with the returned tree, because
// serialization asks for all three.
std::unique_ptr<TrieNode_13> execCreateAndInsert_TrieNode13(SpecialCounts& counts, std::uint64_t& bytes,
                                                            const FPHArray& array, bool default_mode) {
  return keldrix::core::detail::ShapeBuild<Trie1DxT>::build(bytes, counts, default_mode, {array});
}

std::vector<char> execSerialization_TrieNode13(const std::unique_ptr<TrieNode_13>& root, const SpecialCounts& counts,
                                               std::uint64_t bytes, bool /*default_mode*/) {
  return keldrix::core::detail::writeBuffer<Trie1DxT>(requireNode(root.get()), counts, bytes);
}

std::vector<char> generate_1DxT(const FPHArray& array, bool default_mode) {
  return keldrix::core::detail::ShapeBuild<Trie1DxT>::generate(default_mode, {array});
}

// Emits the ShapeBuild members for this shape in this translation unit, which needs the template
// bodies that ShapeCode_impl.hpp brings in.
template struct keldrix::core::detail::ShapeBuild<keldrix::core::schema::trie1d::Trie1DxT>;
