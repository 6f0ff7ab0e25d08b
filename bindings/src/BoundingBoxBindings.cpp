/*
 * Binds the bounding-box query and its box records to Python. One template builds each record by
 * expanding a sequence of side numbers, and the same numbering picks the constructor argument, the
 * property, the flag setter and the flag test of a side. Coordinate boxes hold doubles and end
 * there, while bin-index boxes hold unsigned integers and have match flags added to the class that
 * the template returns.
 */
#include "BoundingBoxBindings.hpp"

#include <array>
#include <cstddef>
#include <utility>

#include "ArrayParameters.hpp"
#include "BufferBytes.hpp"
#include "bounding-box/BoundingBox.hpp"

namespace py = pybind11;
using namespace keldrix::query::bounding_box;

namespace pykeldrix {
namespace {

// The sides of a box in the order of its constructor and properties: side s is the minimum
// (even s) or the maximum (odd s) of axis s / 2.
constexpr std::array<const char*, 6> kSides{"min_x", "max_x", "min_y", "max_y", "min_z", "max_z"};
// Both flag arrays follow kSides index for index: entry 3 of all three concerns the maximum of y.
// A change of order in one has to be made in the others, or a name would act on another side.
constexpr std::array<const char*, 6> kFlagSetters{"x_min_match_flag", "x_max_match_flag", "y_min_match_flag",
                                                  "y_max_match_flag", "z_min_match_flag", "z_max_match_flag"};
constexpr std::array<const char*, 6> kFlags{"is_x_min_match", "is_x_max_match", "is_y_min_match",
                                            "is_y_max_match", "is_z_min_match", "is_z_max_match"};

// Side 5 gives axis 5 / 2 = 2 and is odd, so it is the maximum of z.
constexpr unsigned axisOf(std::size_t side) { return static_cast<unsigned>(side / 2); }
constexpr bool isMinimum(std::size_t side) { return side % 2 == 0; }

// A box record: the empty constructor, the one taking every side, and one read-write
// property per side.
template <class Box, class Value, std::size_t... Side>
py::class_<Box> bindBox(py::module_& module, const char* name, std::index_sequence<Side...>) {
  py::class_<Box> cls(module, name);
  cls.def(py::init<>());
  // PerArray yields Value once per side, so sides 0 to 3 make a constructor of four values named
  // min_x, max_x, min_y and max_y. Names attach by position: Box's own constructor has to take its
  // sides in this order.
  cls.def(py::init<PerArray<Value, Side>...>(), py::arg(kSides[Side])...);
  (cls.def_property(
       kSides[Side],
       [](const Box& box) { return isMinimum(Side) ? box.getMin(axisOf(Side)) : box.getMax(axisOf(Side)); },
       [](Box& box, Value value) {
         isMinimum(Side) ? box.setMin(axisOf(Side), value) : box.setMax(axisOf(Side), value);
       }),
   ...);
  // The returned object refers to the class already placed in the module, so members added through
  // it reach Python.
  return cls;
}

template <class Box, unsigned Dims>
void registerCoordinate(py::module_& module, const char* name) {
  // Two sides per axis: Dims = 2 expands sides 0 to 3 and leaves the z names unused. Dims can be
  // at most 3, as the name arrays have six entries.
  bindBox<Box, double>(module, name, std::make_index_sequence<2 * Dims>{});
}

// A bin-index box adds a setter and a read-only test per side's match flag, then the test of
// all of them.
template <class Box, std::size_t... Side>
void addMatchFlags(py::class_<Box>& cls, std::index_sequence<Side...>) {
  (cls.def(kFlagSetters[Side],
           [](Box& box) { isMinimum(Side) ? box.matchMin(axisOf(Side)) : box.matchMax(axisOf(Side)); }),
   ...);
  (cls.def_property_readonly(
       kFlags[Side],
       [](const Box& box) { return isMinimum(Side) ? box.isMinMatch(axisOf(Side)) : box.isMaxMatch(axisOf(Side)); }),
   ...);
  // This test and the ones per side are read as attributes, whereas the flag setters above are
  // methods called without arguments.
  cls.def_property_readonly("is_perfect_match", &Box::isPerfectMatch);
}

template <class Box, unsigned Dims>
void registerBinIndices(py::module_& module, const char* name) {
  // With unsigned int as the value type, pybind11 refuses a negative number or a float with a
  // TypeError.
  auto cls = bindBox<Box, unsigned int>(module, name, std::make_index_sequence<2 * Dims>{});
  addMatchFlags(cls, std::make_index_sequence<2 * Dims>{});
}

}  // namespace

// The two getCounts overloads get separate Python names, so each accepts one record type. pybind11
// looks the record types up when a call converts its arguments, so they may be registered after
// this class but before the first call.
void registerBoundingBox(py::module_& module) {
  // The buffer is passed by position only.
  py::class_<BoundingBox>(module, "BoundingBox", R"(
        Represents a bounding box query for a histogram.
        The bounding box is defined by the minimum and maximum coordinates for each
        dimension. This class is used to query the histogram for data points that
        fall within the specified bounding box.
        The bounding box is constructed from a serialized histogram buffer.
    )")
      .def(queryFromBytes<BoundingBox>())
      .def("get_counts", py::overload_cast<BoundingBoxCoordinate2D>(&BoundingBox::getCounts, py::const_),
           py::arg("box"))
      .def("get_counts_3d", py::overload_cast<BoundingBoxCoordinate3D>(&BoundingBox::getCounts, py::const_),
           py::arg("box"));
}

void registerBoundingBoxCoordinate2D(py::module_& module) {
  registerCoordinate<BoundingBoxCoordinate2D, 2>(module, "BoundingBoxCoordinate2D");
}

void registerBoundingBoxBinIndices2D(py::module_& module) {
  registerBinIndices<BoundingBoxBinIndices2D, 2>(module, "BoundingBoxBinIndices2D");
}

void registerBoundingBoxCoordinate3D(py::module_& module) {
  registerCoordinate<BoundingBoxCoordinate3D, 3>(module, "BoundingBoxCoordinate3D");
}

// Three axes expand sides 0 to 5, the whole of each name array.
void registerBoundingBoxBinIndices3D(py::module_& module) {
  registerBinIndices<BoundingBoxBinIndices3D, 3>(module, "BoundingBoxBinIndices3D");
}

}  // namespace pykeldrix
