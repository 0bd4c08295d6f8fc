// Mipmapped textures from pixels already in memory (the 4096 x 4096 24-bit
// image of mipmap_bench): how the order the levels reach the driver costs,
// and the chain built by the library and uploaded beside
// gluBuild2DMipmaps and glGenerateMipmap. Each iteration makes a fresh
// texture name, fills it, ends with glFinish and deletes it.

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <benchmark/benchmark.h>
#include <tgaload/decode.h>

#include <vector>

#include "gl_context.h"
#include "mipmap_bench.h"

namespace {

enum class Order {
  largestFirst,   // level 0 first, nothing said of the chain's length
  maxLevelFirst,  // GL_TEXTURE_MAX_LEVEL set to the last level first, put
                  // back after (what LOAD_FILTERED_MIPMAPS does)
  smallestFirst,  // the last level first, level 0 last
};

// The image's whole chain, level 0 (the image) first.
using Levels = std::vector<TargaImage>;

const Levels& levelsOf() {
  static const Levels levels = [] {
    const TargaImage& image = mipmapBenchImage(4096, 3);
    const int count = targaMipmapCount(image.width, image.height);
    Levels made(std::size_t(count) + 1);
    made[0] = image;
    buildTargaMipmaps(image, made.data() + 1, count);
    return made;
  }();
  return levels;
}

void uploadLevel(const TargaImage& level, int index) {
  glTexImage2D(GL_TEXTURE_2D, index, GL_RGB8, level.width, level.height, 0,
               GL_RGB, GL_UNSIGNED_BYTE, level.pixels);
}

void uploadInOrder(const Levels& levels, Order order) {
  const int last = int(levels.size()) - 1;
  if (order == Order::maxLevelFirst)
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, last);
  for (int i = 0; i <= last; ++i) {
    const int index = order == Order::smallestFirst ? last - i : i;
    uploadLevel(levels[std::size_t(index)], index);
  }
  if (order == Order::maxLevelFirst)
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
}

// Runs `fill` on a fresh bound texture name in every iteration.
template <typename Fill>
void timeTextures(benchmark::State& state, Fill fill) {
  if (!makeHeadlessGlContextCurrent()) {
    state.SkipWithError("no headless OpenGL context");
    return;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (auto _ : state) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    fill();
    glFinish();
    glDeleteTextures(1, &name);
  }
}

void uploadOrder(benchmark::State& state, Order order) {
  const Levels& levels = levelsOf();
  timeTextures(state, [&] { uploadInOrder(levels, order); });
}

void levelZeroOnly(benchmark::State& state) {
  const Levels& levels = levelsOf();
  timeTextures(state, [&] { uploadLevel(levels[0], 0); });
}

// A second load into a name that holds a chain already: the same sizes
// again, so nothing is reallocated whatever the order.
void uploadAgain(benchmark::State& state) {
  const Levels& levels = levelsOf();
  if (!makeHeadlessGlContextCurrent()) {
    state.SkipWithError("no headless OpenGL context");
    return;
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  uploadInOrder(levels, Order::maxLevelFirst);
  for (auto _ : state) {
    uploadInOrder(levels, Order::maxLevelFirst);
    glFinish();
  }
  glDeleteTextures(1, &name);
}

void gluChain(benchmark::State& state) {
  const TargaImage& image = levelsOf()[0];
  timeTextures(state, [&] {
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB8, image.width, image.height, GL_RGB,
                      GL_UNSIGNED_BYTE, image.pixels);
  });
}

void generatedChain(benchmark::State& state) {
  const TargaImage& image = levelsOf()[0];
  const auto generate = reinterpret_cast<PFNGLGENERATEMIPMAPPROC>(
      contextProcAddress("glGenerateMipmap"));
  timeTextures(state, [&] {
    uploadLevel(image, 0);
    generate(GL_TEXTURE_2D);
  });
}

void builtChain(benchmark::State& state) {
  const TargaImage& image = levelsOf()[0];
  const int count = targaMipmapCount(image.width, image.height);
  Levels chain(std::size_t(count) + 1);
  chain[0] = image;
  timeTextures(state, [&] {
    buildTargaMipmaps(image, chain.data() + 1, count);
    uploadInOrder(chain, Order::maxLevelFirst);
    for (int i = 1; i <= count; ++i) releaseTargaPixels(chain[std::size_t(i)]);
  });
}

}  // namespace

void registerMipmapUploadBenchmarks() {
  const struct {
    const char* name;
    Order order;
  } orders[] = {
      {"mipmapUpload/4096/levels_largest_first", Order::largestFirst},
      {"mipmapUpload/4096/levels_max_level_first", Order::maxLevelFirst},
      {"mipmapUpload/4096/levels_smallest_first", Order::smallestFirst}};
  for (const auto& order : orders)
    benchmark::RegisterBenchmark(order.name, uploadOrder, order.order)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  const struct {
    const char* name;
    void (*run)(benchmark::State&);
  } chains[] = {{"mipmapUpload/4096/level0_only", levelZeroOnly},
                {"mipmapUpload/4096/levels_again", uploadAgain},
                {"mipmapUpload/4096/gluBuild2DMipmaps", gluChain},
                {"mipmapUpload/4096/glGenerateMipmap", generatedChain},
                {"mipmapUpload/4096/buildTargaMipmaps", builtChain}};
  for (const auto& chain : chains)
    benchmark::RegisterBenchmark(chain.name, chain.run)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}
