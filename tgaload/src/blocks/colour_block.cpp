// BC1 colour blocks. A block of one colour takes the endpoints of a table
// made at compile time. Any other block is fitted along its principal axis:
// the covariance of its colours from integer sums, power iterations for the
// axis, first endpoints where the projections on it end (drawn in towards
// the mean), then least-squares endpoints for the selectors chosen, pass
// after pass while the squared error through the rounding decoder falls.
// Blocks go through these stages `group` at a time, and the passes over a
// block's texels are kernels with one version a vector level, every one
// computing the same integers.

#include <array>
#include <cstdint>
#include <cstring>

#include "blocks/block_encode.h"
#include "pixels/simd_level.h"

#if defined(TGALOAD_VECTOR_KERNELS)
#include <immintrin.h>
#endif

namespace tgaload_detail {
namespace {

constexpr int expand5(int q) { return (q << 3) | (q >> 2); }
constexpr int expand6(int q) { return (q << 2) | (q >> 4); }
constexpr int expandBits(int q, int bits) {
  return bits == 5 ? expand5(q) : expand6(q);
}
constexpr int absolute(int x) { return x < 0 ? -x : x; }

// Power iterations for the principal axis, and least-squares passes after
// the first fit.
constexpr int powerIterations = 2;
constexpr int refinements = 3;
// How far the first endpoints lie from the mean, as a share of the extent.
constexpr float insetScale = 0.875f;

// The nearest 5- or 6-bit value to each 8-bit one, through the expansion.
template <int Bits>
constexpr std::array<std::uint8_t, 256> nearestLevels() {
  std::array<std::uint8_t, 256> levels{};
  int q = 0;
  for (int v = 0; v < 256; ++v) {
    while (q + 1 < (1 << Bits) && absolute(expandBits(q + 1, Bits) - v) <=
                                      absolute(expandBits(q, Bits) - v))
      ++q;
    levels[v] = static_cast<std::uint8_t>(q);
  }
  return levels;
}
constexpr std::array<std::uint8_t, 256> nearest5 = nearestLevels<5>();
constexpr std::array<std::uint8_t, 256> nearest6 = nearestLevels<6>();

// For a block of one colour: per channel and 8-bit value, the endpoint pair
// (high, low) whose colour a third of the way, (2 high + low + 1) / 3, comes
// nearest the value; of equals, the pair closest together. Every texel then
// takes that colour's selector.
struct EndpointPair {
  std::uint8_t high;
  std::uint8_t low;
};

template <int Bits>
constexpr std::array<EndpointPair, 256> solidPairs() {
  std::array<EndpointPair, 256> pairs{};
  std::array<int, 256> spread{};
  for (int v = 0; v < 256; ++v) spread[v] = 1 << 20;
  for (int high = 0; high < (1 << Bits); ++high) {
    for (int low = 0; low < (1 << Bits); ++low) {
      const int a = expandBits(high, Bits);
      const int b = expandBits(low, Bits);
      const int v = (2 * a + b + 1) / 3;
      if (absolute(a - b) < spread[v]) {
        spread[v] = absolute(a - b);
        pairs[v] = {static_cast<std::uint8_t>(high),
                    static_cast<std::uint8_t>(low)};
      }
    }
  }
  // A value no pair gives takes the pair of the nearest value one gives.
  std::array<EndpointPair, 256> given = pairs;
  for (int v = 0; v < 256; ++v) {
    for (int d = 1; spread[v] == (1 << 20) && d < 256; ++d) {
      if (v - d >= 0 && spread[v - d] < (1 << 20)) {
        pairs[v] = given[v - d];
      } else if (v + d < 256 && spread[v + d] < (1 << 20)) {
        pairs[v] = given[v + d];
      } else {
        continue;
      }
      break;
    }
  }
  return pairs;
}
constexpr std::array<EndpointPair, 256> solid5 = solidPairs<5>();
constexpr std::array<EndpointPair, 256> solid6 = solidPairs<6>();

// Selector codes by position along the line from the first endpoint (0) to
// the second (3); then the same with the endpoints exchanged.
constexpr std::uint32_t codeOfPosition[2][4] = {{0, 2, 3, 1}, {1, 3, 2, 0}};

void storeBlock(std::uint16_t first, std::uint16_t second,
                std::uint32_t selectors, std::uint8_t* out) {
  out[0] = static_cast<std::uint8_t>(first);
  out[1] = static_cast<std::uint8_t>(first >> 8);
  out[2] = static_cast<std::uint8_t>(second);
  out[3] = static_cast<std::uint8_t>(second >> 8);
  for (int i = 0; i < 4; ++i)
    out[4 + i] = static_cast<std::uint8_t>(selectors >> (8 * i));
}

void encodeSolid(int red, int green, int blue, std::uint8_t* out) {
  const EndpointPair r = solid5[red];
  const EndpointPair g = solid6[green];
  const EndpointPair b = solid5[blue];
  const auto high =
      static_cast<std::uint16_t>((r.high << 11) | (g.high << 5) | b.high);
  const auto low =
      static_cast<std::uint16_t>((r.low << 11) | (g.low << 5) | b.low);
  if (high == low) return storeBlock(high, low, 0, out);
  // The colour a third of the way from the first endpoint is code 2; from
  // the second, code 3.
  if (high > low) return storeBlock(high, low, 0xAAAAAAAAu, out);
  storeBlock(low, high, 0xFFFFFFFFu, out);
}

struct Colour {
  std::int32_t red, green, blue;
};

Colour decode565(std::uint16_t c) {
  return {expand5(c >> 11), expand6((c >> 5) & 63), expand5(c & 31)};
}

std::uint16_t encode565(int red, int green, int blue) {
  return static_cast<std::uint16_t>((nearest5[red] << 11) |
                                    (nearest6[green] << 5) | nearest5[blue]);
}

// What a pass over the block's texels gathers: the weighted sums of the
// texels' colours and their products, for the covariance.
struct Moments {
  std::int32_t n, red, green, blue;
  std::int32_t redRed, greenGreen, blueBlue, redGreen, redBlue, greenBlue;
};

// The line a fit's positions are chosen on: the first endpoint decoded, the
// step to the second, and the decoder's four colours along it.
struct Line {
  std::int32_t red, green, blue;
  std::int32_t stepRed, stepGreen, stepBlue;
  std::int32_t length;  // the step's squared length
  std::uint8_t paletteRed[4], paletteGreen[4], paletteBlue[4];
};

// What a pass choosing positions gathers: the weighted squared error through
// the decoder, and the weighted sums of position k, k squared and k times
// each channel, from which (with the moments) the least-squares fit of the
// endpoints for those positions follows.
struct PositionSums {
  std::int32_t error, k, kk, kRed, kGreen, kBlue;
};

// The kernels over a block's 16 texels, one version a vector level; every
// version gives the same results, all in integers.
struct ColourKernels {
  void (*moments)(const ColourBlock& block, Moments& moments);
  // The least and greatest dot product of a texel with `axis`.
  void (*extent)(const ColourBlock& block, const std::int32_t* axis,
                 std::int32_t& low, std::int32_t& high);
  // Each texel's position (0 to 3) on the line, the nearest by projection,
  // and the sums for those positions.
  void (*positions)(const ColourBlock& block, const Line& line,
                    std::int16_t* position, PositionSums& sums);
  // The selector codes of the positions, 2 bits each from texel 0 up, for
  // the endpoints in their order (0) or exchanged (1).
  std::uint32_t (*selectors)(const std::int16_t* position, int exchanged);
};

void momentsScalar(const ColourBlock& block, Moments& m) {
  m = {};
  for (int i = 0; i < 16; ++i) {
    const std::int32_t w = block.weight[i];
    const std::int32_t r = block.red[i];
    const std::int32_t g = block.green[i];
    const std::int32_t b = block.blue[i];
    m.n += w;
    m.red += w * r;
    m.green += w * g;
    m.blue += w * b;
    m.redRed += w * r * r;
    m.greenGreen += w * g * g;
    m.blueBlue += w * b * b;
    m.redGreen += w * r * g;
    m.redBlue += w * r * b;
    m.greenBlue += w * g * b;
  }
}

void extentScalar(const ColourBlock& block, const std::int32_t* axis,
                  std::int32_t& low, std::int32_t& high) {
  low = 1 << 30;
  high = -(1 << 30);
  for (int i = 0; i < 16; ++i) {
    const std::int32_t p = block.red[i] * axis[0] + block.green[i] * axis[1] +
                           block.blue[i] * axis[2];
    low = p < low ? p : low;
    high = p > high ? p : high;
  }
}

void positionsScalar(const ColourBlock& block, const Line& line,
                     std::int16_t* position, PositionSums& sums) {
  sums = {};
  const std::int32_t length = line.length;
  for (int i = 0; i < 16; ++i) {
    const std::int32_t t = 6 * ((block.red[i] - line.red) * line.stepRed +
                                (block.green[i] - line.green) * line.stepGreen +
                                (block.blue[i] - line.blue) * line.stepBlue);
    const std::int32_t k =
        (t >= length) + (t >= 3 * length) + (t >= 5 * length);
    position[i] = static_cast<std::int16_t>(k);
    const std::int32_t w = block.weight[i];
    const std::int32_t er = block.red[i] - line.paletteRed[k];
    const std::int32_t eg = block.green[i] - line.paletteGreen[k];
    const std::int32_t eb = block.blue[i] - line.paletteBlue[k];
    sums.error += w * (er * er + eg * eg + eb * eb);
    const std::int32_t wk = w * k;
    sums.k += wk;
    sums.kk += wk * k;
    sums.kRed += wk * block.red[i];
    sums.kGreen += wk * block.green[i];
    sums.kBlue += wk * block.blue[i];
  }
}

std::uint32_t selectorsScalar(const std::int16_t* position, int exchanged) {
  const std::uint32_t* code = codeOfPosition[exchanged];
  std::uint32_t selectors = 0;
  for (int i = 0; i < 16; ++i) selectors |= code[position[i]] << (2 * i);
  return selectors;
}

constexpr ColourKernels scalarKernels = {momentsScalar, extentScalar,
                                         positionsScalar, selectorsScalar};

#if defined(TGALOAD_VECTOR_KERNELS)
// AVX2: the 16 texels of a channel in one register of 16-bit lanes; dot
// products and sums in 32-bit lanes through multiply-add, exact, so every
// result equals the scalar kernels'.

__attribute__((target("avx2"))) __m256i load16(const std::int16_t* from) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(from));
}

