#pragma once

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

#include "common/FPHArray.hpp"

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

// The generator of a configuration whose builder takes exactly `Arity` arrays and the
// default_mode flag; any other number of arrays is refused with `Refusal`.
template <auto Builder, std::size_t Arity, detail::Message Refusal>
class ArrayGenerator final : public KeldrixGenerator {
 public:
  std::vector<char> generate(const std::vector<const FPHArray*>& arrays, bool default_mode) const override {
    if (arrays.size() != Arity) throw std::invalid_argument(Refusal.value);
    if (std::find(arrays.begin(), arrays.end(), nullptr) != arrays.end()) {
      throw std::invalid_argument("Generator input array pointer is null");
    }
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return Builder(*arrays[I]..., default_mode);
    }(std::make_index_sequence<Arity>{});
  }
};

}  // namespace keldrix::core::api
