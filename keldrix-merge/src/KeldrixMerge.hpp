#pragma once

// Merging two buffers of one readable configuration into the buffer that their data,
// concatenated, would give: the union of their bins with the sums of their counts and
// special-value counters.

#include <cstdint>
#include <string>
#include <vector>

#include "common/Config.hpp"
#include "common/Header.hpp"

namespace keldrix::merge {

// The mergeable configurations, each valued by the position of its row in the configuration
// table (trie/ConfigTable.hpp), which is also wire order; KeldrixMerge.cpp asserts each value.
enum class MergeConfig : std::uint8_t {
  Trie1DxT = 0,
  Trie1DxF = 1,
  Trie1DxP = 2,
  Trie2DxF = 3,
  Trie2DxP = 4,
  Trie3DxF = 5,
  Trie3DxP = 6,
  Trie4DxF = 7,
  Trie4DxP = 8,
};

// Throws std::runtime_error "Unsupported Keldrix configuration: 0x.." for a wire that
// cannot be merged (the compact Precise configurations among them).
MergeConfig detectConfigFromHeader(core::common::ConfigWire config);

// The merged buffer. Throws std::runtime_error "Invalid Keldrix buffer N: " followed by the
// reader's message for the first buffer the reader refuses, "Buffer configuration
// mismatch: 0x.. vs 0x.." for buffers of two configurations, and "Merged count exceeds
// 4294967295" when a count or counter would pass 2^32 - 1. Nothing is returned on failure.
std::vector<char> mergeKeldrix(const std::vector<char>& buffer1, const std::vector<char>& buffer2);

// Merges as above and writes the merged buffer to `output_path`, replacing an existing file
// only once every byte is written ("Failed to open output file: " or "Failed to write to
// output file: " followed by the path). No file is touched when the merge fails.
void mergeKeldrix(const std::vector<char>& buffer1, const std::vector<char>& buffer2, const std::string& output_path);

namespace detail {

// Two buffers whose headers passed the reader's checks, of one configuration.
struct MergeInputs {
  const std::vector<char>& first;
  const std::vector<char>& second;
  core::common::KeldrixHeader firstHeader;
  core::common::KeldrixHeader secondHeader;
};

// The reader's header checks of buffer 1, then of buffer 2, then the equality of their
// configurations. A failure is reported only once every buffer before it has been checked
// whole, so the buffer reported is always the first that the reader refuses.
MergeInputs checkInputs(const std::vector<char>& first, const std::vector<char>& second);

// After the merge of checked inputs stopped at a record of input `number` that does not
// read: refuses buffer 1 if the reader would refuse it, else that input with `failure`.
[[noreturn]] void refuseStoppedInput(const MergeInputs& inputs, int number, const std::string& failure);

// After a sum passed 2^32 - 1: refuses the first buffer the reader would refuse, else
// throws the overflow.
[[noreturn]] void refuseOverflow(const MergeInputs& inputs);

// Replaces the file at `path` by the buffer through a temporary file beside it.
void writeMergedFile(const std::vector<char>& buffer, const std::string& path);

}  // namespace detail
}  // namespace keldrix::merge
