// A user of the decoder alone: decodes a 2 x 2 TGA file held in memory and
// prints its pixels, the version it was built against, and whether the
// OpenGL layer's header was installed beside the decoder's.

#include <tgaload/decode.h>

#include <cstdint>
#include <cstdio>

int main() {
  // Type 2, 24 bits, 2 x 2; pixels in the file's blue-green-red order.
  constexpr std::uint8_t bytes[] = {0,   0, 2,   0,   0,   0,  0,  0, 0, 0,
                                    0,   0, 2,   0,   2,   0,  24, 0,  // header
                                    0,   0, 255, 0,   255, 0,     // red, green
                                    255, 0, 0,   255, 255, 255};  // blue, white
  TargaImage image{};
  const TargaStatus status = decodeTargaMemory(bytes, sizeof bytes, image, 0);
  if (status != TargaStatus::ok) {
    std::printf("decode failed: %s\n", targaStatusMessage(status));
    return 1;
  }
  std::printf("tgaload consumer:");
  for (std::int32_t at = 0; at < image.imageSize; at += 3)
    std::printf(" %02x%02x%02x", image.pixels[at], image.pixels[at + 1],
                image.pixels[at + 2]);
  releaseTargaPixels(image);
  std::printf(" version %d.%d.%d", TGALOAD_VERSION_MAJOR, TGALOAD_VERSION_MINOR,
              TGALOAD_VERSION_PATCH);
#if __has_include(<tgaload/tgaload.h>)
  std::printf(" with the OpenGL header\n");
#else
  std::printf(" decoder only\n");
#endif
  return 0;
}
