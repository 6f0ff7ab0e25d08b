#pragma once

// Methods of the module's classes run only on a live instance of their class. pybind11 itself
// loads two kinds of self that are not: None, which a method bound from a member-function
// pointer receives as a null pointer once conversions are allowed, and an instance made by
// `cls.__new__(cls)`, whose __init__ never ran, which it hands over as newly allocated,
// unconstructed memory. A guard in front of an overload declines any self that is not a live
// instance of the overload's class, so the call goes on to the next overload and ends in the
// refusal of a call that no overload takes (NotImplemented for an operator).

#include <pybind11/pybind11.h>

namespace pykeldrix {

// Puts the guard in front of `overload`, a method's overload other than a constructor (__init__
// and __setstate__ run on the fresh instance). Guarding an overload twice is harmless.
void guardSelf(pybind11::detail::function_record& overload);

// Whether `object` is an instance of a bound class with a value that was never made: made by
// `cls.__new__(cls)`, or its __init__ failed. Its methods would decline it, its repr included.
bool isUnmadeInstance(pybind11::handle object);

}  // namespace pykeldrix
