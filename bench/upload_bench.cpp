// Texture uploads. Each iteration ends with glFinish; the whole-path
// iterations end with the pixels released.

#include "upload_bench.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <tgaload/tgaload.h>

#include "bench_images.h"
#include "gl_context.h"

namespace {

// Makes the context current, sets tight row packing and binds a fresh
// texture name, or skips the benchmark.
bool prepareTexture(benchmark::State& state, const BenchImage& input,
                    GLuint& name) {
  if (!makeHeadlessGlContextCurrent()) {
    state.SkipWithError("no headless OpenGL context");
    return false;
  }
  if (!ensureWritten(input)) {
    state.SkipWithError("the file could not be written");
    return false;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  return true;
}

void uploadImage(benchmark::State& state, const BenchImage& input,
                 LoadFlags flags) {
  GLuint name = 0;
  if (!prepareTexture(state, input, name)) return;
  TargaImage image{};
  if (!loadTargaImage(input.path().c_str(), image, flags)) {
    state.SkipWithError("loading failed");
  } else {
    for (auto _ : state) {
      uploadTargaImage(image, flags);
      glFinish();
    }
  }
  releaseTargaPixels(image);
  glDeleteTextures(1, &name);
  state.SetBytesProcessed(state.iterations() * input.decodedBytes());
}

// Runs `load` (the whole path, returning whether it succeeded) in every
// iteration.
template <typename Load>
void timeTextureLoads(benchmark::State& state, const BenchImage& input,
                      Load load) {
  GLuint name = 0;
  if (!prepareTexture(state, input, name)) return;
  for (auto _ : state) {
    if (!load()) {
      state.SkipWithError("loading failed");
      break;
    }
    glFinish();
  }
  glDeleteTextures(1, &name);
  state.SetBytesProcessed(state.iterations() * input.decodedBytes());
}

void loadTexture(benchmark::State& state, const BenchImage& input,
                 LoadFlags flags) {
  const std::string path = input.path();
  timeTextureLoads(state, input, [&path, flags] {
    TargaImage image{};
    return loadTargaTexture(path.c_str(), image, flags | LOAD_FREE_PIXELS) != 0;
  });
}

}  // namespace

void registerUploadBenchmarks() {
  // A loaded 1024 x 1024 picture uploaded as it is.
  const struct {
    const char* name;
    const BenchImage& image;
    LoadFlags flags;
  } uploads[] = {
      {"uploadImage/raw24_level0", skylineRaw24(), LOAD_NO_MIPMAPS},
      {"uploadImage/raw24_mipmaps", skylineRaw24(), 0},
      {"uploadImage/rle32_level0", skylineRle32(), LOAD_NO_MIPMAPS},
      {"uploadImage/rle32_mipmaps", skylineRle32(), 0},
  };
  for (const auto& upload : uploads) {
    benchmark::RegisterBenchmark(upload.name, uploadImage, upload.image,
                                 upload.flags)
        ->Unit(benchmark::kMillisecond);
  }

  // The demo's way: load, 4-bit internal format, mipmaps, buffer released.
  benchmark::RegisterBenchmark("loadTexture/raw24_four_bit_mipmaps",
                               loadTexture, skylineRaw24(),
                               LOAD_FOUR_BIT_FORMATS)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("loadTexture/rle32_mipmaps", loadTexture,
                               skylineRle32(), LoadFlags{0})
      ->Unit(benchmark::kMillisecond);
}
