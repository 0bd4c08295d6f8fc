// Alpha that means opacity.

#include "pixels/pixel_alpha.h"

namespace tgaload_detail {
namespace {

// ORs the last byte of every pixel together, so one nonzero alpha is enough for false; a count of
// 0 gives true.
bool alphaAllZero(const std::uint8_t* pixels, std::size_t count,
                  std::size_t bytes) {
  std::uint8_t any = 0;
  for (std::size_t i = 0; i < count; ++i) any |= pixels[i * bytes + bytes - 1];
  return any == 0;
}

void fillAlpha(std::uint8_t* pixels, std::size_t count, std::size_t bytes) {
  for (std::size_t i = 0; i < count; ++i) pixels[i * bytes + bytes - 1] = 255;
}

// Each pixel without its last byte, packed from the front.
void dropAlpha(std::uint8_t* pixels, std::size_t count, std::size_t bytes) {
  // Packing in place works front to back because no write passes its read: with 4-byte pixels,
  // pixel 2 moves from byte 8 to byte 6.
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t b = 0; b + 1 < bytes; ++b)
      pixels[i * (bytes - 1) + b] = pixels[i * bytes + b];
  }
}

// What the kind says of the channel: opacity, not opacity, or nothing.
enum class Declared { opacity, notOpacity, nothing };

Declared declared(TargaAlphaKind kind) {
  switch (kind) {
    case TargaAlphaKind::straight:
    case TargaAlphaKind::premultiplied:
      return Declared::opacity;
    case TargaAlphaKind::none:
    case TargaAlphaKind::undefinedIgnore:
    case TargaAlphaKind::undefinedRetain:
      return Declared::notOpacity;
    // Any value not listed above counts as undeclared, which leaves settleAlpha to judge by the
    // pixels.
    default:
      return Declared::nothing;
  }
}

}  // namespace

std::int32_t settleAlpha(std::uint8_t* pixels, std::size_t count,
                         std::int32_t bytes, AlphaChannel channel,
                         TargaAlphaKind kind, std::uint8_t descriptor,
                         bool keepFour) {
  // Without an alpha channel the last byte is colour or grey and must stay untouched.
  if (channel == AlphaChannel::none) return bytes;
  const auto size = static_cast<std::size_t>(bytes);
  bool opacity = false;
  switch (declared(kind)) {
    case Declared::opacity:
      opacity = true;
      break;
    case Declared::notOpacity:
      opacity = false;
      break;
    case Declared::nothing:
      // A top-bit channel with descriptor 0x21 passes, as its low four bits are 1; with 0x20 it
      // fails and the pixels are not scanned.
      opacity = (channel == AlphaChannel::bytes || (descriptor & 0x0F) == 1) &&
                !alphaAllZero(pixels, count, size);
      break;
  }
  if (opacity) return bytes;
  if (channel == AlphaChannel::topBit && !keepFour) {
    dropAlpha(pixels, count, size);
    // The buffer keeps its length, with stale bytes after the packed pixels, so callers must go by
    // the returned size.
    return bytes - 1;
  }
  fillAlpha(pixels, count, size);
  return bytes;
}

}  // namespace tgaload_detail
