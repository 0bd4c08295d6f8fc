// Block compression: the sizes, what encodeTargaBlocks refuses, round trips
// of every format and record layout at odd sizes through the tests' own
// decoder (tests/support/block_decoder.h), edge blocks fitted to the texels
// that exist, one-colour blocks given the closest endpoints there are, the
// quality on photographs against stb_dxt's high-quality mode, and the same
// bytes at every vector level (this program runs once per TGALOAD_SIMD
// level). No OpenGL context exists in this process.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "block_decoder.h"
#include "tgaload/decode.h"

#if defined(TGALOAD_TEST_STB_DXT)
#define STB_DXT_IMPLEMENTATION
#include <stb_dxt.h>
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

// A record over a buffer of the test's.
struct Picture {
  TargaImage image{};
  Bytes pixels;
};

int bytesPerPixelOf(std::uint32_t format) {
  switch (format) {
    case TARGA_FORMAT_RGB:
    case TARGA_FORMAT_BGR:
      return 3;
    case TARGA_FORMAT_RGBA:
    case TARGA_FORMAT_BGRA:
      return 4;
    case TARGA_FORMAT_LUMINANCE_ALPHA:
      return 2;
    default:
      return 1;
  }
}

// A picture of `format` whose texel (x, y) has R, G, B, A = texel(x, y),
// stored in the format's order (grey takes R, its alpha A).
template <typename Texel>
Picture picture(int width, int height, std::uint32_t format, Texel texel) {
  Picture p;
  const int bytes = bytesPerPixelOf(format);
  p.pixels.resize(std::size_t(width) * height * bytes);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::array<std::uint8_t, 4> c = texel(x, y);
      std::uint8_t* to = &p.pixels[(std::size_t(y) * width + x) * bytes];
      const bool bgr =
          format == TARGA_FORMAT_BGR || format == TARGA_FORMAT_BGRA;
      switch (bytes) {
        case 1:
          to[0] = format == TARGA_FORMAT_ALPHA ? c[3] : c[0];
          break;
        case 2:
          to[0] = c[0];
          to[1] = c[3];
          break;
        default:
          to[0] = bgr ? c[2] : c[0];
          to[1] = c[1];
          to[2] = bgr ? c[0] : c[2];
          if (bytes == 4) to[3] = c[3];
      }
    }
  }
  p.image.width = static_cast<std::int16_t>(width);
  p.image.height = static_cast<std::int16_t>(height);
  p.image.bytesPerPixel = bytes;
  p.image.imageSize = static_cast<std::int32_t>(p.pixels.size());
  p.image.format = format;
  p.image.pixels = p.pixels.data();
  return p;
}

// Smooth colour with a little texture, and an alpha ramp.
std::array<std::uint8_t, 4> gradient(int x, int y) {
  const auto byte = [](int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
  };
  const int ripple = ((x * 7 + y * 13) % 5) - 2;
  return {byte(x * 3 + ripple + 20), byte(y * 5 + 40 - ripple),
          byte(200 - x - y + ripple), byte(255 - (x + 2 * y) % 256)};
}

Bytes encode(const Picture& p, TargaBlockFormat format,
             TargaBlockEffort effort = TargaBlockEffort::fast) {
  Bytes out(targaBlockBytes(p.image.width, p.image.height, format));
  EXPECT_EQ(encodeTargaBlocks(p.image, format, out.data(), out.size(), effort),
            TargaStatus::ok);
  return out;
}

constexpr TargaBlockEffort efforts[] = {TargaBlockEffort::fast,
                                        TargaBlockEffort::thorough};

// The picture's texels as the decoder hands them out (R, G, B, A) for the
// channels `format` keeps.
Bytes expectedTexels(const Picture& p, TargaBlockFormat format) {
  const std::size_t texels = std::size_t(p.image.width) * p.image.height;
  const int bytes = p.image.bytesPerPixel;
  const bool bgr =
      p.image.format == TARGA_FORMAT_BGR || p.image.format == TARGA_FORMAT_BGRA;
  Bytes rgba(texels * 4, 0);
  for (std::size_t i = 0; i < texels; ++i) {
    const std::uint8_t* from = &p.pixels[i * bytes];
    std::uint8_t* to = &rgba[i * 4];
    to[3] = 255;
    if (format == TargaBlockFormat::bc4) {
      to[0] = from[0];
    } else if (format == TargaBlockFormat::bc5) {
      to[0] = from[0];
      to[1] = from[1];
    } else {
      to[0] = from[bgr ? 2 : 0];
      to[1] = from[1];
      to[2] = from[bgr ? 0 : 2];
      if (format == TargaBlockFormat::bc3) to[3] = from[3];
    }
  }
  return rgba;
}

