// FreeImage as a writer: a bitmap made from the record and a memory stream,
// both before the timing; each iteration saves into the stream from its
// start, so the stream's buffer is reused as the caller's buffer is by the
// others. Run-length encoding by TARGA_SAVE_RLE.

#ifdef TGALOAD_BENCH_WITH_FREEIMAGE

#include <FreeImage.h>

#include "encode_peer.h"

namespace {

struct Prepared {
  FIBITMAP* bitmap;
  FIMEMORY* stream;
};

void* prepare(const TargaImage& image) {
  static bool initialised = false;
  if (!initialised) FreeImage_Initialise(FALSE);
  initialised = true;
  const int bits = image.bytesPerPixel * 8;
  FIBITMAP* bitmap = FreeImage_ConvertFromRawBits(
      image.pixels, image.width, image.height,
      image.width * image.bytesPerPixel, static_cast<unsigned>(bits),
      FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, FALSE);
  FIMEMORY* stream = FreeImage_OpenMemory();
  if (!bitmap || !stream) {
    if (bitmap) FreeImage_Unload(bitmap);
    if (stream) FreeImage_CloseMemory(stream);
    return nullptr;
  }
  return new Prepared{bitmap, stream};
}

std::size_t encode(void* prepared, bool runLength, std::uint8_t*, std::size_t) {
  auto& state = *static_cast<Prepared*>(prepared);
  FreeImage_SeekMemory(state.stream, 0, SEEK_SET);
  if (!FreeImage_SaveToMemory(FIF_TARGA, state.bitmap, state.stream,
                              runLength ? TARGA_SAVE_RLE : TARGA_DEFAULT))
    return 0;
  return static_cast<std::size_t>(FreeImage_TellMemory(state.stream));
}

void release(void* prepared) {
  auto* state = static_cast<Prepared*>(prepared);
  FreeImage_Unload(state->bitmap);
  FreeImage_CloseMemory(state->stream);
  delete state;
}

}  // namespace

EncodePeer freeImageEncodePeer() {
  return {"FreeImage", prepare, encode, release};
}

#endif
