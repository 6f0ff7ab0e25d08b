#pragma once

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

#include "common/FPHArray.hpp"
#include "trie/ShapeCode.hpp"

namespace keldrix::core::api {

// Builds the whole buffer of one configuration from its input arrays.
class KeldrixGenerator {
 public:
  virtual ~KeldrixGenerator() = default;
  virtual std::vector<char> generate(const std::vector<const FPHArray*>& arrays, bool default_mode) const = 0;
};

namespace detail {

// A string literal usable as a template argument.
template <std::size_t N>
struct Message {
  constexpr Message(const char (&text)[N]) { std::copy_n(text, N, value); }
  char value[N];
};

}  // namespace detail

// Refuses anything but `arity` arrays, with `refusal`, and a null array.
inline void requireArrays(const std::vector<const FPHArray*>& arrays, std::size_t arity, const char* refusal) {
  if (arrays.size() != arity) throw std::invalid_argument(refusal);
  if (std::find(arrays.begin(), arrays.end(), nullptr) != arrays.end()) {
    throw std::invalid_argument("Generator input array pointer is null");
  }
}

// The generator of a configuration whose builder takes exactly `Arity` arrays and the
// default_mode flag; any other number of arrays is refused with `Refusal`.
template <auto Builder, std::size_t Arity, detail::Message Refusal>
class ArrayGenerator final : public KeldrixGenerator {
 public:
  std::vector<char> generate(const std::vector<const FPHArray*>& arrays, bool default_mode) const override {
    requireArrays(arrays, Arity, Refusal.value);
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return Builder(*arrays[I]..., default_mode);
    }(std::make_index_sequence<Arity>{});
  }
};

// The generator of a readable configuration: its shape's build of one array per dimension.
template <class Shape>
class ShapeGenerator final : public KeldrixGenerator {
 public:
  std::vector<char> generate(const std::vector<const FPHArray*>& arrays, bool default_mode) const override {
    static constexpr const char* kRefusals[] = {
        "Expected exactly 1 array for 1D generation", "Expected exactly 2 arrays for 2D generation",
        "Expected exactly 3 arrays for 3D generation", "Expected exactly 4 arrays for 4D generation"};
    requireArrays(arrays, Shape::kDims, kRefusals[Shape::kDims - 1]);
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return core::detail::ShapeBuild<Shape>::generate(default_mode, {*arrays[I]...});
    }(std::make_index_sequence<Shape::kDims>{});
  }
};

}  // namespace keldrix::core::api