unsigned channelsOf(TargaBlockFormat format) {
  switch (format) {
    case TargaBlockFormat::bc1:
      return 7;
    case TargaBlockFormat::bc3:
      return 15;
    case TargaBlockFormat::bc4:
      return 1;
    case TargaBlockFormat::bc5:
      return 3;
  }
  return 0;
}

double roundTripDecibels(const Picture& p, TargaBlockFormat format,
                         TargaBlockEffort effort = TargaBlockEffort::fast) {
  const Bytes blocks = encode(p, format, effort);
  const Bytes decoded =
      decodeBlocks(blocks.data(), p.image.width, p.image.height, format);
  const Bytes expected = expectedTexels(p, format);
  return peakSignalToNoise(decoded.data(), expected.data(), expected.size() / 4,
                           channelsOf(format));
}

struct FormatCase {
  TargaBlockFormat block;
  std::uint32_t pixels;
};

constexpr FormatCase acceptedFormats[] = {
    {TargaBlockFormat::bc1, TARGA_FORMAT_RGB},
    {TargaBlockFormat::bc1, TARGA_FORMAT_BGR},
    {TargaBlockFormat::bc1, TARGA_FORMAT_RGBA},
    {TargaBlockFormat::bc1, TARGA_FORMAT_BGRA},
    {TargaBlockFormat::bc3, TARGA_FORMAT_RGBA},
    {TargaBlockFormat::bc3, TARGA_FORMAT_BGRA},
    {TargaBlockFormat::bc4, TARGA_FORMAT_LUMINANCE},
    {TargaBlockFormat::bc4, TARGA_FORMAT_ALPHA},
    {TargaBlockFormat::bc5, TARGA_FORMAT_LUMINANCE_ALPHA},
};