// The sums of the eight 32-bit lanes of each of four registers, stored at
// `to`.
__attribute__((target("avx2"))) void storeSums(__m256i a, __m256i b, __m256i c,
                                               __m256i d, std::int32_t* to) {
  const __m256i ab = _mm256_hadd_epi32(a, b);
  const __m256i cd = _mm256_hadd_epi32(c, d);
  const __m256i abcd = _mm256_hadd_epi32(ab, cd);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                   _mm_add_epi32(_mm256_castsi256_si128(abcd),
                                 _mm256_extracti128_si256(abcd, 1)));
}

__attribute__((target("avx2"))) void momentsAvx2(const ColourBlock& block,
                                                 Moments& m) {
  const __m256i r = load16(block.red);
  const __m256i g = load16(block.green);
  const __m256i b = load16(block.blue);
  const __m256i w = load16(block.weight);
  const __m256i one = _mm256_set1_epi16(1);
  const __m256i rw = _mm256_mullo_epi16(r, w);
  const __m256i gw = _mm256_mullo_epi16(g, w);
  const __m256i bw = _mm256_mullo_epi16(b, w);
  const __m256i zero = _mm256_setzero_si256();
  std::int32_t out[12];
  storeSums(_mm256_madd_epi16(w, one), _mm256_madd_epi16(rw, one),
            _mm256_madd_epi16(gw, one), _mm256_madd_epi16(bw, one), out);
  storeSums(_mm256_madd_epi16(rw, r), _mm256_madd_epi16(gw, g),
            _mm256_madd_epi16(bw, b), _mm256_madd_epi16(rw, g), out + 4);
  storeSums(_mm256_madd_epi16(rw, b), _mm256_madd_epi16(gw, b), zero, zero,
            out + 8);
  m = {out[0], out[1], out[2], out[3], out[4],
       out[5], out[6], out[7], out[8], out[9]};
}

