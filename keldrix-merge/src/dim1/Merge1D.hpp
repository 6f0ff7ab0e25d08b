#pragma once

// Merges of the 1-D configurations 1DxT, 1DxF and 1DxP: a 256-slot root over one leaf level
// (1DxT, 1DxF) or a 64-way level and its leaves (1DxP).

#include <memory>

#include "MergeStrategy.hpp"
#include "schema/trie1d/1DxF.hpp"
#include "schema/trie1d/1DxP.hpp"
#include "schema/trie1d/1DxT.hpp"

namespace keldrix::merge::detail {
extern template class StrategyFor<core::schema::trie1d::Trie1DxT>;
extern template class StrategyFor<core::schema::trie1d::Trie1DxF>;
extern template class StrategyFor<core::schema::trie1d::Trie1DxP>;
}  // namespace keldrix::merge::detail

namespace keldrix::merge::dim1 {

class Merge1DxT final : public detail::StrategyFor<core::schema::trie1d::Trie1DxT> {
 public:
  static constexpr auto mergeTrieNode13Level1 = &detail::mergeNodes<TrieNode_13_Level1>;
};

class Merge1DxF final : public detail::StrategyFor<core::schema::trie1d::Trie1DxF> {};

class Merge1DxP final : public detail::StrategyFor<core::schema::trie1d::Trie1DxP> {
 public:
  static constexpr auto mergeTrieNode20_Level1 = &detail::mergeNodes<TrieNode_20_Level1>;
  static constexpr auto mergeTrieNode20_Level2 = &detail::mergeNodes<TrieNode_20_Level2>;
};

// Two whole 1DxT trees held in memory, merged with their leaves.
std::unique_ptr<TrieNode_13> mergeTrieNode13(std::unique_ptr<TrieNode_13> first, std::unique_ptr<TrieNode_13> second);

}  // namespace keldrix::merge::dim1

namespace keldrix::merge::detail {
template <> struct NamedStrategy<core::schema::trie1d::Trie1DxT> { using type = dim1::Merge1DxT; };
template <> struct NamedStrategy<core::schema::trie1d::Trie1DxF> { using type = dim1::Merge1DxF; };
template <> struct NamedStrategy<core::schema::trie1d::Trie1DxP> { using type = dim1::Merge1DxP; };
}  // namespace keldrix::merge::detail
