#pragma once

// Merges of the 3-D configurations 3DxF and 3DxP: a 512-slot TLE root over one level per
// active value (256-way for 3DxF, 1024-way for 3DxP).

#include "MergeStrategy.hpp"
#include "schema/trie3d/3DxF.hpp"
#include "schema/trie3d/3DxP.hpp"

namespace keldrix::merge::detail {
extern template class StrategyFor<core::schema::trie3d::Trie3DxF>;
extern template class StrategyFor<core::schema::trie3d::Trie3DxP>;
}  // namespace keldrix::merge::detail

namespace keldrix::merge::dim3 {

class Merge3DxF final : public detail::StrategyFor<core::schema::trie3d::Trie3DxF> {
 public:
  static constexpr auto mergeNode3D_888_l0 = &detail::mergeNodes<Node3D_888_l0>;
};

class Merge3DxP final : public detail::StrategyFor<core::schema::trie3d::Trie3DxP> {
 public:
  static constexpr auto mergeNode3D_3x10_l0 = &detail::mergeNodes<Node3D_3x10_l0>;
  static constexpr auto mergeNode3D_3x10_l1 = &detail::mergeNodes<Node3D_3x10_l1>;
  static constexpr auto mergeNode3D_3x10_l2 = &detail::mergeNodes<Node3D_3x10_l2>;
};

}  // namespace keldrix::merge::dim3

namespace keldrix::merge::detail {
template <> struct NamedStrategy<core::schema::trie3d::Trie3DxF> { using type = dim3::Merge3DxF; };
template <> struct NamedStrategy<core::schema::trie3d::Trie3DxP> { using type = dim3::Merge3DxP; };
}  // namespace keldrix::merge::detail
