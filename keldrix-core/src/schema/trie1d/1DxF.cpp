/*
 * Binds plain functions for tries rooted at a TrieNode_16 to the shared templates in
 * keldrix::core::detail, with Trie1DxF selecting the layout. A root is filled value by value
 * through insertNamedKey or built from an array in one step, then turned into a buffer by
 * writeBuffer. The same bytes total is passed by reference through insertion and must be handed on
 * to the serializer.
 */
#include "schema/trie1d/1DxF.hpp"

#include "trie/ShapeCode_impl.hpp"

using keldrix::core::detail::requireNode;
using keldrix::core::schema::trie1d::Trie1DxF;

std::unique_ptr<TrieNode_16> CreateParentNode_16() { return std::make_unique<TrieNode_16>(); }

// The mode is applied while the key is made from the raw bits. No SpecialCounts are passed, so a
// caller on this path has to bring its own to the serializer.
void createAndInsertFP16(TrieNode_16* root, std::uint64_t bits, std::uint64_t& bytes, bool default_mode) {
  keldrix::core::detail::insertNamedKey<Trie1DxF>(root, createInternal16Bit(bits, default_mode), bytes);
}

void createAndInsertFP16_32(TrieNode_16* root, std::uint32_t bits, std::uint64_t& bytes, bool default_mode) {
  keldrix::core::detail::insertNamedKey<Trie1DxF>(root, createInternal16Bit_32(bits, default_mode), bytes);
}

std::unique_ptr<TrieNode_16> execCreateAndInsert_TrieNode16(SpecialCounts& counts, std::uint64_t& bytes,
                                                            const FPHArray& array, bool default_mode) {
  return keldrix::core::detail::ShapeBuild<Trie1DxF>::build(bytes, counts, default_mode, {array});
}

// The mode goes unused because keys took it in at insertion.
std::vector<char> execSerialization_TrieNode16(const std::unique_ptr<TrieNode_16>& root, const SpecialCounts& counts,
                                               std::uint64_t bytes, bool /*default_mode*/) {
  return keldrix::core::detail::writeBuffer<Trie1DxF>(requireNode(root.get()), counts, bytes);
}

std::vector<char> generate_1DxF(const FPHArray& array, bool default_mode) {
  return keldrix::core::detail::ShapeBuild<Trie1DxF>::generate(default_mode, {array});
}

template struct keldrix::core::detail::ShapeBuild<keldrix::core::schema::trie1d::Trie1DxF>;
