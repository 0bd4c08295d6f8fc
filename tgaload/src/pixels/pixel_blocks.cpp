// Eight output pixels a step with AVX2: the even and odd pixels of each row
// separated (as 32-bit lanes), each channel widened to 32 bits, the sums
// taken in integers and the division in floats, which rounds exactly here:
// a quotient of sums below 2^18 by one below 2^10 is never within float's
// error of a half. In linear light the sums are floats, in the scalar
// filter's order, so that every level rounds as it does: with AVX2 the
// curve's tables are read by gathers, with AVX-512 VBMI (16 pixels a step,
// RGB too) by byte permutes, 3 times as fast as the AVX2 kernel.

#include "pixels/pixel_blocks.h"

#include "pixels/simd_level.h"

#if defined(TGALOAD_VECTOR_KERNELS)
#include <immintrin.h>
#endif

namespace tgaload_detail {
namespace {

#if defined(TGALOAD_VECTOR_KERNELS)
// The even and odd pixels of 16 (two vectors), in the order
// 0, 1, 4, 5, 2, 3, 6, 7 of the outputs, which the store puts right.
__attribute__((target("avx2"))) void splitPairs(const std::uint8_t* row,
                                                __m256i& even, __m256i& odd) {
  const __m256 a = _mm256_castsi256_ps(
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row)));
  const __m256 b = _mm256_castsi256_ps(
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 32)));
  even = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
  odd = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}

__attribute__((target("avx2"))) __m256i channel(__m256i pixels, int shift) {
  return _mm256_and_si256(_mm256_srli_epi32(pixels, shift),
                          _mm256_set1_epi32(0xFF));
}

// The 2 x 2 blocks under 8 output pixels, in the roles the scalar filter
// orders them by (top even, top odd, bottom even, bottom odd), with their
// alpha bytes and the sum of those.
struct Blocks {
  __m256i pixel[4];
  __m256i alpha[4];
  __m256i alphaSum;
};

__attribute__((target("avx2"))) Blocks loadBlocks(const std::uint8_t* top,
                                                  const std::uint8_t* bottom) {
  Blocks blocks;
  splitPairs(top, blocks.pixel[0], blocks.pixel[1]);
  splitPairs(bottom, blocks.pixel[2], blocks.pixel[3]);
  blocks.alphaSum = _mm256_setzero_si256();
  for (int i = 0; i < 4; ++i) {
    blocks.alpha[i] = _mm256_srli_epi32(blocks.pixel[i], 24);
    blocks.alphaSum = _mm256_add_epi32(blocks.alphaSum, blocks.alpha[i]);
  }
  return blocks;
}

// The rounded mean of the four alphas, in the alpha byte of each output.
__attribute__((target("avx2"))) __m256i alphaMean(__m256i alphaSum) {
  return _mm256_slli_epi32(
      _mm256_srli_epi32(_mm256_add_epi32(alphaSum, _mm256_set1_epi32(2)), 2),
      24);
}

// 8 output pixels in the order splitPairs leaves them, stored in order.
__attribute__((target("avx2"))) void storeOutputs(std::uint8_t* out,
                                                  __m256i result) {
  _mm256_storeu_si256(
      reinterpret_cast<__m256i*>(out),
      _mm256_permute4x64_epi64(result, _MM_SHUFFLE(3, 1, 2, 0)));
}

__attribute__((target("avx2"))) std::int32_t weightedBlocksRgbaAvx2(
    const std::uint8_t* top, const std::uint8_t* bottom, std::uint8_t* out,
    std::int32_t count) {
  std::int32_t done = 0;
  const __m256i two = _mm256_set1_epi32(2);
  const __m256 half = _mm256_set1_ps(0.5f);
  for (; done + 8 <= count; done += 8) {
    const Blocks blocks = loadBlocks(top + done * 8, bottom + done * 8);
    const __m256i clear =
        _mm256_cmpeq_epi32(blocks.alphaSum, _mm256_setzero_si256());
    const __m256 inverse = _mm256_div_ps(
        _mm256_set1_ps(1.0f), _mm256_cvtepi32_ps(_mm256_max_epi32(
                                  blocks.alphaSum, _mm256_set1_epi32(1))));
    __m256i result = alphaMean(blocks.alphaSum);
    for (int k = 0; k < 3; ++k) {
      __m256i weighted = _mm256_setzero_si256();
      __m256i plain = _mm256_setzero_si256();
      for (int i = 0; i < 4; ++i) {
        const __m256i c = channel(blocks.pixel[i], 8 * k);
        weighted =
            _mm256_add_epi32(weighted, _mm256_mullo_epi32(c, blocks.alpha[i]));
        plain = _mm256_add_epi32(plain, c);
      }
      const __m256i mean = _mm256_cvttps_epi32(_mm256_add_ps(
          _mm256_mul_ps(_mm256_cvtepi32_ps(weighted), inverse), half));
      const __m256i plainMean =
          _mm256_srli_epi32(_mm256_add_epi32(plain, two), 2);
      const __m256i value = _mm256_blendv_epi8(mean, plainMean, clear);
      result = _mm256_or_si256(result, _mm256_slli_epi32(value, 8 * k));
    }
    storeOutputs(out + done * 4, result);
  }
  return done;
}

