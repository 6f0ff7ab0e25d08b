#pragma once

// The TypeError of a call that no overload takes. pybind11 builds it from the repr of every
// argument, so a slip beside a buffer of megabytes makes a message of hundreds of megabytes.
// Each function of the module gets one more overload, last in its chain, that takes any call
// but only once conversions are allowed: it runs after every overload of the function has
// declined the call in both of pybind11's passes, and raises pybind11's TypeError with the
// same signatures and each argument described in a few words. Docstrings stay as pybind11
// wrote them for the function's own overloads.

#include <pybind11/pybind11.h>

#include <string>

namespace pykeldrix {

// Gives every function, constructor and method of the module and of the classes it defines
// (property accessors included) the short refusal, and guards the classes' instances
// (LiveInstances.hpp): a live self in front of every method, no unmade value loaded, no
// `__class__` of another C++ type. Operators keep answering NotImplemented. Call once, after
// everything is registered.
void shortenOverloadErrors(pybind11::module_& module);

// The same for the methods of `cls`, a class that pybind11 makes after the module's walk (the
// iterator type of a list, at its first iteration). Call once for each such class.
void shortenClassOverloadErrors(pybind11::handle cls);

}  // namespace pykeldrix
