/*
 * Converts between the forms of a value class: the 3-bit code, the 2-bit prefix of the active
 * classes, and TLEValueType, whose numbering differs from the codes. deconstructTLE cuts a root
 * index into codes and applies these conversions to them. A class without a counterpart throws
 * std::invalid_argument, except in getTLEValueType, which answers Invalid.
 */
#include "common/Classification.hpp"

#include <limits>

using keldrix::core::detail::activeMask;
using keldrix::core::detail::countSpecialCode;
using keldrix::core::detail::isActiveCode;

bool update_special_counts(const TLE& tle, std::unique_ptr<SpecialCounts>& counts) {
  // The null test comes first because the counters are dereferenced for countSpecialCode.
  if (!counts || isActiveCode(tle.code)) return false;
  countSpecialCode(tle.code, *counts);
  return true;
}

// The result is a mask, not a count: index 20 holds codes 2 and 4, only the first is active, and
// the mask is 0b10.
std::uint32_t getNumDims2D(std::uint32_t index) { return activeMask(index, 2); }
std::uint32_t getNumDims3D(std::uint32_t index) { return activeMask(index, 3); }
std::uint32_t getNumDims4D(std::uint32_t index) { return activeMask(index, 4); }

std::uint32_t getprependbits(const TLE& tle) {
  switch (tle.code & 7u) {
    case 2: return 0;
    case 3: return 1;
    case 6: return 2;
    case 5: return 3;
    default: throw std::invalid_argument("Invalid TLE value");
  }
}

std::uint32_t getTLEEncoding(std::uint32_t prefix) {
  if (prefix > 3) throw std::invalid_argument("Invalid TLE value");
  return keldrix::core::detail::kCodeOfPrefix[prefix];
}

TLEValueType getTLEValueType(std::uint32_t code) {
  static constexpr TLEValueType kTypeOfCode[8] = {
      TLEValueType::NaN,          TLEValueType::PosInf,           TLEValueType::PositiveAtLeastOne,
      TLEValueType::PositiveBelowOne, TLEValueType::Zero,         TLEValueType::NegativeBelowOne,
      TLEValueType::NegativeAtLeastOne, TLEValueType::NegInf,
  };
  return code > 7 ? TLEValueType::Invalid : kTypeOfCode[code];
}

std::uint32_t getPrefixForNonSpecialValueType(TLEValueType type) {
  // Relies on enumerators 4 to 7 standing in prefix order, so they cannot be renumbered on their
  // own.
  const auto value = static_cast<std::uint32_t>(type);
  if (value < 4 || value > 7) throw std::invalid_argument("Invalid non-special value type");
  return value - 4;
}

std::pair<double, double> getSpecialValue(TLEValueType type) {
  double value = 0.0;
  switch (type) {
    case TLEValueType::NaN: value = std::numeric_limits<double>::quiet_NaN(); break;
    case TLEValueType::PosInf: value = std::numeric_limits<double>::infinity(); break;
    case TLEValueType::NegInf: value = -std::numeric_limits<double>::infinity(); break;
    case TLEValueType::Zero: value = 0.0; break;
    default: throw std::invalid_argument("Invalid special value type");
  }
  return {value, value};
}

TLEDeconstruction deconstructTLE(std::uint32_t index, std::uint32_t dims) {
  TLEDeconstruction result;
  result.dim_infos.reserve(dims);
  for (std::uint32_t i = 0; i < dims; ++i) {
    // The first dimension sits in the highest three bits: index 20 with two dimensions gives code
    // 2, then code 4. dims must not exceed 11, or the shift reaches 33 bits.
    const std::uint32_t code = (index >> (3 * (dims - 1 - i))) & 7u;
    const TLEValueType type = getTLEValueType(code);
    if (isActiveCode(code)) {
      result.dim_infos.push_back({false, code, getPrefixForNonSpecialValueType(type), type});
    } else {
      result.dim_infos.push_back({true, code, 0, type});
      ++result.special_count;
    }
  }
  return result;
}
