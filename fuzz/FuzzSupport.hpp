#pragma once

// What the fuzz entries are made of: sample trees and buffers of every shape (the seeds), the
// framing of an input (a fresh header CRC, a selector byte in front of node records, a
// parameter record in front of a buffer), and the checks an entry makes of what a reader
// accepted. A failed check aborts, so that libFuzzer keeps the input as a finding.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/Header.hpp"
#include "trie/TrieBuild.hpp"
#include "trie/TrieRecords.hpp"

namespace keldrix::fuzz {

using Bytes = std::vector<char>;
using Columns = std::vector<std::vector<double>>;

// An entry that takes bytes from outside: its name, what it does with one input, and the
// inputs a campaign starts from.
struct FuzzEntry {
  std::string name;
  std::function<void(const Bytes& input)> run;
  std::function<std::vector<Bytes>()> seeds;
};

// Every entry, in the order a campaign runs them.
const std::vector<FuzzEntry>& fuzzEntries();

// Drops what the loggers write; refused inputs still format and write their messages.
void quietLogs();

[[noreturn]] inline void finding(const char* what) {
  std::fprintf(stderr, "keldrix fuzz finding: %s\n", what);
  std::abort();
}

// The buffer with its header CRC recomputed wherever its header_length can place one, so that
// mutations behind the header check reach the payload readers.
Bytes withFreshCrc(Bytes buffer);

// Two buffers from one input: a little-endian u16 length of the first, the first, the second.
std::pair<Bytes, Bytes> splitPair(const Bytes& input);

// Inputs of splitPair: each buffer with itself and with the next one of its configuration.
std::vector<Bytes> bufferPairs(const std::vector<Bytes>& buffers);

// An input of the parameter entries: the raw bytes of a Parameters record, then a whole buffer,
// given a fresh CRC. The record is copied from the bytes, so every bit pattern of a field can
// be asked: NaN payloads, subnormals and +-inf for a double, every value for an integer. A
// record holds only doubles and unsigned integers, without padding (no bool or enum, whose
// other bit patterns are no values); its entry takes flags and choices from integer bits.
template <class Parameters>
std::optional<std::pair<Parameters, Bytes>> splitParameters(const Bytes& input) {
  static_assert(std::is_trivially_copyable_v<Parameters>);
  if (input.size() < sizeof(Parameters)) return std::nullopt;
  Parameters parameters;
  std::memcpy(&parameters, input.data(), sizeof parameters);
  return std::pair{parameters, withFreshCrc(Bytes(input.begin() + sizeof(Parameters), input.end()))};
}

template <class Parameters>
Bytes joinParameters(const Parameters& parameters, const Bytes& buffer) {
  Bytes input(sizeof(Parameters));
  std::memcpy(input.data(), &parameters, sizeof parameters);
  input.insert(input.end(), buffer.begin(), buffer.end());
  return input;
}

// The entry of a query asked with a parameter record: `ask` takes the record and the buffer;
// the seeds are every buffer with every record.
template <class Parameters>
FuzzEntry parameterEntry(std::string name, void (*ask)(const Parameters&, const Bytes&),
                         std::vector<Bytes> (*buffers)(), std::vector<Parameters> (*records)()) {
  return {std::move(name),
          [ask](const Bytes& input) {
            if (const auto split = splitParameters<Parameters>(input)) ask(split->first, split->second);
          },
          [buffers, records] {
            std::vector<Bytes> seeds;
            for (const auto& buffer : buffers()) {
              for (const auto& record : records()) seeds.push_back(joinParameters(record, buffer));
            }
            return seeds;
          }};
}

// `rows` rows of `dims` columns: every number of active values per row, both signs, values
// above and below one, and the special values.
Columns sampleColumns(unsigned dims, unsigned rows, unsigned seed);

// The tree that a build of the columns gives.
template <class Shape>
std::unique_ptr<typename Shape::Root> sampleTree(const Columns& columns, bool defaultMode) {
  SpecialCounts counts;
  std::uint64_t bytes = 0;
  std::vector<FPHArray> arrays;
  for (const auto& column : columns) {
    arrays.push_back({column.data(), static_cast<std::int32_t>(column.size()), FPH_dtype::Double});
  }
  return [&]<std::size_t... D>(std::index_sequence<D...>) {
    return core::detail::ShapeBuild<Shape>::build(bytes, counts, defaultMode, {arrays[D]...});
  }(std::make_index_sequence<Shape::kDims>{});
}

// Small buffers of the shape: no rows, a few, a few dozen, in both key modes.
template <class Shape>
std::vector<Bytes> sampleBuffers() {
  std::vector<Bytes> buffers;
  for (unsigned rows : {0u, 6u, 40u}) {
    for (bool defaultMode : {true, false}) {
      const auto columns = sampleColumns(Shape::kDims, rows, rows + Shape::kDims);
      const SpecialCounts counts{1, 2, 3, Shape::kDims == 1 ? 4u : 0u, 5};
      buffers.push_back(core::detail::writeBuffer<Shape>(*sampleTree<Shape>(columns, defaultMode), counts, 0));
    }
  }
  return buffers;
}

// A tree that a reader accepted writes a buffer that reads back into a tree writing the same
// bytes again.
template <class Shape>
void requireStableRewrite(const typename Shape::Root& root, const core::common::KeldrixHeader& header) {
  const SpecialCounts counts{header.pos_inf_count, header.neg_inf_count, header.pos_zero_count, header.neg_zero_count,
                             header.nan_count};
  const Bytes written = core::detail::writeBuffer<Shape>(root, counts, 0);
  std::uint64_t offset = core::common::kHeaderLength;
  const auto again = core::serdes::detail::readWholePayload<Shape>(written, offset);
  if (!again || offset != written.size()) finding("a tree that was read writes a buffer that does not read");
  if (core::detail::writeBuffer<Shape>(*again, counts, 0) != written) finding("a rewritten tree writes other bytes");
}

// A named reader of node records below the header: `level` is the level on its path of the
// record it reads first (kWholePayload for a reader of the whole payload); `read` calls it at
// the offset with an integer argument (a number of active values or a mask, as the reader
// takes) and a recurse flag, and tells whether it gave a node.
struct LevelCall {
  static constexpr int kWholePayload = -1;
  int level;
  bool (*read)(const Bytes& input, std::uint64_t& offset, int argument, bool recurse);
};

// An input of the level readers is a selector byte, then node records from offset 1. The
// selector picks the call (bits 0..2, modulo the number of calls), the recurse flag (bit 3)
// and the integer argument (bits 4..7, as -1 .. 14).
inline void runLevelCall(const std::vector<LevelCall>& calls, const Bytes& input) {
  if (input.empty()) return;
  const auto selector = static_cast<unsigned char>(input[0]);
  const LevelCall& call = calls[(selector & 7u) % calls.size()];
  std::uint64_t offset = 1;
  const bool read = call.read(input, offset, (selector >> 4) - 1, (selector & 8u) != 0);
  // A reader moves the offset past what it read, within the input, and leaves it on failure.
  if (read ? offset <= 1 || offset > input.size() : offset != 1) finding("a level reader moved its offset wrongly");
}

template <class Node>
void appendFirstSubtreeAt(const Node& node, int level, Bytes& out) {
  if (level == 0) return core::serdes::detail::appendSubtree(out, node);
  if constexpr (core::detail::HasChildren<Node>) {
    for (const auto& child : node.children) {
      if (child) return appendFirstSubtreeAt(*child, level - 1, out);
    }
  }
}

// The records of the first subtree at `level` of the path for `active` values (a 1-D tree
// has one path), or the whole payload; empty when the tree has no such node.
template <class Shape>
Bytes subtreeRecords(const typename Shape::Root& root, unsigned active, int level) {
  Bytes out;
  if (level == LevelCall::kWholePayload) {
    core::serdes::detail::appendPayload(out, root);
  } else if constexpr (Shape::kDims == 1) {
    appendFirstSubtreeAt(root, level, out);
  } else {
    for (std::size_t slot = 0; slot < Shape::Root::kSlots && out.empty(); ++slot) {
      const auto mask = core::detail::activeMask(static_cast<std::uint32_t>(slot), Shape::kDims);
      if (root.children[slot] && static_cast<unsigned>(std::popcount(mask)) == active) {
        appendFirstSubtreeAt(*root.children[slot], level, out);
      }
    }
  }
  return out;
}

// Seeds of the level readers: for every call, number of active values and recurse flag, the
// records of a sample tree behind the first selector whose argument the reader accepts.
template <class Shape>
std::vector<Bytes> levelSeeds(const std::vector<LevelCall>& calls) {
  std::set<Bytes> seeds;
  const auto root = sampleTree<Shape>(sampleColumns(Shape::kDims, 40, 7), true);
  for (unsigned index = 0; index < calls.size(); ++index) {
    for (unsigned active = 1; active <= Shape::kDims; ++active) {
      const Bytes records = subtreeRecords<Shape>(*root, active, calls[index].level);
      if (records.empty()) continue;
      for (unsigned recurse = 0; recurse < 2; ++recurse) {
        for (unsigned argument = 0; argument < 16; ++argument) {
          Bytes input{static_cast<char>(index | recurse << 3 | argument << 4)};
          input.insert(input.end(), records.begin(), records.end());
          std::uint64_t offset = 1;
          if (calls[index].read(input, offset, static_cast<int>(argument) - 1, recurse != 0)) {
            seeds.insert(std::move(input));
            break;
          }
        }
      }
    }
  }
  return {seeds.begin(), seeds.end()};
}

// The level readers of a shape: the whole payload, then one record on each level below the
// root record (1-D: of its one path; multi-dimensional: below a root slot with `argument`
// active dimensions) and, with recurse set, its subtree.
template <class Shape>
std::vector<LevelCall> levelCalls() {
  using Root = typename Shape::Root;
  namespace records = core::serdes::detail;
  std::vector<LevelCall> calls{{LevelCall::kWholePayload, [](const Bytes& b, std::uint64_t& o, int, bool) {
                                  return records::readWholePayload<Shape>(b, o) != nullptr;
                                }}};
  if constexpr (Shape::kDims == 1) {
    [&]<unsigned... L>(std::integer_sequence<unsigned, L...>) {
      (calls.push_back({L, [](const Bytes& b, std::uint64_t& o, int, bool r) {
                          using Node = typename core::detail::PathNode<Root, L>::type;
                          return records::readLevel<Node>(b, o, Shape::kPath, L, r) != nullptr;
                        }}),
       ...);
    }(std::make_integer_sequence<unsigned, Shape::kPath.depth>{});
  } else {
    [&]<unsigned... L>(std::integer_sequence<unsigned, L...>) {
      (calls.push_back({L, [](const Bytes& b, std::uint64_t& o, int n, bool r) {
                          using Node = typename core::detail::PathNode<typename Root::Child, L>::type;
                          return records::readTleLevel<Shape, Node>(b, o, n, L, r) != nullptr;
                        }}),
       ...);
    }(std::make_integer_sequence<unsigned, Shape::kPaths[Shape::kDims].depth>{});
  }
  return calls;
}

// The entry of a configuration's level readers.
template <class Shape>
FuzzEntry levelEntry() {
  const auto calls = levelCalls<Shape>();
  return {"levels-" + core::common::configName(Shape::kWire),
          [calls](const Bytes& input) { runLevelCall(calls, input); }, [calls] { return levelSeeds<Shape>(calls); }};
}

}  // namespace keldrix::fuzz
