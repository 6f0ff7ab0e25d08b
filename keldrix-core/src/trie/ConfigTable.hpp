#pragma once

// The trie engine lives in this folder; everything above it (the named entry points in
// schema/ and serdes/, the registry, the reader, the queries, the merge) calls into it, and it
// calls only into common/. Read it in this order:
//   - TrieNode, NodeArena: fixed-size nodes, their presence bits, and where they are cut from;
//   - TriePath: level paths, the one dispatch on a root slot, and the count of one key;
//   - TrieShape and this file: what a configuration is, and the table of the readable ones;
//   - RowKeying, RowCounting, SizeCap, TrieBuild: the bulk build of a tree and its buffer;
//   - PayloadCursor, RecordBlocks, TrieRecords: node records written and read;
//   - ShapeCode, ShapeCode_impl: the code of a shape compiled once, in its schema and serdes units.
//
// The readable configurations in one table: each one's node types and shape (wire, root
// node type, keys, level paths), then the list of the shapes. The registry registers the
// rows, the reader reads their buffers, and every consumer of a tree turns a buffer's wire
// into its shape through visitShape rather than a switch of its own; the merge, the queries,
// the bindings and the fuzz entries take their lists of configurations from here. Adding a
// readable configuration means its shape and row here, its named entry points in schema/
// and serdes/, and its wire.
//
// The compact Precise configurations 0x12, 0x22 and 0x32 are written but never read back;
// each registers its own wire from its own unit, and their table stands beside this one.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

#include "common/Config.hpp"
#include "trie/ShapeCode.hpp"
#include "trie/TrieShape.hpp"

// 1DxT (wire 0x00): a two-level trie over 13-bit keys. Key bits 12..5 (sign, below-one,
// class, two precision bits) pick a root slot, bits 4..0 a counter of a 32-entry leaf.
using TrieNode_13_Level1 = keldrix::core::detail::LeafNode<32, false>;
using TrieNode_13 = keldrix::core::detail::InnerNode<256, TrieNode_13_Level1>;
static_assert(sizeof(TrieNode_13) == 3104 && sizeof(TrieNode_13_Level1) == 128);

// 1DxF (wire 0x01): a two-level trie over 16-bit keys. Key bits 15..8 pick a root slot,
// bits 7..0 a counter of a 256-entry leaf. TrieNode_16 over TrieNode_16_Level1 is also the
// bottom of the multi-dimensional Fast tries.
using TrieNode_16_Level1 = keldrix::core::detail::LeafNode<256, false>;
using TrieNode_16 = keldrix::core::detail::InnerNode<256, TrieNode_16_Level1>;
static_assert(sizeof(TrieNode_16) == 3104 && sizeof(TrieNode_16_Level1) == 1024);

// 1DxP (wire 0x02): a three-level trie over 20-bit keys, cut in chunks of 8, 6 and 6 bits:
// a 256-way root, 64-way level-1 nodes and 64-entry leaves. The same three node types lie
// below the 2DxPc root.
using TrieNode_20_Level2 = keldrix::core::detail::LeafNode<64, false>;
using TrieNode_20_Level1 = keldrix::core::detail::InnerNode<64, TrieNode_20_Level2>;
using TrieNode_20 = keldrix::core::detail::InnerNode<256, TrieNode_20_Level1>;
static_assert(sizeof(TrieNode_20) == 3104 && sizeof(TrieNode_20_Level1) == 776 && sizeof(TrieNode_20_Level2) == 256);

// 2DxF (wire 0x10): a 64-slot root indexed by the two TLE codes of a row, over one 256-way
// level (TrieNode_16) when one value is active, and two (TrieNode_16, TrieNode_16_Level1)
// when both are, cut from the 16-bit pair layout of the two 8-bit keys.
using TLETrieNode_2D = keldrix::core::detail::InnerNode<64, TrieNode_16>;
static_assert(sizeof(TLETrieNode_2D) == 776);

