// GL_TEXTURE_MAX_LEVEL is set to the chain's last level while the levels
// go to the driver, largest first, and then put back. Level 0 first with
// nothing said of the chain's length makes the driver allocate storage for
// one level and reallocate it as each further level arrives: 94 ms for the
// 13 levels of a 4096 x 4096 RGB image against 58 ms with the maximum
// level set first, where level 0 alone takes 43 ms (bench/README.md).
// Smallest first is as fast but loses levels in Mesa when a side is odd:
// the storage it lays out from a small level fits another level 0 (6 x 4
// for the 3 x 2 below 7 x 5), and level 1 reads back as zeros. Immutable
// storage (glTexStorage2D) is as fast too, but a later load into the same
// name would fail.

#include "opengl/filtered_mipmaps.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace tgaload_detail {
namespace {

// The levels below level 0: none is longer than the chain of a side of
// 2^15 - 1.
constexpr int mostLevels = 15;

// The internal format and transfer format of glTexImage2D's levels.
struct PlainLevels {
  GLint internalFormat;
  GLenum transfer;
};

void uploadLevel(const TargaImage& level, int index, const void* how) {
  const auto& plain = *static_cast<const PlainLevels*>(how);
  glTexImage2D(GL_TEXTURE_2D, index, plain.internalFormat, level.width,
               level.height, 0, plain.transfer, GL_UNSIGNED_BYTE, level.pixels);
}

// Releases every level still held when the scope ends: on return, and when
// a thread cancelled inside the driver unwinds.
struct LevelsOwner {
  TargaImage* levels;
  int count;
  ~LevelsOwner() {
    for (int i = 0; i < count; ++i) releaseTargaPixels(levels[i]);
  }
  LevelsOwner(const LevelsOwner&) = delete;
  LevelsOwner& operator=(const LevelsOwner&) = delete;
};

}  // namespace

TargaStatus uploadFilteredMipmaps(const TargaImage& image,
                                  std::int32_t internalFormat,
                                  std::uint32_t transfer, bool linearLight) {
  const PlainLevels plain{internalFormat, transfer};
  return uploadMipmapChain(image, linearLight, uploadLevel, &plain);
}

TargaStatus uploadMipmapChain(const TargaImage& image, bool linearLight,
                              LevelUpload upload, const void* how) {
  TargaImage levels[mostLevels] = {};
  const int count = targaMipmapCount(image.width, image.height);
  TargaMipmapOptions options;
  options.linearLight = linearLight;
  const TargaStatus status = buildTargaMipmaps(image, levels, count, options);
  if (status != TargaStatus::ok) return status;
  const LevelsOwner owner{levels, count};
  GLint maxLevel = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, count);
  upload(image, 0, how);
  for (int i = 0; i < count; ++i) {
    upload(levels[i], i + 1, how);
    releaseTargaPixels(levels[i]);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, maxLevel);
  return TargaStatus::ok;
}

}  // namespace tgaload_detail
