// Texture upload: the record checked, internal format from the flags, one
// level or a mipmap chain (built by GLU in a compatibility context, by
// glGenerateMipmap in a core-like one, by the library with
// LOAD_FILTERED_MIPMAPS), or blocks the library encodes with
// LOAD_BLOCK_COMPRESSED (block_upload.cpp).

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <cstdint>

#include "opengl/block_upload.h"
#include "opengl/compression_probe.h"
#include "opengl/filtered_mipmaps.h"
#include "opengl/gl_context_kind.h"
#include "opengl/unpack_state.h"
#include "tgaload/tgaload.h"

namespace {

using tgaload_detail::ContextKind;
using tgaload_detail::Swizzle;

// How the pixels of a record's format go to OpenGL: the bytes a pixel
// takes, the format they are handed over in, the internal formats the flags
// choose between, and (in a core-like context) the swizzle that makes the
// texture read as the record's format.
struct FormatRow {
  std::uint32_t format;          // the record's format
  std::int32_t pixelSize;        // bytes a pixel
  std::uint32_t transfer;        // the format the pixels are handed over in
  std::uint32_t plain;           // internal formats: without a format flag,
  std::uint32_t fourBit;         // with LOAD_FOUR_BIT_FORMATS,
  std::uint32_t compressed;      // with LOAD_COMPRESSED_FORMATS,
  std::uint32_t srgb;            // with LOAD_SRGB_FORMATS (0: no sRGB form),
  std::uint32_t srgbCompressed;  // with both
  Swizzle swizzle;
};

// sRGB greyscale has no compressed form here: drivers may store the generic
// compressed sRGB luminance formats as linear luminance (Mesa does), which
// would lose what the flag asks for.
constexpr FormatRow compatibilityTable[] = {
    {GL_ALPHA, 1, GL_ALPHA, GL_ALPHA, GL_ALPHA4, GL_COMPRESSED_ALPHA_ARB, 0, 0,
     Swizzle::identity},
    {GL_LUMINANCE, 1, GL_LUMINANCE, GL_LUMINANCE, GL_LUMINANCE4,
     GL_COMPRESSED_LUMINANCE_ARB, GL_SLUMINANCE8, GL_SLUMINANCE8,
     Swizzle::identity},
    {GL_LUMINANCE_ALPHA, 2, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA,
     GL_LUMINANCE4_ALPHA4, GL_COMPRESSED_LUMINANCE_ALPHA_ARB,
     GL_SLUMINANCE8_ALPHA8, GL_SLUMINANCE8_ALPHA8, Swizzle::identity},
    {GL_RGB, 3, GL_RGB, GL_RGB, GL_RGB4, GL_COMPRESSED_RGB_ARB, GL_SRGB8,
     GL_COMPRESSED_SRGB, Swizzle::identity},
    {GL_BGR, 3, GL_BGR, GL_RGB, GL_RGB4, GL_COMPRESSED_RGB_ARB, GL_SRGB8,
     GL_COMPRESSED_SRGB, Swizzle::identity},
    {GL_RGBA, 4, GL_RGBA, GL_RGBA, GL_RGBA4, GL_COMPRESSED_RGBA_ARB,
     GL_SRGB8_ALPHA8, GL_COMPRESSED_SRGB_ALPHA, Swizzle::identity},
    {GL_BGRA, 4, GL_BGRA, GL_RGBA, GL_RGBA4, GL_COMPRESSED_RGBA_ARB,
     GL_SRGB8_ALPHA8, GL_COMPRESSED_SRGB_ALPHA, Swizzle::identity},
};

// A core-like context has no luminance or alpha formats: greyscale goes into
// the red (and green) channels, and the swizzle makes it read as the
// record's format. Nor has it a one- or two-channel format of 4 bits or in
// sRGB, so the 4-bit and sRGB flags leave greyscale linear at 8 bits.
constexpr FormatRow coreTable[] = {
    {GL_ALPHA, 1, GL_RED, GL_R8, GL_R8, GL_COMPRESSED_RED, 0, 0,
     Swizzle::alpha},
    {GL_LUMINANCE, 1, GL_RED, GL_R8, GL_R8, GL_COMPRESSED_RED, 0, 0,
     Swizzle::luminance},
    {GL_LUMINANCE_ALPHA, 2, GL_RG, GL_RG8, GL_RG8, GL_COMPRESSED_RG, 0, 0,
     Swizzle::luminanceAlpha},
    {GL_RGB, 3, GL_RGB, GL_RGB, GL_RGB4, GL_COMPRESSED_RGB, GL_SRGB8,
     GL_COMPRESSED_SRGB, Swizzle::identity},
    {GL_BGR, 3, GL_BGR, GL_RGB, GL_RGB4, GL_COMPRESSED_RGB, GL_SRGB8,
     GL_COMPRESSED_SRGB, Swizzle::identity},
    {GL_RGBA, 4, GL_RGBA, GL_RGBA, GL_RGBA4, GL_COMPRESSED_RGBA,
     GL_SRGB8_ALPHA8, GL_COMPRESSED_SRGB_ALPHA, Swizzle::identity},
    {GL_BGRA, 4, GL_BGRA, GL_RGBA, GL_RGBA4, GL_COMPRESSED_RGBA,
     GL_SRGB8_ALPHA8, GL_COMPRESSED_SRGB_ALPHA, Swizzle::identity},
};

// The row of `format` in the table for `context`, or null.
const FormatRow* findRow(const ContextKind& context, std::uint32_t format) {
  for (const FormatRow& row :
       context.coreLike ? coreTable : compatibilityTable) {
    if (row.format == format) return &row;
  }
  return nullptr;
}

// True when the record can be handed to OpenGL as it stands: a buffer, and
// exactly width x height pixels of its format's size in it, so that no
// upload reads past the buffer.
bool describesItsPixels(const TargaImage& image, const FormatRow* row) {
  if (!row || !image.pixels || image.width < 0 || image.height < 0 ||
      image.bytesPerPixel != row->pixelSize)
    return false;
  return std::int64_t{image.width} * image.height * image.bytesPerPixel ==
         image.imageSize;
}

// Of a format's internal forms, the one the flags ask for: the compressed
// one while compression is offered (it wins over 4 bits), then the 4-bit
// one, else the plain one; each in sRGB where asked for and there is one.
std::uint32_t chooseInternalFormat(const FormatRow& row, LoadFlags flags) {
  const bool srgb = (flags & LOAD_SRGB_FORMATS) && row.srgb;
  if ((flags & LOAD_COMPRESSED_FORMATS) && compressionSupported)
    return srgb ? row.srgbCompressed : row.compressed;
  if (srgb) return row.srgb;
  if (flags & LOAD_FOUR_BIT_FORMATS) return row.fourBit;
  return row.plain;
}

// True when a side exceeds the largest texture the implementation takes.
bool tooLarge(const TargaImage& image) {
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  return image.width > largest || image.height > largest;
}

void uploadLevels(const ContextKind& context, const TargaImage& image,
                  const FormatRow& row, LoadFlags flags) {
  const auto internalFormat =
      static_cast<GLint>(chooseInternalFormat(row, flags));
  const bool mipmaps = !(flags & LOAD_NO_MIPMAPS);
  // glGenerateMipmap keeps the image's own size; a compatibility context
  // takes it only when asked, and GLU's chain otherwise.
  PFNGLGENERATEMIPMAPPROC generateMipmap = nullptr;
  if (mipmaps && (context.coreLike || (flags & LOAD_EXACT_MIPMAPS)))
    generateMipmap = reinterpret_cast<PFNGLGENERATEMIPMAPPROC>(
        tgaload_detail::activeGlProcLookup()("glGenerateMipmap"));
  if (mipmaps && !context.coreLike && !generateMipmap) {
    gluBuild2DMipmaps(GL_TEXTURE_2D, internalFormat, image.width, image.height,
                      row.transfer, GL_UNSIGNED_BYTE, image.pixels);
    return;
  }
  // As GLU does, a mipmapped upload of an empty image uploads nothing.
  if (mipmaps && (image.width < 1 || image.height < 1)) return;
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, image.width, image.height, 0,
               row.transfer, GL_UNSIGNED_BYTE, image.pixels);
  tgaload_detail::applyCoreSwizzle(context, row.swizzle,
                                   tgaload_detail::activeGlProcLookup());
  if (generateMipmap) generateMipmap(GL_TEXTURE_2D);
}

