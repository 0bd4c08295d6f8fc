// Decoding speed: a TGA file into a pixel buffer, by the loader's header and
// pixel readers and, as a peer, by stb_image on the same file. Both include
// opening and closing the file; the bytes counted are the decoded ones.

#include <benchmark/benchmark.h>
#include <stb_image.h>
#include <tgaload/tgaload.h>

#include <cstdio>
#include <string>

#include "bench_images.h"

namespace {

void decodeWithTgaload(benchmark::State& state, BenchImage input) {
  const std::string path = input.path();
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
      state.SkipWithError("cannot open the file");
      break;
    }
    TargaImage image{};
    const bool decoded =
        readTargaHeader(file, image) && readTargaPixels(image, file);
    std::fclose(file);
    benchmark::DoNotOptimize(image.pixels);
    releaseTargaPixels(image);
    if (!decoded) {
      state.SkipWithError("decoding failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * input.decodedBytes());
}

void decodeWithStb(benchmark::State& state, BenchImage input) {
  const std::string path = input.path();
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
      state.SkipWithError("cannot open the file");
      break;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_file(file, &width, &height, &channels, 0);
    std::fclose(file);
    benchmark::DoNotOptimize(pixels);
    stbi_image_free(pixels);
    if (!pixels) {
      state.SkipWithError("decoding failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * input.decodedBytes());
}

}  // namespace

BENCHMARK_CAPTURE(decodeWithTgaload, raw24, raw24Image);
BENCHMARK_CAPTURE(decodeWithStb, raw24, raw24Image);
BENCHMARK_CAPTURE(decodeWithTgaload, rle32, rle32Image);
BENCHMARK_CAPTURE(decodeWithStb, rle32, rle32Image);
