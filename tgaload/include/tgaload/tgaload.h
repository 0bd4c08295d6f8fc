// tgaload - a small TGA image loader for OpenGL
//
// Loads TGA files into OpenGL textures: every kind the decoder reads
// (decode.h: true colour, greyscale, colour-mapped, 15 to 32 bits, raw or
// run-length, either origin), as one level or as a full mipmap chain (built
// by GLU, or by glGenerateMipmap), in compatibility and core-like contexts.
// By default a load takes 24- and 32-bit true colour and 8- and 16-bit
// greyscale (with a grey flag), blue-green-red turned into red-green-blue;
// colour maps and 15- and 16-bit pixels take the options expandColourMaps
// and expandSixteenBit (TargaDecodeOptions).
//
// USAGE
//
//     #include <GL/gl.h>
//     #include <tgaload/tgaload.h>
//
//     glBindTexture(GL_TEXTURE_2D, name);
//     TargaImage image{};
//     if (!loadTargaTexture("wall.tga", image,
//                           LOAD_FREE_PIXELS | LOAD_GREY_AS_LUMINANCE)) {
//       // A line "<message> - wall.tga" is on standard output, and the
//       // bound texture holds a 128 x 128 black-and-white checkerboard
//       // (one level: it shows under a filter without mipmaps).
//     }
//
// Or, to get a fresh texture object in one call:
//
//     std::uint32_t texture = createTargaTexture("wall.tga", LOAD_NO_MIPMAPS);
//     setTextureParameters(GL_LINEAR, GL_LINEAR, GL_MODULATE);
//
// Or, to decode with no OpenGL context (on any thread), then upload:
//
//     TargaImage image{};
//     if (decodeTargaFile("wall.tga", image, LOAD_GREY_AS_LUMINANCE) ==
//         TargaStatus::ok) {
//       uploadTargaImage(image, LOAD_NO_MIPMAPS);  // where the context is
//       setTextureParameters(GL_LINEAR, GL_LINEAR, GL_MODULATE);
//       releaseTargaPixels(image);
//     }
//
// WHAT EVERY CALL NEEDS
//
// - For the load and upload functions, an OpenGL context current on the
//   calling thread. Every load probes it for texture compression, and a
//   failed load uploads the checkerboard. The decode functions need none.
// - For loadTargaImage and loadTargaTexture, the receiving texture bound to
//   GL_TEXTURE_2D.
// - Nothing of the pixel-store state: every upload the loader makes (the
//   image, its mipmap chain, the checkerboard) sets the unpack state it
//   needs for its own calls (alignment 1, row length 0, no skipped rows,
//   pixels or images, image height 0, no byte swapping, LSB-first off, and
//   no buffer bound to GL_PIXEL_UNPACK_BUFFER where that target exists:
//   OpenGL 2.1 or GL_ARB_pixel_buffer_object) and gives each value the
//   caller had back before it returns. Only values that differ are set.
//
// FAILURES
//
// A file that cannot be loaded prints one line on standard output,
// "<message> - <path>", flushed at once (nothing with LOAD_QUIET), and the
// bound texture receives a 128 x 128 checkerboard at level 0 only
// (GL_LUMINANCE4; GL_R8 read as luminance in a core-like context; with the
// default mipmapping minifying filter such a texture is incomplete and draws
// untextured). The decode functions return the same refusal as a
// TargaStatus instead, and print nothing. <message> is targaStatusMessage of
// the status; the refusals a load can meet, each explained in decode.h:
//
//     fileNotFound, headerTooShort, unsupportedImageType,
//     colourMapsUnsupported, unsupportedRgbFormat,
//     unsupportedCompressedRgbFormat, greyscaleNeedsFlag,
//     greyscaleTooShallow, unsupportedGreyscaleDepth, invalidImageSize,
//     pixelDataEndsEarly, outOfMemory;
//     unsupportedColourMap, colourIndexOutOfRange   (expandColourMaps);
//     imageTooLarge   (loadTargaTexture, createTargaTexture)
//
// Nothing is thrown and OpenGL errors are never queried.
//
// THREADS
//
// No call starts a thread or changes signal dispositions. The decode
// functions touch no shared state: any thread, several at once with
// different records. The load functions share only the atomic
// compressionSupported; each needs its own current context. Loads are
// cancellation points where they read the file (see decode.h) and where
// they print the failure line; cancelled there they hold nothing. OpenGL and
// GLU calls may wait inside the driver, which keeps what it holds; a
// loadTargaTexture cancelled there leaves the buffer it loaded in the
// caller's record, and createTargaTexture frees its own.

