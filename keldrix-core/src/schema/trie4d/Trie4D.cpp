/*
 * Turns four arrays into a serialized buffer through generateTle, with the shape type selecting
 * the layout.
 */
#include "schema/TrieBuild.hpp"
#include "schema/trie4d/4DxF.hpp"
#include "schema/trie4d/4DxP.hpp"

namespace build = keldrix::core::detail;
using keldrix::core::schema::trie4d::Trie4DxF;
using keldrix::core::schema::trie4d::Trie4DxP;

// Here the arrays follow the mode as separate arguments instead of a braced list, and their order
// is the dimension order.
std::vector<char> generate_4DxF(const FPHArray& array1, const FPHArray& array2, const FPHArray& array3,
                                const FPHArray& array4, bool default_mode) {
  return build::generateTle<Trie4DxF>(default_mode, array1, array2, array3, array4);
}

std::vector<char> generate_4DxP(const FPHArray& array1, const FPHArray& array2, const FPHArray& array3,
                                const FPHArray& array4, bool default_mode) {
  return build::generateTle<Trie4DxP>(default_mode, array1, array2, array3, array4);
}