// The nearest byte to each linear value, as encodeSrgb finds it.
__attribute__((target("avx2"))) __m256i encodeLinear(
    __m256 value, const CurveTables& curves) {
  const __m256 clamped =
      _mm256_min_ps(_mm256_max_ps(value, _mm256_setzero_ps()),
                    _mm256_set1_ps(0x1.fffffep-1f));
  const __m256i step = _mm256_cvttps_epi32(_mm256_mul_ps(
      clamped, _mm256_set1_ps(static_cast<float>(curves.startSteps))));
  const __m256i byte = _mm256_i32gather_epi32(curves.start, step, 4);
  const __m256 threshold = _mm256_i32gather_ps(curves.thresholds, byte, 4);
  const __m256i up =
      _mm256_castps_si256(_mm256_cmp_ps(clamped, threshold, _CMP_GE_OQ));
  return _mm256_sub_epi32(byte, up);
}

__attribute__((target("avx2"))) std::int32_t linearBlocksRgbaAvx2(
    const std::uint8_t* top, const std::uint8_t* bottom, std::uint8_t* out,
    std::int32_t count, bool weighs, const CurveTables& curves) {
  std::int32_t done = 0;
  for (; done + 8 <= count; done += 8) {
    const Blocks blocks = loadBlocks(top + done * 8, bottom + done * 8);
    __m256 alphaOf[4];
    for (int i = 0; i < 4; ++i)
      alphaOf[i] = _mm256_cvtepi32_ps(blocks.alpha[i]);
    // Sums of whole numbers below 2^24: as the scalar filter's float sum.
    const __m256 alphaSum = _mm256_cvtepi32_ps(blocks.alphaSum);
    __m256i result = alphaMean(blocks.alphaSum);
    // Weighted where some alpha is not 0, the plain mean elsewhere.
    const __m256 clear =
        _mm256_cmp_ps(alphaSum, _mm256_setzero_ps(), _CMP_EQ_OQ);
    const __m256 scale =
        weighs ? _mm256_blendv_ps(_mm256_div_ps(_mm256_set1_ps(1.0f), alphaSum),
                                  _mm256_set1_ps(0.25f), clear)
               : _mm256_set1_ps(0.25f);
    for (int k = 0; k < 3; ++k) {
      __m256 v[4];
      for (int i = 0; i < 4; ++i) {
        v[i] = _mm256_i32gather_ps(curves.toLinear,
                                   channel(blocks.pixel[i], 8 * k), 4);
        if (weighs)
          v[i] = _mm256_blendv_ps(_mm256_mul_ps(v[i], alphaOf[i]), v[i], clear);
      }
      const __m256 mean = _mm256_mul_ps(
          _mm256_add_ps(_mm256_add_ps(v[0], v[1]), _mm256_add_ps(v[2], v[3])),
          scale);
      result = _mm256_or_si256(
          result, _mm256_slli_epi32(encodeLinear(mean, curves), 8 * k));
    }
    storeOutputs(out + done * 4, result);
  }
  return done;
}

// g++ 12 takes the undefined vectors its own AVX-512 intrinsics start from
// for uninitialised values.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

