// BC1 colour blocks. A block of one colour takes the endpoints of a table
// made at compile time. Any other block is fitted along its principal axis:
// the covariance of its colours from integer sums, power iterations for the
// axis, first endpoints where the projections on it end (drawn in towards
// the mean), then least-squares endpoints for the selectors chosen, pass
// after pass while the squared error through the rounding decoder falls.
// A thorough fit makes one such pass, then a last one that prices the pairs
// of levels around each channel's solution without the texels and judges
// the best palettes with every texel at its nearest colour. Blocks go
// through these stages `group` at a time, and the passes over a block's
// texels are kernels with one version a vector level, every one computing
// the same integers.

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
// the first fit: three for a fast fit, one before the last pass of a
// thorough one (which solves once more, for its prices).
constexpr int powerIterations = 2;
constexpr int fastRefinements = 3;
constexpr int thoroughRefinements = 1;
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

// One channel's four colours along a line, from its first endpoint (0) to
// its second (3), as the decoder rounds them.
struct ChannelPalette {
  std::uint8_t value[4];
};

ChannelPalette channelPalette(std::int32_t first, std::int32_t second) {
  return {{static_cast<std::uint8_t>(first),
           static_cast<std::uint8_t>((2 * first + second + 1) / 3),
           static_cast<std::uint8_t>((first + 2 * second + 1) / 3),
           static_cast<std::uint8_t>(second)}};
}

// The palettes the last pass judges: `joint` (red, green, blue), and three
// more, each `joint` with channel c's palette `other[c]` instead.
struct Trials {
  ChannelPalette joint[3];
  ChannelPalette other[3];
};

// The least-squares systems of the `group` blocks' best fits, lane b for
// block b (see normalOf), and for each channel x = sum (3 - k) c and
// y = sum k c.
struct PriceTask {
  alignas(16) std::int32_t aa[group], ab[group], bb[group];
  alignas(16) float scale[group];
  alignas(16) std::int32_t x[3][group], y[3][group];
};

// Per channel and block, the endpoint levels of the best pair by price and
// of the next best (see pricedLevels).
struct PricedPairs {
  alignas(16) std::int32_t first[3][group], second[3][group];
  alignas(16) std::int32_t nextFirst[3][group], nextSecond[3][group];
};

// A texel's squared distance to a colour saturates at 65535 (a distance of
// about 256): the judged errors stay in 16 bits, and a texel that far from
// all four colours belongs to a block no palette serves well.
constexpr std::int32_t saturated = 65535;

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
  // The error of each of the four palettes of `trials` (joint, then with
  // each channel's other), every texel at its nearest colour, its squared
  // distance saturated.
  void (*trials)(const ColourBlock& block, const Trials& trials,
                 std::int32_t* error);
  // Each texel's position at its nearest colour of the joint palette of
  // `trials` (the lowest of equals, after saturation).
  void (*nearest)(const ColourBlock& block, const Trials& trials,
                  std::int16_t* position);
  // The priced pairs of every channel of the `group` blocks.
  void (*price)(const PriceTask& task, PricedPairs& pairs);
};

void priceScalar(const PriceTask& task, PricedPairs& pairs);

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

// Texel i's squared distances to one channel's four values.
void squaresScalar(const std::int16_t* values, int i,
                   const ChannelPalette& palette, std::int32_t* square) {
  for (int k = 0; k < 4; ++k) {
    const std::int32_t e = values[i] - palette.value[k];
    square[k] = e * e;
  }
}

// The least over the four colours of the saturated sums a + b + c.
std::int32_t leastScalar(const std::int32_t* a, const std::int32_t* b,
                         const std::int32_t* c) {
  std::int32_t least = saturated;
  for (int k = 0; k < 4; ++k) {
    const std::int32_t sum = a[k] + b[k] + c[k];
    least = sum < least ? sum : least;
  }
  return least;
}

void trialsScalar(const ColourBlock& block, const Trials& trials,
                  std::int32_t* error) {
  const std::int16_t* values[3] = {block.red, block.green, block.blue};
  for (int t = 0; t < 4; ++t) error[t] = 0;
  for (int i = 0; i < 16; ++i) {
    std::int32_t joint[3][4], other[3][4];
    for (int c = 0; c < 3; ++c) {
      squaresScalar(values[c], i, trials.joint[c], joint[c]);
      squaresScalar(values[c], i, trials.other[c], other[c]);
    }
    const std::int32_t w = block.weight[i];
    error[0] += w * leastScalar(joint[0], joint[1], joint[2]);
    error[1] += w * leastScalar(other[0], joint[1], joint[2]);
    error[2] += w * leastScalar(joint[0], other[1], joint[2]);
    error[3] += w * leastScalar(joint[0], joint[1], other[2]);
  }
}

