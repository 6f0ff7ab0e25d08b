#pragma once

// File paths as the module's functions take them: a str (encoded as UTF-8) or any
// os.PathLike (through os.fspath; a bytes path is taken as it stands). The files a call
// writes may also be named by a bytes or bytearray object. Signatures show every path
// parameter as `str`.
//
// Any other argument is refused at once with a TypeError that names the accepted types and
// the type given, rather than left to the overload error, which lists every signature.

#include <pybind11/pybind11.h>

#include <string>

namespace pykeldrix {

// The objects a path parameter takes besides str and os.PathLike, and how it refuses others.
struct PathRules {
  bool takesBytes;       // false where `bytes` is a buffer, which another overload takes
  bool takesBytearray;
  const char* refusal;   // the TypeError's text, followed by the name of the type given
};

// The path text of `source`; false for a `bytes` object the rules leave to another overload.
// Throws pybind11::type_error for any object the rules refuse, and for a str that UTF-8
// cannot encode.
bool loadPath(pybind11::handle source, const PathRules& rules, std::string& path);

// A path argument taken by `Rules`.
template <const PathRules& Rules>
struct PathArgument {
  std::string path;
};

// A file the call writes: write's filename, the output_path of export_tree and
// merge_keldrix_to_file.
inline constexpr PathRules kOutputFile{true, true, "a path must be str, bytes, bytearray or os.PathLike, not "};
using OutputPath = PathArgument<kOutputFile>;

// The file read reads: its other overload takes the buffer itself as bytes.
inline constexpr PathRules kReadSource{false, false, "read() takes bytes or a path (str or os.PathLike), not "};
using ReadPath = PathArgument<kReadSource>;

// The file export_tree reads: its other form takes the buffer itself as bytes.
inline constexpr PathRules kExportSource{false, true,
                                         "export_tree() takes bytes or a path (str, bytearray or os.PathLike), not "};
using ExportInputPath = PathArgument<kExportSource>;

}  // namespace pykeldrix

namespace pybind11::detail {

template <const pykeldrix::PathRules& Rules>
struct type_caster<pykeldrix::PathArgument<Rules>> {
  PYBIND11_TYPE_CASTER(pykeldrix::PathArgument<Rules>, const_name("str"));

  bool load(handle source, bool) { return pykeldrix::loadPath(source, Rules, value.path); }
};

}  // namespace pybind11::detail