// With AVX-512 VBMI, 16 output pixels a step and no gathers for the curve's
// 256-entry tables: a byte permute looks up 64 bytes of a plane at once, so
// a float table is read as four planes and its bytes put together into
// floats again. The source bytes are first sorted by a permute so that each
// 128-bit lane of a vector holds one channel of 16 pixels; the floats then
// come out as four vectors of 4 pixels x 4 channels (channel c of pixel
// 4j + m in dword m of lane c of vector j), the arithmetic is the scalar
// filter's lane by lane, and a last permute puts the bytes in pixel order.
template <int Channels>
struct BlockIndices {
  // 32 pixels (two vectors) to the even or the odd ones, channel c in lane
  // c (lane 3 any byte for RGB).
  std::uint8_t split[2][64];
  // The alpha byte (lane 3) of pixel 4j + m to the low byte of dword m of
  // every lane of vector j.
  std::uint8_t alpha[4][64];
  // 4 x 16 bytes (j: channel c of pixel 4j + m at 4c + m) to pixel order.
  std::uint8_t store[64];
  // encodeLinearWide's: byte 16L + 4m of a vector at 16L + 4j + m, any j.
  std::uint8_t pack[64];
  // Channel c of pixel p from byte 16c + p to pixel order.
  std::uint8_t unsort[64];
};

template <int Channels>
constexpr BlockIndices<Channels> blockIndices() {
  BlockIndices<Channels> indices{};
  for (int parity = 0; parity < 2; ++parity)
    for (int c = 0; c < Channels; ++c)
      for (int p = 0; p < 16; ++p)
        indices.split[parity][16 * c + p] =
            static_cast<std::uint8_t>((2 * p + parity) * Channels + c);
  for (int j = 0; j < 4; ++j)
    for (int c = 0; c < 4; ++c)
      for (int m = 0; m < 4; ++m)
        indices.alpha[j][16 * c + 4 * m] =
            static_cast<std::uint8_t>(48 + 4 * j + m);
  for (int p = 0; p < 16; ++p)
    for (int c = 0; c < Channels; ++c)
      indices.store[p * Channels + c] =
          static_cast<std::uint8_t>((p / 4) * 16 + 4 * c + p % 4);
  for (int p = 0; p < 64; ++p)
    indices.pack[p] = static_cast<std::uint8_t>(p / 16 * 16 + p % 4 * 4);
  for (int p = 0; p < 16; ++p)
    for (int c = 0; c < Channels; ++c)
      indices.unsort[p * Channels + c] = static_cast<std::uint8_t>(16 * c + p);
  return indices;
}

// A table of 256 floats as byte planes in registers: plane k, entries
// 0-63, 64-127, 128-191 and 192-255.
struct PlaneTable {
  __m512i plane[4][4];
};

__attribute__((target("avx2,avx512f,avx512bw,avx512vbmi"))) PlaneTable
planeTable(const std::uint8_t (*planes)[256]) {
  PlaneTable table;
  for (int k = 0; k < 4; ++k)
    for (int q = 0; q < 4; ++q)
      table.plane[k][q] = _mm512_loadu_si512(planes[k] + 64 * q);
  return table;
}

// The floats of the 64 entries `index` names: vector j holds, in each
// 128-bit lane L, those of index bytes 16L + 4j to 16L + 4j + 3.
__attribute__((target("avx2,avx512f,avx512bw,avx512vbmi"))) void lookUp(
    const PlaneTable& table, __m512i index, __m512 floats[4]) {
  const __mmask64 upper = _mm512_movepi8_mask(index);
  __m512i bytes[4];
  for (int k = 0; k < 4; ++k) {
    const __m512i lower =
        _mm512_permutex2var_epi8(table.plane[k][0], index, table.plane[k][1]);
    const __m512i higher =
        _mm512_permutex2var_epi8(table.plane[k][2], index, table.plane[k][3]);
    bytes[k] = _mm512_mask_blend_epi8(upper, lower, higher);
  }
  const __m512i low01 = _mm512_unpacklo_epi8(bytes[0], bytes[1]);
  const __m512i high01 = _mm512_unpackhi_epi8(bytes[0], bytes[1]);
  const __m512i low23 = _mm512_unpacklo_epi8(bytes[2], bytes[3]);
  const __m512i high23 = _mm512_unpackhi_epi8(bytes[2], bytes[3]);
  floats[0] = _mm512_castsi512_ps(_mm512_unpacklo_epi16(low01, low23));
  floats[1] = _mm512_castsi512_ps(_mm512_unpackhi_epi16(low01, low23));
  floats[2] = _mm512_castsi512_ps(_mm512_unpacklo_epi16(high01, high23));
  floats[3] = _mm512_castsi512_ps(_mm512_unpackhi_epi16(high01, high23));
}

