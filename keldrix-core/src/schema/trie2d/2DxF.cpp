/*
 * Exposes the two-array trie over TLETrieNode_2D by forwarding to templates chosen by Trie2DxF.
 * Row insertion expects a finished key, index and mask, whereas the build and generate calls start
 * from the raw arrays. The build result, its byte total and its counts travel together to the
 * serializer.
 */
#include "schema/trie2d/2DxF.hpp"

#include "trie/ShapeCode_impl.hpp"

using keldrix::core::detail::requireNode;
using keldrix::core::schema::trie2d::Trie2DxF;
namespace build = keldrix::core::detail;

std::unique_ptr<TLETrieNode_2D> CreateParentNode_TLE2D88() { return std::make_unique<TLETrieNode_2D>(); }

void insertintoTLETrie_2D_88(TLETrieNode_2D* root, std::uint32_t key, std::uint32_t index, int mask,
                             std::uint64_t& bytes) {
  build::insertNamedRow<Trie2DxF>(root, key, index, mask, bytes, "Root is null in insertintoTLETrie_2D_88.");
}

// The counts pointer must already own an object: it is only passed on through requireNode, and
// nothing here allocates it.
std::unique_ptr<TLETrieNode_2D> execCreateAndInsert_2D(const FPHArray& array1, const FPHArray& array2,
                                                       std::uint64_t& bytes, std::unique_ptr<SpecialCounts>& counts,
                                                       bool default_mode) {
  return build::ShapeBuild<Trie2DxF>::build(bytes, requireNode(counts.get()), default_mode, {array1, array2});
}

// The root is borrowed as a raw pointer, so the caller still owns the tree afterwards and remains
// responsible for freeing it.
std::vector<char> execSerialize_2D(TLETrieNode_2D* root, std::uint64_t& bytes, std::unique_ptr<SpecialCounts>& counts,
                                   bool /*default_mode*/) {
  return build::writeBuffer<Trie2DxF>(requireNode(root), requireNode(counts.get()), bytes);
}

std::vector<char> generate_2DxF(const FPHArray& array1, const FPHArray& array2, bool default_mode) {
  return build::ShapeBuild<Trie2DxF>::generate(default_mode, {array1, array2});
}

template struct keldrix::core::detail::ShapeBuild<keldrix::core::schema::trie2d::Trie2DxF>;
