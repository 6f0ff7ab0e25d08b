/*
 * Implements the three-array functions declared in the header by passing them to the shared
 * templates for Trie3DxF. Rows enter one at a time with a prepared key, or as three arrays that
 * build turns into a tree, and writeBuffer produces the bytes from tree, counts and total.
 */
#include "schema/trie3d/3DxF.hpp"

#include "trie/ShapeCode_impl.hpp"

using keldrix::core::detail::requireNode;
using keldrix::core::schema::trie3d::Trie3DxF;
namespace build = keldrix::core::detail;

void insertintoTrie_3D_888(TLE_3D_888* root, std::uint32_t key, std::uint32_t index, int mask, std::uint64_t& bytes) {
  build::insertNamedRow<Trie3DxF>(root, key, index, mask, bytes, "Root is null.");
}

// Counts must be allocated by the caller beforehand, as they are passed through requireNode and
// filled in by reference rather than created.
std::unique_ptr<TLE_3D_888> execCreateAndInsert_3D_888(const FPHArray& array1, const FPHArray& array2,
                                                       const FPHArray& array3, std::uint64_t& bytes,
                                                       std::unique_ptr<SpecialCounts>& counts, bool default_mode) {
  return build::ShapeBuild<Trie3DxF>::build(bytes, requireNode(counts.get()), default_mode, {array1, array2, array3});
}

std::vector<char> execSerialize_3D_888(TLE_3D_888* root, std::uint64_t& bytes, std::unique_ptr<SpecialCounts>& counts,
                                       bool /*default_mode*/) {
  return build::writeBuffer<Trie3DxF>(requireNode(root), requireNode(counts.get()), bytes);
}

std::vector<char> generate_3DxF(const FPHArray& array1, const FPHArray& array2, const FPHArray& array3,
                                bool default_mode) {
  return build::ShapeBuild<Trie3DxF>::generate(default_mode, {array1, array2, array3});
}

// Gives the shape its compiled ShapeBuild members, which the header's
// KELDRIX_SHAPE_COMPILED_ELSEWHERE line refers to.
template struct keldrix::core::detail::ShapeBuild<keldrix::core::schema::trie3d::Trie3DxF>;
