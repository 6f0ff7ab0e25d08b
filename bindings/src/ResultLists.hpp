#pragma once

// The result lists of the 1-D queries, MinMaxResultVector and TopKResultVector: Python
// classes holding a std::vector of records by value, with the list protocol of the binding
// library's vector binding (same members, argument names and docstrings). They differ from
// it where it is unsafe while a list changes: a record read from a list (by index, by
// iteration or by pop) is a copy of its own, an iterator compares its position with the
// list's current size at every step, extend changes the list only once every item has
// converted, and a list given to its own extend or slice assignment is read before it is
// changed. No Python object ever points into storage that append, insert, del or extend
// releases.

#include <pybind11/pybind11.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "OverloadErrors.hpp"
#include "minmax/MinMax.hpp"
#include "topk/TopK.hpp"

// The lists are bound classes, never converted to Python lists.
PYBIND11_MAKE_OPAQUE(std::vector<keldrix::query::minmax::MinMaxResult>)
PYBIND11_MAKE_OPAQUE(std::vector<keldrix::query::topk::TopKResult>)

namespace pykeldrix::detail {

// An iterator's position in a list, at its end whenever it reaches the list's current size.
template <class Record>
struct ListPosition {
  struct End {};

  const std::vector<Record>* list;  // kept alive by the Python iterator
  std::size_t index;

  Record operator*() const { return (*list)[index]; }
  ListPosition& operator++() {
    ++index;
    return *this;
  }
  bool operator==(End) const { return index >= list->size(); }
};

// Python's index `i` into a list of `size` records (negative counts from the end); IndexError
// outside [0, size), or outside [0, size] when `size` itself is allowed (insert).
inline std::size_t wrapIndex(std::ptrdiff_t i, std::size_t size, bool endAllowed = false) {
  const auto count = static_cast<std::ptrdiff_t>(size);
  if (i < 0) i += count;
  if (i < 0 || i > count || (i == count && !endAllowed)) throw pybind11::index_error();
  return static_cast<std::size_t>(i);
}

// The indexes a slice selects in a list of `size` records, in the slice's order. A negative
// step is held as its unsigned wrap-around, so `start + k * step` walks down.
struct SliceSpan {
  std::size_t start = 0;
  std::size_t step = 0;
  std::size_t length = 0;

  SliceSpan(const pybind11::slice& slice, std::size_t size) {
    std::size_t stop = 0;
    if (!slice.compute(size, &start, &stop, &step, &length)) throw pybind11::error_already_set();
  }
  std::size_t operator[](std::size_t k) const { return start + k * step; }
};

// The records an iterable yields, converted all before any list changes.
template <class Record>
std::vector<Record> recordsOf(const pybind11::iterable& items) {
  std::vector<Record> records;
  records.reserve(pybind11::len_hint(items));
  for (pybind11::handle item : items) records.push_back(item.cast<Record>());
  return records;
}

// Binds the list class over `Record` records under `name`, with the members, argument names and
// docstrings of the binding library's vector binding, in its order.
template <class Record>
pybind11::class_<std::vector<Record>> bindResultList(pybind11::handle scope, const std::string& name) {
  namespace py = pybind11;
  using List = std::vector<Record>;
  using Position = ListPosition<Record>;

  py::class_<List> cls(scope, name.c_str());
  cls.def(py::init<>());
  cls.def(py::init<const List&>(), "Copy constructor");
  cls.def("append", [](List& list, const Record& x) { list.push_back(x); }, py::arg("x"),
          "Add an item to the end of the list");
  cls.def(py::init([](const py::iterable& items) { return recordsOf<Record>(items); }));
  cls.def("clear", [](List& list) { list.clear(); }, "Clear the contents");
  cls.def(
      "extend",
      [](List& list, const List& other) {
        // `other` may be `list` itself: index it, never hold its iterators across a growth.
        const std::size_t count = other.size();
        list.reserve(list.size() + count);
        for (std::size_t i = 0; i < count; ++i) list.push_back(other[i]);
      },
      py::arg("L"), "Extend the list by appending all the items in the given list");
  cls.def(
      "extend",
      [](List& list, const py::iterable& items) {
        const List records = recordsOf<Record>(items);
        list.insert(list.end(), records.begin(), records.end());
      },
      py::arg("L"), "Extend the list by appending all the items in the given list");
  cls.def(
      "insert",
      [](List& list, std::ptrdiff_t i, const Record& x) {
        const std::size_t at = wrapIndex(i, list.size(), true);
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), x);
      },
      py::arg("i"), py::arg("x"), "Insert an item at a given position.");
  cls.def(
      "pop",
      [](List& list) {
        if (list.empty()) throw py::index_error();
        Record last = list.back();
        list.pop_back();
        return last;
      },
      "Remove and return the last item");
  cls.def(
      "pop",
      [](List& list, std::ptrdiff_t i) {
        const std::size_t at = wrapIndex(i, list.size());
        Record taken = list[at];
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
        return taken;
      },
      py::arg("i"), "Remove and return the item at index ``i``");
  cls.def("__setitem__",
          [](List& list, std::ptrdiff_t i, const Record& x) { list[wrapIndex(i, list.size())] = x; });
  cls.def(
      "__getitem__",
      [](const List& list, const py::slice& slice) {
        const SliceSpan span(slice, list.size());
        List selected;
        selected.reserve(span.length);
        for (std::size_t k = 0; k < span.length; ++k) selected.push_back(list[span[k]]);
        return selected;
      },
      py::arg("s"), "Retrieve list elements using a slice object");
  cls.def(
      "__setitem__",
      [](List& list, const py::slice& slice, const List& value) {
        const SliceSpan span(slice, list.size());
        if (span.length != value.size()) {
          throw std::runtime_error("Left and right hand size of slice assignment have different sizes!");
        }
        // `value` may be `list` itself (x[::-1] = x): read it whole before writing.
        const List source = value;
        for (std::size_t k = 0; k < span.length; ++k) list[span[k]] = source[k];
      },
      "Assign list elements using a slice object");
  cls.def(
      "__delitem__",
      [](List& list, std::ptrdiff_t i) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(wrapIndex(i, list.size())));
      },
      "Delete the list elements at index ``i``");
  cls.def(
      "__delitem__",
      [](List& list, const py::slice& slice) {
        const SliceSpan span(slice, list.size());
        std::vector<bool> removed(list.size());
        for (std::size_t k = 0; k < span.length; ++k) removed[span[k]] = true;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
          if (removed[i]) continue;
          if (kept != i) list[kept] = std::move(list[i]);
          ++kept;
        }
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.end());
      },
      "Delete list elements using a slice object");
  cls.def("__getitem__", [](const List& list, std::ptrdiff_t i) { return list[wrapIndex(i, list.size())]; });
  cls.def(
      "__iter__",
      [](const List& list) {
        auto iterator = py::make_iterator<py::return_value_policy::move>(Position{&list, 0}, typename Position::End{});
        // pybind11 makes the iterator type at the first iteration, after the module's walk:
        // its methods get their guards and short refusals then.
        static bool shortened = false;
        if (!std::exchange(shortened, true)) shortenClassOverloadErrors(py::type::handle_of(iterator));
        return iterator;
      },
      py::keep_alive<0, 1>());
  cls.def("__bool__", [](const List& list) { return !list.empty(); }, "Check whether the list is nonempty");
  cls.def("__len__", [](const List& list) { return list.size(); });
  return cls;
}

}  // namespace pykeldrix::detail
