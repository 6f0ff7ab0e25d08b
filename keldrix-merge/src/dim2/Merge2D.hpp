#pragma once

// Merges of the 2-D configurations 2DxF and 2DxP: a 64-slot TLE root over one level per
// active value (256-way for 2DxF, 1024-way for 2DxP).

#include "MergeStrategy.hpp"
#include "schema/trie2d/2DxF.hpp"
#include "schema/trie2d/2DxP.hpp"

namespace keldrix::merge::detail {
extern template class StrategyFor<core::schema::trie2d::Trie2DxF>;
extern template class StrategyFor<core::schema::trie2d::Trie2DxP>;
}  // namespace keldrix::merge::detail

namespace keldrix::merge::dim2 {

class Merge2DxF final : public detail::StrategyFor<core::schema::trie2d::Trie2DxF> {};

class Merge2DxP final : public detail::StrategyFor<core::schema::trie2d::Trie2DxP> {
 public:
  static constexpr auto mergeTrieNode2D10 = &detail::mergeNodes<TrieNode_2D_10>;
  static constexpr auto mergeTrieNode2D10_Level1 = &detail::mergeNodes<TrieNode_2D_10_Level1>;
};

}  // namespace keldrix::merge::dim2

namespace keldrix::merge::detail {
template <> struct NamedStrategy<core::schema::trie2d::Trie2DxF> { using type = dim2::Merge2DxF; };
template <> struct NamedStrategy<core::schema::trie2d::Trie2DxP> { using type = dim2::Merge2DxP; };
}  // namespace keldrix::merge::detail