void nearestScalar(const ColourBlock& block, const Trials& trials,
                   std::int16_t* position) {
  const std::int16_t* values[3] = {block.red, block.green, block.blue};
  for (int i = 0; i < 16; ++i) {
    std::int32_t square[3][4];
    for (int c = 0; c < 3; ++c)
      squaresScalar(values[c], i, trials.joint[c], square[c]);
    std::int32_t distance[4];
    for (int k = 0; k < 4; ++k) {
      const std::int32_t sum = square[0][k] + square[1][k] + square[2][k];
      distance[k] = sum < saturated ? sum : saturated;
    }
    std::int16_t k = 0;
    for (std::int16_t j = 1; j < 4; ++j) k = distance[j] < distance[k] ? j : k;
    position[i] = k;
  }
}

constexpr ColourKernels scalarKernels = {
    momentsScalar, extentScalar,  positionsScalar, selectorsScalar,
    trialsScalar,  nearestScalar, priceScalar};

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

// The squared distances of a channel's texels to each of four palette
// values, bytes `at` to `at + 3` of `values` (the same 16 bytes in both
// halves), exact in unsigned 16-bit lanes (at most 255 squared).
__attribute__((target("avx2"))) void squaresAvx2(__m256i x, __m256i values,
                                                 int at, __m256i* square) {
  for (int k = 0; k < 4; ++k) {
    // Each 16-bit lane takes byte at + k, its high byte cleared.
    const __m256i value = _mm256_shuffle_epi8(
        values, _mm256_set1_epi16(static_cast<short>(0x8000 | (at + k))));
    const __m256i e = _mm256_sub_epi16(x, value);
    square[k] = _mm256_mullo_epi16(e, e);
  }
}

// 16 bytes of a record, in both halves of a register.
__attribute__((target("avx2"))) __m256i bytesOf(const void* from) {
  return _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
}

// The least of the four saturated sums a + b + c, texel by texel.
__attribute__((target("avx2"))) __m256i leastAvx2(const __m256i* a,
                                                  const __m256i* b,
                                                  const __m256i* c) {
  __m256i least = _mm256_set1_epi16(-1);
  for (int k = 0; k < 4; ++k)
    least = _mm256_min_epu16(
        least, _mm256_adds_epu16(_mm256_adds_epu16(a[k], b[k]), c[k]));
  return least;
}

// 32-bit pair sums of unsigned 16-bit lanes, each less 65536 (the lanes
// taken as signed after their top bit is flipped).
__attribute__((target("avx2"))) __m256i pairSums(__m256i v, __m256i keep) {
  return _mm256_madd_epi16(
      _mm256_xor_si256(_mm256_and_si256(v, keep), _mm256_set1_epi16(-0x8000)),
      _mm256_set1_epi16(1));
}

__attribute__((target("avx2"))) void trialsAvx2(const ColourBlock& block,
                                                const Trials& trials,
                                                std::int32_t* error) {
  const __m256i x[3] = {load16(block.red), load16(block.green),
                        load16(block.blue)};
  // 0xFFFF for a texel of the image, 0 for a slot past its edge.
  const __m256i keep =
      _mm256_sub_epi16(_mm256_setzero_si256(), load16(block.weight));
  // The record's 24 bytes: joint's 12, then other's; bytes 0-15 and 8-23.
  static_assert(sizeof(Trials) == 24, "two loads cover the palettes");
  const __m256i low = bytesOf(&trials);
  const __m256i high = bytesOf(reinterpret_cast<const char*>(&trials) + 8);
  __m256i joint[3][4], other[4];
  for (int c = 0; c < 3; ++c) squaresAvx2(x[c], low, 4 * c, joint[c]);
  __m256i sums[4];
  sums[0] = pairSums(leastAvx2(joint[0], joint[1], joint[2]), keep);
  squaresAvx2(x[0], high, 4, other);
  sums[1] = pairSums(leastAvx2(other, joint[1], joint[2]), keep);
  squaresAvx2(x[1], high, 8, other);
  sums[2] = pairSums(leastAvx2(joint[0], other, joint[2]), keep);
  squaresAvx2(x[2], high, 12, other);
  sums[3] = pairSums(leastAvx2(joint[0], joint[1], other), keep);
  storeSums(sums[0], sums[1], sums[2], sums[3], error);
  for (int t = 0; t < 4; ++t) error[t] += 16 * 32768;
}

