// Loading one file in a context: the probe, the decoder and the upload, and
// for a refusal the one-line report and the checkerboard that stands in for
// the image.

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

#include "base/release_on_exit.h"
#include "opengl/compression_probe.h"
#include "opengl/gl_context_kind.h"
#include "opengl/unpack_state.h"
#include "tgaload/tgaload.h"

namespace {

constexpr int checkerSide = 128;

// What every refused load leaves: the buffer released, the line printed
// (unless `quiet`), `file` closed, and the checkerboard in the image's place.
void standInForImage(const char* message, const char* path, std::FILE* file,
                     TargaImage& image, bool quiet) {
  // Released first: the line may wait for a full pipe, and a thread
  // cancelled there then holds no buffer.
  releaseTargaPixels(image);
  if (!quiet) {
    std::printf("%s - %s\n", message, path);
    std::fflush(stdout);  // a log watching the program sees the line at once
  }
  if (file) std::fclose(file);
  makeCheckerTexture(image);
}

// Pixels that are uploaded and released unseen keep the file's B,G,R(,A):
// the upload takes them as they are, and the decoder skips the exchange.
TargaDecodeOptions inFileOrder(TargaDecodeOptions options) {
  options.fileChannelOrder = true;
  return options;
}

// Uploads a loaded record; after a refused upload, stands the checkerboard
// in as for a refused load (with its line, unless LOAD_QUIET) and returns
// false.
bool uploadOrStandIn(const char* path, TargaImage& image, LoadFlags flags) {
  const TargaStatus status = uploadTargaImage(image, flags);
  if (status == TargaStatus::ok) return true;
  standInForImage(targaStatusMessage(status), path, nullptr, image,
                  flags & LOAD_QUIET);
  return false;
}

}  // namespace

int loadTargaImage(const char* path, TargaImage& image, LoadFlags flags,
                   const TargaDecodeOptions& options) {
  probeCompressionSupport();
  // The decoder writes `format` only on success, so a refused load leaves
  // it as the caller had it.
  const TargaStatus status = decodeTargaFile(path, image, flags, options);
  if (status == TargaStatus::ok) return 1;
  standInForImage(targaStatusMessage(status), path, nullptr, image,
                  flags & LOAD_QUIET);
  return 0;
}

int loadTargaTexture(const char* path, TargaImage& image, LoadFlags flags,
                     const TargaDecodeOptions& options) {
  const bool unseen = (flags & LOAD_FREE_PIXELS) && !(flags & LOAD_NO_UPLOAD);
  if (!loadTargaImage(path, image, flags,
                      unseen ? inFileOrder(options) : options))
    return 0;
  if (!(flags & LOAD_NO_UPLOAD) && !uploadOrStandIn(path, image, flags))
    return 0;
  if (flags & LOAD_FREE_PIXELS) releaseTargaPixels(image);
  // The record still says what the caller's options give.
  if (unseen && !options.fileChannelOrder)
    image.format = image.format == GL_BGR    ? GL_RGB
                   : image.format == GL_BGRA ? GL_RGBA
                                             : image.format;
  return 1;
}

std::uint32_t createTargaTexture(const char* path, LoadFlags flags,
                                 const TargaDecodeOptions& options) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  TargaImage image{};
  // The record is the call's own: its buffer is freed however the call
  // ends, a thread cancelled inside the driver's upload included.
  const tgaload_detail::FreeOnExit<std::uint8_t> owner(image.pixels);
  if (loadTargaImage(path, image, flags, inFileOrder(options)))
    uploadOrStandIn(path, image, flags);
  return name;
}

void reportLoadFailure(const char* message, const char* path, std::FILE* file,
                       TargaImage& image) {
  standInForImage(message, path, file, image, false);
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
  const tgaload_detail::ContextKind context =
      tgaload_detail::currentContextKind();
  const tgaload_detail::UnpackStateGuard unpackState(context);
  if (context.coreLike) {
    // No luminance formats in a core profile: red, read back as grey.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, image.width, image.height, 0, GL_RED,
                 GL_UNSIGNED_BYTE, checker);
    tgaload_detail::applyCoreSwizzle(context,
                                     tgaload_detail::Swizzle::luminance,
                                     tgaload_detail::activeGlProcLookup());
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE4, image.width, image.height, 0,
                 GL_LUMINANCE, GL_UNSIGNED_BYTE, checker);
  }
  image.pixels = nullptr;
}
