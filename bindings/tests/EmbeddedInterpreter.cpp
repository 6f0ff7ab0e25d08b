// One embedded interpreter for the whole test program: CPython and the binding library's
// internals are started once per process and stopped at its end.

#include <gtest/gtest.h>
#include <pybind11/embed.h>

#include <optional>

namespace {

class EmbeddedInterpreter : public testing::Environment {
 public:
  void SetUp() override { interpreter_.emplace(); }
  void TearDown() override { interpreter_.reset(); }

 private:
  std::optional<pybind11::scoped_interpreter> interpreter_;
};

const testing::Environment* const environment = testing::AddGlobalTestEnvironment(new EmbeddedInterpreter);

}  // namespace
