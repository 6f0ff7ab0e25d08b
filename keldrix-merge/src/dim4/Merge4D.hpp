#pragma once

// Merges of the 4-D configurations 4DxF and 4DxP: a 4096-slot TLE root over one level per
// active value (256-way for 4DxF, 1024-way for 4DxP).

#include "MergeStrategy.hpp"
#include "schema/trie4d/4DxF.hpp"
#include "schema/trie4d/4DxP.hpp"

namespace keldrix::merge::detail {
extern template class StrategyFor<core::schema::trie4d::Trie4DxF>;
extern template class StrategyFor<core::schema::trie4d::Trie4DxP>;
}  // namespace keldrix::merge::detail

namespace keldrix::merge::dim4 {

class Merge4DxF final : public detail::StrategyFor<core::schema::trie4d::Trie4DxF> {
 public:
  static constexpr auto mergeNode4D_4x8_l0 = &detail::mergeNodes<Node4D_4x8_l0>;
  static constexpr auto mergeNode4D_4x8_l1 = &detail::mergeNodes<Node4D_4x8_l1>;
};

class Merge4DxP final : public detail::StrategyFor<core::schema::trie4d::Trie4DxP> {
 public:
  static constexpr auto mergeNode4D_4x10_l0 = &detail::mergeNodes<Node4D_4x10_l0>;
  static constexpr auto mergeNode4D_4x10_l1 = &detail::mergeNodes<Node4D_4x10_l1>;
  static constexpr auto mergeNode4D_4x10_l2 = &detail::mergeNodes<Node4D_4x10_l2>;
  static constexpr auto mergeNode4D_4x10_l3 = &detail::mergeNodes<Node4D_4x10_l3>;
};

}  // namespace keldrix::merge::dim4

namespace keldrix::merge::detail {
template <> struct NamedStrategy<core::schema::trie4d::Trie4DxF> { using type = dim4::Merge4DxF; };
template <> struct NamedStrategy<core::schema::trie4d::Trie4DxP> { using type = dim4::Merge4DxP; };
}  // namespace keldrix::merge::detail
