// encodeTargaBlocks: the record checked against the block format, then its
// blocks gathered one at a time, row of blocks by row of blocks, and handed
// to the block encoders.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/pixel_formats.h"
#include "blocks/block_encode.h"
#include "pixels/simd_level.h"
#include "tgaload/decode.h"

#if defined(TGALOAD_VECTOR_KERNELS)
#include <immintrin.h>
#endif

using namespace tgaload_detail;

namespace {

// Where a record's channels sit in each pixel for a block format; -1 for a
// channel the format does not take.
struct BlockLayout {
  std::int32_t bytesPerPixel;
  std::int32_t red, green, blue;  // colour (bc1, bc3)
  std::int32_t first, second;     // single channels: alpha (bc3), bc4, bc5
};

std::size_t bytesPerBlock(TargaBlockFormat format) {
  switch (format) {
    case TargaBlockFormat::bc1:
    case TargaBlockFormat::bc4:
      return 8;
    case TargaBlockFormat::bc3:
    case TargaBlockFormat::bc5:
      return 16;
  }
  return 0;
}

bool layoutOf(std::uint32_t pixelFormat, TargaBlockFormat format,
              BlockLayout& layout) {
  switch (format) {
    case TargaBlockFormat::bc1:
    case TargaBlockFormat::bc3: {
      const bool alpha = pixelFormat == formatRgba || pixelFormat == formatBgra;
      const bool colour =
          alpha || pixelFormat == formatRgb || pixelFormat == formatBgr;
      if (!colour || (format == TargaBlockFormat::bc3 && !alpha)) return false;
      const bool bgr = pixelFormat == formatBgr || pixelFormat == formatBgra;
      const std::int32_t alphaBlock = format == TargaBlockFormat::bc3 ? 3 : -1;
      layout = {alpha ? 4 : 3, bgr ? 2 : 0, 1, bgr ? 0 : 2, alphaBlock, -1};
      return true;
    }
    case TargaBlockFormat::bc4:
      if (pixelFormat != formatLuminance && pixelFormat != formatAlpha)
        return false;
      layout = {1, -1, -1, -1, 0, -1};
      return true;
    case TargaBlockFormat::bc5:
      if (pixelFormat != formatLuminanceAlpha) return false;
      layout = {2, -1, -1, -1, 0, 1};
      return true;
  }
  return false;
}

// The texels of one block: `offsets` gives, for each of the 16 slots, the
// byte offset in the record of the texel it holds (the nearest texel of the
// image for a slot past its edge).
void blockOffsets(const TargaImage& image, std::int32_t bytesPerPixel,
                  std::int32_t column, std::int32_t row,
                  std::ptrdiff_t* offsets, std::int16_t* weights) {
  const std::int32_t width = image.width;
  for (std::int32_t y = 0; y < 4; ++y) {
    const std::int32_t inside = row + y < image.height;
    const std::int32_t sourceRow = inside ? row + y : image.height - 1;
    for (std::int32_t x = 0; x < 4; ++x) {
      const std::int32_t across = column + x < width;
      const std::int32_t sourceColumn = across ? column + x : width - 1;
      offsets[4 * y + x] =
          (std::ptrdiff_t{sourceRow} * width + sourceColumn) * bytesPerPixel;
      weights[4 * y + x] = static_cast<std::int16_t>(inside & across);
    }
  }
}

template <typename Value>
void gatherChannel(const std::uint8_t* pixels, const std::ptrdiff_t* offsets,
                   std::int32_t channel, Value* values) {
  for (int i = 0; i < 16; ++i) values[i] = pixels[offsets[i] + channel];
}

// The colour of a block wholly inside the image, read row by row.
template <int BytesPerPixel>
void gatherInside(const std::uint8_t* pixels, std::size_t rowBytes,
                  const BlockLayout& layout, ColourBlock& block) {
  for (int y = 0; y < 4; ++y, pixels += rowBytes) {
    for (int x = 0; x < 4; ++x) {
      const std::uint8_t* pixel = pixels + x * BytesPerPixel;
      block.red[4 * y + x] = pixel[layout.red];
      block.green[4 * y + x] = pixel[layout.green];
      block.blue[4 * y + x] = pixel[layout.blue];
      block.weight[4 * y + x] = 1;
    }
  }
}

#if defined(TGALOAD_VECTOR_KERNELS)
__attribute__((target("avx2"))) void storeWidened(std::int16_t* to,
                                                  __m128i bytes) {
  _mm256_store_si256(reinterpret_cast<__m256i*>(to),
                     _mm256_cvtepu8_epi16(bytes));
}

// The same with byte shuffles: each row's channels into 4-byte groups, the
// rows' groups interleaved into a register a channel, widened to 16 bits.
// A row of 3-byte pixels is read as 8 bytes and 4, never past its end.
template <int BytesPerPixel>
__attribute__((target("avx2"))) void gatherInsideAvx2(
    const std::uint8_t* pixels, std::size_t rowBytes, const BlockLayout& layout,
    ColourBlock& block) {
  alignas(16) std::uint8_t order[16];
  for (int i = 0; i < 4; ++i) {
    order[i] = static_cast<std::uint8_t>(BytesPerPixel * i + layout.red);
    order[4 + i] = static_cast<std::uint8_t>(BytesPerPixel * i + layout.green);
    order[8 + i] = static_cast<std::uint8_t>(BytesPerPixel * i + layout.blue);
    order[12 + i] = 0x80;
  }
  const __m128i shuffle =
      _mm_load_si128(reinterpret_cast<const __m128i*>(order));
  __m128i rows[4];
  for (int y = 0; y < 4; ++y, pixels += rowBytes) {
    __m128i row;
    if (BytesPerPixel == 4) {
      row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    } else {
      std::int32_t last;
      std::memcpy(&last, pixels + 8, 4);
      row = _mm_unpacklo_epi64(
          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels)),
          _mm_cvtsi32_si128(last));
    }
    rows[y] = _mm_shuffle_epi8(row, shuffle);
  }
  const __m128i low01 = _mm_unpacklo_epi32(rows[0], rows[1]);
  const __m128i low23 = _mm_unpacklo_epi32(rows[2], rows[3]);
  const __m128i high01 = _mm_unpackhi_epi32(rows[0], rows[1]);
  const __m128i high23 = _mm_unpackhi_epi32(rows[2], rows[3]);
  storeWidened(block.red, _mm_unpacklo_epi64(low01, low23));
  storeWidened(block.green, _mm_unpackhi_epi64(low01, low23));
  storeWidened(block.blue, _mm_unpacklo_epi64(high01, high23));
  _mm256_store_si256(reinterpret_cast<__m256i*>(block.weight),
                     _mm256_set1_epi16(1));
}
#endif

