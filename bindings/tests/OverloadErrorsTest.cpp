// The short refusal of calls that no overload takes, on a small module of its own inside an
// embedded interpreter: under the sanitizers, this is where the changes to pybind11's function
// records (the catch-all appended, the docstring put back) are watched.

#include "OverloadErrors.hpp"

#include <gtest/gtest.h>
#include <pybind11/operators.h>
#include <pybind11/pybind11.h>

#include <map>
#include <string>
#include <utility>

namespace py = pybind11;

namespace {

struct Box {
  int value = 0;
  bool operator==(const Box& other) const { return value == other.value; }
  int doubled() const { return 2 * value; }
};

struct Pair {
  double first = 0;
  double second = 0;
};

// A module with a function of one overload, one of two, one taking a Box, a class with a
// constructor, methods (one bound from a member-function pointer, one a repr), a property and
// an operator, and a second class of the same instance layout; its docstrings before the
// refusal is added.
class OverloadErrors : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    module_ = new py::module_(py::reinterpret_steal<py::module_>(PyModule_New("probe")));
    auto& module = *module_;
    module.def("half", [](double x) { return x / 2; }, py::arg("x"), "Half of x.");
    module.def("twice", [](int x) { return 2 * x; }, py::arg("x"));
    module.def("twice", [](const std::string& text) { return text + text; }, py::arg("text"), "Text twice.");
    py::class_<Box>(module, "Box")
        .def(py::init<int>(), py::arg("value"))
        .def("plus", [](const Box& box, int more) { return box.value + more; }, py::arg("more"))
        .def("doubled", &Box::doubled)
        .def("__repr__", [](const Box& box) { return "Box(" + std::to_string(box.value) + ")"; })
        .def_readwrite("value", &Box::value)
        .def(py::self == py::self);
    module.def(
        "value_of", [](const Box& box) { return box.value; }, py::arg("box"));
    py::class_<Pair>(module, "Pair").def(py::init<>());
    for (const char* name : {"half", "twice"}) docs_[name] = docOf(module.attr(name));
    for (const char* name : {"__init__", "plus", "__eq__"}) docs_[name] = docOf(module.attr("Box").attr(name));
    pykeldrix::shortenOverloadErrors(module);
  }
  static void TearDownTestSuite() {
    delete module_;
    module_ = nullptr;
  }

  static std::string docOf(py::handle function) { return py::str(function.attr("__doc__")).cast<std::string>(); }

  // The TypeError's text of `call`; fails the test if the call is taken or raises otherwise.
  template <class Call>
  static std::string refusal(Call call) {
    try {
      call();
    } catch (py::error_already_set& error) {
      EXPECT_TRUE(error.matches(PyExc_TypeError));
      return py::str(error.value()).cast<std::string>();
    }
    ADD_FAILURE() << "the call was taken";
    return {};
  }

  static py::object attr(const char* name) { return module_->attr(name); }

  // A Box whose __init__ never ran.
  static py::object fresh() { return attr("Box").attr("__new__")(attr("Box")); }

  static inline py::module_* module_ = nullptr;
  static inline std::map<std::string, std::string> docs_;
};

TEST_F(OverloadErrors, DocstringsStayAsPybind11WroteThem) {
  for (const char* name : {"half", "twice"}) EXPECT_EQ(docOf(attr(name)), docs_[name]) << name;
  for (const char* name : {"__init__", "plus", "__eq__"}) EXPECT_EQ(docOf(attr("Box").attr(name)), docs_[name]) << name;
}

TEST_F(OverloadErrors, CallsThatAnOverloadTakesAreTakenAsBefore) {
  EXPECT_EQ(attr("half")(3).cast<double>(), 1.5);  // an int converts in the second pass
  EXPECT_EQ(attr("twice")(4).cast<int>(), 8);
  EXPECT_EQ(attr("twice")("ab").cast<std::string>(), "abab");
  const py::object box = attr("Box")(py::arg("value") = 2);
  EXPECT_EQ(box.attr("plus")(3).cast<int>(), 5);
  box.attr("value") = 7;
  EXPECT_EQ(box.attr("value").cast<int>(), 7);
  EXPECT_TRUE(box.equal(attr("Box")(7)));
}

TEST_F(OverloadErrors, RefusalsListTheSignaturesAndDescribeLargeArguments) {
  const py::bytes large(std::string(1 << 20, 'x'));
  EXPECT_EQ(refusal([&] { attr("half")(large, 1); }),
            "half(): incompatible function arguments. The following argument types are supported:\n"
            "    1. (x: typing.SupportsFloat) -> float\n\n"
            "Invoked with: <bytes of 1,048,576 bytes>, 1");
  EXPECT_EQ(refusal([&] { attr("twice")(py::arg("x") = large, py::arg("y") = 2); }),
            "twice(): incompatible function arguments. The following argument types are supported:\n"
            "    1. (x: typing.SupportsInt) -> int\n"
            "    2. (text: str) -> str\n\n"
            "Invoked with: kwargs: x=<bytes of 1,048,576 bytes>, y=2");
  EXPECT_EQ(refusal([&] { attr("Box")(large); }),
            "__init__(): incompatible constructor arguments. The following argument types are supported:\n"
            "    1. probe.Box(value: typing.SupportsInt)\n\n"
            "Invoked with: <bytes of 1,048,576 bytes>");
  const py::object box = attr("Box")(1);
  EXPECT_LT(refusal([&] { box.attr("plus")(large); }).size(), 300u);
  EXPECT_LT(refusal([&] { box.attr("value") = large; }).size(), 300u);
  // an unbound method called with keywords alone, or with None or a keyword named self
  EXPECT_LT(refusal([&] { attr("Box").attr("plus")(py::arg("more") = large); }).size(), 300u);
  EXPECT_LT(refusal([&] { attr("Box").attr("plus")(py::none(), large); }).size(), 300u);
  EXPECT_LT(refusal([&] { attr("Box").attr("plus")(box, py::arg("self") = large); }).size(), 300u);
}

