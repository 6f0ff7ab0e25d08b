// What a read allocates: builds a buffer of every configuration from clustered and from
// widely spread data, reads it back (KeldrixReader::read, or processBuffer for the compact
// configurations) and prints the bytes of the nodes the read made (each node with its arena
// word) beside the buffer's size, with the time the read took. "bound" is the largest ratio
// any buffer of the configuration can reach: a node record with a single present slot against
// the node it becomes.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "io/KeldrixReader.hpp"
#include "serdes/trie2d/2DxPc.hpp"
#include "serdes/trie3d/3DxPc.hpp"
#include "TreeBytes.hpp"
#include "trie/ConfigTable.hpp"
#include "trie/TrieBuild.hpp"

namespace {

using Columns = std::vector<std::vector<double>>;

// Four Gaussian clusters per axis, away from zero.
Columns clustered(unsigned dims, std::size_t rows, unsigned seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> centre(-50.0, 50.0), width(0.5, 3.0);
  std::normal_distribution<double> normal;
  Columns columns(dims, std::vector<double>(rows));
  for (auto& column : columns) {
    const double centres[] = {centre(random), centre(random), centre(random), centre(random)};
    const double widths[] = {width(random), width(random), width(random), width(random)};
    for (auto& value : column) {
      const auto cluster = random() % 4;
      value = centres[cluster] + widths[cluster] * normal(random);
    }
  }
  return columns;
}

// Magnitudes across the whole double range, both signs: sparse nodes.
Columns spread(unsigned dims, std::size_t rows, unsigned seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> exponent(-300.0, 300.0);
  Columns columns(dims, std::vector<double>(rows));
  for (auto& column : columns) {
    for (auto& value : column) value = (random() & 1 ? 1.0 : -1.0) * std::pow(10.0, exponent(random));
  }
  return columns;
}

template <class Shape>
std::vector<char> generate(const Columns& columns) {
  std::vector<FPHArray> arrays;
  for (const auto& column : columns) {
    arrays.push_back({column.data(), static_cast<std::int32_t>(column.size()), FPH_dtype::Double});
  }
  return [&]<std::size_t... D>(std::index_sequence<D...>) {
    return keldrix::core::detail::ShapeBuild<Shape>::generate(true, {arrays[D]...});
  }(std::make_index_sequence<Shape::kDims>{});
}

// The largest node of a trie against its smallest record: the bitmap words, the width byte
// and one packed count. The root, read once per buffer, is left out.
template <class Node>
double worstRatio() {
  const double ratio = static_cast<double>(sizeof(Node)) / (8.0 * ((Node::kSlots + 63) / 64) + 2.0);
  if constexpr (keldrix::core::detail::HasChildren<Node>) {
    return std::max(ratio, worstRatio<typename Node::Child>());
  } else {
    return ratio;
  }
}

// `read` reads the buffer and returns the tree it made.
template <class Shape, class Read>
void measure(const char* name, const char* data, const Columns& columns, Read&& read) {
  const auto buffer = generate<Shape>(columns);
  const auto start = std::chrono::steady_clock::now();
  const auto tree = read(buffer);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::size_t allocated = keldrix::bench::treeBytes(tree);
  std::printf("%-6s %-10s %9zu %11.2f %11.2f %8.1f %8.1f %9.1f\n", name, data, columns[0].size(), buffer.size() / 1e6,
              allocated / 1e6, static_cast<double>(allocated) / static_cast<double>(buffer.size()),
              worstRatio<typename Shape::Root::Child>(), seconds * 1e3);
}

template <class Shape, class Read>
void measureBoth(const char* name, Read&& read) {
  const std::size_t rows = Shape::kDims == 1 ? 10'000'000 : 1'000'000;
  measure<Shape>(name, "clustered", clustered(Shape::kDims, rows, 7), read);
  measure<Shape>(name, "spread", spread(Shape::kDims, rows / 10, 11), read);
}

std::string nameOf(std::uint8_t wire) {
  const char* kinds[] = {"T", "F", "P"};
  if (wire >> 4 == 0) return std::string("1Dx") + kinds[wire & 15];
  return std::to_string((wire >> 4) + 1) + "Dx" + ((wire & 15) == 0 ? "F" : (wire & 15) == 1 ? "P" : "Pc");
}

}  // namespace

int main() {
  keldrix::core::logger()->set_level(spdlog::level::off);  // the builds of spread data stop at the size cap
  std::printf("%-6s %-10s %9s %11s %11s %8s %8s %9s\n", "config", "data", "rows", "buffer MB", "read MB", "ratio",
              "bound", "read ms");
  keldrix::core::detail::forEachConfigRow(keldrix::core::detail::ReadableConfigs{}, [&]<class Shape>() {
    const auto name = nameOf(static_cast<std::uint8_t>(Shape::kWire));
    measureBoth<Shape>(name.c_str(), [](const std::vector<char>& buffer) {
      keldrix::core::io::KeldrixReader reader;
      reader.read(buffer);
      return reader.getType();
    });
  });
  measureBoth<keldrix::core::internal::schema::trie2d::Trie2DxPc>("2DxPc", [](const std::vector<char>& buffer) {
    return std::move(keldrix::core::internal::serdes::trie2d::processBuffer_2DxPc(buffer).first);
  });
  measureBoth<keldrix::core::internal::schema::trie3d::Trie3DxPc>("3DxPc", [](const std::vector<char>& buffer) {
    return std::move(keldrix::core::internal::serdes::trie3d::processBuffer_3DxPc(buffer).first);
  });
}
