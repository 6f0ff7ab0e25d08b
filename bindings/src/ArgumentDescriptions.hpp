#pragma once

// Arguments as the module's refusals show them. Describing an argument runs none of its own
// code: sizes and items come from the concrete types' C API, so a subclass's __iter__, __len__
// or __hash__ never runs, and a repr is made only where its cost is bounded by what was read.
// That holds for None, bool, float, complex, int, str, bytes, bytearray, memoryview and NumPy
// arrays of values, for list, tuple, dict, set and frozenset of such objects (subclasses
// included while they keep their base's repr), for instances of the module's own classes, for
// classes whose metaclass keeps type's repr and for any object that keeps object's default
// repr. Any other object is shown by its type, and its size where one is read; its repr never
// runs.

#include <pybind11/pybind11.h>

#include <cstddef>
#include <limits>
#include <string>

namespace pykeldrix {

// An argument as a refusal shows it: its repr when that is short and may be made, otherwise its
// type and size, such as "<bytes of 32,540,468 bytes>", or "<T object>". A repr that raises an
// Exception is shown as "<repr raised Error>"; any other exception (KeyboardInterrupt,
// SystemExit) propagates. Text that is not valid UTF-8 (a lone surrogate) is shown with
// backslash escapes.
std::string describeArgument(pybind11::handle argument);

// Lets refusals show instances of `cls`, a class of the module (not its subclasses), by the
// __repr__ it has now; a __repr__ set on it later never runs.
void showReprOf(PyTypeObject* cls);

// The first `characters` characters of `text` (a str) as UTF-8, a lone surrogate written as a
// backslash escape.
std::string utf8Of(pybind11::handle text, std::size_t characters = std::numeric_limits<std::size_t>::max());

// The name of `object`'s type, clipped at 200 bytes as Python's own messages clip it, and never
// inside a character.
std::string typeNameOf(pybind11::handle object);

}  // namespace pykeldrix