// 2DxP (wire 0x11): a 64-slot root indexed by the two TLE codes of a row, over one 1024-way
// level when one value is active, and two when both are, cut from the 20-bit interleaved
// key of the two 10-bit keys.
using TrieNode_2D_10_Level1 = keldrix::core::detail::LeafNode<1024, false>;
using TrieNode_2D_10 = keldrix::core::detail::InnerNode<1024, TrieNode_2D_10_Level1>;
using TLEoption3_2D = keldrix::core::detail::InnerNode<64, TrieNode_2D_10>;
static_assert(sizeof(TLEoption3_2D) == 776 && sizeof(TrieNode_2D_10) == 12416 && sizeof(TrieNode_2D_10_Level1) == 4096);

// 3DxF (wire 0x20): a 512-slot root indexed by the three TLE codes of a row, over one to
// three 256-way levels (Node3D_888_l0, TrieNode_16, TrieNode_16_Level1), one per active
// value, cut from the interleaved 8-bit keys.
using Node3D_888_l0 = keldrix::core::detail::InnerNode<256, TrieNode_16>;
using TLE_3D_888 = keldrix::core::detail::InnerNode<512, Node3D_888_l0>;
static_assert(sizeof(TLE_3D_888) == 6208 && sizeof(Node3D_888_l0) == 3104);

// 3DxP (wire 0x21): a 512-slot root indexed by the three TLE codes of a row, over one to
// three 1024-way levels, one per active value, cut from the interleaved 10-bit keys.
using Node3D_3x10_l2 = keldrix::core::detail::LeafNode<1024, true>;
using Node3D_3x10_l1 = keldrix::core::detail::InnerNode<1024, Node3D_3x10_l2>;
using Node3D_3x10_l0 = keldrix::core::detail::InnerNode<1024, Node3D_3x10_l1>;
using TLE_3D_3x10 = keldrix::core::detail::InnerNode<512, Node3D_3x10_l0>;
static_assert(sizeof(TLE_3D_3x10) == 6208 && sizeof(Node3D_3x10_l0) == 12416 && sizeof(Node3D_3x10_l1) == 12416 &&
              sizeof(Node3D_3x10_l2) == 4224);

// 4DxF (wire 0x30): a 4096-slot root indexed by the four TLE codes of a row, over one to four
// 256-way levels, one per active value, cut from the interleaved 8-bit keys. The two lower
// levels are the 1DxF node types.
using Node4D_4x8_l1 = keldrix::core::detail::InnerNode<256, TrieNode_16>;
using Node4D_4x8_l0 = keldrix::core::detail::InnerNode<256, Node4D_4x8_l1>;
using TLE_4D_4x8 = keldrix::core::detail::InnerNode<4096, Node4D_4x8_l0>;
static_assert(sizeof(TLE_4D_4x8) == 49664 && sizeof(Node4D_4x8_l0) == 3104 && sizeof(Node4D_4x8_l1) == 3104);

// 4DxP (wire 0x31): a 4096-slot root indexed by the four TLE codes of a row, over one to four
// 1024-way levels, one per active value, cut from the interleaved 10-bit keys.
using Node4D_4x10_l3 = keldrix::core::detail::LeafNode<1024, true>;
using Node4D_4x10_l2 = keldrix::core::detail::InnerNode<1024, Node4D_4x10_l3>;
using Node4D_4x10_l1 = keldrix::core::detail::InnerNode<1024, Node4D_4x10_l2>;
using Node4D_4x10_l0 = keldrix::core::detail::InnerNode<1024, Node4D_4x10_l1>;
using TLE_4D_4x10 = keldrix::core::detail::InnerNode<4096, Node4D_4x10_l0>;
static_assert(sizeof(TLE_4D_4x10) == 49664 && sizeof(Node4D_4x10_l0) == 12416 && sizeof(Node4D_4x10_l3) == 4224);