TEST(BlockBytes, CountWholeBlocksOfEachFormat) {
  struct Case {
    int width, height;
    TargaBlockFormat format;
    std::size_t bytes;
  };
  const Case cases[] = {
      {1, 1, TargaBlockFormat::bc1, 8},
      {4, 4, TargaBlockFormat::bc1, 8},
      {5, 3, TargaBlockFormat::bc3, 32},
      {4097, 2, TargaBlockFormat::bc4, 1025 * 8},
      {8, 9, TargaBlockFormat::bc5, 2 * 3 * 16},
      {32767, 32767, TargaBlockFormat::bc3, std::size_t(8192) * 8192 * 16},
      {0, 4, TargaBlockFormat::bc1, 0},
      {4, -1, TargaBlockFormat::bc1, 0},
      {4, 4, static_cast<TargaBlockFormat>(0x1907), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(targaBlockBytes(c.width, c.height, c.format), c.bytes)
        << c.width << " x " << c.height;
}

TEST(BlockRefusals, RecordsTheFormatDoesNotTake) {
  // Every pixel format against every block format: only the accepted pairs
  // pass.
  const std::uint32_t pixelFormats[] = {TARGA_FORMAT_RGB,
                                        TARGA_FORMAT_BGR,
                                        TARGA_FORMAT_RGBA,
                                        TARGA_FORMAT_BGRA,
                                        TARGA_FORMAT_LUMINANCE,
                                        TARGA_FORMAT_ALPHA,
                                        TARGA_FORMAT_LUMINANCE_ALPHA};
  const TargaBlockFormat blockFormats[] = {
      TargaBlockFormat::bc1, TargaBlockFormat::bc3, TargaBlockFormat::bc4,
      TargaBlockFormat::bc5};
  for (std::uint32_t pixels : pixelFormats) {
    for (TargaBlockFormat block : blockFormats) {
      const bool accepted =
          std::any_of(std::begin(acceptedFormats), std::end(acceptedFormats),
                      [&](const FormatCase& c) {
                        return c.block == block && c.pixels == pixels;
                      });
      const Picture p = picture(5, 3, pixels, gradient);
      Bytes out(64, 0xEE);
      EXPECT_EQ(encodeTargaBlocks(p.image, block, out.data(), out.size()),
                accepted ? TargaStatus::ok : TargaStatus::invalidImageRecord)
          << std::hex << pixels << " to " << std::uint32_t(block);
      if (!accepted) {
        EXPECT_EQ(out, Bytes(64, 0xEE));
      }
    }
  }
}

TEST(BlockRefusals, RecordsNotOfWholePixels) {
  const Picture good = picture(5, 3, TARGA_FORMAT_RGB, gradient);
  struct Case {
    const char* what;
    void (*spoil)(TargaImage&);
  };
  const Case cases[] = {
      {"no pixels", [](TargaImage& i) { i.pixels = nullptr; }},
      {"width 0", [](TargaImage& i) { i.width = 0; }},
      {"negative height", [](TargaImage& i) { i.height = -3; }},
      {"bytesPerPixel 4 for RGB", [](TargaImage& i) { i.bytesPerPixel = 4; }},
      {"imageSize one short", [](TargaImage& i) { i.imageSize -= 1; }},
      {"an unknown format", [](TargaImage& i) { i.format = 0x1901; }},
  };
  for (const Case& c : cases) {
    TargaImage image = good.image;
    c.spoil(image);
    Bytes out(64, 0xEE);
    EXPECT_EQ(
        encodeTargaBlocks(image, TargaBlockFormat::bc1, out.data(), out.size()),
        TargaStatus::invalidImageRecord)
        << c.what;
    EXPECT_EQ(out, Bytes(64, 0xEE)) << c.what;
  }
  EXPECT_EQ(encodeTargaBlocks(good.image, static_cast<TargaBlockFormat>(0),
                              nullptr, 0),
            TargaStatus::invalidImageRecord);
}

TEST(BlockRefusals, ShortBuffersBeforeAnyByte) {
  for (const FormatCase& c : acceptedFormats) {
    const Picture p = picture(9, 5, c.pixels, gradient);
    const std::size_t bytes = targaBlockBytes(9, 5, c.block);
    Bytes out(bytes, 0xEE);
    EXPECT_EQ(encodeTargaBlocks(p.image, c.block, out.data(), bytes - 1),
              TargaStatus::bufferTooSmall);
    EXPECT_EQ(out, Bytes(bytes, 0xEE));
    EXPECT_EQ(encodeTargaBlocks(p.image, c.block, nullptr, bytes),
              TargaStatus::bufferTooSmall);
  }
}

TEST(BlockRoundTrips, EveryFormatAtOddSizes) {
  struct Size {
    int width, height;
  };
  const Size sizes[] = {{1, 1}, {5, 3}, {4097, 2}, {13, 9}, {64, 64}};
  for (const TargaBlockEffort effort : efforts) {
    for (const FormatCase& c : acceptedFormats) {
      for (const Size s : sizes) {
        const Picture p = picture(s.width, s.height, c.pixels, gradient);
        // Exactly targaBlockBytes written: the byte after stays.
        const std::size_t bytes = targaBlockBytes(s.width, s.height, c.block);
        Bytes out(bytes + 1, 0xEE);
        ASSERT_EQ(
            encodeTargaBlocks(p.image, c.block, out.data(), out.size(), effort),
            TargaStatus::ok);
        EXPECT_EQ(out[bytes], 0xEE);
        const double floor =
            c.block == TargaBlockFormat::bc1 || c.block == TargaBlockFormat::bc3
                ? 36.0
                : 44.0;
        EXPECT_GE(roundTripDecibels(p, c.block, effort), floor)
            << std::hex << c.pixels << " to " << std::uint32_t(c.block)
            << std::dec << " at " << s.width << " x " << s.height << ", effort "
            << std::uint32_t(effort);
      }
    }
  }
}

TEST(BlockRoundTrips, LayoutsOfTheSamePictureGiveTheSameBlocks) {
  const Picture rgb = picture(13, 9, TARGA_FORMAT_RGB, gradient);
  const Bytes bc1 = encode(rgb, TargaBlockFormat::bc1);
  // B,G,R order and an ignored alpha change nothing.
  for (std::uint32_t format :
       {TARGA_FORMAT_BGR, TARGA_FORMAT_RGBA, TARGA_FORMAT_BGRA})
    EXPECT_EQ(encode(picture(13, 9, format, gradient), TargaBlockFormat::bc1),
              bc1)
        << std::hex << format;

  // BC3 is alpha as BC4, then colour as BC1; BC5 grey as BC4, then alpha.
  const Bytes bc3 = encode(picture(13, 9, TARGA_FORMAT_RGBA, gradient),
                           TargaBlockFormat::bc3);
  const Bytes alpha = encode(picture(13, 9, TARGA_FORMAT_ALPHA, gradient),
                             TargaBlockFormat::bc4);
  const Bytes grey = encode(picture(13, 9, TARGA_FORMAT_LUMINANCE, gradient),
                            TargaBlockFormat::bc4);
  const Bytes bc5 =
      encode(picture(13, 9, TARGA_FORMAT_LUMINANCE_ALPHA, gradient),
             TargaBlockFormat::bc5);
  ASSERT_EQ(bc3.size(), 2 * bc1.size());
  for (std::size_t b = 0; b < bc1.size() / 8; ++b) {
    EXPECT_TRUE(std::equal(&bc3[16 * b], &bc3[16 * b + 8], &alpha[8 * b]));
    EXPECT_TRUE(std::equal(&bc3[16 * b + 8], &bc3[16 * b + 16], &bc1[8 * b]));
    EXPECT_TRUE(std::equal(&bc5[16 * b], &bc5[16 * b + 8], &grey[8 * b]));
    EXPECT_TRUE(std::equal(&bc5[16 * b + 8], &bc5[16 * b + 16], &alpha[8 * b]));
  }
}

TEST(BlockRoundTrips, BlocksGoRowMajorInTheRecordsRowOrder) {
  // Rows 0-3 red, 4-7 blue; columns 0-3 bright, 4-7 dark.
  const Picture p = picture(8, 8, TARGA_FORMAT_RGB, [](int x, int y) {
    const std::uint8_t v = x < 4 ? 255 : 66;
    return y < 4 ? std::array<std::uint8_t, 4>{v, 0, 0, 255}
                 : std::array<std::uint8_t, 4>{0, 0, v, 255};
  });
  const Bytes blocks = encode(p, TargaBlockFormat::bc1);
  const std::uint8_t expected[4][3] = {
      {255, 0, 0}, {66, 0, 0}, {0, 0, 255}, {0, 0, 66}};
  for (int b = 0; b < 4; ++b) {
    const Bytes texels =
        decodeBlocks(&blocks[8 * b], 4, 4, TargaBlockFormat::bc1);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(texels[c], expected[b][c], 2) << "block " << b;
  }
}

// A 5-6-5 colour exactly: each channel a value the endpoints can hold.
std::array<std::uint8_t, 4> exact565(int red5, int green6, int blue5) {
  return {static_cast<std::uint8_t>((red5 << 3) | (red5 >> 2)),
          static_cast<std::uint8_t>((green6 << 2) | (green6 >> 4)),
          static_cast<std::uint8_t>((blue5 << 3) | (blue5 >> 2)), 255};
}

TEST(BlockEdges, EdgeBlocksFitOnlyTheTexelsThatExist) {
  // Two endpoint colours in the last column and row of a 5 x 5 picture:
  // fitted to these texels alone they come back exactly, whatever the slots
  // past the edge would pull the fit towards.
  const auto a = exact565(31, 0, 3);
  const auto b = exact565(2, 60, 29);
  const Picture p = picture(5, 5, TARGA_FORMAT_RGB, [&](int x, int y) {
    return ((x + y) % 2 == 0) ? a : b;
  });
  for (const TargaBlockEffort effort : efforts) {
    const Bytes blocks = encode(p, TargaBlockFormat::bc1, effort);
    const Bytes decoded =
        decodeBlocks(blocks.data(), 5, 5, TargaBlockFormat::bc1);
    EXPECT_EQ(decoded, expectedTexels(p, TargaBlockFormat::bc1));
  }

  // The same for one channel, and for a 1 x 1 picture.
  const Picture grey = picture(5, 5, TARGA_FORMAT_LUMINANCE, [](int x, int y) {
    const std::uint8_t v = (x + y) % 2 == 0 ? 17 : 201;
    return std::array<std::uint8_t, 4>{v, v, v, 255};
  });
  const Bytes greyBlocks = encode(grey, TargaBlockFormat::bc4);
  EXPECT_EQ(decodeBlocks(greyBlocks.data(), 5, 5, TargaBlockFormat::bc4),
            expectedTexels(grey, TargaBlockFormat::bc4));
  const Picture one =
      picture(1, 1, TARGA_FORMAT_RGB, [&](int, int) { return b; });
  for (const TargaBlockEffort effort : efforts) {
    const Bytes oneBlock = encode(one, TargaBlockFormat::bc1, effort);
    EXPECT_EQ(decodeBlocks(oneBlock.data(), 1, 1, TargaBlockFormat::bc1),
              expectedTexels(one, TargaBlockFormat::bc1));
  }
}

TEST(BlockEdges, AnEdgeBlockIsFittedAsItsTexelsRepeatedEvenly) {
  // In a 6 x 6 picture the blocks right of column 3 and above row 3 hold 2
  // columns, 2 rows, or 2 x 2 texels; fitted to those texels alone, each
  // comes out as the whole block of its texels repeated evenly (each twice
  // or four times), texel for texel, at either effort.
  for (const TargaBlockEffort effort : efforts) {
    const Picture p = picture(6, 6, TARGA_FORMAT_RGB, [](int x, int y) {
      const int v = (x * 37 + y * 91) % 97;
      return std::array<std::uint8_t, 4>{
          static_cast<std::uint8_t>(40 + v), static_cast<std::uint8_t>(200 - v),
          static_cast<std::uint8_t>(90 + (v * v) % 60), 255};
    });
    const Bytes blocks = encode(p, TargaBlockFormat::bc1, effort);
    const Bytes decoded =
        decodeBlocks(blocks.data(), 6, 6, TargaBlockFormat::bc1);
    const auto texel = [&](int x, int y) {
      return &p.pixels[(std::size_t(y) * 6 + x) * 3];
    };
    struct Edge {
      int column, row;   // the block's first texel
      int across, down;  // the texels it holds
    };
    for (const Edge e :
         {Edge{4, 0, 2, 4}, Edge{0, 4, 4, 2}, Edge{4, 4, 2, 2}}) {
      const Picture even = picture(4, 4, TARGA_FORMAT_RGB, [&](int x, int y) {
        const std::uint8_t* c =
            texel(e.column + x % e.across, e.row + y % e.down);
        return std::array<std::uint8_t, 4>{c[0], c[1], c[2], 255};
      });
      const Bytes evenBlock = encode(even, TargaBlockFormat::bc1, effort);
      const Bytes evenTexels =
          decodeBlocks(evenBlock.data(), 4, 4, TargaBlockFormat::bc1);
      for (int y = 0; y < e.down; ++y) {
        for (int x = 0; x < e.across; ++x) {
          for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(
                decoded[((std::size_t(e.row + y) * 6) + e.column + x) * 4 + c],
                evenTexels[(std::size_t(y) * 4 + x) * 4 + c])
                << "block at " << e.column << ", " << e.row << ": texel " << x
                << ", " << y;
          }
        }
      }
    }
  }
}

// The least error any BC1 block of one colour can have in a channel of
// `bits` bits at value v: every endpoint pair, every colour of the four.
int closestReachable(int v, int bits) {
  const auto expand = [bits](int q) {
    return bits == 5 ? (q << 3) | (q >> 2) : (q << 2) | (q >> 4);
  };
  int best = 255;
  for (int h = 0; h < (1 << bits); ++h) {
    for (int l = 0; l < (1 << bits); ++l) {
      const int a = expand(h);
      const int b = expand(l);
      for (int c : {a, b, (2 * a + b + 1) / 3, (a + 2 * b + 1) / 3})
        best = std::min(best, std::abs(c - v));
    }
  }
  return best;
}

TEST(BlockSolids, OneColourBlocksTakeTheClosestColourThereIs) {
  for (int v = 0; v < 256; ++v) {
    // Every value in each channel, the others varying with it.
    const std::array<std::uint8_t, 4> colour = {
        static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(255 - v),
        static_cast<std::uint8_t>((v * 7) % 256), 255};
    const Picture p =
        picture(4, 4, TARGA_FORMAT_RGB, [&](int, int) { return colour; });
    const Bytes block = encode(p, TargaBlockFormat::bc1);
    const Bytes texels =
        decodeBlocks(block.data(), 4, 4, TargaBlockFormat::bc1);
    for (int i = 0; i < 16; ++i) {
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(std::abs(texels[4 * i + c] - colour[c]),
                  closestReachable(colour[c], c == 1 ? 6 : 5))
            << "channel " << c << " at " << int(colour[c]);
      }
    }
    // A one-value channel block is exact.
    const Picture grey =
        picture(4, 4, TARGA_FORMAT_LUMINANCE, [&](int, int) { return colour; });
    const Bytes greyBlock = encode(grey, TargaBlockFormat::bc4);
    EXPECT_EQ(decodeBlocks(greyBlock.data(), 4, 4, TargaBlockFormat::bc4),
              expectedTexels(grey, TargaBlockFormat::bc4));
  }
}

