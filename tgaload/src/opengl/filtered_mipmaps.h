// The mipmap chain built on the CPU (buildTargaMipmaps) and uploaded level
// by level at its exact sizes.

#ifndef TGALOAD_SRC_OPENGL_FILTERED_MIPMAPS_H
#define TGALOAD_SRC_OPENGL_FILTERED_MIPMAPS_H

#include <cstdint>

#include "tgaload/decode.h"

namespace tgaload_detail {

// Builds the chain below `image` (colour in linear light when
// `linearLight`) and uploads it with level 0 into the bound GL_TEXTURE_2D,
// each level with glTexImage2D in `internalFormat`, the pixels handed over
// in `transfer`, largest first under a GL_TEXTURE_MAX_LEVEL of the last
// level, which is then put back as it was; the unpack state is the
// caller's to set. outOfMemory, with nothing uploaded, when the chain cannot be
// built.
TargaStatus uploadFilteredMipmaps(const TargaImage& image,
                                  std::int32_t internalFormat,
                                  std::uint32_t transfer, bool linearLight);

// How a level of the chain goes to the driver: `level` is level `index`
// (0: the image itself); `how` is what the caller handed over with it.
using LevelUpload = void (*)(const TargaImage& level, int index,
                             const void* how);

// The same chain, each level (level 0 first) handed to `upload` instead of
// glTexImage2D, under the same maximum level: for levels that go up in
// another form, such as compressed blocks.
TargaStatus uploadMipmapChain(const TargaImage& image, bool linearLight,
                              LevelUpload upload, const void* how);

}  // namespace tgaload_detail

#endif
