// buildTargaMipmaps: every level against the exact box filter computed in
// doubles from the level before and rounded to nearest, for every format,
// both options, odd sides and 1 x N; the sRGB stripes, colour bleed, alpha
// coverage on a foliage-like card, and refusals. Run once at each vector level
// (the TGALOAD_SIMD cap), so every kernel is checked against the same
// reference.

#include <gtest/gtest.h>
#include <tgaload/decode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#if !defined(_WIN32)
#include <sys/mman.h>

#include "address_space_cap.h"

// Under AddressSanitizer a refused allocation returns null, as malloc does,
// instead of ending the process.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1";
}
#endif

namespace {

struct FormatCase {
  std::uint32_t format;
  int channels;
  int alphaIndex;  // -1: none
};

constexpr FormatCase formats[] = {
    {TARGA_FORMAT_RGB, 3, -1},
    {TARGA_FORMAT_BGR, 3, -1},
    {TARGA_FORMAT_RGBA, 4, 3},
    {TARGA_FORMAT_BGRA, 4, 3},
    {TARGA_FORMAT_LUMINANCE, 1, -1},
    {TARGA_FORMAT_ALPHA, 1, 0},
    {TARGA_FORMAT_LUMINANCE_ALPHA, 2, 1},
};

// An image that owns its pixels through the vector.
struct OwnedImage {
  TargaImage image{};
  std::vector<std::uint8_t> pixels;
};

OwnedImage makeImage(int width, int height, const FormatCase& format,
                     std::uint32_t seed) {
  OwnedImage owned;
  owned.pixels.resize(std::size_t(width) * height * format.channels);
  std::mt19937 random(seed);
  for (std::size_t i = 0; i < owned.pixels.size(); ++i) {
    std::uint32_t value = random() & 255u;
    // A quarter of the alpha fully transparent, a quarter opaque.
    if (format.alphaIndex >= 0 &&
        int(i % format.channels) == format.alphaIndex) {
      const std::uint32_t kind = random() % 4;
      value = kind == 0 ? 0 : kind == 1 ? 255 : value;
    }
    owned.pixels[i] = static_cast<std::uint8_t>(value);
  }
  owned.image.width = static_cast<std::int16_t>(width);
  owned.image.height = static_cast<std::int16_t>(height);
  owned.image.bytesPerPixel = format.channels;
  owned.image.imageSize = int(owned.pixels.size());
  owned.image.format = format.format;
  owned.image.pixels = owned.pixels.data();
  return owned;
}

// Owns a chain's levels for the length of a test.
struct Chain {
  std::vector<TargaImage> levels;
  explicit Chain(int count) : levels(std::size_t(count), TargaImage{}) {}
  ~Chain() {
    for (TargaImage& level : levels) releaseTargaPixels(level);
  }
};

double decodeSrgb(double stored) {
  return stored <= 0.04045 ? stored / 12.92
                           : std::pow((stored + 0.055) / 1.055, 2.4);
}

double encodeSrgb(double linear) {
  return linear <= 0.0031308 ? linear * 12.92
                             : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

// The share of source pixel `s` in the footprint of output pixel `o` along
// a side of `from` pixels going to `to`: the overlap of [s, s + 1) with
// [o * from / to, (o + 1) * from / to), over the footprint's width.
double footprintShare(int s, int o, int from, int to) {
  const double begin = double(o) * from / to;
  const double end = double(o + 1) * from / to;
  const double overlap = std::min(end, s + 1.0) - std::max(begin, double(s));
  return overlap > 0 ? overlap / (end - begin) : 0.0;
}

// The next level of `source`, in doubles, then rounded.
std::vector<double> referenceLevel(const TargaImage& source,
                                   const FormatCase& format, int width,
                                   int height, const TargaMipmapOptions& opt) {
  const int channels = format.channels;
  const bool weighted = opt.alphaWeighted && format.alphaIndex >= 0;
  std::vector<double> out(std::size_t(width) * height * channels);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double sum[4] = {}, weightedSum[4] = {}, alphaSum = 0, total = 0;
      for (int sy = 0; sy < source.height; ++sy) {
        const double wy = footprintShare(sy, y, source.height, height);
        if (wy == 0) continue;
        for (int sx = 0; sx < source.width; ++sx) {
          const double w = wy * footprintShare(sx, x, source.width, width);
          if (w == 0) continue;
          const std::uint8_t* p =
              source.pixels + (std::size_t(sy) * source.width + sx) * channels;
          const double a = format.alphaIndex >= 0 ? p[format.alphaIndex] : 1;
          total += w;
          alphaSum += w * a;
          for (int k = 0; k < channels; ++k) {
            double v = p[k];
            if (k != format.alphaIndex && opt.linearLight)
              v = decodeSrgb(v / 255.0);
            sum[k] += w * v;
            weightedSum[k] += w * a * v;
          }
        }
      }
      double* to = &out[(std::size_t(y) * width + x) * channels];
      for (int k = 0; k < channels; ++k) {
        if (k == format.alphaIndex) {
          to[k] = sum[k] / total;
          continue;
        }
        double v = weighted && alphaSum > 0 ? weightedSum[k] / alphaSum
                                            : sum[k] / total;
        if (opt.linearLight) v = 255.0 * encodeSrgb(v);
        to[k] = v;
      }
    }
  }
  return out;
}

