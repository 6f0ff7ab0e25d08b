#pragma once

// Arguments as the module's refusals show them. Describing an argument runs none of its own
// code except its repr, and that only for an object whose sizes say the repr is short: sizes
// and items come from the concrete types' C API, so a subclass's __iter__, __len__ or __hash__
// never runs, and the look into nested containers stops after a bounded number of objects.

#include <pybind11/pybind11.h>

#include <string>

namespace pykeldrix {

// An argument as a refusal shows it: its repr when that is short, otherwise its type and size,
// such as "<bytes of 32,540,468 bytes>", or "<T object>". A repr that raises an Exception is
// shown as "<repr raised Error>"; any other exception (KeyboardInterrupt, SystemExit)
// propagates. Text that is not valid UTF-8 (a lone surrogate) is shown with backslash escapes.
std::string describeArgument(pybind11::handle argument);

// `text` (a str) as UTF-8, a lone surrogate written as a backslash escape.
std::string utf8Of(pybind11::handle text);

// The name of `object`'s type, clipped at 200 bytes as Python's own messages clip it, and never
// inside a character.
std::string typeNameOf(pybind11::handle object);

}  // namespace pykeldrix