__attribute__((target("avx2"))) void nearestAvx2(const ColourBlock& block,
                                                 const Trials& trials,
                                                 std::int16_t* position) {
  const __m256i values = bytesOf(&trials);
  __m256i square[3][4];
  squaresAvx2(load16(block.red), values, 0, square[0]);
  squaresAvx2(load16(block.green), values, 4, square[1]);
  squaresAvx2(load16(block.blue), values, 8, square[2]);
  __m256i distance[4];
  for (int k = 0; k < 4; ++k)
    distance[k] = _mm256_adds_epu16(
        _mm256_adds_epu16(square[0][k], square[1][k]), square[2][k]);
  const __m256i least =
      _mm256_min_epu16(_mm256_min_epu16(distance[0], distance[1]),
                       _mm256_min_epu16(distance[2], distance[3]));
  // From the highest position down, so that the lowest of equals stays.
  __m256i k = _mm256_set1_epi16(3);
  for (int j = 2; j >= 0; --j)
    k = _mm256_blendv_epi8(k, _mm256_set1_epi16(static_cast<short>(j)),
                           _mm256_cmpeq_epi16(distance[j], least));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(position), k);
}

// The pricing of one channel for the four blocks, lane b block b, step for
// step as pricedLevels does it.
static_assert(group == 4, "the pricing's lanes are the group's blocks");

template <int Bits>
__attribute__((target("avx2"))) __m128i expandLanes(__m128i q) {
  return _mm_or_si128(_mm_slli_epi32(q, 8 - Bits),
                      _mm_srli_epi32(q, 2 * Bits - 8));
}

template <int Bits>
__attribute__((target("avx2"))) __m128i levelBelowLanes(__m128 value) {
  const __m128i v = _mm_cvttps_epi32(
      _mm_min_ps(_mm_max_ps(value, _mm_setzero_ps()), _mm_set1_ps(255.0f)));
  const __m128i q = _mm_srli_epi32(v, 8 - Bits);
  return _mm_add_epi32(q, _mm_cmpgt_epi32(expandLanes<Bits>(q), v));
}

template <int Bits>
__attribute__((target("avx2"))) __m128i otherLevelLanes(__m128i level) {
  const __m128i top = _mm_set1_epi32((1 << Bits) - 1);
  return _mm_blendv_epi8(_mm_sub_epi32(top, _mm_set1_epi32(1)),
                         _mm_add_epi32(level, _mm_set1_epi32(1)),
                         _mm_cmpgt_epi32(top, level));
}

__attribute__((target("avx2"))) __m128i load4(const std::int32_t* from) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(from));
}

__attribute__((target("avx2"))) void store4(__m128i v, std::int32_t* to) {
  _mm_store_si128(reinterpret_cast<__m128i*>(to), v);
}

__attribute__((target("avx2"))) __m128i levelOfPair(const __m128i* levels,
                                                    __m128i pair,
                                                    std::int32_t bit) {
  return _mm_blendv_epi8(
      levels[0], levels[1],
      _mm_cmpeq_epi32(_mm_and_si128(pair, _mm_set1_epi32(bit)),
                      _mm_set1_epi32(bit)));
}

