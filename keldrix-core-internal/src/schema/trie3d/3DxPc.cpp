/*
 * Builds and writes the three-column trie by handing the columns to templates set up for
 * Trie3DxPc. The caller holds the tree, the special-value counts and the running byte total
 * between the two steps, so the counts filled by execCreateAndInsert3D5x6 must go with its tree
 * into execSerialize3D5x6. generate3DxPc takes the columns straight to a buffer.
 */
#include "schema/trie3d/3DxPc.hpp"

#include "api/KeldrixGeneratorRegistry.hpp"
#include "trie/ShapeCode_impl.hpp"

namespace keldrix::core::internal::schema::trie3d {

using core::detail::requireNode;
namespace build = core::detail;

const std::int32_t kCodec3DxPcAnchor = 0;

// Three active values need five slices of 6, or 30 bits, so a 32-bit key is wide enough.
void insertintoTrie3D5x6(TLE3D* root, std::uint32_t key, std::uint32_t index, int mask, std::uint64_t& bytes) {
  build::insertNamedRow<Trie3DxPc>(root, key, index, mask, bytes, "Root is null.");
}

std::unique_ptr<TLE3D> execCreateAndInsert3D5x6(const FPHArray& array1, const FPHArray& array2,
                                                const FPHArray& array3, std::uint64_t& bytes,
                                                std::unique_ptr<SpecialCounts>& counts, bool default_mode) {
  return build::ShapeBuild<Trie3DxPc>::build(bytes, requireNode(counts.get()), default_mode, {array1, array2, array3});
}

std::vector<char> execSerialize3D5x6(TLE3D* root, std::uint64_t& bytes, std::unique_ptr<SpecialCounts>& counts,
                                     bool /*default_mode*/) {
  return build::writeBuffer<Trie3DxPc>(requireNode(root), requireNode(counts.get()), bytes);
}

std::vector<char> generate3DxPc(const FPHArray& array1, const FPHArray& array2, const FPHArray& array3,
                                bool default_mode) {
  return build::ShapeBuild<Trie3DxPc>::generate(default_mode, {array1, array2, array3});
}

namespace {

// Registers wire 0x22 while the library loads.
const bool k3DxPcRegistered = api::registerConfiguration<Trie3DxPc, Generator3DxPc>();

}  // namespace
}  // namespace keldrix::core::internal::schema::trie3d

// Emits the ShapeBuild members for this shape here, where ShapeCode_impl.hpp is included.
template struct keldrix::core::detail::ShapeBuild<keldrix::core::internal::schema::trie3d::Trie3DxPc>;
