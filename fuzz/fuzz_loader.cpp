// libFuzzer target for the loader. Each input is read twice: from a memory
// stream by the header and pixel readers alone, and from a file by
// loadTargaImage in a headless context, whose result is then uploaded. The
// record must come out as the loader promises, on success and on failure.

#include <GL/gl.h>
#include <sys/mman.h>
#include <tgaload/tgaload.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gl_context.h"

namespace {

// Images past this many bytes are not read from the memory stream: the
// readers allocate whatever the header claims.
constexpr std::int32_t largestStreamImage = 1 << 20;

int imageFile = -1;  // the memory file behind imagePath
std::string imagePath;

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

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

void loadFromFile(const std::uint8_t* data, std::size_t size) {
  if (imageFile < 0 || !writeImageFile(data, size)) return;
  // The input's length picks the greyscale flags, leaving its bytes alone.
  constexpr LoadFlags flagChoices[] = {
      0, LOAD_GREY_AS_LUMINANCE, LOAD_GREY_AS_ALPHA,
      LOAD_GREY_AS_LUMINANCE | LOAD_GREY_AS_ALPHA};
  const LoadFlags flags = flagChoices[size % 4] | LOAD_NO_MIPMAPS;

  TargaImage image{};
  image.format = GL_RGB;
  if (loadTargaImage(imagePath.c_str(), image, flags)) {
    require(image.pixels != nullptr, "pixels after a load");
    require(image.width >= 0 && image.height >= 0, "sides after a load");
    require(image.imageSize == image.width * image.height * image.bytesPerPixel,
            "imageSize after a load");
    require(image.format == GL_RGB || image.format == GL_RGBA ||
                image.format == GL_LUMINANCE || image.format == GL_ALPHA,
            "format after a load");
    uploadTargaImage(image, flags);
    releaseTargaPixels(image);
  } else {
    require(image.pixels == nullptr, "no pixels after a refusal");
    require(image.width == 128 && image.height == 128 &&
                image.imageSize == 128 * 128,
            "checkerboard record after a refusal");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  if (!makeHeadlessGlContextCurrent()) {
    std::fprintf(stderr, "no headless context: loadTargaImage not fuzzed\n");
    return 0;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  imageFile = memfd_create("tgaload-fuzz.tga", 0);
  imagePath = "/proc/self/fd/" + std::to_string(imageFile);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  readFromStream(data, size);
  loadFromFile(data, size);
  return 0;
}
