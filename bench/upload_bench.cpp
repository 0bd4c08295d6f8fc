// Texture upload speed in a headless context (Mesa's software rasteriser):
// one level or a GLU-built mipmap chain from a loaded image, and the whole
// path from file to mipmapped texture. Each iteration ends with glFinish.

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <tgaload/tgaload.h>

#include <string>

#include "bench_images.h"
#include "gl_context.h"

namespace {

// A texture name bound for the length of one benchmark.
GLuint bindFreshTexture() {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  return name;
}

void uploadImage(benchmark::State& state, BenchImage input, LoadFlags flags) {
  if (!makeHeadlessGlContextCurrent()) {
    state.SkipWithError("no headless OpenGL context");
    return;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  GLuint name = bindFreshTexture();
  TargaImage image{};
  if (!loadTargaImage(input.path().c_str(), image, flags)) {
    state.SkipWithError("loading failed");
    return;
  }
  for (auto _ : state) {
    uploadTargaImage(image, flags);
    glFinish();
  }
  releaseTargaPixels(image);
  glDeleteTextures(1, &name);
  state.SetBytesProcessed(state.iterations() * input.decodedBytes());
}

void loadTexture(benchmark::State& state, BenchImage input, LoadFlags flags) {
  if (!makeHeadlessGlContextCurrent()) {
    state.SkipWithError("no headless OpenGL context");
    return;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  GLuint name = bindFreshTexture();
  const std::string path = input.path();
  for (auto _ : state) {
    TargaImage image{};
    if (!loadTargaTexture(path.c_str(), image, flags | LOAD_FREE_PIXELS)) {
      state.SkipWithError("loading failed");
      break;
    }
    glFinish();
  }
  glDeleteTextures(1, &name);
  state.SetBytesProcessed(state.iterations() * input.decodedBytes());
}

}  // namespace

BENCHMARK_CAPTURE(uploadImage, raw24_level0, raw24Image, LOAD_NO_MIPMAPS)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(uploadImage, raw24_mipmaps, raw24Image, 0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(uploadImage, rle32_level0, rle32Image, LOAD_NO_MIPMAPS)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(uploadImage, rle32_mipmaps, rle32Image, 0)
    ->Unit(benchmark::kMillisecond);
// The demo's way: load, 4-bit internal format, mipmaps, buffer released.
BENCHMARK_CAPTURE(loadTexture, raw24_four_bit_mipmaps, raw24Image,
                  LOAD_FOUR_BIT_FORMATS)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadTexture, rle32_mipmaps, rle32Image, 0)
    ->Unit(benchmark::kMillisecond);
