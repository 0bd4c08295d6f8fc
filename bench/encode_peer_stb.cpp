// stb_image_write as a writer: stbi_write_tga_to_func, its bytes appended
// by the callback to the caller's buffer (the same one encodeTargaMemory
// writes into). Run-length encoding is its global stbi_write_tga_with_rle.

#ifdef TGALOAD_BENCH_WITH_STB

#include <stb_image_write.h>

#include <cstring>

#include "encode_peer.h"

namespace {

struct Output {
  std::uint8_t* at;
  std::uint8_t* end;
  bool overflowed;
};

void append(void* context, void* data, int size) {
  auto& output = *static_cast<Output*>(context);
  const auto count = static_cast<std::size_t>(size);
  if (static_cast<std::size_t>(output.end - output.at) < count) {
    output.overflowed = true;
    return;
  }
  std::memcpy(output.at, data, count);
  output.at += count;
}

void* prepare(const TargaImage& image) {
  return const_cast<TargaImage*>(&image);
}

std::size_t encode(void* prepared, bool runLength, std::uint8_t* out,
                   std::size_t capacity) {
  const auto& image = *static_cast<const TargaImage*>(prepared);
  stbi_write_tga_with_rle = runLength ? 1 : 0;
  Output output{out, out + capacity, false};
  const int written =
      stbi_write_tga_to_func(append, &output, image.width, image.height,
                             image.bytesPerPixel, image.pixels);
  return written && !output.overflowed
             ? static_cast<std::size_t>(output.at - out)
             : 0;
}

void release(void*) {}

}  // namespace

EncodePeer stbImageWriteEncodePeer() {
  return {"stb_image_write", prepare, encode, release};
}

#endif