void expectChainMatchesReference(const OwnedImage& input,
                                 const FormatCase& format,
                                 const TargaMipmapOptions& options) {
  const TargaImage& image = input.image;
  const int count = targaMipmapCount(image.width, image.height);
  Chain chain(count);
  ASSERT_EQ(buildTargaMipmaps(image, chain.levels.data(), count, options),
            TargaStatus::ok);
  const TargaImage* before = &image;
  for (int i = 0; i < count; ++i) {
    const TargaImage& level = chain.levels[std::size_t(i)];
    const int width = std::max(1, image.width >> (i + 1));
    const int height = std::max(1, image.height >> (i + 1));
    ASSERT_EQ(level.width, width) << "level " << i + 1;
    ASSERT_EQ(level.height, height) << "level " << i + 1;
    ASSERT_EQ(level.format, image.format);
    ASSERT_EQ(level.bytesPerPixel, image.bytesPerPixel);
    ASSERT_EQ(level.imageSize, width * height * format.channels);
    ASSERT_NE(level.pixels, nullptr);
    const std::vector<double> expected =
        referenceLevel(*before, format, width, height, options);
    for (std::size_t b = 0; b < expected.size(); ++b) {
      ASSERT_NEAR(level.pixels[b], expected[b], 1.0)
          << "level " << i + 1 << " byte " << b << " of " << width << " x "
          << height;
      // Rounded to the nearest byte, wherever the exact value is further
      // from a half than float arithmetic can err.
      if (std::abs(expected[b] - std::floor(expected[b]) - 0.5) > 0.01) {
        ASSERT_EQ(level.pixels[b], std::lround(expected[b]))
            << "level " << i + 1 << " byte " << b << " of " << width << " x "
            << height << ": " << expected[b];
      }
    }
    before = &level;
  }
}

TEST(Mipmaps, EveryLevelIsTheExactBoxFilterOfTheOneBefore) {
  const int sides[][2] = {{7, 5}, {1, 9},  {9, 1},  {2, 1},   {1, 2},  {3, 3},
                          {6, 4}, {13, 2}, {5, 16}, {40, 24}, {33, 17}};
  std::uint32_t seed = 1;
  for (const FormatCase& format : formats) {
    for (const auto& side : sides) {
      for (const bool linear : {false, true}) {
        for (const bool weighted : {false, true}) {
          SCOPED_TRACE(testing::Message()
                       << "format 0x" << std::hex << format.format << std::dec
                       << ", " << side[0] << " x " << side[1]
                       << (linear ? ", linear" : "")
                       << (weighted ? ", weighted" : ""));
          TargaMipmapOptions options;
          options.linearLight = linear;
          options.alphaWeighted = weighted;
          expectChainMatchesReference(
              makeImage(side[0], side[1], format, seed++), format, options);
        }
      }
    }
  }
}

