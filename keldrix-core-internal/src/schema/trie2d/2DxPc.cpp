/*
 * Builds a trie over two columns and turns it into a buffer, with the work done by templates set
 * up for Trie2DxPc. A caller can go from columns to buffer in one call to generate_2d_866, or
 * build with execCreateAndInsert_2D_20 and pass the same tree and counts to execSerialize_2D_20. A
 * constant initialised at load time ties the shape to its generator.
 */
#include "schema/trie2d/2DxPc.hpp"

#include "api/KeldrixGeneratorRegistry.hpp"
#include "trie/ShapeCode_impl.hpp"

namespace keldrix::core::internal::schema::trie2d {

using core::detail::requireNode;
namespace build = core::detail;

const std::int32_t kCodec2DxPcAnchor = 0;

std::unique_ptr<TLEoption1_2D> CreateParent_TLE2D() { return std::make_unique<TLEoption1_2D>(); }

// With two active values the key is cut from the top: 0xA7DC5 gives slots 167, 55 and 5.
void insertintoTLETrie_2D(TLEoption1_2D* root, std::uint32_t key, std::uint32_t index, int mask,
                          std::uint64_t& bytes) {
  build::insertNamedRow<Trie2DxPc>(root, key, index, mask, bytes, "Root is null in insertintoTLETrie_2D.");
}

std::unique_ptr<TLEoption1_2D> execCreateAndInsert_2D_20(const FPHArray& array1, const FPHArray& array2,
                                                         std::uint64_t& bytes, std::unique_ptr<SpecialCounts>& counts,
                                                         bool default_mode) {
  return build::ShapeBuild<Trie2DxPc>::build(bytes, requireNode(counts.get()), default_mode, {array1, array2});
}

std::vector<char> execSerialize_2D_20(TLEoption1_2D* root, std::uint64_t& bytes,
                                      std::unique_ptr<SpecialCounts>& counts, bool /*default_mode*/) {
  return build::writeBuffer<Trie2DxPc>(requireNode(root), requireNode(counts.get()), bytes);
}

std::vector<char> generate_2d_866(const FPHArray& array1, const FPHArray& array2, bool default_mode) {
  return build::ShapeBuild<Trie2DxPc>::generate(default_mode, {array1, array2});
}

namespace {

// Registers wire 0x12 while the library loads; nothing else refers to this unit.
const bool k2DxPcRegistered = api::registerConfiguration<Trie2DxPc, Generator2DxPc>();

}  // namespace
}  // namespace keldrix::core::internal::schema::trie2d

// Placed at global scope because an explicit instantiation must sit in a namespace that encloses
// its template.
template struct keldrix::core::detail::ShapeBuild<keldrix::core::internal::schema::trie2d::Trie2DxPc>;
