// The benchmark program: writes the input files into a temporary folder,
// checks that the loader and stb_image decode them alike (so the two are
// timed doing the same work), runs the benchmarks, prints the whole-load
// summary and the peak memory of a load, and removes the files.
//
// Unless told otherwise it repeats every benchmark 5 times, interleaved at
// random, and the summary takes the medians. Google Benchmark's own options
// apply (--benchmark_filter, --benchmark_out=FILE
// --benchmark_out_format=json, ...).

#include <benchmark/benchmark.h>
#include <stb_image.h>
#include <tgaload/tgaload.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_images.h"
#include "gl_context.h"
#include "load_bench.h"
#include "load_summary.h"
#include "peak_memory.h"

namespace {

bool decodersAgree(const BenchImage& input) {
  TargaImage image{};
  const std::string path = input.path();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  const bool decoded =
      readTargaHeader(file, image) && readTargaPixels(image, file);
  std::fclose(file);
  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* peer = stbi_load(path.c_str(), &width, &height, &channels, 0);
  bool agree = decoded && peer && width == image.width &&
               height == image.height && channels == image.bytesPerPixel;
  // stb_image turns a bottom-left-origin file upright; the loader keeps the
  // file's row order.
  const bool flipped = !(image.imageDescriptor & 0x20);
  const std::size_t row = static_cast<std::size_t>(width) * channels;
  for (int y = 0; agree && y < height; ++y) {
    const int peerRow = flipped ? height - 1 - y : y;
    agree = std::memcmp(peer + peerRow * row, image.pixels + y * row, row) == 0;
  }
  stbi_image_free(peer);
  releaseTargaPixels(image);
  if (!agree) std::fprintf(stderr, "%s: decoders disagree\n", input.name);
  return agree;
}

bool hasOption(int argc, char** argv, const char* prefix) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strncmp(argv[1], peakMemoryOption,
                                std::strlen(peakMemoryOption)) == 0)
    return measurePeakMemory(argv[1] + std::strlen(peakMemoryOption));

  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=5";
  std::string interleaving = "--benchmark_enable_random_interleaving=true";
  if (!hasOption(argc, argv, "--benchmark_repetitions")) {
    args.push_back(repetitions.data());
    if (!hasOption(argc, argv, "--benchmark_enable_random_interleaving"))
      args.push_back(interleaving.data());
  }
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

  if (!writeBenchImages()) {
    std::fprintf(stderr, "cannot write the benchmark images\n");
    removeBenchImages();
    return 1;
  }
  bool agree = decodersAgree(raw24Image) && decodersAgree(rle32Image);
  for (const BenchImage& image : comparisonImages())
    agree = decodersAgree(image) && agree;
  // The loader's compression probe needs a current context.
  const bool context = makeHeadlessGlContextCurrent();
  if (!context) std::fprintf(stderr, "no headless OpenGL context\n");
  if (agree && context) {
    registerLoadBenchmarks();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printLoadSummary(reporter);
    printPeakMemory(argv[0]);
  }
  benchmark::Shutdown();
  removeBenchImages();
  return agree && context ? 0 : 1;
}
