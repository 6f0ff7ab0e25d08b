#pragma once

#include <cstddef>
#include <cstdint>

namespace keldrix::core::common {

// CRC-32 of ISO-HDLC / zlib / PNG: reflected polynomial 0xEDB88320, initial value and
// final exclusive-or 0xFFFFFFFF.
std::uint32_t crc32(const char* data, std::size_t size);

}  // namespace keldrix::core::common
