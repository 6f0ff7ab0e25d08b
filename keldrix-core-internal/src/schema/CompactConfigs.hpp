#pragma once

// The compact Precise configurations in one table beside the readable ones
// (trie/ConfigTable.hpp): written, and read back only by their own processBuffer functions.

#include "schema/trie2d/2DxPc.hpp"
#include "schema/trie3d/3DxPc.hpp"
#include "schema/trie4d/4DxPc.hpp"
#include "trie/ConfigTable.hpp"

namespace keldrix::core::internal::detail {

// In wire order.
using CompactConfigs = core::detail::ConfigRows<schema::trie2d::Trie2DxPc, schema::trie3d::Trie3DxPc,
                                                schema::trie4d::Trie4DxPc>;

}  // namespace keldrix::core::internal::detail
