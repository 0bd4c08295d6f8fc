// Texture upload: internal format from the flags, one level or a GLU-built
// mipmap chain, and the helpers around it.

#include <GL/gl.h>
#include <GL/glu.h>

#include "tgaload/tgaload.h"

namespace {

struct FormatRow {
  std::uint32_t format;
  std::uint32_t fourBit;
  std::uint32_t compressed;
};

constexpr FormatRow formatTable[] = {
    {GL_ALPHA, GL_ALPHA4, GL_COMPRESSED_ALPHA_ARB},
    {GL_RGB, GL_RGB4, GL_COMPRESSED_RGB_ARB},
    {GL_RGBA, GL_RGBA4, GL_COMPRESSED_RGBA_ARB},
    {GL_LUMINANCE, GL_LUMINANCE4, GL_COMPRESSED_LUMINANCE_ARB},
};

std::uint32_t chooseInternalFormat(std::uint32_t format, LoadFlags flags) {
  for (const FormatRow& row : formatTable) {
    if (row.format != format) continue;
    if ((flags & LOAD_COMPRESSED_FORMATS) && compressionSupported)
      return row.compressed;
    if (flags & LOAD_FOUR_BIT_FORMATS) return row.fourBit;
    break;
  }
  return format;
}

}  // namespace

void uploadTargaImage(const TargaImage& image, LoadFlags flags) {
  const auto internalFormat =
      static_cast<GLint>(chooseInternalFormat(image.format, flags));
  if (flags & LOAD_NO_MIPMAPS) {
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, image.width, image.height, 0,
                 image.format, GL_UNSIGNED_BYTE, image.pixels);
  } else {
    gluBuild2DMipmaps(GL_TEXTURE_2D, internalFormat, image.width, image.height,
                      image.format, GL_UNSIGNED_BYTE, image.pixels);
  }
}

int loadTargaTexture(const char* path, TargaImage& image, LoadFlags flags) {
  if (!loadTargaImage(path, image, flags)) return 0;
  if (!(flags & LOAD_NO_UPLOAD)) uploadTargaImage(image, flags);
  if (flags & LOAD_FREE_PIXELS) releaseTargaPixels(image);
  return 1;
}

std::uint32_t createTargaTexture(const char* path, LoadFlags flags) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  TargaImage image{};
  if (loadTargaImage(path, image, flags)) {
    uploadTargaImage(image, flags);
    releaseTargaPixels(image);
  }
  return name;
}

void setTextureParameters(std::int32_t minFilter, std::int32_t magFilter,
                          std::uint32_t envMode) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(envMode));
}
