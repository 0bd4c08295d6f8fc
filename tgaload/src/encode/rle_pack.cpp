// Run-length packing, one row at a time. Equal neighbours are found by
// comparing each pixel, loaded as one integer, with the one before; raw
// stretches are copied (or exchanged) in blocks of 128 pixels.

#include "encode/rle_pack.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "pixels/pixel_order.h"

namespace tgaload_detail {
namespace {

constexpr std::int32_t packetPixels = 128;
constexpr std::uint8_t runBit = 0x80;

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
      convertPixels(pixels, out, bytes, Bytes);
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

// The first pixel j in [from, width - 1) whose next pixel is equal to it
// (`equal`) or differs from it (`!equal`); width - 1 when there is none.
template <int Bytes>
std::int32_t scanScalar(const std::uint8_t* row, std::int32_t from,
                        std::int32_t width, bool equal) {
  for (std::int32_t j = from; j + 1 < width; ++j) {
    if ((pixelAt<Bytes>(row, j) == pixelAt<Bytes>(row, j + 1)) == equal)
      return j;
  }
  return width - 1;
}

#if defined(__SSE2__)
// The same 48 bytes at a time: each byte compared with the one a pixel
// further on; a pixel equals its neighbour when all its bytes do. Bit
// Bytes * k of the mask stands for pixel k of the block.
constexpr int blockBytes = 48;  // whole pixels of every size

template <int Bytes>
constexpr std::uint64_t pixelBits = Bytes == 1   ? 0xFFFFFFFFFFFFu
                                    : Bytes == 2 ? 0x555555555555u
                                    : Bytes == 3 ? 0x249249249249u
                                                 : 0x111111111111u;

inline std::uint64_t equalBytes(const std::uint8_t* here,
                                const std::uint8_t* next) {
  std::uint64_t mask = 0;
  for (int lane = 0; lane < 3; ++lane) {
    const __m128i a =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(here + 16 * lane));
    const __m128i b =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(next + 16 * lane));
    mask |= static_cast<std::uint64_t>(
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b))))
            << (16 * lane);
  }
  return mask;
}

template <int Bytes>
std::uint64_t equalNeighbours(const std::uint8_t* block) {
  std::uint64_t mask = equalBytes(block, block + Bytes);
  for (int shift = 1; shift < Bytes; ++shift) mask &= mask >> 1;
  return mask & pixelBits<Bytes>;
}

template <int Bytes>
std::int32_t scan(const std::uint8_t* row, std::int32_t from,
                  std::int32_t width, bool equal) {
  std::int32_t j = from;
  // Each block reads 48 bytes from pixel j + 1 on, within the row.
  for (; (j + 1) * Bytes + blockBytes <= width * Bytes;
       j += blockBytes / Bytes) {
    std::uint64_t mask =
        equalNeighbours<Bytes>(row + static_cast<std::ptrdiff_t>(j) * Bytes);
    if (!equal) mask ^= pixelBits<Bytes>;
    if (mask) return j + __builtin_ctzll(mask) / Bytes;
  }
  return scanScalar<Bytes>(row, j, width, equal);
}

// Where the run of pixel `at` (equal to pixel at + 1) ends: 48 bytes at a
// time against the pixel repeated, then by neighbours.
template <int Bytes>
std::int32_t runEnd(const std::uint8_t* row, std::int32_t at,
                    std::int32_t width) {
  std::uint8_t pattern[blockBytes];
  const std::uint8_t* pixel = row + static_cast<std::ptrdiff_t>(at) * Bytes;
  for (int i = 0; i < blockBytes; i += Bytes)
    std::memcpy(pattern + i, pixel, Bytes);
  std::int32_t k = at + 1;
  for (; k * Bytes + blockBytes <= width * Bytes; k += blockBytes / Bytes) {
    if (equalBytes(row + static_cast<std::ptrdiff_t>(k) * Bytes, pattern) !=
        0xFFFFFFFFFFFFu)
      break;
  }
  return scan<Bytes>(row, k - 1, width, false) + 1;
}
#else
template <int Bytes>
std::int32_t runEnd(const std::uint8_t* row, std::int32_t at,
                    std::int32_t width) {
  return scanScalar<Bytes>(row, at + 1, width, false) + 1;
}

template <int Bytes>
std::int32_t scan(const std::uint8_t* row, std::int32_t from,
                  std::int32_t width, bool equal) {
  return scanScalar<Bytes>(row, from, width, equal);
}
#endif

template <int Bytes, bool Exchange>
std::uint8_t* packRowOf(const std::uint8_t* row, std::int32_t width,
                        std::uint8_t* out) {
  std::int32_t rawStart = 0;
  std::int32_t at = 0;
  while (at + 1 < width) {
    at = scan<Bytes>(row, at, width, true);
    if (at + 1 >= width) break;
    // Pixels at and at + 1 are equal: the run ends after the first pixel
    // that differs from its next one.
    const std::int32_t end = runEnd<Bytes>(row, at, width);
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
