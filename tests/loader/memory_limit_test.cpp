// Loads under a cap on the address space, a little above what the process
// already uses: a pixel buffer the allocator refuses is reported as "Out of
// memory", and a small file claiming a huge image is refused before any
// buffer is asked for.

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "address_space_cap.h"
#include "fixture_files.h"
#include "load_expectations.h"
#include "malformed_files.h"
#include "texture_queries.h"
#include "tgaload/tgaload.h"

// Under AddressSanitizer a refused allocation returns null, as malloc does,
// instead of ending the process.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1";
}

namespace {

// Room above the current address-space size: ample for the checkerboard's
// upload, far below the buffers the files claim (768 MB and more).
constexpr rlim_t headroom = 256 << 20;

// Loads `path` with `flags` under a cap of the headroom on the address
// space.
CapturedLoad loadUnderCap(const std::string& path, TargaImage& image,
                          LoadFlags flags) {
  bool capped = false;
  const CapturedLoad load = capturingStdout([&] {
    int result = -1;
    capped = underAddressSpaceCap(
        headroom, [&] { result = loadTargaImage(path.c_str(), image, flags); });
    return result;
  });
  EXPECT_TRUE(capped) << "cannot read /proc/self/statm";
  return load;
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
    expectRefusedWithCheckerboard(loadUnderCap(path, image, 0), image, path,
                                  "Out of memory");
    EXPECT_EQ(image.format, earlierFormat);
    glDeleteTextures(1, &texture);
    unlink(path.c_str());
  }
}

// The bytes of the image a file's header claims, width x height x bytes per
// pixel; 0 for a file too short to hold the sides and the depth.
std::int64_t claimedBytes(const Bytes& file) {
  if (file.size() < 17) return 0;
  const int width = file[12] | file[13] << 8;
  const int height = file[14] | file[15] << 8;
  return std::int64_t{width} * height * (file[16] / 8);
}

TEST(MemoryLimit, SmallFilesClaimingHugeImagesAreRefusedBeforeAllocating) {
  // The malformed files refused for want of data whose header claims more
  // than the headroom: a buffer asked for before the check would be refused
  // by the cap first, and reported as "Out of memory".
  std::vector<MalformedFile> claims;
  for (const MalformedFile& c : malformedFiles()) {
    if (c.refusal && std::string(c.refusal) == "Pixel data ends early" &&
        claimedBytes(c.bytes) > static_cast<std::int64_t>(headroom))
      claims.push_back(c);
  }
  ASSERT_FALSE(claims.empty());
  int index = 0;
  for (const MalformedFile& c : claims) {
    SCOPED_TRACE(c.fault);
    const std::string path =
        writeFixture("claims" + std::to_string(index++) + ".tga", c.bytes);
    const GLuint texture = bindMarkerTexture();
    TargaImage image{};
    expectRefusedWithCheckerboard(loadUnderCap(path, image, c.flags), image,
                                  path, c.refusal);
    glDeleteTextures(1, &texture);
  }
}

}  // namespace
