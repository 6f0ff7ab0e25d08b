#pragma once

// The per-configuration merges. Every strategy runs the one streaming merge over its
// configuration's shape (detail/MergeBuffers.hpp); the node mergers merge nodes held in
// memory and are the same template for every node type.

#include <memory>
#include <string>
#include <vector>

#include "common/Header.hpp"
#include "KeldrixMerge.hpp"
#include "NodeMerge.hpp"
#include "schema/trie1d/1DxF.hpp"

namespace keldrix::merge {

class MergeStrategy {
 public:
  virtual ~MergeStrategy() = default;

  // The merged buffer of two buffers of the strategy's configuration; refuses any other
  // input as mergeKeldrix does (std::invalid_argument for buffers of another configuration).
  virtual std::vector<char> merge(const std::vector<char>& buffer1, const std::vector<char>& buffer2) const = 0;

  // Adds the second header's six counters to the first's, in place, and returns a copy: the
  // first header's fields otherwise, with the 49-byte header length every writer writes.
  // Throws std::runtime_error "Merged count exceeds 4294967295" when a counter would pass
  // 2^32 - 1; the first header is then left as it was.
  static core::common::KeldrixHeader mergeHeaders(core::common::KeldrixHeader& first,
                                                  const core::common::KeldrixHeader& second);
  // Appends the end marker FF FF FF FF.
  static void add_EOF(std::vector<char>& out);
  // Writes the buffer to the file at `path` as the three-argument mergeKeldrix does.
  static void saveMergedBinaryFile_buffer(const std::vector<char>& buffer, const std::string& path);

  static constexpr auto mergeTrieNode16Level1 = &detail::mergeNodes<TrieNode_16_Level1>;
  static constexpr auto mergeTrieNode16 = &detail::mergeNodes<TrieNode_16>;
};

namespace detail {

// The strategy of one shape; its merge is instantiated once per configuration.
template <class Shape>
class StrategyFor : public MergeStrategy {
 public:
  std::vector<char> merge(const std::vector<char>& buffer1, const std::vector<char>& buffer2) const override;
};

// The class the factory makes for a shape's row of the configuration table: the strategy of
// the shape, or the named class that a configuration's merge header derives from it.
template <class Shape>
struct NamedStrategy {
  using type = StrategyFor<Shape>;
};

}  // namespace detail

class MergeFactory {
 public:
  // Throws std::runtime_error "Unsupported config" for a value outside the nine.
  static std::unique_ptr<MergeStrategy> create(MergeConfig config);
};

}  // namespace keldrix::merge