// The chain of LOAD_FILTERED_MIPMAPS, every level at its exact size, in
// linear light where the texture is sRGB; as GLU does, nothing for an empty
// image.
TargaStatus uploadFiltered(const ContextKind& context, const TargaImage& image,
                           const FormatRow& row, LoadFlags flags) {
  if (image.width < 1 || image.height < 1) return TargaStatus::ok;
  const TargaStatus status = tgaload_detail::uploadFilteredMipmaps(
      image, static_cast<GLint>(chooseInternalFormat(row, flags)), row.transfer,
      (flags & LOAD_SRGB_FORMATS) && row.srgb);
  if (status == TargaStatus::ok)
    tgaload_detail::applyCoreSwizzle(context, row.swizzle,
                                     tgaload_detail::activeGlProcLookup());
  return status;
}

}  // namespace

TargaStatus uploadTargaImage(const TargaImage& image, LoadFlags flags) {
  const ContextKind context = tgaload_detail::currentContextKind();
  const FormatRow* row = findRow(context, image.format);
  if (!describesItsPixels(image, row)) return TargaStatus::invalidImageRecord;
  if (tooLarge(image)) return TargaStatus::imageTooLarge;
  const tgaload_detail::UnpackStateGuard unpackState(context);
  tgaload_detail::BlockUpload blocks;
  if (image.width > 0 && image.height > 0 &&
      tgaload_detail::chooseBlockUpload(context, image.format, flags, blocks))
    return tgaload_detail::uploadBlocks(context, image, blocks, flags);
  if ((flags & LOAD_FILTERED_MIPMAPS) && !(flags & LOAD_NO_MIPMAPS))
    return uploadFiltered(context, image, *row, flags);
  uploadLevels(context, image, *row, flags);
  return TargaStatus::ok;
}