#ifndef TGALOAD_TGALOAD_H
#define TGALOAD_TGALOAD_H

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "tgaload/decode.h"

// ---------------------------------------------------------------------------
// Loading, validation and fallback

// Loads one TGA file into the caller's record, without uploading it.
//
//   path     file name, handed to fopen(path, "rb") unchanged (relative
//            names resolve against the working directory)
//   image    the caller's record, filled in place
//   flags    LOAD_GREY_AS_LUMINANCE / LOAD_GREY_AS_ALPHA choose the format of
//            greyscale images, LOAD_QUIET keeps a refusal from printing its
//            line; the other flags are for the upload
//   options  the decode options (decodeTargaFile); the default refuses
//            colour maps and 15- and 16-bit pixels and keeps rows in file
//            order
//
// Needs a current context (the compression probe runs first, on every call)
// and, for the fallback, the receiving texture bound to GL_TEXTURE_2D. Sets
// `pixels` to null before anything else without freeing it: release a kept
// buffer first.
//
// Returns 1 on success: nothing printed, no texture touched, and `format`,
// `width`, `height` and `pixels` describe the whole image; the caller owns
// `pixels` until releaseTargaPixels. Returns 0 on failure, after what
// reportLoadFailure does: one line "<message> - <path>" on standard output
// (none with LOAD_QUIET), `pixels` null, the record describing the
// checkerboard (imageType 3, 128 x 128, pixelDepth 8, bytesPerPixel 1,
// imageSize 16384), `format` as it was before the call, and the
// checkerboard at level 0 of the bound texture.
TGALOAD_API int loadTargaImage(const char* path, TargaImage& image,
                               LoadFlags flags,
                               const TargaDecodeOptions& options = {});

// Prints "<message> - <path>\n" on standard output and flushes it, releases
// `pixels`, closes `file` when it is not null, and calls makeCheckerTexture.
TGALOAD_API void reportLoadFailure(const char* message, const char* path,
                                   std::FILE* file, TargaImage& image);

// Describes a 128 x 128 8-bit greyscale checkerboard in `image` (imageType,
// width, height, pixelDepth, bytesPerPixel, imageSize; `pixels` null) and
// uploads it to level 0 of the bound texture as GL_LUMINANCE4: 16 x 16
// squares, white (255) at both corners of the diagonal, black (0) beside.
// Changes no texture parameter or binding, and leaves the pixel-store state
// as it found it.
//
// In a core-like context, which has no luminance formats, the
// checkerboard is GL_R8 instead, and the texture's swizzle (the one
// parameter then set) makes it read as grey: (R, R, R, 1).
TGALOAD_API void makeCheckerTexture(TargaImage& image);

// ---------------------------------------------------------------------------
// Texture upload and helpers

