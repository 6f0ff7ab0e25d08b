#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "schema/trie1d/1DxP.hpp"
#include "serdes/trie1d/1DxP.hpp"
#include "trie/NodeArena.hpp"
#include "trie/TrieNode.hpp"
#include "trie/TriePath.hpp"

namespace {

using keldrix::core::detail::InnerNode;
using keldrix::core::detail::LeafNode;
using keldrix::core::detail::makeNode;
using keldrix::core::detail::NodeArena;

using Leaf = LeafNode<1024, true>;
using Inner = InnerNode<1024, Leaf>;

// Cut from an arena, nodes come zero-filled, outlive their arena, and are freed with their
// trees; enough of them to fill several blocks, of sizes from 64 KiB to 8 MiB and beyond.
TEST(NodeArena, NodesOutliveTheirArena) {
  std::vector<std::unique_ptr<Inner>> trees;
  std::uint64_t expected = 0;
  {
    NodeArena arena;
    for (int t = 0; t < 40; ++t) {
      auto tree = makeNode<Inner>(&arena);
      for (std::size_t slot = 0; slot < Inner::kSlots; slot += 97) {
        EXPECT_EQ(tree->counts[slot], 0u);
        tree->children[slot] = makeNode<Leaf>(&arena);
        ASSERT_EQ(tree->children[slot]->counts[slot], 0u);
        tree->children[slot]->counts[slot] = static_cast<std::uint32_t>(slot + 1);
        expected += slot + 1;
      }
      trees.push_back(std::move(tree));
    }
  }
  std::uint64_t total = 0;
  for (const auto& tree : trees) {
    for (const auto& child : tree->children) total += child ? keldrix::core::detail::countSum(*child) : 0;
  }
  EXPECT_EQ(total, expected);
  // Every other tree goes first, then the rest from the last.
  for (std::size_t t = 0; t < trees.size(); t += 2) trees[t].reset();
  while (!trees.empty()) trees.pop_back();
}

// Subtrees pass between trees of arenas and trees of nodes allocated on their own, and each
// node is freed once, whichever tree goes first.
TEST(NodeArena, SubtreesChangeTrees) {
  auto own = std::make_unique<Inner>();
  std::unique_ptr<Inner> built;
  {
    NodeArena arena;
    built = makeNode<Inner>(&arena);
    built->children[1] = makeNode<Leaf>(&arena);
    built->children[2] = makeNode<Leaf>(&arena);
  }
  own->children[7] = std::move(built->children[1]);
  built->children[3] = std::make_unique<Leaf>();
  own->children[7]->counts[5] = 9;
  built.reset();
  EXPECT_EQ(own->children[7]->counts[5], 9u);
  own.reset();
}

// The word before a node: its arena block, or null for a node of its own allocation.
const void* arenaBlockOf(const void* node) {
  const void* block;
  std::memcpy(&block, static_cast<const char*>(node) - NodeArena::kPrefixBytes, sizeof block);
  return block;
}

// A payload as large as an arena's first block is read into an arena; a smaller one is not,
// so that a small tree does not hold a whole block.
TEST(NodeArena, OnlyLargePayloadsAreReadIntoAnArena) {
  std::vector<double> values(200'000);
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i] = std::ldexp(1.0 + static_cast<double>(i % 16384) / 16384, static_cast<int>(i % 2000) - 1000);
  }
  for (const std::size_t rows : {std::size_t{10}, values.size()}) {
    const auto buffer = generate_1DxP({values.data(), static_cast<std::int32_t>(rows), FPH_dtype::Double}, true);
    const auto root = processBuffer_1DxP(buffer).first;
    ASSERT_TRUE(root);
    EXPECT_EQ(arenaBlockOf(root.get()) != nullptr, rows == values.size()) << buffer.size();
  }
}

}  // namespace
