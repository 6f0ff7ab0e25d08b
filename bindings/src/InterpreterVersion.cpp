/*
 * Decides whether the running Python belongs to the release the module was compiled for, and words
 * the refusal.
 */
#include "InterpreterVersion.hpp"

namespace pykeldrix {

bool interpreterVersionMatches(std::string_view compiled, std::string_view runtime) {
  if (!runtime.starts_with(compiled)) return false;
  if (runtime.size() == compiled.size()) return true;
  // In range, because the prefix matched and the lengths differ.
  const char next = runtime[compiled.size()];
  return next < '0' || next > '9';
}

std::string versionMismatchMessage(std::string_view compiled, std::string_view runtime) {
  return "Python version mismatch: module was compiled for Python " + std::string(compiled) +
         ", but the interpreter version is incompatible: " + std::string(runtime) + ".";
}

}  // namespace pykeldrix