// Long rows exercise the vector kernels' main loops and their tails.
TEST(Mipmaps, WideImagesMatchTheReferenceToo) {
  for (const FormatCase& format : formats) {
    for (const bool linear : {false, true}) {
      SCOPED_TRACE(testing::Message() << "format 0x" << std::hex
                                      << format.format << std::dec << linear);
      TargaMipmapOptions options;
      options.linearLight = linear;
      expectChainMatchesReference(makeImage(150, 6, format, 77), format,
                                  options);
    }
  }
}

TEST(Mipmaps, StripesAverageInLinearLightWhenAsked) {
  // Black and white columns: 188 in linear light, 128 as stored.
  const FormatCase rgb = formats[0];
  OwnedImage stripes = makeImage(8, 8, rgb, 0);
  for (int i = 0; i < 64; ++i)
    for (int k = 0; k < 3; ++k) stripes.pixels[i * 3 + k] = i % 2 ? 255 : 0;
  for (const bool linear : {false, true}) {
    Chain chain(3);
    TargaMipmapOptions options;
    options.linearLight = linear;
    ASSERT_EQ(buildTargaMipmaps(stripes.image, chain.levels.data(), 3, options),
              TargaStatus::ok);
    for (const TargaImage& level : chain.levels)
      for (int b = 0; b < level.imageSize; ++b)
        ASSERT_EQ(level.pixels[b], linear ? 188 : 128);
  }
}

TEST(Mipmaps, AFlatImageKeepsItsValueInLinearLight) {
  // Every byte decoded through the curve and encoded back is itself: the
  // tables round to the nearest byte, on an even and an odd side, and in
  // rows long enough for the vector kernels.
  struct Case {
    const FormatCase& format;
    int width;
  };
  const Case cases[] = {{formats[6], 2}, {formats[6], 3}, {formats[2], 32}};
  for (const Case& c : cases) {
    OwnedImage flat = makeImage(c.width, 2, c.format, 0);
    const int channels = c.format.channels;
    for (int value = 0; value < 256; ++value) {
      for (int i = 0; i < c.width * 2; ++i) {
        for (int k = 0; k < channels; ++k)
          flat.pixels[i * channels + k] = static_cast<std::uint8_t>(
              k == c.format.alphaIndex ? 255 - value : value);
      }
      Chain chain(1);
      TargaMipmapOptions options;
      options.linearLight = true;
      ASSERT_EQ(buildTargaMipmaps(flat.image, chain.levels.data(), 1, options),
                TargaStatus::ok);
      const TargaImage& level = chain.levels[0];
      for (int b = 0; b < level.imageSize; ++b)
        ASSERT_EQ(level.pixels[b],
                  b % channels == c.format.alphaIndex ? 255 - value : value)
            << c.width << " wide, byte " << b;
    }
  }
}

TEST(Mipmaps, TransparentPixelsLendNoColour) {
  // Opaque green beside transparent red, and a block transparent
  // throughout (red and blue): the plain mean there.
  const FormatCase rgba = formats[2];
  OwnedImage card = makeImage(4, 2, rgba, 0);
  const std::uint8_t pixels[2][4][4] = {
      {{0, 255, 0, 255}, {255, 0, 0, 0}, {255, 0, 0, 0}, {0, 0, 255, 0}},
      {{255, 0, 0, 0}, {0, 255, 0, 255}, {0, 0, 255, 0}, {255, 0, 0, 0}}};
  std::copy(&pixels[0][0][0], &pixels[0][0][0] + 32, card.pixels.begin());
  for (const bool weighted : {false, true}) {
    Chain chain(2);
    TargaMipmapOptions options;
    options.alphaWeighted = weighted;
    ASSERT_EQ(buildTargaMipmaps(card.image, chain.levels.data(), 2, options),
              TargaStatus::ok);
    const std::uint8_t* level = chain.levels[0].pixels;
    const std::vector<int> cutOut(level, level + 4);
    const std::vector<int> clear(level + 4, level + 8);
    EXPECT_EQ(cutOut, weighted ? std::vector<int>({0, 255, 0, 128})
                               : std::vector<int>({128, 128, 0, 128}));
    EXPECT_EQ(clear, std::vector<int>({128, 0, 128, 0}));
  }
}