TEST(BlockSolids, EightEvenValuesComeBackExactly) {
  // 0, 35, ..., 245: the decoder's eight values between 0 and 245.
  const Picture p = picture(4, 4, TARGA_FORMAT_LUMINANCE, [](int x, int y) {
    const auto v = static_cast<std::uint8_t>(35 * ((x + 4 * y) % 8));
    return std::array<std::uint8_t, 4>{v, v, v, 255};
  });
  const Bytes block = encode(p, TargaBlockFormat::bc4);
  EXPECT_EQ(decodeBlocks(block.data(), 4, 4, TargaBlockFormat::bc4),
            expectedTexels(p, TargaBlockFormat::bc4));
}

// The committed photographs (tests/loader/photographs), decoded.
Picture photograph(const char* name) {
  Picture p;
  const std::string path = std::string(TGALOAD_PHOTOGRAPHS) + "/" + name;
  if (decodeTargaFile(path.c_str(), p.image, 0) != TargaStatus::ok)
    return Picture{};
  const std::size_t size = static_cast<std::size_t>(p.image.imageSize);
  p.pixels.assign(p.image.pixels, p.image.pixels + size);
  releaseTargaPixels(p.image);
  p.image.pixels = p.pixels.data();
  return p;
}

constexpr const char* photographs[] = {"astronaut_64x48.tga",
                                       "coffee_61x37.tga"};