// For each linear value (0 to 1), a byte at most one below the nearest:
// 255 times the curve's encoding computed to within 0.03, rounded down. The
// power 5/12 of the value is a power of two for its exponent times a cubic
// in its mantissa (fitted at the Chebyshev nodes on [1, 2): within 1.1e-4
// of the power there).
__attribute__((target("avx2,avx512f,avx512bw,avx512vbmi"))) __m512i startBytes(
    __m512 value) {
  // 255 * 1.055 * 2^(5e/12) for exponent e = k - 15.
  const __m512 powers =
      _mm512_setr_ps(3.53472122f, 4.71828676f, 6.29815721f, 8.40703125f,
                     11.2220404f, 14.9796267f, 19.9954028f, 26.6906605f,
                     35.6277574f, 47.5573505f, 63.4814467f, 84.7375651f,
                     113.111079f, 150.985176f, 201.541031f, 269.025f);
  const __m512 mantissa =
      _mm512_getmant_ps(value, _MM_MANT_NORM_1_2, _MM_MANT_SIGN_zero);
  __m512 power = _mm512_set1_ps(0.023732815295512796f);
  power =
      _mm512_fmadd_ps(power, mantissa, _mm512_set1_ps(-0.17331085957620934f));
  power = _mm512_fmadd_ps(power, mantissa, _mm512_set1_ps(0.6886010603645853f));
  power = _mm512_fmadd_ps(power, mantissa, _mm512_set1_ps(0.4610837898988174f));
  const __m512i exponent = _mm512_add_epi32(
      _mm512_cvttps_epi32(_mm512_getexp_ps(value)), _mm512_set1_epi32(15));
  const __m512 curved = _mm512_fmsub_ps(_mm512_permutexvar_ps(exponent, powers),
                                        power, _mm512_set1_ps(255.0f * 0.055f));
  // The straight part of the curve, below 0.0031308.
  const __mmask16 straight =
      _mm512_cmp_ps_mask(value, _mm512_set1_ps(0.0031308f), _CMP_LT_OQ);
  const __m512 encoded = _mm512_mask_mul_ps(curved, straight, value,
                                            _mm512_set1_ps(255.0f * 12.92f));
  return _mm512_min_epi32(
      _mm512_cvttps_epi32(_mm512_max_ps(encoded, _mm512_setzero_ps())),
      _mm512_set1_epi32(255));
}

// The nearest bytes to four vectors of linear values, as encodeSrgb finds
// them: startBytes, then the midpoints above them looked up by byte
// permutes. For that the start bytes go into one vector, each where lookUp
// hands its entry back: the byte of dword 4L + m of vector j to byte
// 16L + 4j + m, by the permute `pack` (16L + 4m at each).
__attribute__((target("avx2,avx512f,avx512bw,avx512vbmi"))) void
encodeLinearWide(const __m512 value[4], const PlaneTable& thresholds,
                 __m512i pack, __m512i bytes[4]) {
  __m512 clamped[4];
  __m512i packed = _mm512_setzero_si512();
  for (int j = 0; j < 4; ++j) {
    clamped[j] = _mm512_min_ps(_mm512_max_ps(value[j], _mm512_setzero_ps()),
                               _mm512_set1_ps(0x1.fffffep-1f));
    bytes[j] = startBytes(clamped[j]);
    packed = _mm512_mask_permutexvar_epi8(
        packed, __mmask64{0x000F000F000F000Fu} << (4 * j), pack, bytes[j]);
  }
  __m512 threshold[4];
  lookUp(thresholds, packed, threshold);
  for (int j = 0; j < 4; ++j) {
    const __mmask16 up =
        _mm512_cmp_ps_mask(clamped[j], threshold[j], _CMP_GE_OQ);
    bytes[j] =
        _mm512_mask_add_epi32(bytes[j], up, bytes[j], _mm512_set1_epi32(1));
  }
}

// Bytes of 16 output pixels.
constexpr __mmask64 storedBytes(int channels) {
  return channels == 4 ? ~__mmask64{0} : 0xFFFFFFFFFFFFu;
}

