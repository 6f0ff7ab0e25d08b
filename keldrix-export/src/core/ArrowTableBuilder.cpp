/*
 * Turns vectors of bin records into Arrow tables. Each toArrowTable overload only names the
 * accessors of its record type; arrowTableBuilder reserves and fills one builder per column
 * through them, and finishTable then turns the builders into named columns. Accessors and column
 * names are matched by position alone.
 */
#include "core/ArrowTableBuilder.hpp"

#include <stdexcept>

#include <arrow/type.h>

#include "ExportLogger.hpp"

namespace keldrix::xport::core {

using query::bin_boundary::BinBoundary1D;
using query::bin_boundary::BinBoundary2D;
using query::bin_boundary::BinBoundary3D;
using query::bin_boundary::BinBoundary4D;

void checkArrowStatus(const arrow::Status& status, const std::string& context) {
  // The context is the only hint at which step failed, so callers pass a different one for each
  // kind of reserve or append.
  if (!status.ok()) throw std::runtime_error(context + ": " + status.ToString());
}

namespace detail {
namespace {

// Finishes one builder into the column `name` of the given type.
void finishColumn(arrow::ArrayBuilder& builder, const std::string& name, const std::shared_ptr<arrow::DataType>& type,
                  arrow::FieldVector& fields, arrow::ArrayVector& columns) {
  std::shared_ptr<arrow::Array> column;
  // The result is checked before anything is pushed, so a failed column leaves `fields` and
  // `columns` equally long.
  if (const auto finished = builder.Finish(&column); !finished.ok()) {
    KELDRIX_EXPORT_LOG(Error, "Failed to build {}: {}", name, finished.ToString());
    throw std::runtime_error("Failed to build " + name + ": " + finished.ToString());
  }
  fields.push_back(arrow::field(name, type));
  columns.push_back(std::move(column));
}

}  // namespace

// Expects `mins` and `maxs` to have the same length, at most four, since one index walks both
// spans and the letters. Finishing hands over the builders' contents, so they are spent
// afterwards.
std::shared_ptr<arrow::Table> finishTable(std::span<arrow::DoubleBuilder> mins, std::span<arrow::DoubleBuilder> maxs,
                                          arrow::UInt32Builder& counts) {
  static constexpr char kAxisLetters[] = "xyzw";
  arrow::FieldVector fields;
  arrow::ArrayVector columns;
  // Two bounds per axis plus the counts: a 2D table has 2 * 2 + 1 = 5 columns.
  fields.reserve(2 * mins.size() + 1);
  columns.reserve(2 * mins.size() + 1);
  for (std::size_t axis = 0; axis < mins.size(); ++axis) {
    // Axis 1, for example, gives the letter "y" and so the columns "y-min" and "y-max".
    const std::string letter(1, kAxisLetters[axis]);
    finishColumn(mins[axis], letter + "-min", arrow::float64(), fields, columns);
    finishColumn(maxs[axis], letter + "-max", arrow::float64(), fields, columns);
  }
  finishColumn(counts, "counts", arrow::uint32(), fields, columns);
  // With no row count passed, Arrow takes it from the first column, which exists even for an empty
  // bin list.
  return arrow::Table::Make(arrow::schema(std::move(fields)), columns);
}

}  // namespace detail

std::shared_ptr<arrow::Table> toArrowTable(const std::vector<BinBoundary1D>& bins) {
  return arrowTableBuilder(bins, &BinBoundary1D::getCount, std::tuple{&BinBoundary1D::getLowerBound},
                           std::tuple{&BinBoundary1D::getUpperBound});
}

std::shared_ptr<arrow::Table> toArrowTable(const std::vector<BinBoundary2D>& bins) {
  return arrowTableBuilder(bins, &BinBoundary2D::getCount,
                           std::tuple{&BinBoundary2D::getLowerBoundX, &BinBoundary2D::getLowerBoundY},
                           std::tuple{&BinBoundary2D::getUpperBoundX, &BinBoundary2D::getUpperBoundY});
}

std::shared_ptr<arrow::Table> toArrowTable(const std::vector<BinBoundary3D>& bins) {
  return arrowTableBuilder(
      bins, &BinBoundary3D::getCount,
      std::tuple{&BinBoundary3D::getLowerBoundX, &BinBoundary3D::getLowerBoundY, &BinBoundary3D::getLowerBoundZ},
      std::tuple{&BinBoundary3D::getUpperBoundX, &BinBoundary3D::getUpperBoundY, &BinBoundary3D::getUpperBoundZ});
}

// Both tuples must list the axes as x, y, z, w. Swapping two accessors would still compile, but
// would put bounds under the wrong column name.
std::shared_ptr<arrow::Table> toArrowTable(const std::vector<BinBoundary4D>& bins) {
  return arrowTableBuilder(bins, &BinBoundary4D::getCount,
                           std::tuple{&BinBoundary4D::getLowerBoundX, &BinBoundary4D::getLowerBoundY,
                                      &BinBoundary4D::getLowerBoundZ, &BinBoundary4D::getLowerBoundW},
                           std::tuple{&BinBoundary4D::getUpperBoundX, &BinBoundary4D::getUpperBoundY,
                                      &BinBoundary4D::getUpperBoundZ, &BinBoundary4D::getUpperBoundW});
}

}  // namespace keldrix::xport::core
