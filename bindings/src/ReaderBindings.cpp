/*
 * Exposes the Keldrix reader to Python: the configuration enumeration, the parsed header, the
 * reader, and the two forms of `read`. Both forms first get the whole serialized buffer into
 * memory, from a bytes object or from a file, and then share `readBuffer`, which parses it into a
 * new reader. Python then inspects the result through read-only properties.
 */
#include "ReaderBindings.hpp"

#include <pybind11/stl.h>

#include <string>

#include "BufferBytes.hpp"
#include "BufferFiles.hpp"
#include "PathArguments.hpp"
#include "common/Header.hpp"
#include "io/KeldrixReader.hpp"

namespace py = pybind11;
using keldrix::core::common::ConfigParams;
using keldrix::core::common::ConfigWire;
using keldrix::core::common::KeldrixHeader;
using keldrix::core::io::KeldrixReader;

namespace pykeldrix {
namespace {

std::string formatHeaderRepr(const KeldrixHeader& header) {
  // The configuration is printed as its number, not its member name, so a value without a
  // ConfigWire member still gives a usable repr.
  return "<KeldrixHeader version=" + std::to_string(header.version) +
         " config=" + std::to_string(static_cast<unsigned>(header.config)) +
         " payload_length=" + std::to_string(header.payload_length) +
         " trie_count=" + std::to_string(header.trie_count) + ">";
}

void registerConfigWire(py::module_& module) {
  // `export_values` also sets each member on the module itself, so `Config_1D_Fast` and
  // `ConfigWire.Config_1D_Fast` are the same object.
  py::enum_<ConfigWire>(module, "ConfigWire", "Keldrix configuration types")
      .value("Config_1D_Tiny", ConfigWire::Config_1D_Tiny)
      .value("Config_1D_Fast", ConfigWire::Config_1D_Fast)
      .value("Config_1D_Precise", ConfigWire::Config_1D_Precise)
      .value("Config_2D_Fast", ConfigWire::Config_2D_Fast)
      .value("Config_2D_Precise", ConfigWire::Config_2D_Precise)
      .value("Config_3D_Fast", ConfigWire::Config_3D_Fast)
      .value("Config_3D_Precise", ConfigWire::Config_3D_Precise)
      .value("Config_4D_Fast", ConfigWire::Config_4D_Fast)
      .value("Config_4D_Precise", ConfigWire::Config_4D_Precise)
      .export_values();
}

// A getter of one field of the header's configuration parameters, looked up on each read.
template <auto Field>
auto paramsField() {
  // The `auto` return type makes this a copy of the field, so the Python value does not depend on
  // the lifetime of the header or of the parameters.
  return [](const KeldrixHeader& header) { return keldrix::core::common::configParams(header).*Field; };
}

void registerKeldrixHeader(py::module_& module) {
  // No constructor is bound, so calling KeldrixHeader from Python raises TypeError.
  py::class_<KeldrixHeader>(module, "KeldrixHeader", "Parsed Keldrix header")
      .def_readonly("version", &KeldrixHeader::version, "Format version")
      .def_readonly("header_length", &KeldrixHeader::header_length, "Header length in bytes")
      .def_readonly("config", &KeldrixHeader::config, "Configuration enum")
      .def_readonly("data_types", &KeldrixHeader::data_types, "Array of data type")
      .def_readonly("payload_length", &KeldrixHeader::payload_length, "Length of the payload in bytes")
      .def_readonly("trie_count", &KeldrixHeader::trie_count, "Total count in trie")
      .def_readonly("pos_inf_count", &KeldrixHeader::pos_inf_count)
      .def_readonly("neg_inf_count", &KeldrixHeader::neg_inf_count)
      .def_readonly("pos_zero_count", &KeldrixHeader::pos_zero_count)
      .def_readonly("neg_zero_count", &KeldrixHeader::neg_zero_count)
      .def_readonly("nan_count", &KeldrixHeader::nan_count)
      .def_property_readonly("dims", paramsField<&ConfigParams::dims>(),
                             "Number of dimensions in the Keldrix, derived from the configuration.")
      .def_property_readonly("m_width", paramsField<&ConfigParams::m_width>(), "Number of Magnitude Bits")
      .def_property_readonly("precision_bits", paramsField<&ConfigParams::precision_bits>(), "Number of Precision bits")
      .def_property_readonly("node_width", paramsField<&ConfigParams::node_width>(), "Top Level Node width")
      .def("__repr__", &formatHeaderRepr);
}

void registerKeldrixReader(py::module_& module) {
  // There is no constructor here either: `read` supplies the instances. Under pybind11's default
  // policy for properties, a getter that returns a reference to a bound class gives an object that
  // points into the reader and keeps it alive.
  py::class_<KeldrixReader>(module, "KeldrixReader", "Reader for Keldrix serialized buffers")
      .def_property_readonly("dims", &KeldrixReader::getDims, "Number of dimensions contained in the buffer.")
      .def_property_readonly("bit_length", &KeldrixReader::getBitLength, "Bit length used by Keldrix")
      .def_property_readonly("type", &KeldrixReader::heldTypeIndex,
                             "Active KeldrixType alternative index (-1 if empty).")
      .def_property_readonly("header", &KeldrixReader::getHeader, "Parsed Keldrix header.");
}

// Each call parses into a reader of its own, so results share no reader, and an exception from
// parsing leaves Python with no half-filled object.
KeldrixReader readBuffer(const std::vector<char>& buffer) {
  KeldrixReader reader;
  reader.read(buffer);
  return reader;
}

}  // namespace

void registerReaderBindings(py::module_& module) {
  // The types are registered before `read`, because pybind11 writes signatures when a function is
  // defined: a class still unknown then would appear under its C++ name.
  registerConfigWire(module);
  registerKeldrixHeader(module);
  registerKeldrixReader(module);
  module.def(
      "read", [](const py::bytes& buffer) { return readBuffer(bytesToVector(buffer)); }, py::arg("buffer"),
      "Parse a serialized Keldrix buffer (bytes) and return a new KeldrixReader.", py::return_value_policy::move);
  // A str is declined by the bytes overload and arrives here as a path. `loadPath` raises for a
  // bytearray or an int instead of declining it, so an overload registered after this one would
  // never be tried for such an argument.
  module.def(
      "read", [](const ReadPath& path) { return readBuffer(loadBufferFile(path.path)); }, py::arg("path"),
      "Read a serialized Keldrix file from disk and return a new KeldrixReader.", py::return_value_policy::move);
}

}  // namespace pykeldrix