// Uploads a loaded `image` (read only) into the texture bound to
// GL_TEXTURE_2D, in the current context, whatever the caller's unpack state
// (see WHAT EVERY CALL NEEDS). The internal format comes from `format` and
// the flags (tables below): LOAD_FOUR_BIT_FORMATS asks for the 4-bit form,
// LOAD_SRGB_FORMATS for the sRGB form (it wins over 4 bits),
// LOAD_COMPRESSED_FORMATS for the generic compressed form while
// compressionSupported holds (it wins over both; with LOAD_SRGB_FORMATS, in
// sRGB). With LOAD_NO_MIPMAPS one level is uploaded with glTexImage2D.
// Otherwise a compatibility context has gluBuild2DMipmaps build the chain,
// and GLU rescales an image whose sides are not powers of two, level 0
// included (7 x 5 becomes 8 x 4); with LOAD_EXACT_MIPMAPS, where the context
// has glGenerateMipmap, level 0 is the image at its own size and
// glGenerateMipmap makes the rest, as in a core-like context. A single
// level under the default GL_NEAREST_MIPMAP_LINEAR minifying filter is
// incomplete: set a filter without mipmaps (setTextureParameters).
//
// Returns TargaStatus::ok, or, uploading nothing:
// - invalidImageRecord for a record that does not describe its pixels:
//   `pixels` null (as after LOAD_FREE_PIXELS, or after a failed load, whose
//   record describes the checkerboard), a negative side, an imageSize other
//   than width x height x bytesPerPixel, or a format other than the seven
//   below or with a bytesPerPixel that does not go with it;
// - imageTooLarge for an image wider or taller than GL_MAX_TEXTURE_SIZE;
// - outOfMemory when LOAD_FILTERED_MIPMAPS cannot have the chain's memory.
// The result may be ignored.
//
//   format              bytes  internal format: plain / 4-bit / compressed
//                              / sRGB / sRGB compressed
//   GL_LUMINANCE        1      GL_LUMINANCE / GL_LUMINANCE4 /
//                              GL_COMPRESSED_LUMINANCE / GL_SLUMINANCE8 /
//                              GL_SLUMINANCE8
//   GL_ALPHA            1      GL_ALPHA / GL_ALPHA4 / GL_COMPRESSED_ALPHA
//                              (no sRGB form: alpha is linear)
//   GL_LUMINANCE_ALPHA  2      GL_LUMINANCE_ALPHA / GL_LUMINANCE4_ALPHA4 /
//                              GL_COMPRESSED_LUMINANCE_ALPHA /
//                              GL_SLUMINANCE8_ALPHA8 / GL_SLUMINANCE8_ALPHA8
//   GL_RGB, GL_BGR      3      GL_RGB / GL_RGB4 / GL_COMPRESSED_RGB /
//                              GL_SRGB8 / GL_COMPRESSED_SRGB
//   GL_RGBA, GL_BGRA    4      GL_RGBA / GL_RGBA4 / GL_COMPRESSED_RGBA /
//                              GL_SRGB8_ALPHA8 / GL_COMPRESSED_SRGB_ALPHA
//
// The pixels are handed over in `format` itself (GL_BGR and GL_BGRA as
// they are, with no conversion).
//
// A core-like context (a core profile, told by GL_CONTEXT_PROFILE_MASK from
// OpenGL 3.2 on, or a forward-compatible context from 3.0 on, told by
// GL_CONTEXT_FLAGS; asked on every call) has no luminance or alpha formats,
// no GLU, and no 4-bit or sRGB one- or two-channel format, so there
// greyscale stays linear under LOAD_SRGB_FORMATS:
//
//   format              internal: plain / 4-bit / compressed    swizzle
//   GL_LUMINANCE        GL_R8 / GL_R8 / GL_COMPRESSED_RED       R, R, R, 1
//   GL_ALPHA            GL_R8 / GL_R8 / GL_COMPRESSED_RED       0, 0, 0, R
//   GL_LUMINANCE_ALPHA  GL_RG8 / GL_RG8 / GL_COMPRESSED_RG      R, R, R, G
//   GL_RGB, GL_BGR      GL_RGB / GL_RGB4 / GL_COMPRESSED_RGB    R, G, B, A
//   GL_RGBA, GL_BGRA    GL_RGBA / GL_RGBA4 / GL_COMPRESSED_RGBA R, G, B, A
//
// (colour in sRGB as in a compatibility context). Greyscale pixels go in as
// GL_RED (GL_RG with alpha), and GL_TEXTURE_SWIZZLE_RGBA makes the texture
// read as the record's format; colour sets the identity swizzle, so a
// texture that held greyscale or the checkerboard before draws in colour.
// (A context before 3.3 without GL_ARB_texture_swizzle gets no swizzle:
// greyscale then reads as red.) The compressed forms need
// compressionSupported, as in any context. The mipmap chain is level 0
// followed by glGenerateMipmap, complete down to 1 x 1 at the image's own
// size; when the entry-point lookup (see the probe) has no glGenerateMipmap,
// level 0 alone is uploaded (in a compatibility context with
// LOAD_EXACT_MIPMAPS, GLU builds the chain instead). As with GLU, a
// mipmapped upload of an empty image uploads nothing. The upload raises no
// OpenGL error for a record it accepts.
//
// LOAD_FILTERED_MIPMAPS (unless LOAD_NO_MIPMAPS), in any context: the chain
// from buildTargaMipmaps (defaults: alpha-weighted; in linear light where
// the internal format chosen is sRGB), every level uploaded with
// glTexImage2D at max(1, width >> level) x max(1, height >> level), level 0
// first. Meanwhile GL_TEXTURE_MAX_LEVEL is the last level, so that the
// driver lays out the whole chain once instead of growing it level by level
// (about 40% faster at 4096 x 4096); it is put back as it was after, and no
// other texture parameter is touched. The storage stays mutable: a later
// load into the same name, of any size and any way, replaces it. Memory:
// the image, the chain (a third of the image more) and the driver's copy.
//
// LOAD_BLOCK_COMPRESSED, for an image of at least 1 x 1 whose format the
// context has (otherwise the upload is as without the flag): the blocks of
// encodeTargaBlocks with TargaBlockEffort::thorough (a load's budget is the
// driver's encoder, several times slower), handed over with
// glCompressedTexImage2D (looked up as
// "glCompressedTexImage2D"), level 0 alone under LOAD_NO_MIPMAPS, otherwise
// every level of the LOAD_FILTERED_MIPMAPS chain, as that flag uploads it.
// It wins over LOAD_COMPRESSED_FORMATS and LOAD_FOUR_BIT_FORMATS:
//
//   format              internal format (sRGB: LOAD_SRGB_FORMATS)  needs
//   GL_RGB, GL_BGR      BC1: GL_COMPRESSED_RGB_S3TC_DXT1_EXT,       S3TC
//                       sRGB GL_COMPRESSED_SRGB_S3TC_DXT1_EXT
//   GL_RGBA, GL_BGRA    BC3: GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,      S3TC
//                       sRGB GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT
//   compatibility context:
//   GL_LUMINANCE        BC4: GL_COMPRESSED_LUMINANCE_LATC1_EXT      LATC
//   GL_LUMINANCE_ALPHA  BC5: GL_COMPRESSED_LUMINANCE_ALPHA_LATC2_EXT LATC
//   core-like context (with the swizzle of GL_R8 and GL_RG8 above):
//   GL_LUMINANCE        BC4: GL_COMPRESSED_RED_RGTC1                RGTC
//   GL_ALPHA            BC4: GL_COMPRESSED_RED_RGTC1                RGTC
//   GL_LUMINANCE_ALPHA  BC5: GL_COMPRESSED_RG_RGTC2                 RGTC
//
// S3TC is GL_EXT_texture_compression_s3tc, with GL_EXT_texture_sRGB (or
// GL_EXT_texture_compression_s3tc_srgb) for the sRGB forms; RGTC is OpenGL
// 3.0 or GL_ARB_texture_compression_rgtc; LATC is
// GL_EXT_texture_compression_latc. The luminance forms sample as
// GL_LUMINANCE and GL_LUMINANCE_ALPHA do, with no swizzle to leave behind
// in a compatibility context's texture; they have no sRGB form, so there
// greyscale under LOAD_SRGB_FORMATS stays uncompressed sRGB luminance, and
// GL_ALPHA, which has no block format that samples as alpha without a
// swizzle, stays uncompressed. An sRGB chain is filtered in linear light.
// The block buffer (at most half the image's size) is allocated for the
// upload and freed after: outOfMemory, with nothing uploaded, when it
// cannot be had.
TGALOAD_API TargaStatus uploadTargaImage(const TargaImage& image,
                                         LoadFlags flags);

