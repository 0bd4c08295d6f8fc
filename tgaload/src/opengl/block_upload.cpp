// LOAD_BLOCK_COMPRESSED: the record encoded by the core's block encoders and
// handed over with glCompressedTexImage2D, found through the entry-point
// lookup (Windows' opengl32.dll exports no OpenGL 1.3 function).

#include "opengl/block_upload.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>

#include "base/release_on_exit.h"
#include "opengl/compression_probe.h"
#include "opengl/filtered_mipmaps.h"

namespace tgaload_detail {
namespace {

bool advertises(const ContextKind& context, const char* name) {
  return advertisesExtension(context, name, activeGlProcLookup());
}

// What each level's upload needs: the format, the entry point and a buffer
// of level 0's blocks, which every smaller level fits in.
struct LevelBlocks {
  const BlockUpload* upload;
  PFNGLCOMPRESSEDTEXIMAGE2DPROC compressedTexImage2D;
  std::uint8_t* buffer;
  std::size_t capacity;
};

// Every level of a record the upload took is one the encoder takes, into a
// buffer of level 0's size.
void uploadLevel(const TargaImage& level, int index, const void* how) {
  const auto& blocks = *static_cast<const LevelBlocks*>(how);
  // A load's budget is the driver's encoder, many times slower: the
  // thorough fit's extra tenth of a decibel fits well inside it.
  encodeTargaBlocks(level, blocks.upload->format, blocks.buffer,
                    blocks.capacity, TargaBlockEffort::thorough);
  blocks.compressedTexImage2D(
      GL_TEXTURE_2D, index, blocks.upload->internalFormat, level.width,
      level.height, 0,
      static_cast<GLsizei>(
          targaBlockBytes(level.width, level.height, blocks.upload->format)),
      blocks.buffer);
}

enum class Kind { any, compatibility, coreLike };
enum class Needs { s3tc, rgtc, latc };

// The block form of each record format, by the kind of context: its
// internal format, linear and under LOAD_SRGB_FORMATS (0: none, and the
// upload is then uncompressed), its swizzle and what the context must have.
struct BlockRow {
  std::uint32_t format;
  Kind kind;
  TargaBlockFormat block;
  std::uint32_t linear;
  std::uint32_t srgb;
  Swizzle swizzle;
  Needs needs;
};

constexpr BlockRow blockRows[] = {
    {GL_RGB, Kind::any, TargaBlockFormat::bc1, GL_COMPRESSED_RGB_S3TC_DXT1_EXT,
     GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, Swizzle::identity, Needs::s3tc},
    {GL_BGR, Kind::any, TargaBlockFormat::bc1, GL_COMPRESSED_RGB_S3TC_DXT1_EXT,
     GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, Swizzle::identity, Needs::s3tc},
    {GL_RGBA, Kind::any, TargaBlockFormat::bc3,
     GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT,
     Swizzle::identity, Needs::s3tc},
    {GL_BGRA, Kind::any, TargaBlockFormat::bc3,
     GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT,
     Swizzle::identity, Needs::s3tc},
    // Luminance blocks sample as GL_LUMINANCE and GL_LUMINANCE_ALPHA do;
    // they have no sRGB form, and alpha none of its own.
    {GL_LUMINANCE, Kind::compatibility, TargaBlockFormat::bc4,
     GL_COMPRESSED_LUMINANCE_LATC1_EXT, 0, Swizzle::identity, Needs::latc},
    {GL_LUMINANCE_ALPHA, Kind::compatibility, TargaBlockFormat::bc5,
     GL_COMPRESSED_LUMINANCE_ALPHA_LATC2_EXT, 0, Swizzle::identity,
     Needs::latc},
    // Red (and green) blocks read through the swizzle as GL_R8 and GL_RG8
    // do, and stay linear as they do.
    {GL_LUMINANCE, Kind::coreLike, TargaBlockFormat::bc4,
     GL_COMPRESSED_RED_RGTC1, GL_COMPRESSED_RED_RGTC1, Swizzle::luminance,
     Needs::rgtc},
    {GL_ALPHA, Kind::coreLike, TargaBlockFormat::bc4, GL_COMPRESSED_RED_RGTC1,
     GL_COMPRESSED_RED_RGTC1, Swizzle::alpha, Needs::rgtc},
    {GL_LUMINANCE_ALPHA, Kind::coreLike, TargaBlockFormat::bc5,
     GL_COMPRESSED_RG_RGTC2, GL_COMPRESSED_RG_RGTC2, Swizzle::luminanceAlpha,
     Needs::rgtc},
};

}  // namespace

bool chooseBlockUpload(const ContextKind& context, std::uint32_t format,
                       LoadFlags flags, BlockUpload& upload) {
  if (!(flags & LOAD_BLOCK_COMPRESSED) ||
      !activeGlProcLookup()("glCompressedTexImage2D"))
    return false;
  const bool srgb = (flags & LOAD_SRGB_FORMATS) != 0;
  for (const BlockRow& row : blockRows) {
    if (row.format != format ||
        (row.kind == Kind::compatibility && context.coreLike) ||
        (row.kind == Kind::coreLike && !context.coreLike))
      continue;
    const std::uint32_t internalFormat = srgb ? row.srgb : row.linear;
    upload = {row.block, internalFormat, row.swizzle};
    if (internalFormat == 0) return false;
    switch (row.needs) {
      case Needs::s3tc:
        return advertises(context, "GL_EXT_texture_compression_s3tc") &&
               (!srgb || advertises(context, "GL_EXT_texture_sRGB") ||
                advertises(context, "GL_EXT_texture_compression_s3tc_srgb"));
      case Needs::rgtc:
        return context.version >= 30 ||
               advertises(context, "GL_ARB_texture_compression_rgtc");
      case Needs::latc:
        return advertises(context, "GL_EXT_texture_compression_latc");
    }
  }
  return false;
}

TargaStatus uploadBlocks(const ContextKind& context, const TargaImage& image,
                         const BlockUpload& upload, LoadFlags flags) {
  LevelBlocks blocks = {
      &upload,
      reinterpret_cast<PFNGLCOMPRESSEDTEXIMAGE2DPROC>(
          activeGlProcLookup()("glCompressedTexImage2D")),
      nullptr, targaBlockBytes(image.width, image.height, upload.format)};
  blocks.buffer = static_cast<std::uint8_t*>(std::malloc(blocks.capacity));
  // Freed however the call ends, a thread cancelled in the driver included.
  const FreeOnExit<std::uint8_t> owner(blocks.buffer);
  if (!blocks.buffer) return TargaStatus::outOfMemory;
  // The sRGB forms' chain is filtered in linear light.
  const bool srgb =
      upload.internalFormat == GL_COMPRESSED_SRGB_S3TC_DXT1_EXT ||
      upload.internalFormat == GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT;
  TargaStatus status = TargaStatus::ok;
  if (flags & LOAD_NO_MIPMAPS) {
    uploadLevel(image, 0, &blocks);
  } else {
    status = uploadMipmapChain(image, srgb, uploadLevel, &blocks);
  }
  if (status == TargaStatus::ok)
    applyCoreSwizzle(context, upload.swizzle, activeGlProcLookup());
  return status;
}

}  // namespace tgaload_detail
