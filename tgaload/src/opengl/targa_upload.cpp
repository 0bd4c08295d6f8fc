// Texture upload: internal format from the flags, one level or a mipmap
// chain (built by GLU in a compatibility context, by glGenerateMipmap in a
// core profile), and the helpers around it.

#include <GL/gl.h>
#include <GL/glu.h>

#include "gl_context_kind.h"
#include "tgaload/tgaload.h"

namespace {

using tgaload_detail::ContextKind;
using tgaload_detail::Swizzle;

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

// Of a format's three internal forms, the one the flags ask for: the
// compressed one while compression is offered (it wins over 4 bits), then
// the 4-bit one, else the plain one.
std::uint32_t byFlags(std::uint32_t plain, std::uint32_t fourBit,
                      std::uint32_t compressed, LoadFlags flags) {
  if ((flags & LOAD_COMPRESSED_FORMATS) && compressionSupported)
    return compressed;
  if (flags & LOAD_FOUR_BIT_FORMATS) return fourBit;
  return plain;
}

std::uint32_t chooseInternalFormat(std::uint32_t format, LoadFlags flags) {
  for (const FormatRow& row : formatTable) {
    if (row.format == format)
      return byFlags(row.format, row.fourBit, row.compressed, flags);
  }
  return format;
}

// A core profile has no luminance or alpha formats: greyscale goes into the
// red channel, and the swizzle makes it read as the record's format. Nor
// has it a one-channel format of 4 bits, so the 4-bit flag leaves greyscale
// at 8 bits.
struct CoreFormatRow {
  std::uint32_t format;      // the record's format
  std::uint32_t plain;       // internal formats: without a format flag,
  std::uint32_t fourBit;     // with LOAD_FOUR_BIT_FORMATS,
  std::uint32_t compressed;  // with LOAD_COMPRESSED_FORMATS
  std::uint32_t transfer;    // the format the pixels are handed over in
  Swizzle swizzle;
};

constexpr CoreFormatRow coreFormatTable[] = {
    {GL_ALPHA, GL_R8, GL_R8, GL_COMPRESSED_RED, GL_RED, Swizzle::alpha},
    {GL_RGB, GL_RGB, GL_RGB4, GL_COMPRESSED_RGB, GL_RGB, Swizzle::identity},
    {GL_RGBA, GL_RGBA, GL_RGBA4, GL_COMPRESSED_RGBA, GL_RGBA,
     Swizzle::identity},
    {GL_LUMINANCE, GL_R8, GL_R8, GL_COMPRESSED_RED, GL_RED, Swizzle::luminance},
};

struct CoreUpload {
  std::uint32_t internalFormat;
  std::uint32_t transfer;
  Swizzle swizzle;
};

CoreUpload chooseCoreUpload(std::uint32_t format, LoadFlags flags) {
  for (const CoreFormatRow& row : coreFormatTable) {
    if (row.format == format)
      return {byFlags(row.plain, row.fourBit, row.compressed, flags),
              row.transfer, row.swizzle};
  }
  return {format, format, Swizzle::identity};
}

void uploadInCoreProfile(const ContextKind& context, const TargaImage& image,
                         LoadFlags flags) {
  const bool mipmaps = !(flags & LOAD_NO_MIPMAPS);
  // As GLU does, a mipmapped upload of an empty image uploads nothing.
  if (mipmaps && (image.width < 1 || image.height < 1)) return;
  const CoreUpload upload = chooseCoreUpload(image.format, flags);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(upload.internalFormat),
               image.width, image.height, 0, upload.transfer, GL_UNSIGNED_BYTE,
               image.pixels);
  tgaload_detail::applyCoreSwizzle(context, upload.swizzle);
  if (!mipmaps) return;
  const auto generateMipmap = reinterpret_cast<PFNGLGENERATEMIPMAPPROC>(
      tgaload_detail::activeGlProcLookup()("glGenerateMipmap"));
  if (generateMipmap) generateMipmap(GL_TEXTURE_2D);
}

}  // namespace

namespace tgaload_detail {

void applyCoreSwizzle(const ContextKind& context, Swizzle swizzle) {
  if (!context.core) return;
  if (context.version < 33 &&
      !advertisesExtension(context, "GL_ARB_texture_swizzle",
                           activeGlProcLookup()) &&
      !advertisesExtension(context, "GL_EXT_texture_swizzle",
                           activeGlProcLookup()))
    return;
  constexpr GLint identity[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
  constexpr GLint luminance[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
  constexpr GLint alpha[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
  const GLint* rgba = swizzle == Swizzle::luminance ? luminance
                      : swizzle == Swizzle::alpha   ? alpha
                                                    : identity;
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, rgba);
}

}  // namespace tgaload_detail

void uploadTargaImage(const TargaImage& image, LoadFlags flags) {
  const ContextKind context = tgaload_detail::currentContextKind();
  if (context.core) {
    uploadInCoreProfile(context, image, flags);
    return;
  }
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
  // A core profile has no texture environment.
  if (tgaload_detail::currentContextKind().core) return;
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(envMode));
}