// The dot products of the texels with (vr, vg, vb): texels 0-3 and 8-11 in
// `low`, 4-7 and 12-15 in `high` (the order unpacking gives, which packing
// undoes).
__attribute__((target("avx2"))) void dotProducts(__m256i r, __m256i g,
                                                 __m256i b, std::int32_t vr,
                                                 std::int32_t vg,
                                                 std::int32_t vb, __m256i& low,
                                                 __m256i& high) {
  const __m256i rg = _mm256_set1_epi32(
      static_cast<std::int32_t>((static_cast<std::uint32_t>(vg) << 16) |
                                (static_cast<std::uint32_t>(vr) & 0xFFFFu)));
  const __m256i bz = _mm256_set1_epi32(vb & 0xFFFF);
  const __m256i zero = _mm256_setzero_si256();
  low = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(r, g), rg),
                         _mm256_madd_epi16(_mm256_unpacklo_epi16(b, zero), bz));
  high =
      _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(r, g), rg),
                       _mm256_madd_epi16(_mm256_unpackhi_epi16(b, zero), bz));
}

__attribute__((target("avx2"))) void extentAvx2(const ColourBlock& block,
                                                const std::int32_t* axis,
                                                std::int32_t& low,
                                                std::int32_t& high) {
  __m256i a, b;
  dotProducts(load16(block.red), load16(block.green), load16(block.blue),
              axis[0], axis[1], axis[2], a, b);
  const __m256i lows = _mm256_min_epi32(a, b);
  const __m256i highs = _mm256_max_epi32(a, b);
  __m128i x = _mm_min_epi32(_mm256_castsi256_si128(lows),
                            _mm256_extracti128_si256(lows, 1));
  __m128i y = _mm_max_epi32(_mm256_castsi256_si128(highs),
                            _mm256_extracti128_si256(highs, 1));
  x = _mm_min_epi32(x, _mm_shuffle_epi32(x, 0x4E));
  y = _mm_max_epi32(y, _mm_shuffle_epi32(y, 0x4E));
  x = _mm_min_epi32(x, _mm_shuffle_epi32(x, 0xB1));
  y = _mm_max_epi32(y, _mm_shuffle_epi32(y, 0xB1));
  low = _mm_cvtsi128_si32(x);
  high = _mm_cvtsi128_si32(y);
}

