// The classic functions' checks: the header and pixel readers on a memory
// stream, and loadTargaTexture (load, upload, release) or loadTargaImage on
// a memory file in a headless context. The record must come out as the
// loader promises, on success and on failure, and so must the texture; a
// load must agree with decodeTargaMemory on the same bytes.

#include "loader_checks.h"

#include <GL/gl.h>
#include <sys/mman.h>
#include <tgaload/tgaload.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "broken_promise.h"
#include "decode_checks.h"
#include "gl_context.h"

namespace {

// Images past this many bytes are not read from the memory stream: the
// readers allocate whatever the header claims.
constexpr std::int32_t largestStreamImage = 1 << 20;

// Images of at most this many pixels go through loadTargaTexture and are
// uploaded; larger ones are only loaded.
constexpr long largestUploadedPixels = 64 * 64;

// The input's length picks the flags, leaving its bytes to the loader: the
// grey flags from its last two bits (greyFlagsFor), the upload flags from
// the next four.
constexpr LoadFlags uploadChoices[] = {
    LOAD_NO_MIPMAPS,
    0,
    LOAD_FREE_PIXELS | LOAD_NO_MIPMAPS,
    LOAD_FREE_PIXELS | LOAD_FOUR_BIT_FORMATS,
    LOAD_NO_MIPMAPS | LOAD_FOUR_BIT_FORMATS,
    LOAD_FREE_PIXELS | LOAD_COMPRESSED_FORMATS,
    LOAD_NO_MIPMAPS | LOAD_COMPRESSED_FORMATS | LOAD_FOUR_BIT_FORMATS,
    LOAD_NO_UPLOAD | LOAD_FREE_PIXELS,
    LOAD_FILTERED_MIPMAPS,
    LOAD_FILTERED_MIPMAPS | LOAD_FREE_PIXELS | LOAD_QUIET,
    LOAD_BLOCK_COMPRESSED,
    LOAD_BLOCK_COMPRESSED | LOAD_NO_MIPMAPS | LOAD_FREE_PIXELS,
    LOAD_BLOCK_COMPRESSED | LOAD_SRGB_FORMATS | LOAD_QUIET,
    LOAD_BLOCK_COMPRESSED | LOAD_COMPRESSED_FORMATS | LOAD_FOUR_BIT_FORMATS |
        LOAD_NO_MIPMAPS,
    LOAD_BLOCK_COMPRESSED | LOAD_FILTERED_MIPMAPS | LOAD_FREE_PIXELS,
    LOAD_NO_UPLOAD | LOAD_BLOCK_COMPRESSED | LOAD_QUIET,
};
constexpr std::size_t uploadChoiceCount =
    sizeof(uploadChoices) / sizeof(uploadChoices[0]);

int imageFile = -1;  // the memory file behind imagePath
std::string imagePath;

void readFromStream(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;  // fmemopen refuses an empty buffer
  std::FILE* stream = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (!stream) return;
  TargaImage image{};
  if (readTargaHeader(stream, image) && image.imageSize >= 0 &&
      image.imageSize <= largestStreamImage) {
    const bool complete = readTargaPixels(image, stream);
    require(image.pixels != nullptr || !complete, "pixels after a full read");
    releaseTargaPixels(image);
  }
  std::fclose(stream);
}

bool writeImageFile(const std::uint8_t* data, std::size_t size) {
  if (ftruncate(imageFile, 0) != 0) return false;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t wrote =
        pwrite(imageFile, data + done, size - done, static_cast<off_t>(done));
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// The pixel count the header claims, from the sides at offsets 12 to 15
// taken as unsigned (a negative side is refused before any use); 0 for an
// input too short to hold them.
long claimedPixels(const std::uint8_t* data, std::size_t size) {
  if (size < 16) return 0;
  return long{data[12] | (data[13] << 8)} * long{data[14] | (data[15] << 8)};
}

void requireWholeImage(const TargaImage& image) {
  require(image.width >= 0 && image.height >= 0, "sides after a load");
  require(image.imageSize == image.width * image.height * image.bytesPerPixel,
          "imageSize after a load");
  require(image.format == GL_RGB || image.format == GL_RGBA ||
              image.format == GL_LUMINANCE || image.format == GL_ALPHA ||
              image.format == GL_LUMINANCE_ALPHA,
          "format after a load");
}

void requireCheckerboard(const TargaImage& image) {
  require(image.pixels == nullptr, "no pixels after a refusal");
  require(
      image.width == 128 && image.height == 128 && image.imageSize == 128 * 128,
      "checkerboard record after a refusal");
  GLint width = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  require(width == 128, "checkerboard texture after a refusal");
}

// A refused load: the checkerboard in the record, and a refusal from
// decodeTargaMemory too.
void requireRefusedLikeDecode(const TargaImage& image,
                              const TargaImage& decoded) {
  requireCheckerboard(image);
  require(decoded.pixels == nullptr,
          "a load refuses what decodeTargaMemory refuses");
}

// `decoded` is what decodeTargaMemory made of the same bytes, with pixels
// when it was a success.
void loadImage(LoadFlags flags, const TargaImage& decoded) {
  TargaImage image{};
  image.format = GL_RGB;
  if (loadTargaImage(imagePath.c_str(), image, flags)) {
    require(image.pixels != nullptr, "pixels after a load");
    requireWholeImage(image);
    require(decoded.pixels != nullptr && sameImage(image, decoded),
            "a load gives the image decodeTargaMemory gives");
    releaseTargaPixels(image);
  } else {
    requireRefusedLikeDecode(image, decoded);
  }
}

// True when a side of the image is beyond what the context takes as a
// texture: an upload refuses it, though the decode succeeds.
bool tooLargeForATexture(const TargaImage& decoded) {
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  return decoded.pixels != nullptr &&
         (decoded.width > largest || decoded.height > largest);
}

void loadTexture(LoadFlags flags, const TargaImage& decoded) {
  TargaImage image{};
  image.format = GL_RGB;
  if (loadTargaTexture(imagePath.c_str(), image, flags)) {
    const bool kept = (flags & LOAD_FREE_PIXELS) == 0;
    require((image.pixels != nullptr) == kept,
            "pixels kept or released as the flags say");
    requireWholeImage(image);
    require(
        decoded.pixels != nullptr && (kept ? sameImage(image, decoded)
                                           : sameDescription(image, decoded)),
        "a load gives the image decodeTargaMemory gives");
    releaseTargaPixels(image);
  } else if (!(flags & LOAD_NO_UPLOAD) && tooLargeForATexture(decoded)) {
    requireCheckerboard(image);
  } else {
    requireRefusedLikeDecode(image, decoded);
  }
}

void loadFromFile(const std::uint8_t* data, std::size_t size) {
  if (imageFile < 0 || !writeImageFile(data, size)) return;
  const LoadFlags flags =
      greyFlagsFor(size) | uploadChoices[size / 4 % uploadChoiceCount];
  TargaImage decoded{};
  decodeTargaMemory(data, size, decoded, flags);
  // A fresh texture for every input, so no level of an earlier one is seen.
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  if (claimedPixels(data, size) <= largestUploadedPixels)
    loadTexture(flags, decoded);
  else
    loadImage(flags, decoded);
  // Every upload, compressed or not, of every level, within what the
  // context takes: no call may have left an error.
  require(glGetError() == GL_NO_ERROR, "no OpenGL error after a load");
  glDeleteTextures(1, &texture);
  releaseTargaPixels(decoded);
}

}  // namespace

bool startLoaderChecks() {
  if (!makeHeadlessGlContextCurrent()) {
    std::fprintf(stderr, "no headless context: loadTargaImage not fuzzed\n");
    return false;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  imageFile = memfd_create("tgaload-fuzz.tga", 0);
  imagePath = "/proc/self/fd/" + std::to_string(imageFile);
  return true;
}

void checkLoader(const std::uint8_t* data, std::size_t size) {
  readFromStream(data, size);
  loadFromFile(data, size);
}
