/* tgaload/opengl_c.h - the C interface of tgaload's OpenGL layer
 *
 * Plain C99 (and valid C++), on top of tgaload/tgaload_c.h, which it
 * includes: uploads and textures for C programs. Each function wraps the
 * C++ function of tgaload/tgaload.h named beside it, which documents what
 * it does, needs and prints. Every call needs an OpenGL context current on
 * the calling thread. Not there in a library built with TGALOAD_OPENGL=OFF.
 *
 *     glBindTexture(GL_TEXTURE_2D, name);
 *     tgaload_image image = {0};
 *     if (tgaload_decode_file("wall.tga", 0, NULL, &image) == TGALOAD_OK) {
 *       tgaload_upload_image(&image, TGALOAD_NO_MIPMAPS);
 *       tgaload_set_texture_parameters(GL_LINEAR, GL_LINEAR, GL_MODULATE);
 *       tgaload_release(&image);
 *     }
 */

#ifndef TGALOAD_OPENGL_C_H
#define TGALOAD_OPENGL_C_H

#include "tgaload/tgaload_c.h"

#ifdef __cplusplus
extern "C" {
#endif

/* uploadTargaImage: uploads `image` (read only) into the texture bound to
   GL_TEXTURE_2D. Returns TGALOAD_OK, or the refusal with nothing uploaded
   (TGALOAD_INVALID_IMAGE_RECORD for a null record, one that does not
   describe its pixels, or one whose sides or size the C++ record cannot
   hold). */
TGALOAD_API int tgaload_upload_image(const tgaload_image* image,
                                     uint32_t flags);

/* loadTargaTexture: loads `path` into `image` (not null), decoded with
   `options` (null: all false), and, unless TGALOAD_NO_UPLOAD, uploads it
   into the bound texture; with TGALOAD_FREE_PIXELS releases the pixels
   afterwards. Returns 1 after a successful load, 0 after a failed one (a
   line on standard output, none with TGALOAD_QUIET, and the checkerboard
   in the bound texture). A null path fails as a file not found; a null
   `image` gives 0 with nothing printed or uploaded. */
TGALOAD_API int tgaload_load_texture(const char* path, uint32_t flags,
                                     const tgaload_options* options,
                                     tgaload_image* image);

/* createTargaTexture: a new texture name, bound, holding the image decoded
   with `options` (null: all false), or the checkerboard after a failure,
   reported on standard output (not with TGALOAD_QUIET; a null path fails
   as a file not found). */
TGALOAD_API uint32_t tgaload_create_texture(const char* path, uint32_t flags,
                                            const tgaload_options* options);

/* setTextureParameters: the bound texture's filters and the texture unit's
   environment mode (ignored in a core profile). */
TGALOAD_API void tgaload_set_texture_parameters(int32_t min_filter,
                                                int32_t mag_filter,
                                                uint32_t env_mode);

#ifdef __cplusplus
}
#endif

#endif /* TGALOAD_OPENGL_C_H */