double coverageAbove(const TargaImage& level, int reference) {
  int above = 0;
  for (int i = 0; i < level.width * level.height; ++i)
    above += level.pixels[i * 4 + 3] > reference;
  return double(above) / (level.width * level.height);
}

TEST(Mipmaps, AlphaTestCoverageStaysOnAFoliageCard) {
  // Thin leaves: short strokes on a clear card, a third of it.
  const FormatCase rgba = formats[2];
  OwnedImage card = makeImage(256, 256, rgba, 5);
  std::mt19937 random(9);
  for (int i = 0; i < 256 * 256; ++i) card.pixels[i * 4 + 3] = 0;
  for (int stroke = 0; stroke < 6000; ++stroke) {
    const int x = int(random() % 256), y = int(random() % 256);
    for (int t = 0; t < 5; ++t)
      card.pixels[(((y + t) % 256) * 256 + (x + t / 2) % 256) * 4 + 3] = 255;
  }
  // Soft edges: leaves from 130 to 255, the clear card below 40.
  for (int i = 0; i < 256 * 256; ++i) {
    std::uint8_t& alpha = card.pixels[i * 4 + 3];
    alpha =
        static_cast<std::uint8_t>(alpha ? 130 + random() % 126 : random() % 40);
  }
  constexpr int reference = 127;
  const double share = coverageAbove(card.image, reference);
  ASSERT_GT(share, 0.2);
  const int count = targaMipmapCount(256, 256);
  for (const bool keep : {false, true}) {
    Chain chain(count);
    TargaMipmapOptions options;
    options.alphaCoverageReference = keep ? reference : -1;
    ASSERT_EQ(
        buildTargaMipmaps(card.image, chain.levels.data(), count, options),
        TargaStatus::ok);
    // Down to 8 x 8; pixels of equal alpha move together, so a level can
    // miss by a pixel or so.
    for (int i = 0; i < 5; ++i) {
      const TargaImage& level = chain.levels[std::size_t(i)];
      const double got = coverageAbove(level, reference);
      if (keep) {
        EXPECT_NEAR(got, share, 0.02 + 1.0 / (level.width * level.height))
            << "level " << i + 1;
      } else if (i >= 2) {
        EXPECT_LT(got, share / 2) << "level " << i + 1;
      }
    }
  }
}

TEST(Mipmaps, CoverageOfAnImageAlreadyThereLeavesAlphaAsFiltered) {
  const FormatCase rgba = formats[2];
  OwnedImage opaque = makeImage(16, 16, rgba, 3);
  for (int i = 0; i < 256; ++i) opaque.pixels[i * 4 + 3] = 255;
  Chain chain(4);
  TargaMipmapOptions options;
  options.alphaCoverageReference = 200;
  ASSERT_EQ(buildTargaMipmaps(opaque.image, chain.levels.data(), 4, options),
            TargaStatus::ok);
  for (const TargaImage& level : chain.levels)
    for (int i = 0; i < level.width * level.height; ++i)
      ASSERT_EQ(level.pixels[i * 4 + 3], 255);
}

TEST(Mipmaps, CountIsFloorOfLogTwoOfTheLongerSide) {
  const int cases[][3] = {{1, 1, 0}, {0, 0, 0},       {2, 1, 1},
                          {1, 7, 2}, {1000, 1000, 9}, {4096, 16, 12},
                          {7, 5, 2}, {32767, 1, 14}};
  for (const auto& c : cases)
    EXPECT_EQ(targaMipmapCount(c[0], c[1]), c[2]) << c[0] << " x " << c[1];
}

