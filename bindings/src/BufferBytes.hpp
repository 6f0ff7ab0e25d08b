#pragma once

// Buffers cross the Python boundary as `bytes`, copied once each way. Every build runs under
// a size-cap watch: a build that stopped at the 1 GiB cap still returns its partial buffer,
// and the caller also gets a RuntimeWarning naming the row where the input was cut.

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "trie/SizeCap.hpp"

namespace pykeldrix {

// A copy of the contents of a `bytes` object (or of a subclass of `bytes`).
std::vector<char> bytesToVector(const pybind11::bytes& bytes);

// The constructor of a query class: the query parses its own copy of the bytes, and the
// Python instance owns the query.
template <class Query>
auto queryFromBytes() {
  return pybind11::init([](const pybind11::bytes& buffer) { return Query(bytesToVector(buffer)); });
}

// The warning text for a build that stopped after `row`.
std::string truncationWarning(std::int32_t row);

// Copies the buffer into a new `bytes` object, then warns if the build stopped at the cap.
// A warning turned into an error by the warning filters propagates as that error.
pybind11::bytes bytesFromBuild(const std::vector<char>& buffer, const keldrix::core::SizeCapStop& stop);

template <class Build>
pybind11::bytes runBuild(Build&& build) {
  keldrix::core::SizeCapWatch watch;
  const std::vector<char> buffer = std::forward<Build>(build)();
  return bytesFromBuild(buffer, watch.stop());
}

}  // namespace pykeldrix