// The 2 x 2 blocks under 16 output pixels, 32 pixels of rows `top` and
// `bottom`, sorted: channel c in lane c, pixel p at byte p of its lane, in
// the roles the scalar filter orders them by (top even, top odd, bottom
// even, bottom odd).
template <int Channels>
__attribute__((target("avx2,avx512f,avx512bw,avx512vbmi"))) void sortBlocks(
    const std::uint8_t* top, const std::uint8_t* bottom, __m512i sorted[4]) {
  static constexpr BlockIndices<Channels> indices = blockIndices<Channels>();
  // The second load of a row: 64 bytes of 4-byte pixels, 32 of 3-byte ones.
  constexpr __mmask64 rest = Channels == 4 ? ~__mmask64{0} : 0xFFFFFFFFu;
  for (int r = 0; r < 2; ++r) {
    const std::uint8_t* row = r == 0 ? top : bottom;
    const __m512i first = _mm512_loadu_si512(row);
    const __m512i second = _mm512_maskz_loadu_epi8(rest, row + 64);
    for (int parity = 0; parity < 2; ++parity)
      sorted[2 * r + parity] = _mm512_permutex2var_epi8(
          first, _mm512_loadu_si512(indices.split[parity]), second);
  }
}

// The alpha of pixels 4j to 4j + 3 of a sorted vector in every lane of
// vector j, as floats; 1 without alpha.
template <int Channels>
__attribute__((target("avx2,avx512f,avx512bw,avx512vbmi"))) __m512 alphaOf(
    __m512i sorted, int j) {
  static constexpr BlockIndices<Channels> indices = blockIndices<Channels>();
  if (Channels == 3) return _mm512_set1_ps(1.0f);
  return _mm512_cvtepi32_ps(_mm512_maskz_permutexvar_epi8(
      0x1111111111111111u, _mm512_loadu_si512(indices.alpha[j]), sorted));
}

template <int Channels>
__attribute__((target("avx2,avx512f,avx512bw,avx512vbmi"))) std::int32_t
linearBlocksAvx512(const std::uint8_t* top, const std::uint8_t* bottom,
                   std::uint8_t* out, std::int32_t count, bool weighs,
                   const CurveTables& curves) {
  static constexpr BlockIndices<Channels> indices = blockIndices<Channels>();
  const PlaneTable linear = planeTable(curves.toLinearPlanes);
  const PlaneTable thresholds = planeTable(curves.thresholdPlanes);
  constexpr __mmask64 stored = storedBytes(Channels);
  std::int32_t done = 0;
  for (; done + 16 <= count; done += 16) {
    // Roles in a block, as the scalar filter orders them: top even, top
    // odd, bottom even, bottom odd.
    __m512i sorted[4];
    sortBlocks<Channels>(top + done * 2 * Channels,
                         bottom + done * 2 * Channels, sorted);
    __m512 alphaSum[4];
    __m512 scale[4];
    __mmask16 weighted[4];
    for (int j = 0; j < 4; ++j) {
      alphaSum[j] =
          _mm512_add_ps(_mm512_add_ps(alphaOf<Channels>(sorted[0], j),
                                      alphaOf<Channels>(sorted[1], j)),
                        _mm512_add_ps(alphaOf<Channels>(sorted[2], j),
                                      alphaOf<Channels>(sorted[3], j)));
      // Weighted where some alpha is not 0, the plain mean elsewhere.
      weighted[j] = weighs ? _mm512_cmp_ps_mask(
                                 alphaSum[j], _mm512_setzero_ps(), _CMP_NEQ_UQ)
                           : __mmask16{0};
      scale[j] = _mm512_mask_div_ps(_mm512_set1_ps(0.25f), weighted[j],
                                    _mm512_set1_ps(1.0f), alphaSum[j]);
    }
    __m512 pair[2][4];
    for (int half = 0; half < 2; ++half) {
      __m512 first[4];
      for (int parity = 0; parity < 2; ++parity) {
        const int role = 2 * half + parity;
        __m512 colour[4];
        lookUp(linear, sorted[role], colour);
        for (int j = 0; j < 4; ++j) {
          const __m512 v =
              _mm512_mask_mul_ps(colour[j], weighted[j], colour[j],
                                 alphaOf<Channels>(sorted[role], j));
          if (parity == 0)
            first[j] = v;
          else
            pair[half][j] = _mm512_add_ps(first[j], v);
        }
      }
    }
    __m512 mean[4];
    for (int j = 0; j < 4; ++j)
      mean[j] = _mm512_mul_ps(_mm512_add_ps(pair[0][j], pair[1][j]), scale[j]);
    __m512i result[4];
    encodeLinearWide(mean, thresholds, _mm512_loadu_si512(indices.pack),
                     result);
    __m128i bytes[4];
    for (int j = 0; j < 4; ++j) {
      if (Channels == 4) {
        const __m512i alphaByte =
            _mm512_srli_epi32(_mm512_add_epi32(_mm512_cvttps_epi32(alphaSum[j]),
                                               _mm512_set1_epi32(2)),
                              2);
        result[j] = _mm512_mask_blend_epi32(0xF000, result[j], alphaByte);
      }
      bytes[j] = _mm512_cvtepi32_epi8(result[j]);
    }
    __m512i gathered = _mm512_castsi128_si512(bytes[0]);
    gathered = _mm512_inserti32x4(gathered, bytes[1], 1);
    gathered = _mm512_inserti32x4(gathered, bytes[2], 2);
    gathered = _mm512_inserti32x4(gathered, bytes[3], 3);
    _mm512_mask_storeu_epi8(
        out + done * Channels, stored,
        _mm512_permutexvar_epi8(_mm512_loadu_si512(indices.store), gathered));
  }
  return done;
}

