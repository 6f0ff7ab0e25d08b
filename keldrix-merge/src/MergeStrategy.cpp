/*
 * Turns a MergeConfig value into a strategy object by indexing a compile-time table of maker
 * functions. The strategy then runs StrategyFor::merge, which calls mergeHeaders before streaming
 * the payloads and add_EOF after them. The table holds functions, not objects, so each create call
 * hands the caller a new strategy.
 */
#include "MergeStrategy.hpp"

#include <array>
#include <stdexcept>

#include "detail/MergeBuffers.hpp"
#include "dim1/Merge1D.hpp"
#include "dim2/Merge2D.hpp"
#include "dim3/Merge3D.hpp"
#include "dim4/Merge4D.hpp"
#include "trie/ConfigTable.hpp"
#include "trie/RecordBlocks.hpp"

namespace keldrix::merge {
namespace {

// Returns the base pointer so that every instantiation has the same function type and fits in one
// std::array.
template <class Strategy>
std::unique_ptr<MergeStrategy> make() {
  return std::make_unique<Strategy>();
}

template <class... Shapes>
constexpr auto strategiesOf(core::detail::ConfigRows<Shapes...>) {
  return std::array{&make<typename detail::NamedStrategy<Shapes>::type>...};
}

// In the order of the configuration table, which MergeConfig follows. A configuration whose
// strategy no merge unit instantiates has it instantiated here.
constexpr auto kStrategies = strategiesOf(core::detail::ReadableConfigs{});

}  // namespace

core::common::KeldrixHeader MergeStrategy::mergeHeaders(core::common::KeldrixHeader& first,
                                                        const core::common::KeldrixHeader& second) {
  // Sums into a copy, since addCounts can throw on a later counter after earlier ones are added;
  // first is assigned only once all six fit.
  auto merged = first;
  merged.header_length = core::common::kHeaderLength;
  merged.trie_count = detail::addCounts(first.trie_count, second.trie_count);
  merged.pos_inf_count = detail::addCounts(first.pos_inf_count, second.pos_inf_count);
  merged.neg_inf_count = detail::addCounts(first.neg_inf_count, second.neg_inf_count);
  merged.pos_zero_count = detail::addCounts(first.pos_zero_count, second.pos_zero_count);
  merged.neg_zero_count = detail::addCounts(first.neg_zero_count, second.neg_zero_count);
  merged.nan_count = detail::addCounts(first.nan_count, second.nan_count);
  first = merged;
  return merged;
}

void MergeStrategy::add_EOF(std::vector<char>& out) { core::serdes::appendEndMarker(out); }

void MergeStrategy::saveMergedBinaryFile_buffer(const std::vector<char>& buffer, const std::string& path) {
  detail::writeMergedFile(buffer, path);
}

std::unique_ptr<MergeStrategy> MergeFactory::create(MergeConfig config) {
  const auto index = static_cast<std::size_t>(config);
  // A negative value would cast to a huge index, so this one bound covers both ends.
  if (index >= kStrategies.size()) throw std::runtime_error("Unsupported config");
  return kStrategies[index]();
}

}  // namespace keldrix::merge
