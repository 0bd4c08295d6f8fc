// The writer's check: encode, decode again, compare.

#include "encode_checks.h"

#include <GL/gl.h>

#include <cstring>
#include <memory>

#include "broken_promise.h"
#include "decode_checks.h"

namespace {

constexpr std::uint8_t unwritten = 0xA5;
constexpr std::size_t slack = 16;

// The pixel size of each format the writer takes; 0 for any other.
std::int32_t writtenPixelBytes(std::uint32_t format) {
  switch (format) {
    case GL_RGB:
    case GL_BGR:
      return 3;
    case GL_RGBA:
    case GL_BGRA:
      return 4;
    case GL_LUMINANCE:
    case GL_ALPHA:
      return 1;
    case GL_LUMINANCE_ALPHA:
      return 2;
    default:
      return 0;
  }
}

// The grey flag and option that decode a written file to `format`.
LoadFlags flagsFor(std::uint32_t format) {
  return format == GL_ALPHA ? LOAD_GREY_AS_ALPHA : LOAD_GREY_AS_LUMINANCE;
}

}  // namespace

void checkEncodesBack(const TargaImage& image, int choice) {
  TargaWriteOptions options;
  options.runLength = (choice & 1) == 0;
  options.topLeftOrigin = (choice & 2) != 0;
  options.extensionArea = (choice & 4) == 0;

  const bool takes = writtenPixelBytes(image.format) == image.bytesPerPixel &&
                     image.width > 0 && image.height > 0;
  const std::size_t bound = encodeTargaBound(image, options);
  require(takes == (bound > 0), "a bound for every record the writer takes");
  const std::size_t capacity = takes ? bound : 64;
  const std::unique_ptr<std::uint8_t[]> buffer(
      new std::uint8_t[capacity + slack]);
  std::memset(buffer.get(), unwritten, capacity + slack);
  std::size_t written = 0;
  const TargaStatus status =
      encodeTargaMemory(image, buffer.get(), capacity, written, options);
  if (!takes) {
    require(status == TargaStatus::invalidImageRecord && written == 0 &&
                buffer[0] == unwritten,
            "a record the writer does not take is refused untouched");
    return;
  }
  require(status == TargaStatus::ok, "a decoded record is written");
  require(written > 0 && written <= bound, "within the bound");
  for (std::size_t at = written; at < capacity + slack; ++at)
    require(buffer[at] == unwritten, "nothing past the written length");

  TargaDecodeOptions decodeOptions;
  decodeOptions.honourOrigin = true;
  decodeOptions.fileChannelOrder =
      image.format == GL_BGR || image.format == GL_BGRA;
  TargaImage back{};
  require(decodeTargaMemory(buffer.get(), written, back, flagsFor(image.format),
                            decodeOptions) == TargaStatus::ok,
          "what is written decodes");
  require(sameImage(back, image), "what is written decodes to the same image");
  releaseTargaPixels(back);
}
