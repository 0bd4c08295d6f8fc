// Run-length packing, one row at a time. Equal neighbours are found by
// comparing each pixel, loaded as one integer, with the one before; raw
// stretches are copied (or exchanged) in blocks of 128 pixels.

#include "rle_pack.h"

#include <cstring>

#include "../decode/pixel_order.h"

namespace tgaload_detail {
namespace {

constexpr std::int32_t packetPixels = 128;
constexpr std::uint8_t runBit = 0x80;

// Raw packets shorter than this are exchanged here rather than by the
// vector exchange, whose call costs more than a few pixels.
constexpr std::int32_t shortPacket = 16;

template <int Bytes>
std::uint32_t pixelAt(const std::uint8_t* row, std::int32_t index) {
  const std::uint8_t* p = row + static_cast<std::ptrdiff_t>(index) * Bytes;
  if constexpr (Bytes == 1) {
    return p[0];
  } else if constexpr (Bytes == 2) {
    return p[0] | static_cast<std::uint32_t>(p[1]) << 8;
  } else if constexpr (Bytes == 3) {
    return p[0] | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16;
  } else {
    std::uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
  }
}

// One pixel in file order.
template <int Bytes, bool Exchange>
std::uint8_t* putPixel(const std::uint8_t* pixel, std::uint8_t* out) {
  if constexpr (Exchange) {
    out[0] = pixel[2];
    out[1] = pixel[1];
    out[2] = pixel[0];
    if constexpr (Bytes == 4) out[3] = pixel[3];
  } else {
    std::memcpy(out, pixel, Bytes);
  }
  return out + Bytes;
}

// Raw packets for the pixels [from, to) of the row.
template <int Bytes, bool Exchange>
std::uint8_t* putRaw(const std::uint8_t* row, std::int32_t from,
                     std::int32_t to, std::uint8_t* out) {
  while (from < to) {
    const std::int32_t count =
        to - from < packetPixels ? to - from : packetPixels;
    *out++ = static_cast<std::uint8_t>(count - 1);
    const std::uint8_t* pixels =
        row + static_cast<std::ptrdiff_t>(from) * Bytes;
    const auto bytes = static_cast<std::size_t>(count) * Bytes;
    if constexpr (Exchange) {
      if (count < shortPacket) {
        for (std::int32_t i = 0; i < count; ++i)
          putPixel<Bytes, true>(pixels + i * Bytes, out + i * Bytes);
      } else {
        convertPixels(pixels, out, bytes, Bytes);
      }
    } else {
      std::memcpy(out, pixels, bytes);
    }
    out += bytes;
    from += count;
  }
  return out;
}

// Whether a run of two one-byte pixels at `start` is kept in the raw packet
// open before it: a run packet costs the same two bytes, and ends the raw
// packet, whose pixels after the pair would need a header of their own. It
// is kept when a raw packet is open with room for both.
bool keepPairRaw(std::int32_t rawStart, std::int32_t start) {
  return start > rawStart && (start - rawStart) % packetPixels <= 126;
}

template <int Bytes, bool Exchange>
std::uint8_t* packRowOf(const std::uint8_t* row, std::int32_t width,
                        std::uint8_t* out) {
  std::int32_t rawStart = 0;
  std::int32_t at = 0;
  std::uint32_t current = pixelAt<Bytes>(row, 0);
  while (at + 1 < width) {
    const std::uint32_t next = pixelAt<Bytes>(row, at + 1);
    if (next != current) {
      current = next;
      ++at;
      continue;
    }
    // Pixels at and at + 1 are equal: find where the run ends.
    std::int32_t end = at + 2;
    while (end < width && pixelAt<Bytes>(row, end) == current) ++end;
    std::int32_t length = end - at;
    if (Bytes == 1 && length == 2 && keepPairRaw(rawStart, at)) {
      at = end - 1;
      continue;
    }
    out = putRaw<Bytes, Exchange>(row, rawStart, at, out);
    const std::uint8_t* pixel = row + static_cast<std::ptrdiff_t>(at) * Bytes;
    while (length >= 2) {
      const std::int32_t count = length < packetPixels ? length : packetPixels;
      *out++ = static_cast<std::uint8_t>(runBit | (count - 1));
      out = putPixel<Bytes, Exchange>(pixel, out);
      length -= count;
    }
    // A single pixel left after 128-pixel run packets opens the next raw one.
    rawStart = end - length;
    at = end - 1;
  }
  return putRaw<Bytes, Exchange>(row, rawStart, width, out);
}

}  // namespace

std::uint8_t* packRow(const std::uint8_t* row, std::int32_t width,
                      std::int32_t bytesPerPixel, bool exchange,
                      std::uint8_t* out) {
  switch (bytesPerPixel) {
    case 1:
      return packRowOf<1, false>(row, width, out);
    case 2:
      return packRowOf<2, false>(row, width, out);
    case 3:
      return exchange ? packRowOf<3, true>(row, width, out)
                      : packRowOf<3, false>(row, width, out);
    default:
      return exchange ? packRowOf<4, true>(row, width, out)
                      : packRowOf<4, false>(row, width, out);
  }
}

}  // namespace tgaload_detail