// Loads `path` into the caller's `image` (as loadTargaImage, with `options`)
// and, unless LOAD_NO_UPLOAD, uploads it into the texture bound to
// GL_TEXTURE_2D (as uploadTargaImage); with LOAD_FREE_PIXELS releases the
// buffer afterwards, otherwise the caller owns it until releaseTargaPixels.
// Needs what both of those need. Returns 1 after a successful load and
// upload. Returns 0 after a failed load (reported, checkerboard in the
// bound texture, nothing uploaded or released), and after an upload that
// refused the image, which is reported the same way: the line "Image too
// large for a texture - <path>" for one wider or taller than
// GL_MAX_TEXTURE_SIZE, `pixels` released, the record describing the
// checkerboard and the checkerboard in the bound texture. With LOAD_QUIET
// neither prints its line.
TGALOAD_API int loadTargaTexture(const char* path, TargaImage& image,
                                 LoadFlags flags,
                                 const TargaDecodeOptions& options = {});

// Generates a texture name, binds it to GL_TEXTURE_2D (and leaves it bound),
// loads `path` into it with a record of its own and `options`, and always
// uploads and releases, whatever LOAD_NO_UPLOAD and LOAD_FREE_PIXELS say;
// the other flags act as usual. Needs a current context. Returns the name
// after a success and after a failure alike; after a failed load or a
// refused upload (reported on standard output as loadTargaTexture reports
// them, and not with LOAD_QUIET) the texture holds the checkerboard.
// Nothing in the loader deletes it.
TGALOAD_API std::uint32_t createTargaTexture(
    const char* path, LoadFlags flags, const TargaDecodeOptions& options = {});

