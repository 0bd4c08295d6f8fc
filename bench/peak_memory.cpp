// Peak memory of a decode. The child reads its resident size from
// /proc/self/statm just before the decode and its peak resident size
// (getrusage) right after; the difference bounds what the decode added from
// above (a peak reached before it, while the context was made or the file
// read, only makes it larger). For decodeTargaMemory the file's bytes are
// read, and resident, before the first reading.

#include "peak_memory.h"

#include <GL/gl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_images.h"
#include "file_bytes.h"
#include "gl_context.h"
#include "load_bench.h"
#include "tgaload/tgaload.h"

namespace {

constexpr const char* measuredContenders[] = {
    loadContender, decodeFileContender, decodeMemoryContender};

long residentKib() {
  long pages = 0;
  long resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return -1;
  const bool read = std::fscanf(statm, "%ld %ld", &pages, &resident) == 2;
  std::fclose(statm);
  return read ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

long peakKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The growth of one decode in bytes, measured in a child, or -1.
long childGrowth(const char* program, const char* contender,
                 const BenchImage& image) {
  const std::string command = std::string("'") + program + "' " +
                              peakMemoryOption + contender + ":'" +
                              image.path() + "'";
  std::FILE* child = popen(command.c_str(), "r");
  if (!child) return -1;
  long before = -1;
  long peak = -1;
  int decoded = 0;
  const bool read =
      std::fscanf(child, "%ld %ld %d", &before, &peak, &decoded) == 3;
  pclose(child);
  return read && decoded && before >= 0 ? (peak - before) * 1024 : -1;
}

// The whole paths to a texture whose growth is measured too: the image kept
// (no LOAD_FREE_PIXELS), so the growth is the image, what the chain takes
// and the driver's copy.
constexpr struct {
  const char* name;
  LoadFlags flags;
} textureContenders[] = {
    {"level0", LOAD_NO_MIPMAPS},
    {"gluBuild2DMipmaps", 0},
    {"glGenerateMipmap", LOAD_EXACT_MIPMAPS},
    {"filtered_mipmaps", LOAD_FILTERED_MIPMAPS},
};

const LoadFlags* textureFlagsOf(const std::string& contender) {
  for (const auto& texture : textureContenders)
    if (contender == texture.name) return &texture.flags;
  return nullptr;
}

bool measured(const BenchImage& image) {
  return image.width == 4096 && image.height == 4096 && isWritten(image);
}

}  // namespace

int measurePeakMemory(const char* argument) {
  const char* colon = std::strchr(argument, ':');
  if (!colon) return 1;
  const std::string contender(argument, colon);
  const char* path = colon + 1;
  TargaImage image{};
  long before = -1;
  bool decoded = false;
  if (contender == loadContender) {
    if (!makeHeadlessGlContextCurrent()) return 1;
    before = residentKib();
    decoded = loadTargaImage(path, image, LOAD_GREY_AS_LUMINANCE) != 0;
  } else if (contender == decodeFileContender) {
    before = residentKib();
    decoded =
        decodeTargaFile(path, image, LOAD_GREY_AS_LUMINANCE) == TargaStatus::ok;
  } else if (contender == decodeMemoryContender) {
    const std::vector<std::uint8_t> bytes = readFileBytes(path);
    before = residentKib();
    decoded = decodeTargaMemory(bytes.data(), bytes.size(), image,
                                LOAD_GREY_AS_LUMINANCE) == TargaStatus::ok;
  } else if (const LoadFlags* flags = textureFlagsOf(contender)) {
    if (!makeHeadlessGlContextCurrent()) return 1;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    before = residentKib();
    decoded = loadTargaTexture(path, image, *flags) != 0;
    glFinish();
  } else {
    return 1;
  }
  const long peak = peakKib();
  std::printf("%ld %ld %d\n", before, peak, decoded ? 1 : 0);
  releaseTargaPixels(image);
  return decoded && before >= 0 ? 0 : 1;
}

void printPeakMemory(const char* program) {
  const std::vector<BenchImage>& images = comparisonImages();
  if (std::none_of(images.begin(), images.end(), measured)) {
    std::printf("\nPeak memory: no 4096 x 4096 file ran\n");
    return;
  }
  std::printf(
      "\nPeak memory of one decode in bytes (a child process each), against "
      "imageSize + 1 MiB:\n%-14s %10s",
      "file", "imageSize");
  for (const char* contender : measuredContenders)
    std::printf(" %17s", contender);
  std::printf(" %15s  %s\n", "imageSize+1MiB", "within");
  for (const BenchImage& image : images) {
    if (!measured(image)) continue;
    const long bound = static_cast<long>(image.decodedBytes()) + (1L << 20);
    std::printf("%-14s %10lld", image.name.c_str(),
                static_cast<long long>(image.decodedBytes()));
    bool within = true;
    for (const char* contender : measuredContenders) {
      const long growth = childGrowth(program, contender, image);
      within = within && growth >= 0 && growth <= bound;
      if (growth < 0) {
        std::printf(" %17s", "failed");
      } else {
        std::printf(" %17ld", growth);
      }
    }
    std::printf(" %15ld  %s\n", bound, within ? "yes" : "NO");
  }
  std::printf(
      "\nPeak memory of a load into a texture in bytes (a child process "
      "each; the image kept):\n%-14s %10s",
      "file", "imageSize");
  for (const auto& texture : textureContenders)
    std::printf(" %17s", texture.name);
  std::printf("\n");
  for (const BenchImage& image : images) {
    if (!measured(image) || image.name.rfind("raw24", 0) != 0) continue;
    std::printf("%-14s %10lld", image.name.c_str(),
                static_cast<long long>(image.decodedBytes()));
    for (const auto& texture : textureContenders)
      std::printf(" %17ld", childGrowth(program, texture.name, image));
    std::printf("\n");
  }
}