// The photograph with its green channel as alpha (for BC3) or as grey and
// red as alpha (for BC5).
Picture withChannels(const Picture& photo, std::uint32_t format) {
  const int width = photo.image.width;
  return picture(width, photo.image.height, format, [&](int x, int y) {
    const std::uint8_t* c = &photo.pixels[(std::size_t(y) * width + x) * 3];
    return format == TARGA_FORMAT_RGBA
               ? std::array<std::uint8_t, 4>{c[0], c[1], c[2], c[1]}
               : std::array<std::uint8_t, 4>{c[1], c[1], c[1], c[0]};
  });
}

TEST(BlockQuality, PhotographsKeepTheirDetail) {
#if defined(TGALOAD_TEST_STB_DXT)
  double oursColour = 0, theirsColour = 0, oursChannels = 0, theirsChannels = 0;
#endif
  for (const char* name : photographs) {
    const Picture photo = photograph(name);
    if (photo.image.pixels == nullptr) GTEST_SKIP() << name << " not found";
    const Picture rgba = withChannels(photo, TARGA_FORMAT_RGBA);
    const Picture greyAlpha = withChannels(photo, TARGA_FORMAT_LUMINANCE_ALPHA);
    // Floors a little under what the encoders reach on these crops.
    EXPECT_GE(roundTripDecibels(photo, TargaBlockFormat::bc1), 33.0) << name;
    EXPECT_GE(roundTripDecibels(rgba, TargaBlockFormat::bc3), 34.0) << name;
    EXPECT_GE(roundTripDecibels(greyAlpha, TargaBlockFormat::bc5), 40.0)
        << name;
    // The thorough fit's last pass only ever keeps a better palette.
    EXPECT_GT(roundTripDecibels(photo, TargaBlockFormat::bc1,
                                TargaBlockEffort::thorough),
              roundTripDecibels(photo, TargaBlockFormat::bc1) + 0.05)
        << name;

#if defined(TGALOAD_TEST_STB_DXT)
    // At least stb_dxt's high-quality BC1 and its BC4, through the same
    // decoder.
    const int width = photo.image.width;
    const int height = photo.image.height;
    const Bytes ours = encode(photo, TargaBlockFormat::bc1);
    const Bytes oursGrey = encode(greyAlpha, TargaBlockFormat::bc5);
    Bytes theirs(ours.size());
    Bytes theirsGrey(oursGrey.size());
    for (int by = 0; by < (height + 3) / 4; ++by) {
      for (int bx = 0; bx < (width + 3) / 4; ++bx) {
        // stb_dxt takes whole blocks: the edge texels repeated.
        std::uint8_t block[64];
        std::uint8_t greyBlock[32];
        for (int i = 0; i < 16; ++i) {
          const int x = std::min(bx * 4 + i % 4, width - 1);
          const int y = std::min(by * 4 + i / 4, height - 1);
          const std::uint8_t* c =
              &photo.pixels[(std::size_t(y) * width + x) * 3];
          std::copy(c, c + 3, block + 4 * i);
          block[4 * i + 3] = 255;
          greyBlock[2 * i] = c[1];
          greyBlock[2 * i + 1] = c[0];
        }
        const std::size_t at = std::size_t(by) * ((width + 3) / 4) + bx;
        stb_compress_dxt_block(&theirs[8 * at], block, 0, STB_DXT_HIGHQUAL);
        stb_compress_bc5_block(&theirsGrey[16 * at], greyBlock);
      }
    }
    const auto decibels = [&](const Bytes& blocks, TargaBlockFormat format,
                              const Picture& source) {
      const Bytes decoded = decodeBlocks(blocks.data(), width, height, format);
      const Bytes expected = expectedTexels(source, format);
      return peakSignalToNoise(decoded.data(), expected.data(),
                               expected.size() / 4, channelsOf(format));
    };
    oursColour += decibels(ours, TargaBlockFormat::bc1, photo);
    theirsColour += decibels(theirs, TargaBlockFormat::bc1, photo);
    oursChannels += decibels(oursGrey, TargaBlockFormat::bc5, greyAlpha);
    theirsChannels += decibels(theirsGrey, TargaBlockFormat::bc5, greyAlpha);
#endif
  }
#if defined(TGALOAD_TEST_STB_DXT)
  // Their means, as the benchmark compares them.
  EXPECT_GE(oursColour, theirsColour);
  EXPECT_GE(oursChannels, theirsChannels);
  std::printf("BC1 %.3f dB, stb_dxt %.3f; BC5 %.3f dB, stb_dxt %.3f\n",
              oursColour / 2, theirsColour / 2, oursChannels / 2,
              theirsChannels / 2);
#endif
}

