#pragma once

// The populated bins of one buffer as an Arrow table, one row per bin in the records' order:
// for each axis in the order x, y, z, w the float64 columns "<axis>-min" and "<axis>-max" of its
// lower and upper bounds, then the bins' counts as the uint32 column "counts". The fields are
// nullable, but no value is ever null; the schema carries no metadata.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <arrow/array/builder_primitive.h>
#include <arrow/status.h>
#include <arrow/table.h>

#include "bin-boundary/BinBoundaryRecords.hpp"

namespace keldrix::xport::core {

// Throws std::runtime_error "<context>: <status text>" for a status that is not OK.
void checkArrowStatus(const arrow::Status& status, const std::string& context);

namespace detail {

// One field of each record in turn, read through an accessor: what a builder's bulk append
// iterates over, so that a column is copied without an intermediate vector.
template <class RecordIterator, class Accessor>
struct FieldIterator {
  using iterator_category = std::forward_iterator_tag;
  using value_type = std::remove_cvref_t<std::invoke_result_t<const Accessor&, decltype(*RecordIterator{})>>;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = value_type;

  RecordIterator record;
  const Accessor* accessor;

  value_type operator*() const { return std::invoke(*accessor, *record); }
  FieldIterator& operator++() {
    ++record;
    return *this;
  }
  FieldIterator operator++(int) {
    FieldIterator was = *this;
    ++record;
    return was;
  }
  bool operator==(const FieldIterator& other) const { return record == other.record; }
};

// Finishes the filled builders into the table's columns, axis by axis; a failure is logged and
// thrown as "Failed to build <column>: <status text>".
std::shared_ptr<arrow::Table> finishTable(std::span<arrow::DoubleBuilder> mins, std::span<arrow::DoubleBuilder> maxs,
                                          arrow::UInt32Builder& counts);

}  // namespace detail

// The table of a sized range of records with one to four axes: `count` reads a record's count,
// the two tuples its lower and upper bounds in axis order (member function pointers or other
// callables).
template <class Records, class CountAccessor, class... LowerAccessors, class... UpperAccessors>
std::shared_ptr<arrow::Table> arrowTableBuilder(const Records& records, CountAccessor count,
                                                const std::tuple<LowerAccessors...>& lowers,
                                                const std::tuple<UpperAccessors...>& uppers) {
  constexpr std::size_t axes = sizeof...(LowerAccessors);
  static_assert(axes == sizeof...(UpperAccessors), "every axis needs a lower and an upper bound");
  static_assert(axes >= 1 && axes <= 4, "a table has one to four axes");

  const auto rows = static_cast<std::int64_t>(std::size(records));
  std::array<arrow::DoubleBuilder, axes> mins;
  std::array<arrow::DoubleBuilder, axes> maxs;
  arrow::UInt32Builder counts;
  for (std::size_t axis = 0; axis < axes; ++axis) {
    checkArrowStatus(mins[axis].Reserve(rows), "Reserve mins");
    checkArrowStatus(maxs[axis].Reserve(rows), "Reserve maxs");
  }
  checkArrowStatus(counts.Reserve(rows), "Reserve counts");

  // hot: each column is filled in one bulk append through a projection of the records, which
  // marks the whole column valid at once; per value it is a load and a store.
  auto fill = [&records]<class Accessor>(auto& builder, const Accessor& accessor, const char* context) {
    using Field = detail::FieldIterator<decltype(std::begin(records)), Accessor>;
    checkArrowStatus(builder.AppendValues(Field{std::begin(records), &accessor}, Field{std::end(records), &accessor}),
                     context);
  };
  [&]<std::size_t... axis>(std::index_sequence<axis...>) {
    (fill(mins[axis], std::get<axis>(lowers), "Append min"), ...);
    (fill(maxs[axis], std::get<axis>(uppers), "Append max"), ...);
  }
  (std::index_sequence_for<LowerAccessors...>{});
  fill(counts, count, "Append count");
  return detail::finishTable(mins, maxs, counts);
}

std::shared_ptr<arrow::Table> toArrowTable(const std::vector<query::bin_boundary::BinBoundary1D>& bins);
std::shared_ptr<arrow::Table> toArrowTable(const std::vector<query::bin_boundary::BinBoundary2D>& bins);
std::shared_ptr<arrow::Table> toArrowTable(const std::vector<query::bin_boundary::BinBoundary3D>& bins);
std::shared_ptr<arrow::Table> toArrowTable(const std::vector<query::bin_boundary::BinBoundary4D>& bins);

}  // namespace keldrix::xport::core
