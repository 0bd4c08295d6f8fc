// The whole-load comparison. Each iteration opens the file and ends with
// every buffer released; wall-clock time is reported.
//
// The limit reads the file's bytes into a fresh buffer: the 18-byte header
// into a local array and the rest, with one read, into a buffer of its size
// (so it lands in memory as the loader's pixel data does; how far a copy's
// destination sits from its source within a page changes its speed on some
// processors). For a run-length file it also writes the decoded size once
// into a fresh buffer. Its buffers come from allocateZeroed, as the
// loader's does.

#include "load_bench.h"

#include <benchmark/benchmark.h>
#include <stb_image.h>
#include <tgaload/tgaload.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* contenderNames[] = {"tgaload", "stb_image", "limit"};

void loadWithTgaload(benchmark::State& state, const BenchImage& input) {
  const std::string path = input.path();
  for (auto _ : state) {
    TargaImage image{};
    const int loaded =
        loadTargaImage(path.c_str(), image, LOAD_GREY_AS_LUMINANCE);
    benchmark::DoNotOptimize(image.pixels);
    releaseTargaPixels(image);
    if (!loaded) {
      state.SkipWithError("loading failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * input.decodedBytes());
}

void loadWithStb(benchmark::State& state, const BenchImage& input) {
  const std::string path = input.path();
  for (auto _ : state) {
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 0);
    benchmark::DoNotOptimize(pixels);
    stbi_image_free(pixels);
    if (!pixels) {
      state.SkipWithError("decoding failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * input.decodedBytes());
}

// A fresh buffer as the loader gets its pixel buffer (zeroed by the
// allocator, large ones on huge pages where the system offers them), so the
// limit pays what the loader pays for fresh memory.
std::uint8_t* freshBuffer(std::size_t size) {
  TargaInfo info{};
  info.imageSize = static_cast<std::int32_t>(size);
  return allocateZeroed(info);
}

void readAtTheLimit(benchmark::State& state, const BenchImage& input) {
  const std::string path = input.path();
  const std::int64_t length = fileBytes(input);
  const auto rest = static_cast<std::size_t>(length - 18);
  const auto decoded = static_cast<std::size_t>(input.decodedBytes());
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
      state.SkipWithError("cannot open the file");
      break;
    }
    std::uint8_t header[18];
    std::uint8_t* bytes = freshBuffer(rest);
    const bool read = bytes && std::fread(header, 1, 18, file) == 18 &&
                      std::fread(bytes, 1, rest, file) == rest;
    std::fclose(file);
    benchmark::DoNotOptimize(bytes);
    if (read && input.runLength) {
      std::uint8_t* pixels = freshBuffer(decoded);
      if (pixels) std::memset(pixels, 0xA5, decoded);
      benchmark::DoNotOptimize(pixels);
      benchmark::ClobberMemory();
      std::free(pixels);
    }
    std::free(bytes);
    if (!read) {
      state.SkipWithError("reading failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * input.decodedBytes());
}

}  // namespace

std::string loadBenchmarkName(const BenchImage& image, Contender contender) {
  std::string file = image.name;
  file = file.substr(0, file.rfind('.'));
  return "load/" + file + "/" + contenderNames[static_cast<int>(contender)];
}

void registerLoadBenchmarks() {
  for (const BenchImage& image : comparisonImages()) {
    const auto add = [&image](Contender contender, auto function) {
      benchmark::RegisterBenchmark(loadBenchmarkName(image, contender).c_str(),
                                   function, image)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    };
    add(Contender::tgaload, loadWithTgaload);
    add(Contender::stbImage, loadWithStb);
    add(Contender::limit, readAtTheLimit);
  }
}
