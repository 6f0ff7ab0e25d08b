#pragma once

// The readable configurations in one table. A row names a configuration's shape (wire, root
// node type, keys, level paths, parameters) and its generator. The registry registers the
// rows, the reader reads their buffers, and every consumer of a tree turns a buffer's wire
// into its shape through visitShape rather than a switch of its own. Adding a readable
// configuration means one shape, one row here and its named entry points.
//
// The compact Precise configurations 0x12, 0x22 and 0x32 are written but never read back;
// each registers its own wire from its own unit.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <variant>

#include "schema/trie1d/1DxF.hpp"
#include "schema/trie1d/1DxP.hpp"
#include "schema/trie1d/1DxT.hpp"
#include "schema/trie2d/2DxF.hpp"
#include "schema/trie2d/2DxP.hpp"
#include "schema/trie3d/3DxF.hpp"
#include "schema/trie3d/3DxP.hpp"
#include "schema/trie4d/4DxF.hpp"
#include "schema/trie4d/4DxP.hpp"

namespace keldrix::core::detail {

template <class ShapeType, class GeneratorType>
struct ConfigRow {
  using Shape = ShapeType;
  using Generator = GeneratorType;
};

template <class... Rows>
struct ConfigRows {
  static constexpr std::size_t kSize = sizeof...(Rows);
};

// In wire order, which is also the order of the reader's tree alternatives.
using ReadableConfigs = ConfigRows<ConfigRow<schema::trie1d::Trie1DxT, schema::trie1d::Generator1DxT>,
                                   ConfigRow<schema::trie1d::Trie1DxF, schema::trie1d::Generator1DxF>,
                                   ConfigRow<schema::trie1d::Trie1DxP, schema::trie1d::Generator1DxP>,
                                   ConfigRow<schema::trie2d::Trie2DxF, schema::trie2d::Generator2DxF>,
                                   ConfigRow<schema::trie2d::Trie2DxP, schema::trie2d::Generator2DxP>,
                                   ConfigRow<schema::trie3d::Trie3DxF, schema::trie3d::Generator3DxF>,
                                   ConfigRow<schema::trie3d::Trie3DxP, schema::trie3d::Generator3DxP>,
                                   ConfigRow<schema::trie4d::Trie4DxF, schema::trie4d::Generator4DxF>,
                                   ConfigRow<schema::trie4d::Trie4DxP, schema::trie4d::Generator4DxP>>;

// Calls visit.template operator()<Row>() for every row, in table order.
template <class Visit, class... Rows>
void forEachConfigRow(ConfigRows<Rows...>, Visit&& visit) {
  (visit.template operator()<Rows>(), ...);
}

template <class Result, class Visit, class Otherwise, class First, class... Rest>
Result visitRows(std::uint8_t wire, Visit& visit, Otherwise& otherwise, ConfigRows<First, Rest...>) {
  if (wire == static_cast<std::uint8_t>(First::Shape::kWire)) return visit.template operator()<typename First::Shape>();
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

template <class Rows>
struct RootVariant;

template <class... Rows>
struct RootVariant<ConfigRows<Rows...>> {
  using type = std::variant<std::monostate, std::unique_ptr<typename Rows::Shape::Root>...>;
};

}  // namespace keldrix::core::detail
