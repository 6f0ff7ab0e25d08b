#include <stdexcept>

#include "schema/trie4d/4DxF.hpp"
#include "schema/trie4d/4DxP.hpp"

std::vector<char> generate_4DxF(const FPHArray&, const FPHArray&, const FPHArray&, const FPHArray&, bool) {
  throw std::runtime_error("4DxF generation is not built yet");
}

std::vector<char> generate_4DxP(const FPHArray&, const FPHArray&, const FPHArray&, const FPHArray&, bool) {
  throw std::runtime_error("4DxP generation is not built yet");
}
