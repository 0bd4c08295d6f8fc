// The benchmark program: writes the input files into the working directory,
// checks that the loader and stb_image decode them alike (so the two are
// timed doing the same work), runs the benchmarks and removes the files.

#include <benchmark/benchmark.h>
#include <stb_image.h>
#include <tgaload/tgaload.h>

#include <cstdio>
#include <cstring>

#include "bench_images.h"

namespace {

bool decodersAgree(const BenchImage& input) {
  TargaImage image{};
  std::FILE* file = std::fopen(input.path, "rb");
  if (!file) return false;
  const bool decoded =
      readTargaHeader(file, image) && readTargaPixels(image, file);
  std::rewind(file);
  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* peer = stbi_load_from_file(file, &width, &height, &channels, 0);
  std::fclose(file);
  const bool agree = decoded && peer && width == image.width &&
                     height == image.height &&
                     channels == image.bytesPerPixel &&
                     std::memcmp(peer, image.pixels, image.imageSize) == 0;
  stbi_image_free(peer);
  releaseTargaPixels(image);
  if (!agree) std::fprintf(stderr, "%s: decoders disagree\n", input.path);
  return agree;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!writeBenchImages()) {
    std::fprintf(stderr, "cannot write the benchmark images\n");
    return 1;
  }
  const bool agree = decodersAgree(raw24Image) && decodersAgree(rle32Image);
  if (agree) benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  removeBenchImages();
  return agree ? 0 : 1;
}
