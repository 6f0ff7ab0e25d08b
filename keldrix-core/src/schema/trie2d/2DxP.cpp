/*
 * Forwards the TLEoption3_2D operations to the shared build, insertion and buffer templates, with
 * Trie2DxP as the shape. The free functions hold no state of their own: tree, byte total and
 * counts all live with the caller between calls.
 */
#include "schema/trie2d/2DxP.hpp"

#include "trie/ShapeCode_impl.hpp"

using keldrix::core::detail::requireNode;
using keldrix::core::schema::trie2d::Trie2DxP;
namespace build = keldrix::core::detail;

std::unique_ptr<TLEoption3_2D> CreateParent_TLE2D_option3() { return std::make_unique<TLEoption3_2D>(); }

// No default_mode is taken here, since the key arrives ready made; a caller must apply the mode
// when forming it. The last argument is the text for a null root and names this function so that a
// report can be traced to it.
void insertintoTLETrie_2D_option3(TLEoption3_2D* root, std::uint32_t key, std::uint32_t index, int mask,
                                  std::uint64_t& bytes) {
  build::insertNamedRow<Trie2DxP>(root, key, index, mask, bytes, "Root is null in insertintoTLETrie_2D_option3.");
}

std::unique_ptr<TLEoption3_2D> execCreateAndInsert_2D_2x10(const FPHArray& array1, const FPHArray& array2,
                                                           std::uint64_t& bytes,
                                                           std::unique_ptr<SpecialCounts>& counts, bool default_mode) {
  return build::ShapeBuild<Trie2DxP>::build(bytes, requireNode(counts.get()), default_mode, {array1, array2});
}

std::vector<char> execSerialize_2D_2x10(TLEoption3_2D* root, std::uint64_t& bytes,
                                        std::unique_ptr<SpecialCounts>& counts, bool /*default_mode*/) {
  return build::writeBuffer<Trie2DxP>(requireNode(root), requireNode(counts.get()), bytes);
}

// The braced list keeps the parameter order, so array1 stays the first dimension.
std::vector<char> generate_2DxP(const FPHArray& array1, const FPHArray& array2, bool default_mode) {
  return build::ShapeBuild<Trie2DxP>::generate(default_mode, {array1, array2});
}

template struct keldrix::core::detail::ShapeBuild<keldrix::core::schema::trie2d::Trie2DxP>;