template <int Bits>
__attribute__((target("avx2"))) void priceChannelAvx2(const PriceTask& task,
                                                      int c,
                                                      PricedPairs& pairs) {
  const __m128i aa = load4(task.aa);
  const __m128i ab = load4(task.ab);
  const __m128i bb = load4(task.bb);
  const __m128 scale = _mm_load_ps(task.scale);
  const __m128i x = load4(task.x[c]);
  const __m128i y = load4(task.y[c]);
  const __m128 first =
      _mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(_mm_mullo_epi32(bb, x),
                                               _mm_mullo_epi32(ab, y))),
                 scale);
  const __m128 second =
      _mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(_mm_mullo_epi32(aa, y),
                                               _mm_mullo_epi32(ab, x))),
                 scale);
  __m128i firstLevels[2], secondLevels[2];
  firstLevels[0] = levelBelowLanes<Bits>(first);
  firstLevels[1] = otherLevelLanes<Bits>(firstLevels[0]);
  secondLevels[0] = levelBelowLanes<Bits>(second);
  secondLevels[1] = otherLevelLanes<Bits>(secondLevels[0]);
  // cost = (aa A + 2 ab B - 6 x) A + (bb B - 6 y) B, its terms shared.
  const __m128i six = _mm_set1_epi32(6);
  const __m128i sixX = _mm_mullo_epi32(six, x);
  const __m128i sixY = _mm_mullo_epi32(six, y);
  const __m128i twoAb = _mm_add_epi32(ab, ab);
  __m128i a[2], aaA[2], b[2], abB[2], bTerm[2];
  for (int i = 0; i < 2; ++i) {
    a[i] = expandLanes<Bits>(firstLevels[i]);
    b[i] = expandLanes<Bits>(secondLevels[i]);
    aaA[i] = _mm_sub_epi32(_mm_mullo_epi32(aa, a[i]), sixX);
    abB[i] = _mm_mullo_epi32(twoAb, b[i]);
    bTerm[i] =
        _mm_mullo_epi32(_mm_sub_epi32(_mm_mullo_epi32(bb, b[i]), sixY), b[i]);
  }
  __m128i cost[4];
  for (int i = 0; i < 4; ++i)
    cost[i] = _mm_add_epi32(
        _mm_mullo_epi32(_mm_add_epi32(aaA[i >> 1], abB[i & 1]), a[i >> 1]),
        bTerm[i & 1]);
  __m128i best = _mm_setzero_si128();
  __m128i bestCost = cost[0];
  for (int i = 1; i < 4; ++i) {
    const __m128i less = _mm_cmpgt_epi32(bestCost, cost[i]);
    bestCost = _mm_blendv_epi8(bestCost, cost[i], less);
    best = _mm_blendv_epi8(best, _mm_set1_epi32(i), less);
  }
  const __m128i bestIsZero = _mm_cmpeq_epi32(best, _mm_setzero_si128());
  __m128i next = _mm_and_si128(bestIsZero, _mm_set1_epi32(1));
  __m128i nextCost = _mm_blendv_epi8(cost[0], cost[1], bestIsZero);
  for (int i = 0; i < 4; ++i) {
    const __m128i take =
        _mm_andnot_si128(_mm_cmpeq_epi32(best, _mm_set1_epi32(i)),
                         _mm_cmpgt_epi32(nextCost, cost[i]));
    nextCost = _mm_blendv_epi8(nextCost, cost[i], take);
    next = _mm_blendv_epi8(next, _mm_set1_epi32(i), take);
  }
  // Pair i takes the first endpoint's level i >> 1 and the second's i & 1.
  store4(levelOfPair(firstLevels, best, 2), pairs.first[c]);
  store4(levelOfPair(secondLevels, best, 1), pairs.second[c]);
  store4(levelOfPair(firstLevels, next, 2), pairs.nextFirst[c]);
  store4(levelOfPair(secondLevels, next, 1), pairs.nextSecond[c]);
}

__attribute__((target("avx2"))) void priceAvx2(const PriceTask& task,
                                               PricedPairs& pairs) {
  priceChannelAvx2<5>(task, 0, pairs);
  priceChannelAvx2<6>(task, 1, pairs);
  priceChannelAvx2<5>(task, 2, pairs);
}

constexpr ColourKernels avx2Kernels = {momentsAvx2,   extentAvx2, positionsAvx2,
                                       selectorsAvx2, trialsAvx2, nearestAvx2,
                                       priceAvx2};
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
  std::memcpy(line.paletteRed, channelPalette(a.red, b.red).value, 4);
  std::memcpy(line.paletteGreen, channelPalette(a.green, b.green).value, 4);
  std::memcpy(line.paletteBlue, channelPalette(a.blue, b.blue).value, 4);
  return line;
}

// The least-squares system for the positions a fit's sums were gathered
// on, with weights a = 3 - k and b = k for position k: aa = sum a a,
// ab = sum a b, bb = sum b b. Unsolvable when every texel sits at one
// position.
struct Normal {
  std::int32_t aa, ab, bb;
  float scale;
  bool solvable;
};

Normal normalOf(const Moments& m, const PositionSums& s) {
  Normal normal;
  normal.aa = 9 * m.n - 6 * s.k + s.kk;
  normal.ab = 3 * s.k - s.kk;
  normal.bb = s.kk;
  const std::int32_t det = normal.aa * normal.bb - normal.ab * normal.ab;
  normal.solvable = det != 0;
  normal.scale = normal.solvable ? 3.0f / static_cast<float>(det) : 0.0f;
  return normal;
}

