/*
 * Builds and writes the four-column trie through templates set up for Trie4DxPc. Columns become a
 * tree plus special-value counts, and these two together become the buffer; generate_4DxPc runs
 * the whole way in one call. The load-time constant makes the same generator reachable by its wire
 * value.
 */
#include "schema/trie4d/4DxPc.hpp"

#include "api/KeldrixGeneratorRegistry.hpp"
#include "trie/ShapeCode_impl.hpp"

namespace keldrix::core::internal::schema::trie4d {

using core::detail::requireNode;
namespace build = core::detail;

std::unique_ptr<TLE_4D_5x8> CreateParentNode_TLE4D_5x8() { return std::make_unique<TLE_4D_5x8>(); }

// The key is 64 bits wide because four active values need 40: 0x1122334455 with mask 15 takes
// slots 0x11, 0x22, 0x33, 0x44 and 0x55.
void insertintoTrie_4D_5x8(TLE_4D_5x8* root, std::uint64_t key, std::uint32_t index, int mask, std::uint64_t& bytes) {
  build::insertNamedRow<Trie4DxPc>(root, key, index, mask, bytes, "Error: Root is null.");
}

// `bytes` is added to, not reset: starting from 49664, a single row with one active value ends at
// 2 * 49664 + 2 * 3104, for the root and two 256-way nodes.
std::unique_ptr<TLE_4D_5x8> execCreateAndInsert_4D_5x8(const FPHArray& array1, const FPHArray& array2,
                                                       const FPHArray& array3, const FPHArray& array4,
                                                       std::uint64_t& bytes, std::unique_ptr<SpecialCounts>& counts,
                                                       bool default_mode) {
  return build::ShapeBuild<Trie4DxPc>::build(bytes, requireNode(counts.get()), default_mode,
                                             {array1, array2, array3, array4});
}

std::vector<char> execSerialize_4D_5x8(TLE_4D_5x8* root, std::uint64_t& bytes, std::unique_ptr<SpecialCounts>& counts,
                                       bool /*default_mode*/) {
  return build::writeBuffer<Trie4DxPc>(requireNode(root), requireNode(counts.get()), bytes);
}

std::vector<char> generate_4DxPc(const FPHArray& array1, const FPHArray& array2, const FPHArray& array3,
                                 const FPHArray& array4, bool default_mode) {
  return build::ShapeBuild<Trie4DxPc>::generate(default_mode, {array1, array2, array3, array4});
}

namespace {

// Registers wire 0x32 while the library loads.
const bool k4DxPcRegistered = api::registerConfiguration<Trie4DxPc, Generator4DxPc>();

}  // namespace
}  // namespace keldrix::core::internal::schema::trie4d

template struct keldrix::core::detail::ShapeBuild<keldrix::core::internal::schema::trie4d::Trie4DxPc>;