// The palette entry of each 16-bit lane's index (its high byte 0x80, so
// that the lane's high byte comes out 0).
__attribute__((target("avx2"))) __m256i lookUp(const std::uint8_t* palette,
                                               __m256i index) {
  std::int32_t entries;
  std::memcpy(&entries, palette, 4);
  return _mm256_shuffle_epi8(_mm256_set1_epi32(entries), index);
}

__attribute__((target("avx2"))) __m256i positionsOf(__m256i six,
                                                    const Line& line) {
  // 6 t >= L, 3 L and 5 L, as 6 t > L - 1, ...
  const __m256i one =
      _mm256_cmpgt_epi32(six, _mm256_set1_epi32(line.length - 1));
  const __m256i three =
      _mm256_cmpgt_epi32(six, _mm256_set1_epi32(3 * line.length - 1));
  const __m256i five =
      _mm256_cmpgt_epi32(six, _mm256_set1_epi32(5 * line.length - 1));
  return _mm256_sub_epi32(_mm256_setzero_si256(),
                          _mm256_add_epi32(_mm256_add_epi32(one, three), five));
}

__attribute__((target("avx2"))) __m256i less(__m256i v, std::int32_t x) {
  return _mm256_sub_epi16(v, _mm256_set1_epi16(static_cast<short>(x)));
}