// One channel's least-squares endpoints, from x = sum a c = 3 sum c - y
// and y = sum k c: the first is
// (bb x - ab y) / det and the second (aa y - ab x) / det, in units of the
// channel's 8-bit values.
struct Solution {
  float first, second;
  std::int32_t x, y;
};

Solution solveChannel(const Normal& normal, std::int32_t x, std::int32_t y) {
  return {static_cast<float>(normal.bb * x - normal.ab * y) * normal.scale,
          static_cast<float>(normal.aa * y - normal.ab * x) * normal.scale, x,
          y};
}

// The endpoints that minimise the squared error for the positions the sums
// were gathered on, each channel rounded to its nearest level; `first` and
// `second` again when every texel sits at one position.
void leastSquares(const Moments& m, const PositionSums& s, std::uint16_t first,
                  std::uint16_t second, std::uint16_t& newFirst,
                  std::uint16_t& newSecond) {
  const Normal normal = normalOf(m, s);
  if (!normal.solvable) {
    newFirst = first;
    newSecond = second;
    return;
  }
  const Solution red = solveChannel(normal, 3 * m.red - s.kRed, s.kRed);
  const Solution green = solveChannel(normal, 3 * m.green - s.kGreen, s.kGreen);
  const Solution blue = solveChannel(normal, 3 * m.blue - s.kBlue, s.kBlue);
  newFirst = encode565(clampByte(red.first), clampByte(green.first),
                       clampByte(blue.first));
  newSecond = encode565(clampByte(red.second), clampByte(green.second),
                        clampByte(blue.second));
}

// The 5- or 6-bit level whose expansion is the greatest at most the 8-bit
// value v: the top bits of v, or one less where the expansion's low bits
// carry it past v.
template <int Bits>
constexpr std::int32_t levelBelow(std::int32_t v) {
  const std::int32_t q = v >> (8 - Bits);
  return q - (expandBits(q, Bits) > v);
}

// The byte at or below x, 0 below and 255 above the range.
std::int32_t floorByte(float x) {
  x = x > 0.0f ? x : 0.0f;
  x = x < 255.0f ? x : 255.0f;
  return static_cast<std::int32_t>(x);
}

// A channel's endpoint levels: the best pair and the next best.
struct LevelPairs {
  std::int32_t first, second;
  std::int32_t nextFirst, nextSecond;
};

// Of the four pairs of levels around a channel's least-squares endpoints
// (each endpoint's level at or below its value, and the one above), the two
// of least squared error for the positions solved for. For expanded
// endpoints A and B that error is, but for a constant and the decoder's
// rounding, (aa A A + 2 ab A B + bb B B - 6 (A x + B y)) / 9: exact in 32
// bits, and found without the texels.
template <int Bits>
LevelPairs pricedLevels(const Normal& normal, const Solution& solution) {
  constexpr std::int32_t top = (1 << Bits) - 1;
  const std::int32_t first = levelBelow<Bits>(floorByte(solution.first));
  const std::int32_t second = levelBelow<Bits>(floorByte(solution.second));
  const std::int32_t firstLevels[2] = {first,
                                       first < top ? first + 1 : top - 1};
  const std::int32_t secondLevels[2] = {second,
                                        second < top ? second + 1 : top - 1};
  std::int32_t cost[4];
  for (int i = 0; i < 4; ++i) {
    const std::int32_t a = expandBits(firstLevels[i >> 1], Bits);
    const std::int32_t b = expandBits(secondLevels[i & 1], Bits);
    cost[i] = (normal.aa * a + 2 * normal.ab * b - 6 * solution.x) * a +
              (normal.bb * b - 6 * solution.y) * b;
  }
  // The least, then the least of the rest; the first of equals.
  int best = 0;
  for (int i = 1; i < 4; ++i) best = cost[i] < cost[best] ? i : best;
  int next = best == 0 ? 1 : 0;
  for (int i = 0; i < 4; ++i)
    next = i != best && cost[i] < cost[next] ? i : next;
  return {firstLevels[best >> 1], secondLevels[best & 1],
          firstLevels[next >> 1], secondLevels[next & 1]};
}

