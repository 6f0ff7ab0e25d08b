/*
 * Instantiates the 3-D merges, the definitions behind the header's extern template declarations.
 */
#include "dim3/Merge3D.hpp"

#include "detail/MergeBuffers.hpp"

namespace keldrix::merge::detail {
template class StrategyFor<core::schema::trie3d::Trie3DxF>;
template class StrategyFor<core::schema::trie3d::Trie3DxP>;
}  // namespace keldrix::merge::detail