__attribute__((target("avx2"))) void positionsAvx2(const ColourBlock& block,
                                                   const Line& line,
                                                   std::int16_t* position,
                                                   PositionSums& sums) {
  const __m256i r = load16(block.red);
  const __m256i g = load16(block.green);
  const __m256i b = load16(block.blue);
  const __m256i w = load16(block.weight);
  __m256i low, high;
  // Six times the dot products, from six times the step (at most 1530, a
  // 16-bit factor).
  dotProducts(less(r, line.red), less(g, line.green), less(b, line.blue),
              6 * line.stepRed, 6 * line.stepGreen, 6 * line.stepBlue, low,
              high);
  const __m256i k =
      _mm256_packs_epi32(positionsOf(low, line), positionsOf(high, line));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(position), k);
  const __m256i index = _mm256_or_si256(k, _mm256_set1_epi16(-0x8000));
  const __m256i er = _mm256_sub_epi16(r, lookUp(line.paletteRed, index));
  const __m256i eg = _mm256_sub_epi16(g, lookUp(line.paletteGreen, index));
  const __m256i eb = _mm256_sub_epi16(b, lookUp(line.paletteBlue, index));
  const __m256i error = _mm256_add_epi32(
      _mm256_add_epi32(_mm256_madd_epi16(_mm256_mullo_epi16(er, w), er),
                       _mm256_madd_epi16(_mm256_mullo_epi16(eg, w), eg)),
      _mm256_madd_epi16(_mm256_mullo_epi16(eb, w), eb));
  const __m256i wk = _mm256_mullo_epi16(k, w);
  // The six sums by one tree of horizontal additions.
  const __m256i h1 =
      _mm256_hadd_epi32(error, _mm256_madd_epi16(wk, _mm256_set1_epi16(1)));
  const __m256i h2 =
      _mm256_hadd_epi32(_mm256_madd_epi16(wk, k), _mm256_madd_epi16(wk, r));
  const __m256i h3 =
      _mm256_hadd_epi32(_mm256_madd_epi16(wk, g), _mm256_madd_epi16(wk, b));
  const __m256i h12 = _mm256_hadd_epi32(h1, h2);
  const __m256i h33 = _mm256_hadd_epi32(h3, h3);
  alignas(16) std::int32_t out[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(out),
                  _mm_add_epi32(_mm256_castsi256_si128(h12),
                                _mm256_extracti128_si256(h12, 1)));
  _mm_store_si128(reinterpret_cast<__m128i*>(out + 4),
                  _mm_add_epi32(_mm256_castsi256_si128(h33),
                                _mm256_extracti128_si256(h33, 1)));
  sums = {out[0], out[1], out[2], out[3], out[4], out[5]};
}

// The codes by a byte shuffle; then each code's two bits moved to the top
// of its lane's two bytes, which the byte mask gathers in texel order.
__attribute__((target("avx2"))) std::uint32_t selectorsAvx2(
    const std::int16_t* position, int exchanged) {
  // codeOfPosition's rows, a byte each.
  const std::int32_t codes = exchanged ? 0x00020301 : 0x01030200;
  const __m256i index =
      _mm256_or_si256(load16(position), _mm256_set1_epi16(-0x8000));
  const __m256i code = _mm256_shuffle_epi8(_mm256_set1_epi32(codes), index);
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(
      _mm256_slli_epi16(code, 7), _mm256_slli_epi16(code, 14))));
}

constexpr ColourKernels avx2Kernels = {momentsAvx2, extentAvx2, positionsAvx2,
                                       selectorsAvx2};
#endif

// The nearest byte to x, 0 below and 255 above the range, without branches.
std::int32_t clampByte(float x) {
  x = x > 0.0f ? x : 0.0f;
  x = x < 255.0f ? x : 255.0f;
  return static_cast<std::int32_t>(x + 0.5f);
}

Line lineOf(std::uint16_t first, std::uint16_t second) {
  const Colour a = decode565(first);
  const Colour b = decode565(second);
  Line line{};
  line.red = a.red;
  line.green = a.green;
  line.blue = a.blue;
  line.stepRed = b.red - a.red;
  line.stepGreen = b.green - a.green;
  line.stepBlue = b.blue - a.blue;
  line.length = line.stepRed * line.stepRed + line.stepGreen * line.stepGreen +
                line.stepBlue * line.stepBlue;
  const auto palette = [](std::int32_t x, std::int32_t y, std::uint8_t* to) {
    to[0] = static_cast<std::uint8_t>(x);
    to[1] = static_cast<std::uint8_t>((2 * x + y + 1) / 3);
    to[2] = static_cast<std::uint8_t>((x + 2 * y + 1) / 3);
    to[3] = static_cast<std::uint8_t>(y);
  };
  palette(a.red, b.red, line.paletteRed);
  palette(a.green, b.green, line.paletteGreen);
  palette(a.blue, b.blue, line.paletteBlue);
  return line;
}

