// Runs the build-result path of the generate functions inside an embedded interpreter, with
// builds that report a stop at the size cap the way a real one does (a real stop needs about
// 1 GiB of nodes).

#include <gtest/gtest.h>
#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "BufferBytes.hpp"

namespace py = pybind11;

namespace {

std::vector<char> buildStoppingAtRow(std::int32_t row) {
  keldrix::core::SizeCapWatch::notifyStop(row);
  return {'K', 'E', 'L', 'D'};
}

std::vector<char> completeBuild() { return {'o', 'k'}; }

class BuildResult : public testing::Test {
 protected:
  // Runs `body` under the warning filter `action` and returns the warnings it recorded.
  template <class Body>
  static py::list withWarnings(const char* action, Body body) {
    auto warnings = py::module_::import("warnings");
    auto scope = warnings.attr("catch_warnings")(py::arg("record") = true);
    py::list caught = scope.attr("__enter__")();
    warnings.attr("simplefilter")(action);
    try {
      body();
    } catch (...) {
      scope.attr("__exit__")(py::none(), py::none(), py::none());
      throw;
    }
    scope.attr("__exit__")(py::none(), py::none(), py::none());
    return caught;
  }
};

TEST_F(BuildResult, StopAtTheSizeCapReturnsTheBufferAndWarnsWithTheRow) {
  py::bytes result;
  const auto caught =
      withWarnings("always", [&] { result = pykeldrix::runBuild([] { return buildStoppingAtRow(41); }); });
  EXPECT_EQ(std::string(result), "KELD");
  ASSERT_EQ(caught.size(), 1u);
  EXPECT_EQ(caught[0].attr("category").ptr(), PyExc_RuntimeWarning);
  EXPECT_EQ(py::str(caught[0].attr("message")).cast<std::string>(),
            "Input truncated at row 41: the trie passed the 1 GiB size cap there, so the buffer holds rows 0 to 41 "
            "only");
}

TEST_F(BuildResult, OnlyTheBuildThatStoppedWarns) {
  py::bytes complete;
  const auto caught = withWarnings("always", [&] {
    pykeldrix::runBuild([] { return buildStoppingAtRow(3); });
    complete = pykeldrix::runBuild(completeBuild);
  });
  EXPECT_EQ(std::string(complete), "ok");
  EXPECT_EQ(caught.size(), 1u);
}

TEST_F(BuildResult, WarningTurnedIntoAnErrorPropagates) {
  withWarnings("error", [] {
    try {
      pykeldrix::runBuild([] { return buildStoppingAtRow(7); });
      ADD_FAILURE() << "the warning was not raised";
    } catch (py::error_already_set& error) {
      EXPECT_TRUE(error.matches(PyExc_RuntimeWarning));
    }
  });
}

}  // namespace
