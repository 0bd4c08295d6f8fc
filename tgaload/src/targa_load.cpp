// Loading one file: validation, the one-line failure report and the
// checkerboard that stands in for an image that could not be loaded.

#include <GL/gl.h>

#include <cstdint>

#include "tgaload/tgaload.h"

namespace {

constexpr int checkerSide = 128;

// The outcome of judging a header: the pixel format of an accepted image, or
// the message of a refusal.
struct Verdict {
  std::uint32_t format;
  const char* refusal;
};

Verdict judgeHeader(const TargaInfo& info, LoadFlags flags) {
  switch (info.imageType) {
    case 1:
    case 9:
      return {0, "8-bit colour no longer supported"};
    case 2:
    case 10:
      if (info.pixelDepth == 24) return {GL_RGB, nullptr};
      if (info.pixelDepth == 32) return {GL_RGBA, nullptr};
      return {0, info.imageType == 2 ? "Unsupported RGB format"
                                     : "Unsupported compressed RGB format"};
    case 3:
    case 11: {
      std::uint32_t format = 0;
      if (flags & LOAD_GREY_AS_LUMINANCE)
        format = GL_LUMINANCE;
      else if (flags & LOAD_GREY_AS_ALPHA)
        format = GL_ALPHA;
      else
        return {0, "Must be LUMINANCE or ALPHA greyscale"};
      // Below 8 bits a pixel would take no bytes, yet the upload reads one.
      if (info.pixelDepth < 8) return {0, "Greyscale depth below 8 bits"};
      return {format, nullptr};
    }
    default:
      return {0, "Unsupported image type"};
  }
}

// The fewest bytes that can hold the image's pixel data: all of it when raw;
// when run-length encoded, one header byte and one pixel per 128 pixels.
std::int64_t leastPixelBytes(const TargaInfo& info) {
  if (info.imageType == 2 || info.imageType == 3) return info.imageSize;
  const std::int64_t pixels = info.imageSize / info.bytesPerPixel;
  return (pixels + 127) / 128 * (1 + info.bytesPerPixel);
}

// Bytes from the stream's position to its end, or -1 when it cannot seek.
// A position past the end (an ID field or colour map longer than the file)
// leaves none.
std::int64_t bytesLeft(std::FILE* file) {
  const long here = std::ftell(file);
  if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(file);
  std::fseek(file, here, SEEK_SET);
  if (end < 0) return -1;
  return end > here ? end - here : 0;
}

}  // namespace

int loadTargaImage(const char* path, TargaImage& image, LoadFlags flags) {
  probeCompressionSupport();
  image.pixels = nullptr;

  std::FILE* file = std::fopen(path, "rb");
  if (!file) {
    reportLoadFailure("File not found", path, nullptr, image);
    return 0;
  }
  if (!readTargaHeader(file, image)) {
    reportLoadFailure("File too short for a TGA header", path, file, image);
    return 0;
  }
  const Verdict verdict = judgeHeader(image, flags);
  if (verdict.refusal) {
    reportLoadFailure(verdict.refusal, path, file, image);
    return 0;
  }
  if (image.width < 0 || image.height < 0 || image.imageSize < 0) {
    reportLoadFailure("Invalid image size", path, file, image);
    return 0;
  }
  // Refused before allocating, so a tiny file cannot claim a huge buffer.
  const std::int64_t left = bytesLeft(file);
  if (left >= 0 && left < leastPixelBytes(image)) {
    reportLoadFailure("Pixel data ends early", path, file, image);
    return 0;
  }
  if (!readTargaPixels(image, file)) {
    const bool allocated = image.pixels != nullptr;
    reportLoadFailure(allocated ? "Pixel data ends early" : "Out of memory",
                      path, file, image);
    return 0;
  }
  std::fclose(file);
  // Written last: a refused load leaves `format` as the caller had it.
  image.format = verdict.format;
  return 1;
}

void reportLoadFailure(const char* message, const char* path, std::FILE* file,
                       TargaImage& image) {
  std::printf("%s - %s\n", message, path);
  std::fflush(stdout);  // a log watching the program sees the line at once
  releaseTargaPixels(image);
  if (file) std::fclose(file);
  makeCheckerTexture(image);
}

void makeCheckerTexture(TargaImage& image) {
  image.imageType = 3;
  image.width = checkerSide;
  image.height = checkerSide;
  image.pixelDepth = 8;
  image.bytesPerPixel = 1;
  image.imageSize = image.width * image.height * image.bytesPerPixel;

  // Squares of 16 x 16: bit 4 of row XOR column picks black.
  std::uint8_t checker[checkerSide * checkerSide];
  for (int row = 0; row < checkerSide; ++row) {
    for (int column = 0; column < checkerSide; ++column)
      checker[row * checkerSide + column] = ((row ^ column) & 16) ? 0 : 255;
  }
  glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE4, image.width, image.height, 0,
               GL_LUMINANCE, GL_UNSIGNED_BYTE, checker);
  image.pixels = nullptr;
}
