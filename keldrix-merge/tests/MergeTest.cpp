// The merge of two buffers is the buffer of their rows concatenated, byte for byte, for every
// readable configuration and element type.

#include <gtest/gtest.h>

#include "MergeTestSupport.hpp"

namespace {

using keldrix::merge::mergeKeldrix;
using keldrix::test::build;
using keldrix::test::configName;
using keldrix::test::Draw;
using keldrix::test::drawRows;
using keldrix::test::forEachConfigAndType;
using keldrix::test::Rows;

// One generator runs through all configurations and types, so each combination gets different
// rows, while the fixed seed repeats them on the next run.
TEST(Merge, EqualsTheBuildOfTheConcatenatedRows) {
  std::mt19937_64 random(7);
  forEachConfigAndType([&]<class Shape, class T>() {
    const unsigned dims = Shape::kDims;
    const auto some = drawRows<T>(random, dims, 300);
    const auto other = drawRows<T>(random, dims, 200);
    // Zero rows still give one empty column per dimension, so a valid buffer can be built. Merging
    // with it must return the other buffer's content unchanged.
    const auto none = drawRows<T>(random, dims, 0);
    const auto specials = drawRows<T>(random, dims, 40, Draw::SpecialsOnly);
    // The pairs cover both argument orders, a buffer with itself, an empty side or two, and rows
    // made up of special values only.
    const std::pair<Rows<T>, Rows<T>> cases[] = {
        {some, other}, {other, some}, {some, some}, {some, none}, {none, other},
        {none, none},  {specials, some}, {specials, specials},
    };
    for (const auto& [first, second] : cases) {
      EXPECT_EQ(mergeKeldrix(build<Shape>(first), build<Shape>(second)), build<Shape>(first + second))
          << configName<Shape>() << " with " << sizeof(T) << "-byte elements, " << first.size() << " + "
          << second.size() << " rows";
    }
  });
}

// A merge result must itself be valid input, in either position. With 120, 80 and 100 rows, both
// chains must equal a single build of 300 rows.
TEST(Merge, MergedBuffersMergeAgain) {
  std::mt19937_64 random(11);
  forEachConfigAndType([&]<class Shape, class T>() {
    const unsigned dims = Shape::kDims;
    const auto a = drawRows<T>(random, dims, 120);
    const auto b = drawRows<T>(random, dims, 80);
    const auto c = drawRows<T>(random, dims, 100);
    const auto ab = mergeKeldrix(build<Shape>(a), build<Shape>(b));
    EXPECT_EQ(mergeKeldrix(ab, build<Shape>(c)), build<Shape>(a + b + c)) << configName<Shape>();
    // The expected rows follow the argument order, so c comes first here.
    EXPECT_EQ(mergeKeldrix(build<Shape>(c), ab), build<Shape>(c + a + b)) << configName<Shape>();
  });
}

// A buffer merged with itself has every count and counter doubled: the buffer of its rows
// twice over, also in the header.
TEST(Merge, SelfMergeDoublesEveryCountAndCounter) {
  std::mt19937_64 random(3);
  keldrix::core::detail::forEachConfigRow(keldrix::core::detail::ReadableConfigs{}, [&]<class Shape>() {
    const auto rows = drawRows<double>(random, Shape::kDims, 150);
    const auto buffer = build<Shape>(rows);
    // The same vector is passed as both arguments, so the two inputs share their storage during
    // the merge.
    const auto merged = mergeKeldrix(buffer, buffer);
    EXPECT_EQ(merged, build<Shape>(rows + rows)) << configName<Shape>();
    const auto once = keldrix::core::common::deserializeHeader(buffer);
    const auto twice = keldrix::core::common::deserializeHeader(merged);
    // These tie the counters to the input header itself. The byte comparison above only ties them
    // to a second build.
    EXPECT_EQ(twice.nan_count, 2 * once.nan_count);
    EXPECT_EQ(twice.pos_inf_count, 2 * once.pos_inf_count);
    EXPECT_EQ(twice.neg_zero_count, 2 * once.neg_zero_count);
    EXPECT_EQ(twice.payload_length, merged.size() - 49);
  });
}

}  // namespace