// The endpoints that minimise the squared error for the positions the sums
// were gathered on; `first` and `second` again when every texel sits at one
// position.
void leastSquares(const Moments& m, const PositionSums& s, std::uint16_t first,
                  std::uint16_t second, std::uint16_t& newFirst,
                  std::uint16_t& newSecond) {
  // Weights a = 3 - k and b = k: aa = sum a a, ab = sum a b, bb = sum b b.
  const std::int32_t aa = 9 * m.n - 6 * s.k + s.kk;
  const std::int32_t ab = 3 * s.k - s.kk;
  const std::int32_t bb = s.kk;
  const std::int32_t det = aa * bb - ab * ab;
  if (det == 0) {
    newFirst = first;
    newSecond = second;
    return;
  }
  const float scale = 3.0f / static_cast<float>(det);
  // For each channel: x = sum a c = 3 sum c - sum k c, y = sum b c.
  const auto solveA = [&](std::int32_t sum, std::int32_t y) {
    const std::int32_t x = 3 * sum - y;
    return clampByte(static_cast<float>(bb * x - ab * y) * scale);
  };
  const auto solveB = [&](std::int32_t sum, std::int32_t y) {
    const std::int32_t x = 3 * sum - y;
    return clampByte(static_cast<float>(aa * y - ab * x) * scale);
  };
  newFirst = encode565(solveA(m.red, s.kRed), solveA(m.green, s.kGreen),
                       solveA(m.blue, s.kBlue));
  newSecond = encode565(solveB(m.red, s.kRed), solveB(m.green, s.kGreen),
                        solveB(m.blue, s.kBlue));
}

float largest(float x, float y, float z) {
  x = x < 0 ? -x : x;
  y = y < 0 ? -y : y;
  z = z < 0 ? -z : z;
  return x > y ? (x > z ? x : z) : (y > z ? y : z);
}

// The principal axis of the block's colours by power iteration on n squared
// times their covariance (exact in 32 bits), scaled to integers of at most
// 255 in size; false for a block of one colour.
bool principalAxis(const Moments& m, std::int32_t* axis) {
  const float crr = static_cast<float>(m.n * m.redRed - m.red * m.red);
  const float cgg = static_cast<float>(m.n * m.greenGreen - m.green * m.green);
  const float cbb = static_cast<float>(m.n * m.blueBlue - m.blue * m.blue);
  // A block of one colour is encoded from its mean alone; its axis is only
  // something harmless for the passes that run beside the other blocks'.
  axis[0] = axis[1] = axis[2] = 255;
  if (crr == 0.0f && cgg == 0.0f && cbb == 0.0f) return false;
  const float crg = static_cast<float>(m.n * m.redGreen - m.red * m.green);
  const float crb = static_cast<float>(m.n * m.redBlue - m.red * m.blue);
  const float cgb = static_cast<float>(m.n * m.greenBlue - m.green * m.blue);
  // From the row of the largest variance, which is never at right angles
  // to the principal axis.
  float x, y, z;
  if (crr >= cgg && crr >= cbb) {
    x = crr, y = crg, z = crb;
  } else if (cgg >= cbb) {
    x = crg, y = cgg, z = cgb;
  } else {
    x = crb, y = cgb, z = cbb;
  }
  // n squared times a covariance is below 2^24, so three products without
  // scaling stay far inside float's range.
  for (int i = 0; i < powerIterations; ++i) {
    const float nx = crr * x + crg * y + crb * z;
    const float ny = crg * x + cgg * y + cgb * z;
    const float nz = crb * x + cgb * y + cbb * z;
    x = nx, y = ny, z = nz;
  }
  const float size = largest(x, y, z);
  if (!(size > 0.0f)) return true;
  const float scale = 255.0f / size;
  axis[0] = static_cast<std::int32_t>(x * scale);
  axis[1] = static_cast<std::int32_t>(y * scale);
  axis[2] = static_cast<std::int32_t>(z * scale);
  return true;
}

struct Fit {
  alignas(32) std::int16_t position[16];
  std::uint16_t first;
  std::uint16_t second;
  PositionSums sums;
};

void fitPositions(const ColourKernels& kernels, const ColourBlock& block,
                  Fit& fit) {
  kernels.positions(block, lineOf(fit.first, fit.second), fit.position,
                    fit.sums);
}

