// DevIL as a writer: an image made from the record before the timing, then
// ilSaveF into the caller's buffer opened as a stream (fmemopen): this
// DevIL's ilSaveL calls a null write function. Run-length encoding by
// IL_TGA_RLE, no time stamp.

#ifdef TGALOAD_BENCH_WITH_DEVIL

#include <IL/il.h>

#include <cstdio>

#include "encode_peer.h"

namespace {

void* prepare(const TargaImage& image) {
  static bool initialised = false;
  if (!initialised) ilInit();
  initialised = true;
  ILuint name = 0;
  ilGenImages(1, &name);
  ilBindImage(name);
  const ILenum format = image.bytesPerPixel == 4 ? IL_RGBA : IL_RGB;
  if (!ilTexImage(static_cast<ILuint>(image.width),
                  static_cast<ILuint>(image.height), 1,
                  static_cast<ILubyte>(image.bytesPerPixel), format,
                  IL_UNSIGNED_BYTE, image.pixels)) {
    ilDeleteImages(1, &name);
    return nullptr;
  }
  return new ILuint(name);
}

std::size_t encode(void* prepared, bool runLength, std::uint8_t* out,
                   std::size_t capacity) {
  ilBindImage(*static_cast<ILuint*>(prepared));
  ilSetInteger(IL_TGA_RLE, runLength ? IL_TRUE : IL_FALSE);
  ilSetInteger(IL_TGA_CREATE_STAMP, IL_FALSE);
  std::FILE* stream = fmemopen(out, capacity, "wb");
  if (!stream) return 0;
  const ILuint written = ilSaveF(IL_TGA, stream);
  std::fclose(stream);
  return written;
}

void release(void* prepared) {
  auto* name = static_cast<ILuint*>(prepared);
  ilDeleteImages(1, name);
  delete name;
}

}  // namespace

EncodePeer devilEncodePeer() { return {"DevIL", prepare, encode, release}; }

#endif
