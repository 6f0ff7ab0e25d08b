#pragma once

// What every query takes from its buffer: one parse by the reader, whose errors pass out
// unchanged, and the tree handed over to the query.

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "common/Header.hpp"
#include "io/KeldrixReader.hpp"

namespace keldrix::query::detail {

struct ParsedBuffer {
  std::uint32_t dims = 0;
  std::uint32_t bitLength = 0;
  core::io::KeldrixType root;
  core::common::KeldrixHeader header;
};

ParsedBuffer parseBuffer(const std::vector<char>& buffer);

// The root of the shape's type that the tree holds, or null.
template <class Shape>
const typename Shape::Root* rootOf(const core::io::KeldrixType& tree) {
  const auto* held = std::get_if<std::unique_ptr<typename Shape::Root>>(&tree);
  return held != nullptr ? held->get() : nullptr;
}

}  // namespace keldrix::query::detail