namespace keldrix::core::schema::trie1d {

using Trie1DxT = detail::PathTrieShape<common::ConfigWire::Config_1D_Tiny, TrieNode_13, 7, detail::slicePath({8, 5})>;
using Trie1DxF = detail::PathTrieShape<common::ConfigWire::Config_1D_Fast, TrieNode_16, 10, detail::slicePath({8, 8})>;

// The 1DxP reader names a missing or wrong end marker itself too, after the marker check.
struct Trie1DxP
    : detail::PathTrieShape<common::ConfigWire::Config_1D_Precise, TrieNode_20, 14, detail::slicePath({8, 6, 6})> {
  static constexpr bool kReportsMissingEndMarker = true;
};

}  // namespace keldrix::core::schema::trie1d

namespace keldrix::core::schema::trie2d {

// Two keys take the pair layout whose two bytes each hold half of both keys' precision. A
// 2DxF build logs arrays of unequal lengths before it refuses them.
struct Trie2DxF : detail::TleTrieShape<2, common::ConfigWire::Config_2D_Fast, TLETrieNode_2D,
                                       detail::MultiDimensionalKeys<detail::FastHalves, 8, detail::FastPairParts>,
                                       detail::slicePath({8}), detail::slicePath({8, 8})> {
  static constexpr bool kLogsUnequalLengths = true;
};
using Trie2DxP = detail::TleTrieShape<2, common::ConfigWire::Config_2D_Precise, TLEoption3_2D, detail::PreciseKeys,
                                      detail::slicePath({10}), detail::slicePath({10, 10})>;

}  // namespace keldrix::core::schema::trie2d

namespace keldrix::core::schema::trie3d {

using Trie3DxF = detail::TleTrieShape<3, common::ConfigWire::Config_3D_Fast, TLE_3D_888, detail::FastKeys,
                                      detail::slicePath({8}), detail::slicePath({8, 8}), detail::slicePath({8, 8, 8})>;
using Trie3DxP = detail::TleTrieShape<3, common::ConfigWire::Config_3D_Precise, TLE_3D_3x10, detail::PreciseKeys,
                                      detail::slicePath({10}), detail::slicePath({10, 10}),
                                      detail::slicePath({10, 10, 10})>;

}  // namespace keldrix::core::schema::trie3d

namespace keldrix::core::schema::trie4d {

using Trie4DxF = detail::TleTrieShape<4, common::ConfigWire::Config_4D_Fast, TLE_4D_4x8, detail::FastKeys,
                                      detail::slicePath({8}), detail::slicePath({8, 8}), detail::slicePath({8, 8, 8}),
                                      detail::slicePath({8, 8, 8, 8})>;

// Every key is cut to the slices of its levels, a one-active key to its low 10 bits too.
struct Trie4DxP : detail::TleTrieShape<4, common::ConfigWire::Config_4D_Precise, TLE_4D_4x10, detail::PreciseKeys,
                                       detail::slicePath({10}), detail::slicePath({10, 10}),
                                       detail::slicePath({10, 10, 10}), detail::slicePath({10, 10, 10, 10})> {
  static constexpr bool kRefusesWideSingleKey = false;
};

}  // namespace keldrix::core::schema::trie4d

