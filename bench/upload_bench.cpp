// Texture uploads. Each iteration ends with glFinish; the whole-path
// iterations end with the pixels released.

#include "upload_bench.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <tgaload/tgaload.h>

#include "bench_images.h"
#include "gl_context.h"
#include "peer.h"
#include "peer_check.h"

namespace {

// Makes the context current, sets tight row packing and binds a fresh
// texture name, or skips the benchmark.
bool prepareTexture(benchmark::State& state, const BenchImage& input,
                    GLuint& name) {
  // Both checks return before a texture name exists, so a caller that gets false has nothing to
  // delete.
  if (!makeHeadlessGlContextCurrent()) {
    state.SkipWithError("no headless OpenGL context");
    return false;
  }
  if (!ensureWritten(input)) {
    state.SkipWithError("the file could not be written");
    return false;
  }
  // Under GL's default alignment of 4, a packed row of 5 three-byte pixels (15 bytes) would be
  // read as 16 and the following rows would shift.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  return true;
}

// Loads the file once, outside the timed loop, so an iteration measures the upload and glFinish
// but no decoding. The registered flags leave out LOAD_FREE_PIXELS, because the same pixels are
// uploaded again in the next iteration.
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
      // GL may queue the upload and return early; waiting here charges the work to the iteration
      // that asked for it.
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
      // Leaves the loop rather than the function, so the texture is still deleted.
      break;
    }
    glFinish();
  }
  glDeleteTextures(1, &name);
  state.SetBytesProcessed(state.iterations() * input.decodedBytes());
}

// LOAD_FREE_PIXELS is added because the image is local to one iteration and nothing else here
// releases its pixels.
void loadTexture(benchmark::State& state, const BenchImage& input,
                 LoadFlags flags) {
  const std::string path = input.path();
  timeTextureLoads(state, input, [&path, flags] {
    TargaImage image{};
    return loadTargaTexture(path.c_str(), image, flags | LOAD_FREE_PIXELS) != 0;
  });
}

// loadTexture into a fresh texture name each iteration, deleted after it:
// the driver allocates the texture's storage anew every time, as for any
// texture a program loads once.
void loadFreshTexture(benchmark::State& state, const BenchImage& input,
                      LoadFlags flags) {
  const std::string path = input.path();
  timeTextureLoads(state, input, [&path, flags] {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    TargaImage image{};
    const bool loaded =
        loadTargaTexture(path.c_str(), image, flags | LOAD_FREE_PIXELS) != 0;
    glFinish();
    glDeleteTextures(1, &name);
    return loaded;
  });
}

void loadPeerTexture(benchmark::State& state, const BenchImage& input,
                     const Peer& peer, bool mipmaps) {
  // The check runs before the timed loop, and its result is remembered, so the mipmap and
  // single-level runs of one image share it. If the file cannot be written, the check is passed
  // over and prepareTexture reports the failure.
  if (ensureWritten(input) && !peerAgrees(peer, PeerSource::file, input)) {
    state.SkipWithError("its pixels differ from the loader's");
    return;
  }
  const std::string path = input.path();
  timeTextureLoads(state, input, [&path, &peer, mipmaps] {
    return peer.loadTexture(path.c_str(), mipmaps);
  });
}

}  // namespace

// Side 256, "stb_image" and mipmaps give "texture/256/stb_image/four_bit_mipmaps".
std::string textureBenchmarkName(int side, const std::string& contender,
                                 bool mipmaps) {
  return "texture/" + std::to_string(side) + "/" + contender +
         (mipmaps ? "/four_bit_mipmaps" : "/level0");
}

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

  // The whole path to a mipmapped texture in a fresh texture name, each
  // chain with the same decoder and 8-bit internal formats: GLU's (the
  // default), the driver's (glGenerateMipmap), the library's, beside level
  // 0 alone.
  const struct {
    const char* kind;
    LoadFlags flags;
  } chains[] = {
      {"level0", LOAD_NO_MIPMAPS},
      {"gluBuild2DMipmaps", 0},
      {"glGenerateMipmap", LOAD_EXACT_MIPMAPS},
      {"filtered_mipmaps", LOAD_FILTERED_MIPMAPS},
      {"filtered_mipmaps_srgb", LOAD_FILTERED_MIPMAPS | LOAD_SRGB_FORMATS}};
  for (const int side : {1024, 4096}) {
    for (const auto& chain : chains) {
      benchmark::RegisterBenchmark(
          ("fileToMipmaps/" + std::to_string(side) + "/" + chain.kind).c_str(),
          loadFreshTexture, gridImage(side, 3, false), chain.flags)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }

  for (const int side : gridSides) {
    const BenchImage image = gridImage(side, 3, false);
    for (const bool mipmaps : {false, true}) {
      benchmark::RegisterBenchmark(
          textureBenchmarkName(side, textureContender, mipmaps).c_str(),
          loadTexture, image, mipmaps ? LOAD_FOUR_BIT_FORMATS : LOAD_NO_MIPMAPS)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
      for (const Peer& peer : comparedPeers()) {
        if (!peer.loadTexture) continue;
        benchmark::RegisterBenchmark(
            textureBenchmarkName(side, peer.name, mipmaps).c_str(),
            loadPeerTexture, image, peer, mipmaps)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
      }
    }
  }
}
