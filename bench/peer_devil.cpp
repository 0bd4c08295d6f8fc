// DevIL as a peer. Its TGA reader keeps the file's row order and reports it
// (IL_IMAGE_ORIGIN), and keeps blue-green-red pixels as IL_BGR / IL_BGRA;
// neither is changed for the timed runs (no IL_ORIGIN_SET, no
// ilConvertImage), and the pixel check puts both right itself.

#include <IL/il.h>

#include "peer.h"
#include "peer_pixels.h"

namespace {

void initialise() {
  static bool initialised = false;
  if (initialised) return;
  ilInit();
  initialised = true;
}

// The bound image's pixels in the check's layout; false when DevIL holds
// something other than 8-bit RGB or BGR(A).
bool copyBound(PeerImage& image) {
  const ILint format = ilGetInteger(IL_IMAGE_FORMAT);
  const bool bgr = format == IL_BGR || format == IL_BGRA;
  const bool rgb = format == IL_RGB || format == IL_RGBA;
  if (ilGetInteger(IL_IMAGE_TYPE) != IL_UNSIGNED_BYTE || !(bgr || rgb))
    return false;
  const int width = ilGetInteger(IL_IMAGE_WIDTH);
  const int height = ilGetInteger(IL_IMAGE_HEIGHT);
  const int channels = ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL);
  const std::ptrdiff_t row = std::ptrdiff_t{width} * channels;
  const std::uint8_t* data = ilGetData();
  // A lower-left origin means the buffer's first row is the bottom one.
  const bool bottomUp = ilGetInteger(IL_IMAGE_ORIGIN) == IL_ORIGIN_LOWER_LEFT;
  PixelLayout layout{};
  layout.topRow = bottomUp ? data + (height - 1) * row : data;
  layout.rowStep = bottomUp ? -row : row;
  layout.width = width;
  layout.height = height;
  layout.channels = channels;
  layout.red = bgr ? 2 : 0;
  layout.green = 1;
  layout.blue = bgr ? 0 : 2;
  layout.alpha = 3;
  copyUpright(layout, image);
  return true;
}

// Runs `load` on a fresh image name, copies the pixels when asked and
// deletes the image.
// With `four`, the image is converted to 8-bit RGBA (ilConvertImage) after
// the load, as DevIL's users get four channels.
template <typename Load>
bool decodeWith(Load load, bool four, PeerImage* image) {
  initialise();
  ILuint name = 0;
  ilGenImages(1, &name);
  ilBindImage(name);
  bool decoded = load() == IL_TRUE;
  if (decoded && four)
    decoded = ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE) == IL_TRUE;
  if (decoded && image) decoded = copyBound(*image);
  ilDeleteImages(1, &name);
  return decoded;
}

template <bool four>
bool decodeFile(const char* path, PeerImage* image) {
  return decodeWith([path] { return ilLoad(IL_TGA, path); }, four, image);
}

template <bool four>
bool decodeMemory(const std::uint8_t* data, std::size_t size,
                  PeerImage* image) {
  return decodeWith(
      [data, size] { return ilLoadL(IL_TGA, data, static_cast<ILuint>(size)); },
      four, image);
}

}  // namespace

Peer devilPeer() {
  return {"DevIL", decodeFile<false>, decodeMemory<false>, nullptr};
}

Peer devilFourPeer() {
  return {"DevIL", decodeFile<true>, decodeMemory<true>, nullptr};
}