// Sets the minifying and magnifying filters of the texture bound to
// GL_TEXTURE_2D (GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, ...) and the texture
// unit's environment mode (GL_MODULATE, GL_REPLACE, ...), which holds for
// whatever is drawn afterwards, whichever texture is bound. A core-like
// context has no texture environment: there `envMode` is ignored and only
// the filters are set (a shader decides how texels and colours combine).
TGALOAD_API void setTextureParameters(std::int32_t minFilter,
                                      std::int32_t magFilter,
                                      std::uint32_t envMode);

// ---------------------------------------------------------------------------
// Texture compression probe

// True until a probe finds a context without a texture compression entry
// point; once false it stays false for the rest of the process. A probe
// with no context current leaves it as it is. Read it; the probe is what
// changes it. Atomic, so loads on several threads (each with a context of
// their own) may probe at once.
TGALOAD_API extern std::atomic<bool> compressionSupported;

// Looks up "glCompressedTexImage2DARB" and "glGetCompressedTexImageARB" for
// the current context (both lookups always run) and clears
// compressionSupported when either is missing. loadTargaImage calls it first
// on every load. In a core-like context texture compression is part of
// OpenGL itself, and with no context current there is nothing to ask: in
// both the probe looks nothing up and leaves the flag as it is.
TGALOAD_API void probeCompressionSupport();

// The entry-point lookup the probe and the uploads use. It must return null
// for a name the current context does not offer. Every entry point the
// loader needs beyond OpenGL 1.1 comes through it, so no loader library is
// needed: the probe's two names, in a core-like context "glGenerateMipmap"
// (uploadTargaImage) and "glGetStringi" (reading the extension list, where
// the version alone does not settle what is offered), "glBindBuffer"
// when a caller left a buffer bound to GL_PIXEL_UNPACK_BUFFER, and
// "glCompressedTexImage2D" under LOAD_BLOCK_COMPRESSED.
using GlProc = void (*)();
using GlProcLookup = GlProc (*)(const char* name);

// The platform lookup. "glGenerateMipmap" counts as offered from OpenGL 3.0
// on or with GL_ARB_framebuffer_object, "glGetStringi" from OpenGL 3.0 on,
// "glBindBuffer" and "glCompressedTexImage2D" from 1.5 and 1.3 on;
// any other name only when the current context advertises
// GL_ARB_texture_compression (which a core profile need not list, since it
// has the entry points under their core names). The address of an offered
// name comes from the window system's own lookup. The version and the
// extensions are read from the current context on every call (with
// glGetStringi in a core-like context), raising no OpenGL error.
TGALOAD_API GlProc lookupGlProc(const char* name);

// Replaces the lookup the probe and the uploads use (for tests, or a
// platform of the caller's); null restores lookupGlProc. Safe to call while
// other threads probe; each probe uses one lookup throughout.
TGALOAD_API void setGlProcLookup(GlProcLookup lookup);

#endif  // TGALOAD_TGALOAD_H