// FNV-1a over the bytes.
std::uint64_t digest(const Bytes& bytes, std::uint64_t hash) {
  for (std::uint8_t b : bytes) hash = (hash ^ b) * 0x100000001B3u;
  return hash;
}

TEST(BlockLevels, TheSameBytesAtEveryVectorLevel) {
  // The digest of every format's blocks of the photographs and of synthetic
  // pictures, the same whichever level TGALOAD_SIMD lets the encoders use
  // (this test runs under each) and on every processor and compiler.
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (const char* name : photographs) {
    const Picture photo = photograph(name);
    if (photo.image.pixels == nullptr) GTEST_SKIP() << name << " not found";
    hash = digest(encode(photo, TargaBlockFormat::bc1), hash);
    hash = digest(
        encode(withChannels(photo, TARGA_FORMAT_RGBA), TargaBlockFormat::bc3),
        hash);
    hash = digest(encode(withChannels(photo, TARGA_FORMAT_LUMINANCE_ALPHA),
                         TargaBlockFormat::bc5),
                  hash);
  }
  for (const FormatCase& c : acceptedFormats)
    hash = digest(encode(picture(37, 23, c.pixels, gradient), c.block), hash);
  const char* level = std::getenv("TGALOAD_SIMD");
  EXPECT_EQ(hash, 6369290687807898761u)
      << "at level " << (level ? level : "(best)");

  // The thorough colour fit, whose last pass has kernels of its own.
  std::uint64_t thorough = 0xCBF29CE484222325u;
  for (const char* name : photographs) {
    const Picture photo = photograph(name);
    thorough =
        digest(encode(photo, TargaBlockFormat::bc1, TargaBlockEffort::thorough),
               thorough);
    thorough = digest(encode(withChannels(photo, TARGA_FORMAT_RGBA),
                             TargaBlockFormat::bc3, TargaBlockEffort::thorough),
                      thorough);
  }
  for (const std::uint32_t pixels : {TARGA_FORMAT_RGB, TARGA_FORMAT_BGRA})
    thorough = digest(encode(picture(37, 23, pixels, gradient),
                             TargaBlockFormat::bc1, TargaBlockEffort::thorough),
                      thorough);
  EXPECT_EQ(thorough, 9384472251757098519u)
      << "at level " << (level ? level : "(best)");
}

}  // namespace
