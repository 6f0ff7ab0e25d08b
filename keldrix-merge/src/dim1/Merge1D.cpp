/*
 * Instantiates the 1-D merges that the header declares extern, so including units don't compile
 * them again.
 */
#include "dim1/Merge1D.hpp"

#include "detail/MergeBuffers.hpp"

namespace keldrix::merge::detail {
template class StrategyFor<core::schema::trie1d::Trie1DxT>;
template class StrategyFor<core::schema::trie1d::Trie1DxF>;
template class StrategyFor<core::schema::trie1d::Trie1DxP>;
}  // namespace keldrix::merge::detail

namespace keldrix::merge::dim1 {

// Takes both trees over and sums into first's nodes, so a throw on overflow destroys both.
std::unique_ptr<TrieNode_13> mergeTrieNode13(std::unique_ptr<TrieNode_13> first, std::unique_ptr<TrieNode_13> second) {
  return detail::mergeNodes(std::move(first), std::move(second));
}

}  // namespace keldrix::merge::dim1
