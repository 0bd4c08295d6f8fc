// The C interface of the OpenGL layer: each function hands its records to
// the C++ function it wraps.

#include "tgaload/opengl_c.h"

#include "c_api/c_records.h"
#include "tgaload/tgaload.h"

using tgaload_detail::decodeOptionsOf;
using tgaload_detail::onTargaImage;
using tgaload_detail::pathOrNone;
using tgaload_detail::targaImageOf;

// Wraps the texture upload and loading functions for C callers. Image records pass through
// targaImageOf or onTargaImage, options through decodeOptionsOf and paths through pathOrNone,
// while flags go on untranslated, which is why the C and C++ flag values must agree.
static_assert(TGALOAD_QUIET == LOAD_QUIET);

int tgaload_upload_image(const tgaload_image* image, uint32_t flags) {
  TargaImage record{};
  if (!image || !targaImageOf(*image, record))
    return static_cast<int>(TargaStatus::invalidImageRecord);
  return static_cast<int>(uploadTargaImage(record, flags));
}

int tgaload_load_texture(const char* path, uint32_t flags,
                         const tgaload_options* options, tgaload_image* image) {
  // Returns 0 before anything is loaded, since onTargaImage needs a record to read from and store
  // back into.
  if (!image) return 0;
  return onTargaImage(*image, [&](TargaImage& record) {
    return loadTargaTexture(pathOrNone(path), record, flags,
                            decodeOptionsOf(options));
  });
}

uint32_t tgaload_create_texture(const char* path, uint32_t flags,
                                const tgaload_options* options) {
  return createTargaTexture(pathOrNone(path), flags, decodeOptionsOf(options));
}

void tgaload_set_texture_parameters(int32_t min_filter, int32_t mag_filter,
                                    uint32_t env_mode) {
  setTextureParameters(min_filter, mag_filter, env_mode);
}