void priceScalar(const PriceTask& task, PricedPairs& pairs) {
  for (int c = 0; c < 3; ++c) {
    for (int b = 0; b < group; ++b) {
      const Normal normal = {task.aa[b], task.ab[b], task.bb[b], task.scale[b],
                             true};
      const std::int32_t x = task.x[c][b];
      const std::int32_t y = task.y[c][b];
      const Solution solution = solveChannel(normal, x, y);
      const LevelPairs levels = c == 1 ? pricedLevels<6>(normal, solution)
                                       : pricedLevels<5>(normal, solution);
      pairs.first[c][b] = levels.first;
      pairs.second[c][b] = levels.second;
      pairs.nextFirst[c][b] = levels.nextFirst;
      pairs.nextSecond[c][b] = levels.nextSecond;
    }
  }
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

// The last pass of a thorough fit, for the best fit's positions: each channel's
// best and next best pair of levels by price; the palette of the best pairs,
// and that palette with one channel's next best, each judged with every texel
// at its nearest colour; the first of them that beats the fit so far
// replaces it. Pricing sees the positions it solved for; the judging
// lets texels move to other colours, where most of the gain lies.
void lastPass(const ColourKernels& kernels, const ColourBlock* blocks,
              const Moments* m, const bool* varied, Fit** best, Fit** trial) {
  PriceTask task;
  bool priced[group];
  for (int b = 0; b < group; ++b) {
    const Normal normal = normalOf(m[b], best[b]->sums);
    priced[b] = varied[b] && normal.solvable;
    task.aa[b] = normal.aa;
    task.ab[b] = normal.ab;
    task.bb[b] = normal.bb;
    task.scale[b] = normal.scale;
    const std::int32_t sum[3] = {m[b].red, m[b].green, m[b].blue};
    const std::int32_t y[3] = {best[b]->sums.kRed, best[b]->sums.kGreen,
                               best[b]->sums.kBlue};
    for (int c = 0; c < 3; ++c) {
      task.x[c][b] = 3 * sum[c] - y[c];
      task.y[c][b] = y[c];
    }
  }
  PricedPairs pairs;
  kernels.price(task, pairs);
  constexpr int bits[3] = {5, 6, 5};
  Trials trials[group];
  for (int b = 0; b < group; ++b) {
    for (int c = 0; c < 3; ++c) {
      trials[b].joint[c] =
          channelPalette(expandBits(pairs.first[c][b], bits[c]),
                         expandBits(pairs.second[c][b], bits[c]));
      trials[b].other[c] =
          channelPalette(expandBits(pairs.nextFirst[c][b], bits[c]),
                         expandBits(pairs.nextSecond[c][b], bits[c]));
    }
  }
  std::int32_t error[group][4];
  for (int b = 0; b < group; ++b) {
    if (priced[b]) kernels.trials(blocks[b], trials[b], error[b]);
  }
  for (int b = 0; b < group; ++b) {
    if (!priced[b]) continue;
    int chosen = -1;
    std::int32_t least = best[b]->sums.error;
    for (int t = 0; t < 4; ++t) {
      const bool better = error[b][t] < least;
      least = better ? error[b][t] : least;
      chosen = better ? t : chosen;
    }
    if (chosen < 0) continue;
    std::int32_t first[3], second[3];
    for (int c = 0; c < 3; ++c) {
      const bool next = chosen == c + 1;
      first[c] = next ? pairs.nextFirst[c][b] : pairs.first[c][b];
      second[c] = next ? pairs.nextSecond[c][b] : pairs.second[c][b];
      if (next) trials[b].joint[c] = trials[b].other[c];
    }
    trial[b]->first = static_cast<std::uint16_t>((first[0] << 11) |
                                                 (first[1] << 5) | first[2]);
    trial[b]->second = static_cast<std::uint16_t>((second[0] << 11) |
                                                  (second[1] << 5) | second[2]);
    kernels.nearest(blocks[b], trials[b], trial[b]->position);
    Fit* swap = best[b];
    best[b] = trial[b];
    trial[b] = swap;
  }
}

// Fits `group` blocks side by side, stage by stage: one block's fit is a
// long chain of dependent steps, and the blocks' chains interleaved keep
// the processor busy while each waits.
void encodeGroup(const ColourKernels& kernels, const ColourBlock* blocks,
                 std::uint8_t* out, std::size_t stride, bool thorough) {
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
  const int refinements = thorough ? thoroughRefinements : fastRefinements;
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

  if (thorough) lastPass(kernels, blocks, m, varied, best, trial);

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
                        std::size_t stride, bool thorough) {
#if defined(TGALOAD_VECTOR_KERNELS)
  if (simdLevel() >= SimdLevel::avx2)
    return encodeGroup(avx2Kernels, blocks, out, stride, thorough);
#endif
  encodeGroup(scalarKernels, blocks, out, stride, thorough);
}

}  // namespace tgaload_detail