// Fits `group` blocks side by side, stage by stage: one block's fit is a
// long chain of dependent steps, and the blocks' chains interleaved keep
// the processor busy while each waits.
void encodeGroup(const ColourKernels& kernels, const ColourBlock* blocks,
                 std::uint8_t* out, std::size_t stride) {
  Moments m[group];
  std::int32_t axis[group][3];
  bool varied[group];
  for (int b = 0; b < group; ++b) kernels.moments(blocks[b], m[b]);
  for (int b = 0; b < group; ++b) varied[b] = principalAxis(m[b], axis[b]);

  // The first endpoints: on the line through the texels' mean, where their
  // projections on the axis end, drawn in by an eighth: the four colours
  // then sit nearer where the texels are, and the least-squares passes
  // have less to do.
  Fit fits[group][2];
  Fit* best[group];
  Fit* trial[group];
  for (int b = 0; b < group; ++b) {
    std::int32_t low, high;
    kernels.extent(blocks[b], axis[b], low, high);
    const float inverseCount = 1.0f / static_cast<float>(m[b].n);
    const float mean[3] = {static_cast<float>(m[b].red) * inverseCount,
                           static_cast<float>(m[b].green) * inverseCount,
                           static_cast<float>(m[b].blue) * inverseCount};
    const float direction[3] = {static_cast<float>(axis[b][0]),
                                static_cast<float>(axis[b][1]),
                                static_cast<float>(axis[b][2])};
    const float meanProjection = mean[0] * direction[0] +
                                 mean[1] * direction[1] +
                                 mean[2] * direction[2];
    const float inverseLength = insetScale / (direction[0] * direction[0] +
                                              direction[1] * direction[1] +
                                              direction[2] * direction[2]);
    const auto endpoint = [&](std::int32_t projection) {
      const float t =
          (static_cast<float>(projection) - meanProjection) * inverseLength;
      return encode565(clampByte(mean[0] + t * direction[0]),
                       clampByte(mean[1] + t * direction[1]),
                       clampByte(mean[2] + t * direction[2]));
    };
    best[b] = &fits[b][0];
    trial[b] = &fits[b][1];
    best[b]->first = endpoint(high);
    best[b]->second = endpoint(low);
  }
  for (int b = 0; b < group; ++b) fitPositions(kernels, blocks[b], *best[b]);

  // Least-squares endpoints for the positions of the best fit so far, as
  // long as they lower the error.
  bool going[group];
  for (int b = 0; b < group; ++b) going[b] = varied[b];
  for (int pass = 0; pass < refinements; ++pass) {
    for (int b = 0; b < group; ++b) {
      if (!going[b]) continue;
      leastSquares(m[b], best[b]->sums, best[b]->first, best[b]->second,
                   trial[b]->first, trial[b]->second);
      going[b] = trial[b]->first != best[b]->first ||
                 trial[b]->second != best[b]->second;
    }
    for (int b = 0; b < group; ++b) {
      if (going[b]) fitPositions(kernels, blocks[b], *trial[b]);
    }
    for (int b = 0; b < group; ++b) {
      if (!going[b]) continue;
      going[b] = trial[b]->sums.error < best[b]->sums.error;
      if (going[b]) {
        Fit* swap = best[b];
        best[b] = trial[b];
        trial[b] = swap;
      }
    }
  }

  for (int b = 0; b < group; ++b, out += stride) {
    if (!varied[b]) {
      encodeSolid(m[b].red / m[b].n, m[b].green / m[b].n, m[b].blue / m[b].n,
                  out);
      continue;
    }
    const Fit& fit = *best[b];
    if (fit.first == fit.second) {
      storeBlock(fit.first, fit.second, 0, out);
      continue;
    }
    const bool swap = fit.first < fit.second;
    const std::uint32_t selectors = kernels.selectors(fit.position, swap);
    if (swap) {
      storeBlock(fit.second, fit.first, selectors, out);
    } else {
      storeBlock(fit.first, fit.second, selectors, out);
    }
  }
}

}  // namespace

void encodeColourBlocks(const ColourBlock* blocks, std::uint8_t* out,
                        std::size_t stride) {
#if defined(TGALOAD_VECTOR_KERNELS)
  if (simdLevel() >= SimdLevel::avx2)
    return encodeGroup(avx2Kernels, blocks, out, stride);
#endif
  encodeGroup(scalarKernels, blocks, out, stride);
}

}  // namespace tgaload_detail
