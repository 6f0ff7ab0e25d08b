// The result lists used from Python while they change. Records and iterators taken from a list
// must never point into storage that a later change released: under AddressSanitizer a read
// through such a pointer stops the test program. Each case is a Python script run against a
// fresh list of TopKResult records whose counts are 0, 1, 2, ...

#include <gtest/gtest.h>
#include <pybind11/eval.h>
#include <pybind11/pybind11.h>

#include <ostream>
#include <string>
#include <vector>

#include "ResultLists.hpp"
#include "TopKBindings.hpp"

namespace py = pybind11;
using keldrix::query::topk::TopKResult;

namespace {

// The module holding the record and list classes, registered once.
py::module_ listModule() {
  // pybind11 refuses to register a C++ type twice, so the module is made on the first call and
  // shared by the later ones. It is held by a pointer that is never deleted: a static object would
  // drop its Python reference at program exit, after the test environment has stopped the
  // interpreter.
  static py::module_* module = [] {
    auto* made = new py::module_(py::reinterpret_steal<py::module_>(PyModule_New("lists")));
    pykeldrix::registerTopKResult(*made);
    pykeldrix::registerTopKResultVector(*made, "TopKResultVector");
    return made;
  }();
  return *module;
}

// Record i is built from i, i + 0.5, i and 100 + i, so its fields can be told apart: for record 1
// a script expects count 1, lower bound 1.0 and internal representation 101.
py::object recordList(unsigned size) {
  // Called for its effect alone: the cast below needs the classes to be registered.
  listModule();
  std::vector<TopKResult> records;
  for (unsigned i = 0; i < size; ++i) records.emplace_back(i, i + 0.5, i, 100 + i);
  // Passing an rvalue lets pybind11 move the vector into the Python object, which must not refer
  // to a local that ends here.
  return py::cast(std::move(records));
}

struct Script {
  // Becomes part of the test's name, so it must be unique and hold only letters and digits.
  const char* name;
  const char* code;  // runs with `lst` (a list of 4 records) and `TopKResultVector`
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(const Script& script, std::ostream* out) { *out << script.name; }

class ResultListWhileChanging : public testing::TestWithParam<Script> {};

TEST_P(ResultListWhileChanging, ReadsOnlyLiveRecords) {
  // The one dictionary serves as globals and locals, so a function defined in a script, such as
  // `items`, can see `lst`. It also holds the only reference to the list, so `del lst` in a script
  // really releases it.
  py::dict scope;
  scope["lst"] = recordList(4);
  scope["TopKResultVector"] = listModule().attr("TopKResultVector");
  // Takes a list or an iterator; an iterator is used up by the call.
  scope["counts"] = py::eval("lambda records: [r.count for r in records]");
  try {
    py::exec(GetParam().code, scope);
  } catch (py::error_already_set& error) {
    FAIL() << error.what();
  }
}

// The runs of 1000 additions force the storage to be reallocated, which would expose a record
// still pointing into it. In `AppendingWhileIterating`, records 0 and 1 are appended after the
// first two steps, so six are seen. In `SliceAssignmentFromItself`, copying in place from front to
// back would give 0, 1, 1, 0, so the source has to be read in full first.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResultListWhileChanging,
    testing::Values(
        Script{"IndexedRecordOutlivesGrowth",
               "r = lst[1]\n"
               "for _ in range(1000): lst.append(lst[0])\n"
               "assert (r.count, r.lower_bound, r.internal_representation) == (1, 1.0, 101)\n"},
        Script{"IndexedRecordOutlivesDeletionAndTheList",
               "r, s = lst[2], lst[-1]\n"
               "del lst[0:3]\n"
               "lst.clear()\n"
               "del lst\n"
               "assert (r.count, s.count) == (2, 3)\n"},
        Script{"IteratedRecordOutlivesInsert",
               "records = list(lst)\n"
               "for _ in range(1000): lst.insert(0, records[0])\n"
               "assert counts(records) == [0, 1, 2, 3]\n"},
        Script{"PoppedRecordOwnsItsValues",
               "r = lst.pop()\n"
               "q = lst.pop(0)\n"
               "lst.extend([q] * 1000)\n"
               "assert (r.count, q.count) == (3, 0)\n"},
        Script{"IteratorSeesGrowth",
               "it = iter(lst)\n"
               "assert next(it).count == 0\n"
               "lst.extend(TopKResultVector(lst))\n"
               "assert counts(it) == [1, 2, 3, 0, 1, 2, 3]\n"},
        Script{"IteratorStopsAtShrinking",
               "it = iter(lst)\n"
               "next(it); next(it)\n"
               "del lst[1:]\n"
               "assert list(it) == []\n"},
        Script{"IteratorKeepsTheListAlive",
               "it = iter(lst)\n"
               "del lst\n"
               "assert counts(it) == [0, 1, 2, 3]\n"},
        Script{"AppendingWhileIterating",
               "seen = []\n"
               "for r in lst:\n"
               "    seen.append(r.count)\n"
               "    if len(seen) <= 2: lst.append(r)\n"
               "assert seen == [0, 1, 2, 3, 0, 1]\n"},
        Script{"FailedExtendLeavesTheListAndItsRecords",
               "r = lst[0]\n"
               "try:\n"
               "    lst.extend([lst[1]] * 1000 + [1])\n"
               "    raise AssertionError('extend took an int')\n"
               "except RuntimeError:\n"
               "    pass\n"
               "assert counts(lst) == [0, 1, 2, 3] and r.count == 0\n"},
        Script{"FailedIterableReadLeavesTheList",
               "def items():\n"
               "    yield lst[0]\n"
               "    raise KeyError('stop')\n"
               "try:\n"
               "    lst.extend(items())\n"
               "except KeyError:\n"
               "    pass\n"
               "assert counts(lst) == [0, 1, 2, 3]\n"},
        Script{"ExtendByItself",
               "lst.extend(lst)\n"
               "assert counts(lst) == [0, 1, 2, 3, 0, 1, 2, 3]\n"},
        Script{"SliceAssignmentFromItself",
               "lst[::-1] = lst\n"
               "assert counts(lst) == [3, 2, 1, 0]\n"}),
    [](const testing::TestParamInfo<Script>& info) { return std::string(info.param.name); });

}  // namespace
