/*
 * Exposes the top-k trie query to Python as three separately registered pieces: a result record, a
 * list class over such records, and the query class. A Python caller constructs the query from a
 * buffer, and `top_k` then hands its answer back through the result classes. Those must be
 * registered before `top_k` is called, because pybind11 looks up a returned C++ type at call time.
 */
#include "TopKBindings.hpp"

#include "BufferBytes.hpp"
#include "ResultLists.hpp"
#include "topk/TopK.hpp"

namespace py = pybind11;
using keldrix::query::topk::TopK;
using keldrix::query::topk::TopKResult;

namespace pykeldrix {

void registerTopKResult(py::module_& module) {
  // Only getters are bound, so assigning to one of these properties from Python raises
  // AttributeError.
  py::class_<TopKResult>(module, "TopKResult")
      .def_property_readonly("lower_bound", &TopKResult::getLowerBound)
      .def_property_readonly("upper_bound", &TopKResult::getUpperBound)
      .def_property_readonly("count", &TopKResult::getCount)
      .def_property_readonly("internal_representation", &TopKResult::getInternalRepresentation);
}

py::object registerTopKResultVector(py::module_& module, const std::string& name) {
  return detail::bindResultList<TopKResult>(module, name);
}

void registerTopK(py::module_& module) {
  py::class_<TopK>(module, "TopK", R"(
    Class to calculate top-k elements from a trie structure where k is the
    percentage of the total elements.
    The trie is expected to be serialized in a specific format. Currently
    supported formats are 1DxT, 1DxF, and 1DxP. The class must be initialized
    with a valid buffer containing the serialized trie data. Unsupported trie
    configurations will throw an error.
    )")
      .def(queryFromBytes<TopK>(), py::arg("buffer"))
      .def("top_k", &TopK::getTopK, py::arg("k"), R"(
    Get the top-k elements from the trie.
    Args:
      k (float): The percentage of the total elements to retrieve as top-k.
    Returns:
      TopKResultVector: A vector containing the top-k elements.)");
}

}  // namespace pykeldrix
