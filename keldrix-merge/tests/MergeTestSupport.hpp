#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "io/KeldrixReader.hpp"
#include "KeldrixMerge.hpp"
#include "MergeStrategy.hpp"
#include "TestSupport.hpp"
#include "trie/ConfigTable.hpp"
#include "trie/TrieRecords.hpp"

namespace keldrix::test {

// A few values of every kind: both signs, below and above one, NaN and zero.
inline const std::vector<double> kMixedValues = {1.5, -2.0, 0.25, std::numeric_limits<double>::quiet_NaN(),
                                                 1e6, 0.0, 3.0};

// Rows of `Dims` columns of one element type.
template <class T>
struct Rows {
  std::vector<std::vector<T>> columns;

  std::size_t size() const { return columns.empty() ? 0 : columns[0].size(); }
  Rows operator+(const Rows& other) const {
    Rows joined = *this;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      joined.columns[c].insert(joined.columns[c].end(), other.columns[c].begin(), other.columns[c].end());
    }
    return joined;
  }
};

// How the values of a column are drawn.
enum class Draw { Mixed, SpecialsOnly };

// Magnitudes from far below one to far above it, both signs, and in Mixed about one value in
// eight special (NaN, +-inf, +-0 for floating point; 0 for integers).
template <class T>
T drawValue(std::mt19937_64& random, Draw draw) {
  const bool special = draw == Draw::SpecialsOnly || random() % 8 == 0;
  if constexpr (std::is_floating_point_v<T>) {
    if (special) {
      constexpr T kSpecials[] = {std::numeric_limits<T>::quiet_NaN(), std::numeric_limits<T>::infinity(),
                                 -std::numeric_limits<T>::infinity(), T(0), -T(0)};
      return kSpecials[random() % 5];
    }
    std::lognormal_distribution<double> lognormal(0.0, 3.0);
    return static_cast<T>((random() & 1 ? 1.0 : -1.0) * lognormal(random));
  } else {
    if (special) return 0;
    const auto magnitude = static_cast<T>(random() >> (64 - 1 - random() % (8 * sizeof(T) - 1)));
    return random() & 1 ? magnitude : static_cast<T>(-magnitude);
  }
}

template <class T>
Rows<T> drawRows(std::mt19937_64& random, unsigned dims, std::size_t count, Draw draw = Draw::Mixed) {
  Rows<T> rows{std::vector<std::vector<T>>(dims)};
  for (auto& column : rows.columns) {
    column.resize(count);
    for (auto& value : column) value = drawValue<T>(random, draw);
  }
  return rows;
}

// The buffer of a configuration row's generator over the rows.
template <class Shape, class T>
std::vector<char> build(const Rows<T>& rows) {
  std::vector<FPHArray> arrays;
  for (const auto& column : rows.columns) arrays.push_back(view(column));
  std::vector<const FPHArray*> pointers;
  for (const auto& array : arrays) pointers.push_back(&array);
  return core::api::ShapeGenerator<Shape>{}.generate(pointers, true);
}

// The message of the exception `call` throws, or "" when it returns.
template <class Call>
std::string errorOf(Call&& call) {
  try {
    call();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

inline std::string readerError(const std::vector<char>& buffer) {
  return errorOf([&] { core::io::KeldrixReader().read(buffer); });
}

// The merge by whole trees: both buffers read by the reader, the trees merged in memory,
// the result written by the writer. What the streaming merge must equal on every pair of
// buffers the reader accepts.
inline std::vector<char> treeMerge(const std::vector<char>& buffer1, const std::vector<char>& buffer2) {
  core::io::KeldrixReader first;
  core::io::KeldrixReader second;
  first.read(buffer1);
  second.read(buffer2);
  auto header = first.getHeader();
  std::vector<char> out;
  core::common::serializeHeader(merge::MergeStrategy::mergeHeaders(header, second.getHeader()), out);
  auto firstTree = first.getType();
  auto secondTree = second.getType();
  std::visit(
      [&](auto& a, auto& b) {
        using A = std::decay_t<decltype(a)>;
        using B = std::decay_t<decltype(b)>;
        if constexpr (std::is_same_v<A, B> && !std::is_same_v<A, std::monostate>) {
          core::serdes::detail::writeRoot(*merge::detail::mergeNodes(std::move(a), std::move(b)), out, true);
        } else {
          throw std::logic_error("treeMerge takes two trees of one configuration");
        }
      },
      firstTree, secondTree);
  core::common::finalizeHeader(out, out.size() - 49);
  return out;
}

// Calls test.template operator()<Shape, T>() for every readable configuration and element type.
template <class Test>
void forEachConfigAndType(Test&& test) {
  core::detail::forEachConfigRow(core::detail::ReadableConfigs{}, [&]<class Shape>() {
    test.template operator()<Shape, double>();
    test.template operator()<Shape, float>();
    test.template operator()<Shape, std::int32_t>();
    test.template operator()<Shape, std::int64_t>();
  });
}

template <class Shape>
std::string configName() {
  return core::common::wireText(static_cast<std::uint8_t>(Shape::kWire));
}

}  // namespace keldrix::test
