// LOAD_BLOCK_COMPRESSED: the block format a record takes in the current
// context, and its upload as blocks the library encodes.

#ifndef TGALOAD_SRC_OPENGL_BLOCK_UPLOAD_H
#define TGALOAD_SRC_OPENGL_BLOCK_UPLOAD_H

#include <cstdint>

#include "opengl/gl_context_kind.h"
#include "tgaload/tgaload.h"

namespace tgaload_detail {

// How a record goes up as blocks: the block format, its internal format
// and the swizzle that makes it sample as the record's format in a
// core-like context.
struct BlockUpload {
  TargaBlockFormat format;
  std::uint32_t internalFormat;
  Swizzle swizzle;
};

// The block upload of a record of `format` (with at least one pixel) under
// `flags`, when they have LOAD_BLOCK_COMPRESSED and the context has the
// format and glCompressedTexImage2D; false otherwise, and the upload is then
// as without the flag. tgaload.h's LOAD_BLOCK_COMPRESSED has the table.
bool chooseBlockUpload(const ContextKind& context, std::uint32_t format,
                       LoadFlags flags, BlockUpload& upload);

// Encodes `image` and uploads it into the bound GL_TEXTURE_2D as `upload`
// says: level 0 alone under LOAD_NO_MIPMAPS, else with every level of the
// chain LOAD_FILTERED_MIPMAPS builds (in linear light for the sRGB forms),
// then sets the swizzle in a core-like context. The unpack state is the
// caller's to set. ok, or outOfMemory (nothing uploaded) when a buffer
// could not be had.
TargaStatus uploadBlocks(const ContextKind& context, const TargaImage& image,
                         const BlockUpload& upload, LoadFlags flags);

}  // namespace tgaload_detail

#endif
