/*
 * Supplies the four-array functions for TLE_4D_4x10 by calling the shared templates with Trie4DxP.
 * A caller makes a root and inserts rows, or lets build do both from four arrays, and then
 * serializes with the same byte total and counts.
 */
#include "schema/trie4d/4DxP.hpp"

#include "trie/ShapeCode_impl.hpp"

using keldrix::core::detail::requireNode;
using keldrix::core::schema::trie4d::Trie4DxP;
namespace build = keldrix::core::detail;

std::unique_ptr<TLE_4D_4x10> CreateParentNode_TLE4D_4x10() { return std::make_unique<TLE_4D_4x10>(); }

// The key is 64 bits wide here, unlike the 32-bit keys of the two- and three-dimensional row
// insertions, so it must not be narrowed on the way in. As an example of the mask, a row with
// dimensions 1 and 3 active has bits 3 and 1 set, which is 8 + 2 = 10.
void insertintoTrie_4D_4x10(TLE_4D_4x10* root, std::uint64_t key, std::uint32_t index, int mask,
                            std::uint64_t& bytes) {
  build::insertNamedRow<Trie4DxP>(root, key, index, mask, bytes, "Root is null.");
}

std::unique_ptr<TLE_4D_4x10> execCreateAndInsert_4D_4x10(const FPHArray& array1, const FPHArray& array2,
                                                         const FPHArray& array3, const FPHArray& array4,
                                                         std::uint64_t& bytes, std::unique_ptr<SpecialCounts>& counts,
                                                         bool default_mode) {
  return build::ShapeBuild<Trie4DxP>::build(bytes, requireNode(counts.get()), default_mode,
                                            {array1, array2, array3, array4});
}

// Default mode has no effect at this stage; the tree already holds the keys as they were inserted.
std::vector<char> execSerialize_4D_4x10(TLE_4D_4x10* root, std::uint64_t& bytes,
                                        std::unique_ptr<SpecialCounts>& counts, bool /*default_mode*/) {
  return build::writeBuffer<Trie4DxP>(requireNode(root), requireNode(counts.get()), bytes);
}

std::vector<char> generate_4DxP(const FPHArray& array1, const FPHArray& array2, const FPHArray& array3,
                                const FPHArray& array4, bool default_mode) {
  return build::ShapeBuild<Trie4DxP>::generate(default_mode, {array1, array2, array3, array4});
}

template struct keldrix::core::detail::ShapeBuild<Trie4DxP>;
