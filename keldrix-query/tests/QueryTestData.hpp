#pragma once

#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "api/KeldrixGeneratorFactory.hpp"
#include "common/BinKeys.hpp"
#include "common/FPHArray.hpp"

namespace keldrix::query::test {

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

enum class Signs { Mixed, Positive, Negative };

// Finite non-zero values with magnitudes log-uniform between 1e-30 and 1e30, and a share of
// special values (NaN, +-inf, +-0) spread among them.
inline std::vector<double> sampleValues(std::size_t n, unsigned seed, Signs signs = Signs::Mixed,
                                        double specialShare = 0.0) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> exponent(-30.0, 30.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double specials[] = {kNaN, kInf, -kInf, 0.0, -0.0};
  std::vector<double> values(n);
  for (auto& value : values) {
    if (unit(random) < specialShare) {
      value = specials[random() % 5];
      continue;
    }
    const bool negative = signs == Signs::Negative || (signs == Signs::Mixed && (random() & 1));
    value = (negative ? -1.0 : 1.0) * std::pow(10.0, exponent(random));
  }
  return values;
}

// The buffer of one configuration built from one column per dimension, in default mode.
inline std::vector<char> generateBuffer(core::common::ConfigWire wire,
                                        const std::vector<std::vector<double>>& columns) {
  std::vector<FPHArray> views;
  for (const auto& column : columns) {
    views.push_back(FPHArray{column.data(), static_cast<std::int32_t>(column.size()), FPH_dtype::Double});
  }
  std::vector<const FPHArray*> arrays;
  for (const auto& view : views) arrays.push_back(&view);
  return core::api::KeldrixGeneratorFactory::create(wire)->generate(arrays, true);
}

// Whether a value lies in a bin: a bin whose upper bound carries the sign bit is negative,
// (lower, upper]; any other is [lower, upper).
inline bool inBin(double value, double lower, double upper) {
  return std::signbit(upper) ? lower < value && value <= upper : lower <= value && value < upper;
}

// The message of what `run` throws; empty when it throws nothing.
inline std::string errorOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

// The 1-D configurations with their key function and bit length.
struct OneDimensionalConfig {
  core::common::ConfigWire wire;
  std::uint32_t (*key)(std::uint64_t, bool);
  unsigned bitLength;
};
inline constexpr OneDimensionalConfig kOneDimensionalConfigs[] = {
    {core::common::ConfigWire::Config_1D_Tiny, createInternal13Bit, 13},
    {core::common::ConfigWire::Config_1D_Fast, createInternal16Bit, 16},
    {core::common::ConfigWire::Config_1D_Precise, createInternal20Bit, 20},
};

}  // namespace keldrix::query::test
