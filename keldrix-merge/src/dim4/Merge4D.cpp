/*
 * Instantiates the 4-D merges here, which the header's extern declarations suppress elsewhere.
 */
#include "dim4/Merge4D.hpp"

#include "detail/MergeBuffers.hpp"

namespace keldrix::merge::detail {
template class StrategyFor<core::schema::trie4d::Trie4DxF>;
template class StrategyFor<core::schema::trie4d::Trie4DxP>;
}  // namespace keldrix::merge::detail