using GatherInside = void (*)(const std::uint8_t* pixels, std::size_t rowBytes,
                              const BlockLayout& layout, ColourBlock& block);

GatherInside gatherInsideFor(std::int32_t bytesPerPixel) {
#if defined(TGALOAD_VECTOR_KERNELS)
  if (simdLevel() >= SimdLevel::avx2)
    return bytesPerPixel == 3 ? gatherInsideAvx2<3> : gatherInsideAvx2<4>;
#endif
  return bytesPerPixel == 3 ? gatherInside<3> : gatherInside<4>;
}

}  // namespace

std::size_t targaBlockBytes(int width, int height, TargaBlockFormat format) {
  if (width < 1 || height < 1) return 0;
  const std::size_t columns = (static_cast<std::size_t>(width) + 3) / 4;
  const std::size_t rows = (static_cast<std::size_t>(height) + 3) / 4;
  return columns * rows * bytesPerBlock(format);
}

TargaStatus encodeTargaBlocks(const TargaImage& image, TargaBlockFormat format,
                              std::uint8_t* out, std::size_t capacity,
                              TargaBlockEffort effort) {
  const bool thorough = effort == TargaBlockEffort::thorough;
  BlockLayout layout{};
  const bool described =
      layoutOf(image.format, format, layout) &&
      image.bytesPerPixel == layout.bytesPerPixel && image.width >= 1 &&
      image.height >= 1 && image.pixels &&
      std::int64_t{image.imageSize} ==
          std::int64_t{image.width} * image.height * image.bytesPerPixel;
  if (!described) return TargaStatus::invalidImageRecord;
  if (out == nullptr ||
      capacity < targaBlockBytes(image.width, image.height, format))
    return TargaStatus::bufferTooSmall;

  // Channel blocks are encoded as they are gathered; colour blocks wait to
  // be encoded `group` at a time, blocks being consecutive in `out`.
  const bool colour = layout.red >= 0;
  const std::size_t blockBytes = bytesPerBlock(format);
  const std::size_t colourAt = blockBytes - 8;
  ColourBlock colourBlocks[group];
  ChannelBlock channelBlock;
  std::ptrdiff_t offsets[16] = {};
  int waiting = 0;
  std::uint8_t* groupOut = out;
  const std::size_t rowBytes =
      std::size_t(image.width) * std::size_t(layout.bytesPerPixel);
  const GatherInside gather = gatherInsideFor(layout.bytesPerPixel);
  for (std::int32_t row = 0; row < image.height; row += 4) {
    for (std::int32_t column = 0; column < image.width; column += 4) {
      ColourBlock& colourBlock = colourBlocks[waiting];
      // A block wholly inside the image is read straight from its rows: its
      // colour, or its one channel of 1-byte pixels.
      const bool inside = column + 4 <= image.width && row + 4 <= image.height;
      const std::uint8_t* from =
          image.pixels + (std::size_t(row) * image.width + column) *
                             std::size_t(layout.bytesPerPixel);
      const bool singleBytes = layout.bytesPerPixel == 1;
      if (!inside || (layout.first >= 0 && !singleBytes))
        blockOffsets(image, layout.bytesPerPixel, column, row, offsets,
                     colourBlock.weight);
      // Alpha (bc3) and the first channel come first, colour last.
      if (layout.first >= 0) {
        if (inside && singleBytes) {
          for (int y = 0; y < 4; ++y)
            std::memcpy(channelBlock.value + 4 * y, from + y * rowBytes, 4);
        } else {
          gatherChannel(image.pixels, offsets, layout.first,
                        channelBlock.value);
        }
        encodeChannelBlock(channelBlock, out);
      }
      if (layout.second >= 0) {
        gatherChannel(image.pixels, offsets, layout.second, channelBlock.value);
        encodeChannelBlock(channelBlock, out + 8);
      }
      out += blockBytes;
      if (!colour) continue;
      if (inside) {
        gather(from, rowBytes, layout, colourBlock);
      } else {
        gatherChannel(image.pixels, offsets, layout.red, colourBlock.red);
        gatherChannel(image.pixels, offsets, layout.green, colourBlock.green);
        gatherChannel(image.pixels, offsets, layout.blue, colourBlock.blue);
      }
      if (++waiting == group) {
        encodeColourBlocks(colourBlocks, groupOut + colourAt, blockBytes,
                           thorough);
        groupOut = out;
        waiting = 0;
      }
    }
  }
  if (waiting > 0) {
    // The last few, with copies of the last to fill the group, encoded
    // aside.
    std::uint8_t aside[group * 8];
    for (int b = waiting; b < group; ++b)
      colourBlocks[b] = colourBlocks[waiting - 1];
    encodeColourBlocks(colourBlocks, aside, 8, thorough);
    for (int b = 0; b < waiting; ++b)
      std::memcpy(groupOut + colourAt + b * blockBytes, aside + 8 * b, 8);
  }
  return TargaStatus::ok;
}
