/*
 * Instantiates the 2-D merges once, for units that see only the extern declarations.
 */
#include "dim2/Merge2D.hpp"

#include "detail/MergeBuffers.hpp"

namespace keldrix::merge::detail {
template class StrategyFor<core::schema::trie2d::Trie2DxF>;
template class StrategyFor<core::schema::trie2d::Trie2DxP>;
}  // namespace keldrix::merge::detail