TEST_F(OverloadErrors, OperatorsStillDecline) {
  const py::object box = attr("Box")(1);
  EXPECT_TRUE(box.attr("__eq__")(py::bytes(std::string(1 << 20, 'x'))).is(py::handle(Py_NotImplemented)));
}

// pybind11 hands a method None as a null pointer, and an instance whose __init__ never ran as
// unconstructed memory: under the sanitizers, a self that is not a live instance must be refused
// before the method runs.
TEST_F(OverloadErrors, MethodsAndPropertiesRefuseASelfThatIsNotALiveInstance) {
  const py::object box = attr("Box");
  const py::object value = box.attr("value");
  const std::pair<const char*, py::object> selves[] = {
      {"None", py::none()}, {"fresh", fresh()}, {"object", py::module_::import("builtins").attr("object")()}};
  for (const auto& [shown, held] : selves) {
    const py::object& self = held;  // a lambda cannot capture a structured binding here
    for (const char* method : {"doubled", "__repr__"}) {
      EXPECT_NE(refusal([&] { box.attr(method)(self); }).find("(): incompatible function arguments"), std::string::npos)
          << method << " " << shown;
    }
    EXPECT_NE(refusal([&] { box.attr("plus")(self, 1); }).find("Invoked with: "), std::string::npos) << shown;
    EXPECT_NE(refusal([&] { value.attr("fget")(self); }).find("Invoked with: "), std::string::npos) << shown;
    EXPECT_NE(refusal([&] { value.attr("fset")(self, 3); }).find("Invoked with: "), std::string::npos) << shown;
    EXPECT_TRUE(box.attr("__eq__")(self, box(1)).is(py::handle(Py_NotImplemented))) << shown;
  }
}

TEST_F(OverloadErrors, AFreshInstanceIsShownByItsTypeAndCanStillBeConstructed) {
  const py::object made = fresh();
  EXPECT_EQ(refusal([&] { attr("half")(made); }),
            "half(): incompatible function arguments. The following argument types are supported:\n"
            "    1. (x: typing.SupportsFloat) -> float\n\n"
            "Invoked with: <probe.Box object>");
  attr("Box").attr("__init__")(made, 4);
  EXPECT_EQ(made.attr("doubled")().cast<int>(), 8);
  EXPECT_EQ(py::repr(made).cast<std::string>(), "Box(4)");
}

// pybind11 would hand value_of the newly allocated, unconstructed memory of a Box whose
// __init__ never ran.
TEST_F(OverloadErrors, AnArgumentWhoseInitNeverRanIsRefused) {
  try {
    attr("value_of")(fresh());
    ADD_FAILURE() << "the call was taken";
  } catch (py::error_already_set& error) {
    EXPECT_TRUE(error.matches(PyExc_ValueError));
  }
  EXPECT_EQ(attr("value_of")(attr("Box")(3)).cast<int>(), 3);
}

// Box and Pair share one instance layout, which CPython's own checks let pass.
TEST_F(OverloadErrors, ClassAssignmentKeepsTheCppType) {
  const py::object box = attr("Box")(1);
  try {
    box.attr("__class__") = attr("Pair");
    ADD_FAILURE() << "the assignment was taken";
  } catch (py::error_already_set& error) {
    EXPECT_TRUE(error.matches(PyExc_TypeError));
  }
  EXPECT_TRUE(py::type::of(box).is(attr("Box")));

  const py::object type = py::module_::import("builtins").attr("type");
  const py::object one = type("One", py::make_tuple(attr("Box")), py::dict());
  const py::object other = type("Other", py::make_tuple(attr("Box")), py::dict());
  const py::object subclassed = one(5);
  subclassed.attr("__class__") = other;
  EXPECT_TRUE(py::type::of(subclassed).is(other));
  EXPECT_EQ(attr("value_of")(subclassed).cast<int>(), 5);
}

TEST_F(OverloadErrors, AReprSetLaterNeverRuns) {
  const py::object box = attr("Box");
  const auto shown = [&] {
    const std::string message = refusal([&] { attr("half")(box(2)); });
    return message.substr(message.rfind("Invoked with: "));
  };
  EXPECT_EQ(shown(), "Invoked with: Box(2)");
  const py::object original = box.attr("__dict__")["__repr__"];
  bool ran = false;
  box.attr("__repr__") = py::cpp_function(
      [&ran](py::handle) {
        ran = true;
        return std::string("patched");
      },
      py::is_method(box));
  EXPECT_EQ(py::repr(box(2)).cast<std::string>(), "patched");
  ran = false;
  const std::string whilePatched = shown();
  box.attr("__repr__") = original;
  EXPECT_FALSE(ran);
  EXPECT_EQ(whilePatched, "Invoked with: <probe.Box object>");
  EXPECT_EQ(shown(), "Invoked with: Box(2)");
}

}  // namespace
