// The packet loop without checks, one for every instruction set: each packet
// stored in whole vectors where the processor has AVX2 (chosen at run time),
// exactly otherwise; and the exact store of one packet, which the checked
// loop and decodeRlePacket share.
//
// With AVX2 every packet stores as many vectors as its longest form needs
// (128 pixels), whatever its length: a store past the packet's end costs
// less than the mispredicted loop exit a store count of its own would.

#include "decode/packet_stretch.h"

#include <cstring>
#include <utility>

#include "base/unaligned_words.h"
#include "pixels/pixel_order.h"
#include "pixels/pixel_shuffles.h"

namespace tgaload_detail {
namespace {

// `count` copies of a pixel of `size` bytes from `out` on.
void fillRun(std::uint8_t* out, const std::uint8_t* pixel, std::int32_t size,
             std::size_t count) {
  if (size == 4) {
    const std::uint64_t one = load32(pixel);
    const std::uint64_t two = one | one << 32;
    std::size_t i = 0;
    for (; i + 2 <= count; i += 2) store64(out + i * 4, two);
    if (i < count) store32(out + i * 4, load32(pixel));
    return;
  }
  if (size == 3) {
    // Eight pixels are 24 bytes: three words of the pattern.
    const std::uint64_t v = pixel[0] | pixel[1] << 8 | pixel[2] << 16;
    const std::uint64_t w0 = v | v << 24 | v << 48;
    const std::uint64_t w1 = v >> 16 | v << 8 | v << 32 | v << 56;
    const std::uint64_t w2 = v >> 8 | v << 16 | v << 40;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
      std::uint8_t* block = out + i * 3;
      store64(block, w0);
      store64(block + 8, w1);
      store64(block + 16, w2);
    }
    for (; i < count; ++i) std::memcpy(out + i * 3, pixel, 3);
    return;
  }
  if (size == 1) {
    std::memset(out, pixel[0], count);
    return;
  }
  const auto pixelSize = static_cast<std::size_t>(size);
  for (std::size_t i = 0; i < count; ++i)
    std::memcpy(out + i * pixelSize, pixel, pixelSize);
}

// The packet loop without checks, each packet stored by `store(out, values,
// packet)`: the exact store, or the longest form's vectors, whose loops of
// each instruction set inline it and their store (`flatten`), so a packet
// costs no call.
template <typename Store>
inline void stretchPackets(Stretch& s, std::size_t pixelSize, Store store) {
  const std::uint8_t* in = s.in;
  std::uint8_t* out = s.out;
  const std::uint8_t* const inLast = s.inLast;
  std::uint8_t* const outLast = s.outLast;
  while (in <= inLast && out <= outLast) {
    // No packet holds more than 128 pixels: nothing is cut here.
    const Packet packet = packetOf(in[0], 128, pixelSize);
    store(out, in + 1, packet);
    in += 1 + packet.valueBytes;
    out += packet.pixels * pixelSize;
  }
  s.in = in;
  s.out = out;
}

void decodeStretchExactly(Stretch& s, std::int32_t size, bool fileOrder) {
  stretchPackets(
      s, static_cast<std::size_t>(size),
      [size, fileOrder](std::uint8_t* out, const std::uint8_t* values,
                        const Packet& packet) {
        storePacket(out, values, packet, size, fileOrder);
      });
}

#if defined(TGALOAD_VECTOR_KERNELS)
#define TGALOAD_AVX2 __attribute__((target("avx2")))
#define TGALOAD_AVX512VBMI \
  __attribute__((target("avx2,avx512f,avx512bw,avx512vbmi")))

// Byte shuffle indices: 96 bytes (32 pixels) of a 3-byte run from the pixel
// at byte 0 of each 16-byte lane, as is and with blue and red exchanged;
// 4-byte pixels with blue and red exchanged; and 63 bytes (21 pixels) of
// 3-byte pixels exchanged, across a 64-byte vector.
struct StretchShuffles {
  alignas(32) std::uint8_t run3[2][96];
  alignas(32) std::uint8_t exchange4[32];
  alignas(64) std::uint8_t exchange63[64];
};

constexpr StretchShuffles stretchShuffles() {
  StretchShuffles t{};
  for (int j = 0; j < 96; ++j) {
    t.run3[0][j] = static_cast<std::uint8_t>(j % 3);
    t.run3[1][j] = static_cast<std::uint8_t>(2 - j % 3);
  }
  constexpr std::uint8_t order4[] = {2, 1, 0, 3};
  for (int j = 0; j < 32; ++j)
    t.exchange4[j] = static_cast<std::uint8_t>(j - j % 4 + order4[j % 4]);
  for (int j = 0; j < 63; ++j)
    t.exchange63[j] = static_cast<std::uint8_t>(j - j % 3 + 2 - j % 3);
  t.exchange63[63] = 63;
  return t;
}

constexpr StretchShuffles shuffles = stretchShuffles();

TGALOAD_AVX2 __m256i loadVector(const std::uint8_t* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

TGALOAD_AVX2 void storeVector(std::uint8_t* at, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), v);
}

TGALOAD_AVX2 __m256i tableVector(const std::uint8_t* table) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(table));
}

