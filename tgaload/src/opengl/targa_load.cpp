// Loading one file in a context: the decoder, then for a refusal the
// one-line report and the checkerboard that stands in for the image.

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

#include "opengl/gl_context_kind.h"
#include "opengl/unpack_state.h"
#include "tgaload/tgaload.h"

namespace {

constexpr int checkerSide = 128;

}  // namespace

int loadTargaImage(const char* path, TargaImage& image, LoadFlags flags,
                   const TargaDecodeOptions& options) {
  probeCompressionSupport();
  // The decoder writes `format` only on success, so a refused load leaves
  // it as the caller had it.
  const TargaStatus status = decodeTargaFile(path, image, flags, options);
  if (status == TargaStatus::ok) return 1;
  reportLoadFailure(targaStatusMessage(status), path, nullptr, image);
  return 0;
}

void reportLoadFailure(const char* message, const char* path, std::FILE* file,
                       TargaImage& image) {
  // Released first: the line may wait for a full pipe, and a thread
  // cancelled there then holds no buffer.
  releaseTargaPixels(image);
  std::printf("%s - %s\n", message, path);
  std::fflush(stdout);  // a log watching the program sees the line at once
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
  const tgaload_detail::ContextKind context =
      tgaload_detail::currentContextKind();
  const tgaload_detail::UnpackStateGuard unpackState(context);
  if (context.coreLike) {
    // No luminance formats in a core profile: red, read back as grey.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, image.width, image.height, 0, GL_RED,
                 GL_UNSIGNED_BYTE, checker);
    tgaload_detail::applyCoreSwizzle(context,
                                     tgaload_detail::Swizzle::luminance);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE4, image.width, image.height, 0,
                 GL_LUMINANCE, GL_UNSIGNED_BYTE, checker);
  }
  image.pixels = nullptr;
}
