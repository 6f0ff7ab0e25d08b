#pragma once

// The module's C++ code reads only live instances of the class it expects. pybind11 itself
// hands over three kinds of value that are not: None, which a method bound from a
// member-function pointer receives as a null pointer once conversions are allowed; an instance
// made by `cls.__new__(cls)`, whose __init__ never ran, which it gives as newly allocated,
// unconstructed memory, as self or as any other argument; and an object whose `__class__` was
// assigned another class of the same instance layout, whose C++ value is then read as the new
// class's type.
//
// - A guard in front of each method's overload declines any self that is not a live instance
//   of the overload's class, so the call goes on to the next overload and ends in the refusal
//   of a call that no overload takes (NotImplemented for an operator).
// - Loading an instance whose value was never made, as an argument or as an item of one, raises
//   ValueError instead of allocating that memory.
// - `__class__` changes only to a class of the same C++ type, such as between Python
//   subclasses of one class.

#include <pybind11/pybind11.h>

namespace pykeldrix {

// Puts the guard in front of `overload`, a method's overload other than a constructor (__init__
// and __setstate__ run on the fresh instance). Guarding an overload twice is harmless.
void guardSelf(pybind11::detail::function_record& overload);

// Makes loading an instance of `cls` (a class that pybind11 made) whose value was never made
// raise ValueError, and gives `cls` a `__class__` that refuses a class of another C++ type.
// Call once for each class.
void guardInstances(PyTypeObject* cls);

// Whether `object` is an instance of a bound class with a value that was never made: made by
// `cls.__new__(cls)`, or its __init__ failed. Its methods would decline it, its repr included.
bool isUnmadeInstance(pybind11::handle object);

}  // namespace pykeldrix