// 128 pixels of a run of the pixel at `pixel` (reading 16 bytes there).
template <int size, bool exchange>
TGALOAD_AVX2 void fillRunAvx2(std::uint8_t* out, const std::uint8_t* pixel) {
  if constexpr (size == 3) {
    const __m256i p = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel)));
    const std::uint8_t* table = shuffles.run3[exchange ? 1 : 0];
    const __m256i a = _mm256_shuffle_epi8(p, tableVector(table));
    const __m256i b = _mm256_shuffle_epi8(p, tableVector(table + 32));
    const __m256i c = _mm256_shuffle_epi8(p, tableVector(table + 64));
    for (std::size_t i = 0; i < 384; i += 96) {
      storeVector(out + i, a);
      storeVector(out + i + 32, b);
      storeVector(out + i + 64, c);
    }
  } else {
    __m256i v;
    if constexpr (size == 1) {
      v = _mm256_set1_epi8(static_cast<char>(pixel[0]));
    } else if constexpr (size == 2) {
      v = _mm256_set1_epi16(static_cast<short>(pixel[0] | pixel[1] << 8));
    } else {
      v = _mm256_set1_epi32(static_cast<int>(load32(pixel)));
      if constexpr (exchange)
        v = _mm256_shuffle_epi8(v, tableVector(shuffles.exchange4));
    }
    for (std::size_t i = 0; i < 128 * size; i += 32) storeVector(out + i, v);
  }
}

// 128 pixels from `in`.
template <int size, bool exchange>
TGALOAD_AVX2 void copyRawAvx2(std::uint8_t* out, const std::uint8_t* in) {
  if constexpr (size == 3 && exchange) {
    for (std::size_t i = 0; i < 384; i += 96) exchangeBlock96(in + i, out + i);
  } else {
    for (std::size_t i = 0; i < 128 * size; i += 32) {
      __m256i v = loadVector(in + i);
      if constexpr (size == 4 && exchange)
        v = _mm256_shuffle_epi8(v, tableVector(shuffles.exchange4));
      storeVector(out + i, v);
    }
  }
}

// Every packet stored in the vectors of its longest form, raw packets by
// `copyRaw`.
template <int size, bool exchange,
          void (*copyRaw)(std::uint8_t*, const std::uint8_t*)>
struct LongestForm {
  TGALOAD_AVX2 void operator()(std::uint8_t* out, const std::uint8_t* values,
                               const Packet& packet) const {
    if (packet.run)
      fillRunAvx2<size, exchange>(out, values);
    else
      copyRaw(out, values);
  }
};

template <int size, bool exchange>
TGALOAD_AVX2 __attribute__((flatten)) void decodeStretchAvx2(Stretch& s) {
  stretchPackets(s, size,
                 LongestForm<size, exchange, copyRawAvx2<size, exchange>>{});
}

// 128 3-byte pixels exchanged with AVX-512's shuffle across 64 bytes: seven
// of them, 63 bytes apart, where AVX2 takes 24 shuffles of 16-byte lanes.
TGALOAD_AVX512VBMI void copyRawExchanging3(std::uint8_t* out,
                                           const std::uint8_t* in) {
  const __m512i exchange = _mm512_load_si512(shuffles.exchange63);
  for (std::size_t i = 0; i < 7 * 63; i += 63) {
    const __m512i v = _mm512_loadu_si512(in + i);
    _mm512_storeu_si512(
        out + i, _mm512_maskz_permutexvar_epi8(~__mmask64{0}, exchange, v));
  }
}

TGALOAD_AVX512VBMI __attribute__((flatten)) void decodeStretchExchanging3(
    Stretch& s) {
  stretchPackets(s, 3, LongestForm<3, true, copyRawExchanging3>{});
}

bool decodeStretchFast(Stretch& s, std::int32_t size, bool fileOrder) {
  const SimdLevel level = simdLevel();
  if (level < SimdLevel::avx2) return false;
  switch (size) {
    case 1:
      decodeStretchAvx2<1, false>(s);
      return true;
    case 2:
      decodeStretchAvx2<2, false>(s);
      return true;
    case 3:
      if (fileOrder)
        decodeStretchAvx2<3, false>(s);
      else if (level == SimdLevel::avx512vbmi)
        decodeStretchExchanging3(s);
      else
        decodeStretchAvx2<3, true>(s);
      return true;
    case 4:
      if (fileOrder)
        decodeStretchAvx2<4, false>(s);
      else
        decodeStretchAvx2<4, true>(s);
      return true;
    default:
      return false;
  }
}
#else
bool decodeStretchFast(Stretch&, std::int32_t, bool) { return false; }
#endif

}  // namespace

void storePacket(std::uint8_t* out, const std::uint8_t* values,
                 const Packet& packet, std::int32_t size, bool fileOrder) {
  const bool exchange = !fileOrder && (size == 3 || size == 4);
  if (!packet.run) {
    if (exchange)
      convertPixels(values, out, packet.valueBytes, size);
    else
      std::memcpy(out, values, packet.valueBytes);
    return;
  }
  std::uint8_t pixel[32];
  std::memcpy(pixel, values, static_cast<std::size_t>(size));
  if (exchange) std::swap(pixel[0], pixel[2]);
  fillRun(out, pixel, size, packet.pixels);
}

void decodeStretch(Stretch& stretch, std::int32_t bytesPerPixel,
                   bool fileOrder) {
  if (!decodeStretchFast(stretch, bytesPerPixel, fileOrder))
    decodeStretchExactly(stretch, bytesPerPixel, fileOrder);
}

}  // namespace tgaload_detail
