// Loads under a cap on the address space, a little above what the process
// already uses: a pixel buffer the allocator refuses is reported as "Out of
// memory", and a small file claiming a huge image is refused before any
// buffer is asked for.

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "fixture_files.h"
#include "load_expectations.h"
#include "texture_queries.h"
#include "tgaload/tgaload.h"

// Under AddressSanitizer a refused allocation returns null, as malloc does,
// instead of ending the process.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1";
}

namespace {

// Room above the current address-space size: ample for the checkerboard's
// upload, far below the buffers the fixtures claim (1 GB and more).
constexpr rlim_t headroom = 256 << 20;

// Loads `path` with the address space capped at its current size plus the
// headroom, then lifts the cap again.
CapturedLoad loadUnderCap(const std::string& path, TargaImage& image) {
  rlimit saved{};
  getrlimit(RLIMIT_AS, &saved);
  long pages = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  const bool measured = statm && std::fscanf(statm, "%ld", &pages) == 1;
  if (statm) std::fclose(statm);
  if (!measured) return {-1, "cannot read /proc/self/statm"};
  rlimit capped = saved;
  capped.rlim_cur =
      static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + headroom;

  return capturingStdout([&] {
    setrlimit(RLIMIT_AS, &capped);
    const int result = loadTargaImage(path.c_str(), image, 0);
    setrlimit(RLIMIT_AS, &saved);
    return result;
  });
}

TEST(MemoryLimit, ARefusedPixelBufferIsReportedAsOutOfMemory) {
  // 32767 x 16384 pixels of 4 bytes, 2 GB: within the record's limits. Each
  // file is as long as the pixel data needs, raw or in the tightest
  // run-length encoding (a sparse file: its zero bytes take no disk), so
  // only the allocation can stop the load.
  const off_t pixels = off_t{32767} * 16384;
  const struct {
    const char* name;
    std::uint8_t imageType;
    off_t pixelBytes;
  } cases[] = {
      {"raw", 2, pixels * 4},
      {"run-length", 10, (pixels + 127) / 128 * 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path =
        writeFixture(std::string("two-gigabytes-") + c.name + ".tga",
                     tgaBytes(tgaImage(c.imageType, 32767, 16384, 32, {})));
    ASSERT_EQ(truncate(path.c_str(), 18 + c.pixelBytes), 0);

    const GLuint texture = bindMarkerTexture();
    TargaImage image{};
    image.format = earlierFormat;
    expectRefusedWithCheckerboard(loadUnderCap(path, image), image, path,
                                  "Out of memory");
    EXPECT_EQ(image.format, earlierFormat);
    glDeleteTextures(1, &texture);
    unlink(path.c_str());
  }
}

TEST(MemoryLimit, SmallFilesClaimingHugeImagesAreRefusedBeforeAllocating) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  TgaFile mapPastTheEnd = tgaImage(2, 16384, 16384, 24, {1, 2});
  mapPastTheEnd.colorMapType = 1;  // 100 entries of 3 bytes, not there
  mapPastTheEnd.colorMapLength = 100;
  mapPastTheEnd.colorMapEntrySize = 24;
  TgaFile idPastTheEnd = tgaImage(10, 16384, 16384, 24, {});
  idPastTheEnd.id = Bytes(200, 'I');
  Bytes idCut = tgaBytes(idPastTheEnd);
  idCut.resize(18 + 2);  // 2 of the ID field's 200 bytes
  const Case cases[] = {
      {"raw, 1 GB claimed by 20 bytes",
       tgaBytes(tgaImage(2, 16384, 16384, 32, {1, 2}))},
      {"run-length, 1 GB claimed by 20 bytes",
       tgaBytes(tgaImage(10, 16384, 16384, 32, {0xFF, 2}))},
      {"a colour map running past the end of the file",
       tgaBytes(mapPastTheEnd)},
      {"an ID field running past the end of the file", idCut},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path =
        writeFixture("claims" + std::to_string(index++) + ".tga", c.bytes);
    const GLuint texture = bindMarkerTexture();
    TargaImage image{};
    expectRefusedWithCheckerboard(loadUnderCap(path, image), image, path,
                                  "Pixel data ends early");
    glDeleteTextures(1, &texture);
  }
}

}  // namespace
