// The exact box filter, separably: the two or three source rows under an
// output row are summed, weighted, into one row of floats (colour
// premultiplied by alpha when alpha-weighted), then two or three of its
// pixels into each output pixel, which is divided by its alpha, encoded and
// rounded.

#include "mipmaps/box_filter.h"

#include "mipmaps/srgb_curve.h"
#include "pixels/pixel_blocks.h"

namespace tgaload_detail {
namespace {

// The source pixels under output pixel `index` along one side and their
// weights. A side that halves evenly takes two pixels at 1/2 each; an odd
// side n = 2m + 1 (> 1) three, at (m - index) / n, m / n and (index + 1) / n:
// the shares of the output's footprint, n / m source pixels wide, that each
// covers (7 -> 3: 3/7, 3/7, 1/7 for the first pixel). A side of 1 stays.
struct Taps {
  std::int32_t first;
  std::int32_t count;
  float weight[3];
};

Taps tapsOf(std::int32_t side, std::int32_t index) {
  if (side == 1) return {0, 1, {1.0f, 0.0f, 0.0f}};
  if (side % 2 == 0) return {2 * index, 2, {0.5f, 0.5f, 0.0f}};
  const std::int32_t m = side / 2;
  const double n = side;
  return {2 * index,
          3,
          {static_cast<float>((m - index) / n), static_cast<float>(m / n),
           static_cast<float>((index + 1) / n)}};
}

// The value a colour byte is averaged as: itself (0 to 255) or its linear
// light (0 to 1). Alpha is averaged as itself.
struct Curves {
  const float* colour;
  const SrgbTables* tables;
  bool linearLight;
};

std::uint8_t roundedByte(float value) {
  if (!(value > 0.0f)) return 0;
  if (value >= 255.0f) return 255;
  return static_cast<std::uint8_t>(value + 0.5f);
}

std::uint8_t encodedColour(const Curves& curves, float value) {
  return curves.linearLight ? encodeSrgb(*curves.tables, value)
                            : roundedByte(value);
}

// Row pass: `sum` = the weighted sum of the rows under one output row, pixel
// by pixel, colour times alpha when Weighted.
template <int Channels, int Alpha, bool Weighted>
void sumRows(const std::uint8_t* const* rows, const Taps& taps,
             std::int32_t width, const Curves& curves, float* sum) {
  const std::int64_t values = std::int64_t{width} * Channels;
  for (std::int64_t i = 0; i < values; ++i) sum[i] = 0.0f;
  for (std::int32_t t = 0; t < taps.count; ++t) {
    const std::uint8_t* row = rows[t];
    const float w = taps.weight[t];
    for (std::int32_t x = 0; x < width; ++x) {
      const std::uint8_t* pixel = row + std::int64_t{x} * Channels;
      float* to = sum + std::int64_t{x} * Channels;
      const float alpha = Alpha >= 0 ? static_cast<float>(pixel[Alpha]) : 1.0f;
      const float colourWeight = Weighted ? w * alpha : w;
      for (int k = 0; k < Channels; ++k) {
        if (k == Alpha)
          to[k] += w * alpha;
        else
          to[k] += colourWeight * curves.colour[pixel[k]];
      }
    }
  }
}

// The plain mean of the colour under output pixel (column taps `across`,
// rows `rows` with taps `down`), for a footprint that is transparent
// throughout.
template <int Channels, int Alpha>
void plainColourMean(const std::uint8_t* const* rows, const Taps& down,
                     const Taps& across, const Curves& curves, float* mean) {
  for (int k = 0; k < Channels; ++k) mean[k] = 0.0f;
  for (std::int32_t ty = 0; ty < down.count; ++ty) {
    for (std::int32_t tx = 0; tx < across.count; ++tx) {
      const float w = down.weight[ty] * across.weight[tx];
      const std::uint8_t* pixel =
          rows[ty] + std::int64_t{across.first + tx} * Channels;
      for (int k = 0; k < Channels; ++k)
        if (k != Alpha) mean[k] += w * curves.colour[pixel[k]];
    }
  }
}

// Column pass: each output pixel of the row from the summed row.
template <int Channels, int Alpha, bool Weighted>
void finishRow(const float* sum, const std::uint8_t* const* rows,
               const Taps& down, std::int32_t width, std::int32_t outWidth,
               const Curves& curves, std::uint8_t* out) {
  for (std::int32_t x = 0; x < outWidth; ++x) {
    const Taps across = tapsOf(width, x);
    float value[Channels] = {};
    for (std::int32_t t = 0; t < across.count; ++t) {
      const float* from = sum + std::int64_t{across.first + t} * Channels;
      for (int k = 0; k < Channels; ++k) value[k] += across.weight[t] * from[k];
    }
    std::uint8_t* to = out + std::int64_t{x} * Channels;
    if (Alpha >= 0) to[Alpha] = roundedByte(value[Alpha]);
    if (Weighted) {
      const float alpha = value[Alpha];
      if (alpha > 0.0f) {
        const float scale = 1.0f / alpha;
        for (int k = 0; k < Channels; ++k) value[k] *= scale;
      } else {
        plainColourMean<Channels, Alpha>(rows, down, across, curves, value);
      }
    }
    for (int k = 0; k < Channels; ++k)
      if (k != Alpha) to[k] = encodedColour(curves, value[k]);
  }
}

// Both sides even: each output pixel from its 2 x 2 block directly, with
// no row of sums between.
template <int Channels, int Alpha, bool Weighted>
void filterBlocks(const LevelPixels& source, const LevelPixels& out,
                  const Curves& curves) {
  const std::int64_t stride = std::int64_t{source.width} * Channels;
  const std::int64_t outStride = std::int64_t{out.width} * Channels;
  const SrgbTables& tables = *curves.tables;
  const CurveTables vectorTables{tables.toLinear,       tables.thresholds,
                                 tables.start,          SrgbTables::startSteps,
                                 tables.toLinearPlanes, tables.thresholdPlanes};
  for (std::int32_t y = 0; y < out.height; ++y) {
    const std::uint8_t* top = source.pixels + 2 * y * stride;
    const std::uint8_t* bottom = top + stride;
    std::int32_t x = 0;
    if (Channels == 4 && Weighted && !curves.linearLight)
      x = weightedBlocksRgba(top, bottom, out.pixels + y * outStride,
                             out.width);
    else if ((Channels == 4 || Channels == 3) && curves.linearLight)
      x = linearBlocks(top, bottom, out.pixels + y * outStride, out.width,
                       Channels, Weighted, vectorTables);
    std::uint8_t* to = out.pixels + y * outStride + x * Channels;
    for (; x < out.width; ++x, to += Channels) {
      const std::uint8_t* block[4] = {
          top + 2 * x * Channels, top + (2 * x + 1) * Channels,
          bottom + 2 * x * Channels, bottom + (2 * x + 1) * Channels};
      float alpha[4] = {1.0f, 1.0f, 1.0f, 1.0f};
      float alphaSum = 4.0f;
      if (Alpha >= 0) {
        for (int i = 0; i < 4; ++i)
          alpha[i] = static_cast<float>(block[i][Alpha]);
        alphaSum = (alpha[0] + alpha[1]) + (alpha[2] + alpha[3]);
        to[Alpha] = roundedByte(alphaSum * 0.25f);
      }
      const bool weighted = Weighted && alphaSum > 0.0f;
      const float scale = weighted ? 1.0f / alphaSum : 0.25f;
      for (int k = 0; k < Channels; ++k) {
        if (k == Alpha) continue;
        float value[4];
        for (int i = 0; i < 4; ++i) {
          value[i] = curves.colour[block[i][k]];
          if (weighted) value[i] *= alpha[i];
        }
        to[k] = encodedColour(
            curves, ((value[0] + value[1]) + (value[2] + value[3])) * scale);
      }
    }
  }
}

// Both sides even, every channel averaged as stored and unweighted: the
// rounded mean of four bytes, exact in integers.
template <int Channels>
void averageBlocks(const LevelPixels& source, const LevelPixels& out) {
  const std::int64_t stride = std::int64_t{source.width} * Channels;
  const std::int64_t outStride = std::int64_t{out.width} * Channels;
  for (std::int32_t y = 0; y < out.height; ++y) {
    const std::uint8_t* top = source.pixels + 2 * y * stride;
    const std::uint8_t* bottom = top + stride;
    std::uint8_t* to = out.pixels + y * outStride;
    std::int64_t i = 0;
    if (Channels >= 3)
      i = std::int64_t{meanBlocks(top, bottom, to, out.width, Channels)} *
          Channels;
    for (; i < outStride; i += Channels) {
      for (int k = 0; k < Channels; ++k) {
        const std::int64_t at = 2 * i + k;
        to[i + k] = static_cast<std::uint8_t>((top[at] + top[at + Channels] +
                                               bottom[at] +
                                               bottom[at + Channels] + 2) >>
                                              2);
      }
    }
  }
}

template <int Channels, int Alpha, bool Weighted>
void filterRows(const LevelPixels& source, const LevelPixels& out,
                const Curves& curves, float* scratch) {
  if (source.width % 2 == 0 && source.height % 2 == 0) {
    if (!Weighted && (!curves.linearLight || (Channels == 1 && Alpha == 0)))
      return averageBlocks<Channels>(source, out);
    return filterBlocks<Channels, Alpha, Weighted>(source, out, curves);
  }
  const std::int64_t stride = std::int64_t{source.width} * Channels;
  const std::int64_t outStride = std::int64_t{out.width} * Channels;
  for (std::int32_t y = 0; y < out.height; ++y) {
    const Taps down = tapsOf(source.height, y);
    const std::uint8_t* rows[3] = {};
    for (std::int32_t t = 0; t < down.count; ++t)
      rows[t] = source.pixels + (down.first + t) * stride;
    sumRows<Channels, Alpha, Weighted>(rows, down, source.width, curves,
                                       scratch);
    finishRow<Channels, Alpha, Weighted>(scratch, rows, down, source.width,
                                         out.width, curves,
                                         out.pixels + y * outStride);
  }
}

template <int Channels, int Alpha>
void filterWithAlpha(const LevelPixels& source, const LevelPixels& out,
                     bool weighted, const Curves& curves, float* scratch) {
  if (weighted)
    filterRows<Channels, Alpha, true>(source, out, curves, scratch);
  else
    filterRows<Channels, Alpha, false>(source, out, curves, scratch);
}

}  // namespace

void filterLevel(const LevelPixels& source, const LevelPixels& out,
                 const ChannelRoles& roles, float* scratch) {
  const SrgbTables& tables = srgbTables();
  const Curves curves{roles.linearLight ? tables.toLinear : tables.toByte,
                      &tables, roles.linearLight};
  const bool weighted = roles.alphaWeighted && roles.alphaIndex >= 0;
  switch (roles.channels * 8 + roles.alphaIndex + 1) {
    case 1 * 8 + 0:  // luminance
      return filterRows<1, -1, false>(source, out, curves, scratch);
    case 1 * 8 + 1:  // alpha
      return filterRows<1, 0, false>(source, out, curves, scratch);
    case 2 * 8 + 2:  // luminance-alpha
      return filterWithAlpha<2, 1>(source, out, weighted, curves, scratch);
    case 3 * 8 + 0:  // RGB, BGR
      return filterRows<3, -1, false>(source, out, curves, scratch);
    case 4 * 8 + 4:  // RGBA, BGRA
      return filterWithAlpha<4, 3>(source, out, weighted, curves, scratch);
    default:
      return;
  }
}

}  // namespace tgaload_detail
