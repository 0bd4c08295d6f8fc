// The 18-byte TGA header and what follows it before the pixel data.

#ifndef TGALOAD_SRC_BASE_HEADER_FIELDS_H
#define TGALOAD_SRC_BASE_HEADER_FIELDS_H

#include <cstdint>

#include "base/byte_source.h"
#include "tgaload/decode.h"

namespace tgaload_detail {

constexpr int headerBytes = 18;

// The file's 2- and 4-byte fields: little-endian whatever the host's byte
// order, at any byte address.
inline std::uint16_t word16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

inline std::uint32_t word32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
         std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
}

// Reads the header into the twelve header fields of `info` and derives
// bytesPerPixel and imageSize (-1 for a negative side or a size beyond the
// signed 32-bit range). False when the data ends inside the header; the
// fields it did not reach keep their values.
bool readHeaderFields(ByteSource& source, TargaInfo& info);

// The bytes of the colour map that follows the ID field (none unless
// colorMapType is 1).
std::uint64_t colourMapBytes(const TargaInfo& info);

}  // namespace tgaload_detail

#endif
