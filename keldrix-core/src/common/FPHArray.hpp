#pragma once

#include <cstdint>

// Element type of one input array.
enum class FPH_dtype : std::int32_t { Double = 0, Float = 1, Int32 = 2, Int64 = 3 };

// Non-owning view of one input array: `length` C-contiguous elements of `type` in native
// byte order at `values`. The memory belongs to the caller and outlives every use of the view.
struct FPHArray {
  const void* values = nullptr;
  std::int32_t length = 0;
  FPH_dtype type = FPH_dtype::Double;
};