namespace keldrix::core::detail {

template <class... Shapes>
struct ConfigRows {
  static constexpr std::size_t kSize = sizeof...(Shapes);
};

// In wire order, which is also the order of the reader's tree alternatives.
using ReadableConfigs =
    ConfigRows<schema::trie1d::Trie1DxT, schema::trie1d::Trie1DxF, schema::trie1d::Trie1DxP, schema::trie2d::Trie2DxF,
               schema::trie2d::Trie2DxP, schema::trie3d::Trie3DxF, schema::trie3d::Trie3DxP, schema::trie4d::Trie4DxF,
               schema::trie4d::Trie4DxP>;

// Calls visit.template operator()<Shape>() for every row, in table order.
template <class Visit, class... Shapes>
constexpr void forEachConfigRow(ConfigRows<Shapes...>, Visit&& visit) {
  (visit.template operator()<Shapes>(), ...);
}

template <class Result, class Visit, class Otherwise, class First, class... Rest>
Result visitRows(std::uint8_t wire, Visit& visit, Otherwise& otherwise, ConfigRows<First, Rest...>) {
  if (wire == static_cast<std::uint8_t>(First::kWire)) return visit.template operator()<First>();
  if constexpr (sizeof...(Rest) == 0) {
    return otherwise();
  } else {
    return visitRows<Result>(wire, visit, otherwise, ConfigRows<Rest...>{});
  }
}

// Calls visit.template operator()<Shape>() with the shape of a readable configuration's
// wire, or otherwise() for any other wire; both return the same type.
template <class Visit, class Otherwise>
decltype(auto) visitShape(std::uint8_t wire, Visit&& visit, Otherwise&& otherwise) {
  using Result = decltype(otherwise());
  return visitRows<Result>(wire, visit, otherwise, ReadableConfigs{});
}

// The position of a wire's row in the table; none for a wire without one.
constexpr std::optional<std::size_t> rowOf(std::uint8_t wire) {
  std::optional<std::size_t> found;
  std::size_t index = 0;
  forEachConfigRow(ReadableConfigs{}, [&]<class Shape>() {
    if (static_cast<std::uint8_t>(Shape::kWire) == wire) found = index;
    ++index;
  });
  return found;
}

// Whether a shape is a multi-dimensional Precise one: 12-bit values (sign, below-one, 10-bit
// key) on every axis, the bins the grid and box queries read.
template <class Shape>
constexpr bool isMultiDimensionalPrecise() {
  return Shape::kDims > 1 && Shape::kParams.bit_length == 12;
}

template <unsigned Dims, class Rows>
struct PreciseRow {
  using type = void;
};

template <unsigned Dims, class First, class... Rest>
struct PreciseRow<Dims, ConfigRows<First, Rest...>> {
  using type = std::conditional_t<isMultiDimensionalPrecise<First>() && First::kDims == Dims, First,
                                  typename PreciseRow<Dims, ConfigRows<Rest...>>::type>;
};

// The multi-dimensional Precise shape of `Dims` dimensions.
template <unsigned Dims>
using PreciseShape = typename PreciseRow<Dims, ReadableConfigs>::type;

template <class Rows>
struct RootVariant;

template <class... Shapes>
struct RootVariant<ConfigRows<Shapes...>> {
  using type = std::variant<std::monostate, std::unique_ptr<typename Shapes::Root>...>;
};

}  // namespace keldrix::core::detail

KELDRIX_SHAPE_COMPILED_ELSEWHERE(keldrix::core::schema::trie1d::Trie1DxT);
KELDRIX_SHAPE_COMPILED_ELSEWHERE(keldrix::core::schema::trie1d::Trie1DxF);
KELDRIX_SHAPE_COMPILED_ELSEWHERE(keldrix::core::schema::trie1d::Trie1DxP);
KELDRIX_SHAPE_COMPILED_ELSEWHERE(keldrix::core::schema::trie2d::Trie2DxF);
KELDRIX_SHAPE_COMPILED_ELSEWHERE(keldrix::core::schema::trie2d::Trie2DxP);
KELDRIX_SHAPE_COMPILED_ELSEWHERE(keldrix::core::schema::trie3d::Trie3DxF);
KELDRIX_SHAPE_COMPILED_ELSEWHERE(keldrix::core::schema::trie3d::Trie3DxP);
KELDRIX_SHAPE_COMPILED_ELSEWHERE(keldrix::core::schema::trie4d::Trie4DxF);
KELDRIX_SHAPE_COMPILED_ELSEWHERE(keldrix::core::schema::trie4d::Trie4DxP);