// Every channel as stored: the four sorted vectors' bytes summed in 16 bits
// and put back in pixel order (channel c of pixel p is byte 16c + p).
template <int Channels>
__attribute__((target("avx2,avx512f,avx512bw,avx512vbmi"))) std::int32_t
meanBlocksAvx512(const std::uint8_t* top, const std::uint8_t* bottom,
                 std::uint8_t* out, std::int32_t count) {
  static constexpr BlockIndices<Channels> indices = blockIndices<Channels>();
  const __m512i zero = _mm512_setzero_si512();
  std::int32_t done = 0;
  for (; done + 16 <= count; done += 16) {
    __m512i sorted[4];
    sortBlocks<Channels>(top + done * 2 * Channels,
                         bottom + done * 2 * Channels, sorted);
    __m512i low = _mm512_set1_epi16(2);
    __m512i high = low;
    for (int i = 0; i < 4; ++i) {
      low = _mm512_add_epi16(low, _mm512_unpacklo_epi8(sorted[i], zero));
      high = _mm512_add_epi16(high, _mm512_unpackhi_epi8(sorted[i], zero));
    }
    const __m512i means = _mm512_packus_epi16(_mm512_srli_epi16(low, 2),
                                              _mm512_srli_epi16(high, 2));
    _mm512_mask_storeu_epi8(
        out + done * Channels, storedBytes(Channels),
        _mm512_permutexvar_epi8(_mm512_loadu_si512(indices.unsort), means));
  }
  return done;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

}  // namespace

std::int32_t linearBlocks([[maybe_unused]] const std::uint8_t* top,
                          [[maybe_unused]] const std::uint8_t* bottom,
                          [[maybe_unused]] std::uint8_t* out,
                          [[maybe_unused]] std::int32_t count,
                          [[maybe_unused]] std::int32_t channels,
                          [[maybe_unused]] bool weighted,
                          [[maybe_unused]] const CurveTables& curves) {
#if defined(TGALOAD_VECTOR_KERNELS)
  const SimdLevel level = simdLevel();
  if (level >= SimdLevel::avx512vbmi)
    return channels == 4
               ? linearBlocksAvx512<4>(top, bottom, out, count, weighted,
                                       curves)
               : linearBlocksAvx512<3>(top, bottom, out, count, false, curves);
  if (level >= SimdLevel::avx2 && channels == 4)
    return linearBlocksRgbaAvx2(top, bottom, out, count, weighted, curves);
#endif
  return 0;
}

std::int32_t meanBlocks([[maybe_unused]] const std::uint8_t* top,
                        [[maybe_unused]] const std::uint8_t* bottom,
                        [[maybe_unused]] std::uint8_t* out,
                        [[maybe_unused]] std::int32_t count,
                        [[maybe_unused]] std::int32_t channels) {
#if defined(TGALOAD_VECTOR_KERNELS)
  if (simdLevel() >= SimdLevel::avx512vbmi)
    return channels == 4 ? meanBlocksAvx512<4>(top, bottom, out, count)
                         : meanBlocksAvx512<3>(top, bottom, out, count);
#endif
  return 0;
}

std::int32_t weightedBlocksRgba([[maybe_unused]] const std::uint8_t* top,
                                [[maybe_unused]] const std::uint8_t* bottom,
                                [[maybe_unused]] std::uint8_t* out,
                                [[maybe_unused]] std::int32_t count) {
#if defined(TGALOAD_VECTOR_KERNELS)
  if (simdLevel() >= SimdLevel::avx2)
    return weightedBlocksRgbaAvx2(top, bottom, out, count);
#endif
  return 0;
}

}  // namespace tgaload_detail