TEST(Mipmaps, ARecordThatDoesNotDescribeItsPixelsIsRefused) {
  const FormatCase rgba = formats[2];
  const OwnedImage good = makeImage(4, 4, rgba, 1);
  struct Case {
    const char* what;
    TargaImage image;
    int count;
    int reference;
  };
  std::vector<Case> cases;
  const auto with = [&](const char* what, auto change, int count = 2,
                        int reference = -1) {
    TargaImage image = good.image;
    change(image);
    cases.push_back({what, image, count, reference});
  };
  with("no pixels", [](TargaImage& i) { i.pixels = nullptr; });
  with("pixel size of another format", [](TargaImage& i) {
    i.bytesPerPixel = 3;
    i.imageSize = 48;
  });
  with("size of other sides", [](TargaImage& i) { i.imageSize = 60; });
  with("unknown format", [](TargaImage& i) { i.format = 0x1903; });
  with("no width", [](TargaImage& i) {
    i.width = 0;
    i.imageSize = 0;
  });
  with("negative height", [](TargaImage& i) { i.height = -4; });
  with(
      "more levels than the chain", [](TargaImage&) {}, 3);
  with(
      "negative count", [](TargaImage&) {}, -1);
  with(
      "coverage reference above 255", [](TargaImage&) {}, 2, 256);
  with(
      "coverage reference below -1", [](TargaImage&) {}, 2, -2);
  for (Case& c : cases) {
    Chain chain(3);
    TargaMipmapOptions options;
    options.alphaCoverageReference = c.reference;
    EXPECT_EQ(buildTargaMipmaps(c.image, chain.levels.data(), c.count, options),
              TargaStatus::invalidImageRecord)
        << c.what;
    for (const TargaImage& level : chain.levels)
      EXPECT_EQ(level.pixels, nullptr) << c.what;
  }
  EXPECT_EQ(buildTargaMipmaps(good.image, nullptr, 1),
            TargaStatus::invalidImageRecord);
  EXPECT_EQ(buildTargaMipmaps(good.image, nullptr, 0), TargaStatus::ok);
}

TEST(Mipmaps, LevelsKeepTheImageDescription) {
  const FormatCase la = formats[6];
  OwnedImage image = makeImage(5, 3, la, 2);
  image.image.imageType = 3;
  image.image.pixelDepth = 16;
  image.image.imageDescriptor = 0x28;
  Chain chain(2);
  ASSERT_EQ(buildTargaMipmaps(image.image, chain.levels.data(), 2),
            TargaStatus::ok);
  for (const TargaImage& level : chain.levels) {
    EXPECT_EQ(level.imageType, 3);
    EXPECT_EQ(level.pixelDepth, 16);
    EXPECT_EQ(level.imageDescriptor, 0x28);
  }
}

#if !defined(_WIN32)
TEST(Mipmaps, MemoryRunningOutLeavesNoLevelAllocated) {
  // An 8192 x 8192 RGBA image in pages never touched (the chain is
  // allocated before any pixel is read): level 1 takes 64 MiB and fits the
  // headroom; level 2 (16 MiB more) does not.
  constexpr int side = 8192;
  constexpr std::size_t bytes = std::size_t{side} * side * 4;
  void* pages = mmap(nullptr, bytes, PROT_READ,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  TargaImage image{};
  image.width = image.height = static_cast<std::int16_t>(side);
  image.bytesPerPixel = 4;
  image.imageSize = static_cast<std::int32_t>(bytes);
  image.format = TARGA_FORMAT_RGBA;
  image.pixels = static_cast<std::uint8_t*>(pages);
  const int count = targaMipmapCount(side, side);
  Chain chain(count);
  TargaStatus status = TargaStatus::ok;
  ASSERT_TRUE(underAddressSpaceCap(std::size_t{72} << 20, [&] {
    status = buildTargaMipmaps(image, chain.levels.data(), count);
  }));
  munmap(pages, bytes);
  // An emulator (qemu-user) may not apply the cap to its guest; the chain
  // is then whole.
  if (status == TargaStatus::ok)
    GTEST_SKIP() << "the address-space cap does not hold here";
  EXPECT_EQ(status, TargaStatus::outOfMemory);
  for (const TargaImage& level : chain.levels) EXPECT_EQ(level.pixels, nullptr);
}
#endif

}  // namespace
