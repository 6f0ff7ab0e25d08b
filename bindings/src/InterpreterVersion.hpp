#pragma once

#include <string>
#include <string_view>

namespace pykeldrix {

// True when the interpreter's version string (as Py_GetVersion gives it) names the release
// the module was compiled for: it starts with `compiled` ("3.10") and the next character is
// not a digit, so "3.10.12 (main, ...)" passes and "3.100" does not.
bool interpreterVersionMatches(std::string_view compiled, std::string_view runtime);

// The ImportError text for an interpreter that fails the check.
std::string versionMismatchMessage(std::string_view compiled, std::string_view runtime);

}  // namespace pykeldrix
