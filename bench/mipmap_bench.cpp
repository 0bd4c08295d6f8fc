// The chain below a 4096 x 4096 RGBA image (a photograph-like field of
// colour with alpha from 0 to 255) and a 4095 x 4095 one, whose odd sides
// take three-tap levels. The reference is stb_image_resize (version 1,
// what Debian 12's libstb-dev ships) with its box filter, clamped edges and
// alpha weighting (no STBIR_FLAG_ALPHA_PREMULTIPLIED), each level resized
// from the one before into a buffer allocated beforehand, as the library
// does; in linear light with STBIR_COLORSPACE_SRGB.

#include "mipmap_bench.h"

#include <benchmark/benchmark.h>
#include <tgaload/decode.h>

#include <cstdint>
#include <string>
#include <vector>

#if defined(TGALOAD_BENCH_WITH_STB)
#include <stb_image_resize.h>
#endif

namespace {

struct ChainInput {
  TargaImage image;
  std::vector<std::uint8_t> pixels;
};

// Smooth colour with noise on top, and alpha in bands from clear to opaque;
// 3-byte pixels drop the alpha.
ChainInput makeInput(int side, int channels) {
  ChainInput input{};
  input.pixels.resize(std::size_t(side) * side * 4);
  std::uint32_t seed = 12345;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      seed = seed * 1664525u + 1013904223u;
      std::uint8_t* p = &input.pixels[(std::size_t(y) * side + x) * 4];
      p[0] = static_cast<std::uint8_t>((x * 255 / side + (seed >> 28)) & 255);
      p[1] = static_cast<std::uint8_t>((y * 255 / side + (seed >> 24)) & 255);
      p[2] = static_cast<std::uint8_t>(((x + y) >> 3) ^ (seed >> 26));
      p[3] = static_cast<std::uint8_t>(((x / 64 + y / 64) * 37) & 255);
    }
  }
  if (channels == 3) {
    for (std::size_t i = 0; i < std::size_t(side) * side; ++i)
      for (int k = 0; k < 3; ++k)
        input.pixels[i * 3 + k] = input.pixels[i * 4 + k];
    input.pixels.resize(std::size_t(side) * side * 3);
  }
  input.image.width = static_cast<std::int16_t>(side);
  input.image.height = static_cast<std::int16_t>(side);
  input.image.bytesPerPixel = channels;
  input.image.imageSize = side * side * channels;
  input.image.format = channels == 3 ? TARGA_FORMAT_RGB : TARGA_FORMAT_RGBA;
  input.image.pixels = input.pixels.data();
  return input;
}

const ChainInput& inputOf(int side, int channels) {
  static const ChainInput even = makeInput(4096, 4);
  static const ChainInput odd = makeInput(4095, 4);
  static const ChainInput rgb = makeInput(4096, 3);
  return channels == 3 ? rgb : side == 4096 ? even : odd;
}

void buildChain(benchmark::State& state, int side, int channels,
                bool linearLight) {
  const TargaImage& image = inputOf(side, channels).image;
  const int count = targaMipmapCount(side, side);
  std::vector<TargaImage> levels(static_cast<std::size_t>(count));
  TargaMipmapOptions options;
  options.linearLight = linearLight;
  for (auto _ : state) {
    if (buildTargaMipmaps(image, levels.data(), count, options) !=
        TargaStatus::ok) {
      state.SkipWithError("the chain was refused");
      break;
    }
    for (TargaImage& level : levels) releaseTargaPixels(level);
  }
}

#if defined(TGALOAD_BENCH_WITH_STB)
void buildStbChain(benchmark::State& state, int side, bool linearLight) {
  const TargaImage& image = inputOf(side, 4).image;
  const int count = targaMipmapCount(side, side);
  for (auto _ : state) {
    std::vector<std::vector<std::uint8_t>> levels;
    const std::uint8_t* before = image.pixels;
    int width = side;
    int height = side;
    for (int i = 0; i < count; ++i) {
      const int outWidth = width > 1 ? width / 2 : 1;
      const int outHeight = height > 1 ? height / 2 : 1;
      levels.emplace_back(std::size_t(outWidth) * outHeight * 4);
      stbir_resize_uint8_generic(
          before, width, height, 0, levels.back().data(), outWidth, outHeight,
          0, 4, 3, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_BOX,
          linearLight ? STBIR_COLORSPACE_SRGB : STBIR_COLORSPACE_LINEAR,
          nullptr);
      before = levels.back().data();
      width = outWidth;
      height = outHeight;
    }
    benchmark::DoNotOptimize(levels.back().data());
  }
}
#endif

}  // namespace

const TargaImage& mipmapBenchImage(int side, int channels) {
  return inputOf(side, channels).image;
}

void registerMipmapBenchmarks() {
  // The chain of the 24-bit file the texture benchmarks load.
  for (const bool linear : {false, true})
    benchmark::RegisterBenchmark(
        linear ? "mipmaps/tgaload/4096/rgb_linear" : "mipmaps/tgaload/4096/rgb",
        buildChain, 4096, 3, linear)
        ->Unit(benchmark::kMillisecond);
  for (const int side : {4096, 4095}) {
    for (const bool linear : {false, true}) {
      const std::string suffix =
          std::to_string(side) + "/rgba_weighted" + (linear ? "_linear" : "");
      benchmark::RegisterBenchmark(("mipmaps/tgaload/" + suffix).c_str(),
                                   buildChain, side, 4, linear)
          ->Unit(benchmark::kMillisecond);
#if defined(TGALOAD_BENCH_WITH_STB)
      benchmark::RegisterBenchmark(
          ("mipmaps/stb_image_resize/" + suffix).c_str(), buildStbChain, side,
          linear)
          ->Unit(benchmark::kMillisecond);
#endif
    }
  }
}
