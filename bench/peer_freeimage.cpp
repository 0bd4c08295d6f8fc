// FreeImage as a peer. Its bitmaps keep the bottom row first (scan line 0),
// rows a pitch apart, and pixels in the byte order FI_RGBA_RED and its kin
// name (blue-green-red on a little-endian processor); the timed runs keep
// that, and the pixel check reads it as it is.

#include <FreeImage.h>

#include "peer.h"
#include "peer_pixels.h"

namespace {

void initialise() {
  static bool initialised = false;
  if (initialised) return;
  FreeImage_Initialise(FALSE);
  initialised = true;
}

// The bitmap's pixels in the check's layout; false for anything but an
// 8-bit-a-channel RGB(A) bitmap.
bool copyBitmap(FIBITMAP* bitmap, PeerImage& image) {
  const unsigned bits = FreeImage_GetBPP(bitmap);
  if (FreeImage_GetImageType(bitmap) != FIT_BITMAP ||
      (bits != 24 && bits != 32))
    return false;
  const int height = static_cast<int>(FreeImage_GetHeight(bitmap));
  PixelLayout layout{};
  layout.topRow = FreeImage_GetScanLine(bitmap, height - 1);
  layout.rowStep = -static_cast<std::ptrdiff_t>(FreeImage_GetPitch(bitmap));
  layout.width = static_cast<int>(FreeImage_GetWidth(bitmap));
  layout.height = height;
  layout.channels = static_cast<int>(bits / 8);
  layout.red = FI_RGBA_RED;
  layout.green = FI_RGBA_GREEN;
  layout.blue = FI_RGBA_BLUE;
  layout.alpha = FI_RGBA_ALPHA;
  copyUpright(layout, image);
  return true;
}

// Copies the pixels when asked and unloads the bitmap; with `four`, first
// converts it to 32 bits a pixel (FreeImage_ConvertTo32Bits), as
// FreeImage's users get four channels.
bool finish(FIBITMAP* bitmap, bool four, PeerImage* image) {
  if (!bitmap) return false;
  if (four) {
    FIBITMAP* wide = FreeImage_ConvertTo32Bits(bitmap);
    FreeImage_Unload(bitmap);
    bitmap = wide;
    if (!bitmap) return false;
  }
  const bool copied = !image || copyBitmap(bitmap, *image);
  FreeImage_Unload(bitmap);
  return copied;
}

template <bool four>
bool decodeFile(const char* path, PeerImage* image) {
  initialise();
  return finish(FreeImage_Load(FIF_TARGA, path, TARGA_DEFAULT), four, image);
}

template <bool four>
bool decodeMemory(const std::uint8_t* data, std::size_t size,
                  PeerImage* image) {
  initialise();
  // A memory stream opened on the caller's bytes only reads them.
  FIMEMORY* stream =
      FreeImage_OpenMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size));
  if (!stream) return false;
  const bool decoded = finish(
      FreeImage_LoadFromMemory(FIF_TARGA, stream, TARGA_DEFAULT), four, image);
  FreeImage_CloseMemory(stream);
  return decoded;
}

}  // namespace

Peer freeImagePeer() {
  return {"FreeImage", decodeFile<false>, decodeMemory<false>, nullptr};
}

Peer freeImageFourPeer() {
  return {"FreeImage", decodeFile<true>, decodeMemory<true>, nullptr};
}
