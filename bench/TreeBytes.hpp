#pragma once

// The memory of a read tree: the bytes of its nodes, each with the word that names its arena
// block (the arena's unused block tails left out).

#include <cstddef>
#include <memory>
#include <variant>

#include "trie/NodeArena.hpp"
#include "trie/TrieNode.hpp"

namespace keldrix::bench {

template <class Node>
std::size_t nodeBytes(const Node& node) {
  std::size_t bytes = core::detail::NodeArena::kPrefixBytes + sizeof(Node);
  if constexpr (core::detail::HasChildren<Node>) {
    for (const auto& child : node.children) {
      if (child) bytes += nodeBytes(*child);
    }
  }
  return bytes;
}

template <class Node>
std::size_t treeBytes(const std::unique_ptr<Node>& root) {
  return root ? nodeBytes(*root) : 0;
}

inline std::size_t treeBytes(std::monostate) { return 0; }

template <class... Roots>
std::size_t treeBytes(const std::variant<Roots...>& tree) {
  return std::visit([](const auto& root) { return treeBytes(root); }, tree);
}

}  // namespace keldrix::bench
