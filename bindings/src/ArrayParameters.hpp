#pragma once

#include <array>
#include <cstddef>

namespace pykeldrix {

// The Python name of array parameter `index` of a function taking `count` arrays: a single
// array is "array", several are "array1" to "array4".
constexpr const char* arrayParameterName(std::size_t count, std::size_t index) {
  constexpr std::array<const char*, 4> numbered{"array1", "array2", "array3", "array4"};
  return count == 1 ? "array" : numbered[index];
}

// `T` once per element of an index pack, to spell one parameter per array.
template <class T, std::size_t>
using PerArray = T;

}  // namespace pykeldrix
