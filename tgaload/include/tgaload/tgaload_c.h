/* tgaload/tgaload_c.h - the C interface of tgaload's decode core
 *
 * Plain C99 (and valid C++): TGA files into pixel buffers, with no OpenGL,
 * for C programs and for anything that calls C (Python's ctypes, Rust,
 * other FFIs). The symbols are unmangled and exported from the shared
 * library. Every function wraps the C++ function of tgaload/decode.h named
 * beside it, so files, refusals and pixels are exactly those of the C++
 * interface; the rules of decoding and writing are documented there, once.
 *
 * USAGE
 *
 *     #include <tgaload/tgaload_c.h>
 *
 *     tgaload_image image = {0};
 *     int status = tgaload_decode_file("wall.tga", TGALOAD_GREY_AS_LUMINANCE,
 *                                      NULL, &image);
 *     if (status != TGALOAD_OK) {
 *       fprintf(stderr, "%s - wall.tga\n", tgaload_status_message(status));
 *     } else {
 *       use(image.width, image.height, image.format, image.pixels);
 *       tgaload_release(&image);
 *     }
 *
 * tgaload_decode_file_rgba is the plain way in: every kind of file as
 * R, G, B, A bytes, top row first.
 *
 * The OpenGL layer for C (upload, textures) is in tgaload/opengl_c.h.
 *
 * NULL
 *
 * A null pointer where a function needs one is refused, never followed: a
 * null path as a file that cannot be opened (TGALOAD_FILE_NOT_FOUND;
 * tgaload_write_file: TGALOAD_WRITE_FAILED), null bytes to decode or
 * inspect as no bytes (TGALOAD_HEADER_TOO_SHORT), a null record to fill or
 * read as TGALOAD_INVALID_IMAGE_RECORD, with nothing else done. Null
 * options are the defaults, and tgaload_release(NULL) does nothing.
 *
 * RECORD SIZES
 *
 * For FFIs that declare the records themselves: on 64-bit Linux and
 * Windows, tgaload_image is 48 bytes, tgaload_options 6,
 * tgaload_write_options 32, tgaload_file_info 816 and
 * tgaload_mipmap_options 8 (the library's build checks them there);
 * elsewhere as the C compiler lays them out.
 * tgaload_version() tells which library was loaded.
 *
 * SIDES
 *
 * A side is at most 32,767 pixels: the TGA header's sides are read, and the
 * C++ record keeps them, as signed 16-bit. A file 40,000 pixels wide is
 * refused with TGALOAD_INVALID_IMAGE_SIZE ("Invalid image size"), its width
 * read as -25536; a record wider or higher than 32,767 is refused by the
 * writer and the upload (TGALOAD_INVALID_IMAGE_RECORD).
 *
 * THREADS
 *
 * No function starts a thread, changes signal dispositions or touches
 * shared state: any thread, several at once with different records.
 */

#ifndef TGALOAD_TGALOAD_C_H
#define TGALOAD_TGALOAD_C_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

/* TGALOAD_VERSION_MAJOR, _MINOR, _PATCH: the version built against. */
#include "tgaload/version.h"

/* TGALOAD_API: marks the public API. */
#include "tgaload/api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------
 * Image record */

/* One decoded image. The six members first are what a program uploads or
   converts; the header fields as the file gave them follow. The caller owns
   the record; a decode fills it in place. Rows follow each other with no
   gap, in the file's order (bottom row first under honour_origin). */
typedef struct tgaload_image {
  int32_t width;           /* pixels per row */
  int32_t height;          /* rows */
  int32_t bytes_per_pixel; /* of `pixels`, after any expansion */
  uint32_t format;         /* TGALOAD_FORMAT_RGB, _RGBA, ... */
  size_t size;             /* bytes of `pixels`: width * height * bpp */
  uint8_t* pixels;         /* rows in file order, or bottom row first */
  /* The 18-byte header, field by field. */
  uint8_t id_length;
  uint8_t color_map_type;
  uint8_t image_type;
  int16_t color_map_first_entry;
  uint16_t color_map_length;
  uint8_t color_map_entry_size;
  int16_t x_origin;
  int16_t y_origin;
  uint8_t pixel_depth;
  uint8_t image_descriptor; /* bits 4 and 5: the origin */
} tgaload_image;

/* Choices beyond a plain decode, each as TargaDecodeOptions documents the
   member of the same name (honourOrigin, expandColourMaps, ...). A null
   pointer means all false, which decodes as the classic functions do. */
typedef struct tgaload_options {
  bool honour_origin;
  bool expand_colour_maps;
  bool expand_sixteen_bit;
  bool alpha_as_declared;
  bool four_channels;
  bool file_channel_order;
} tgaload_options;

/* How the writer writes, as TargaWriteOptions documents the member named
   beside each. Zero is the default for every member, so a zeroed record
   and a null pointer both write what encodeTargaMemory writes by default:
   run-length, bottom row first, with an extension area. */
typedef struct tgaload_write_options {
  bool raw;                /* !runLength: raw pixels (types 2 and 3) */
  bool top_left_origin;    /* topLeftOrigin */
  bool no_extension_area;  /* !extensionArea: no extension area or footer */
  int alpha_kind;          /* alphaKind: TGALOAD_ALPHA_...; unknown (0) is
                              written as straight, a value outside the
                              enumeration refused (INVALID_IMAGE_RECORD) */
  const char* image_id;    /* imageId: at most 255 bytes, or NULL */
  const char* software_id; /* softwareId: at most 40 bytes, or NULL */
  const char* author_name; /* authorName: at most 40 bytes, or NULL */
} tgaload_write_options;

/* What a file says of itself (TargaFileInfo, member by member under the C
   names): the header, the image ID, and the footer and extension area of a
   TGA 2.0 file. Text is as stored, always ending in a zero byte; what the
   file does not have is zero. */
typedef struct tgaload_timestamp {
  uint16_t month, day, year, hour, minute, second;
} tgaload_timestamp;

typedef struct tgaload_job_time {
  uint16_t hours, minutes, seconds;
} tgaload_job_time;

typedef struct tgaload_file_info {
  /* The header fields as read, bytes_per_pixel and size derived from them;
     format 0 and pixels NULL. */
  tgaload_image header;
  uint8_t image_id[255]; /* header.id_length bytes of it */
  bool has_footer;
  uint32_t extension_offset;
  uint32_t developer_directory_offset;
  bool has_extension;
  int alpha_kind; /* TGALOAD_ALPHA_... */
  char author_name[41];
  char author_comment[4][81];
  tgaload_timestamp stamp;
  char job_name[41];
  tgaload_job_time job_time;
  char software_id[41];
  uint16_t software_version; /* times 100 */
  char software_letter;
  uint32_t key_colour; /* A:R:G:B, blue in the low byte */
  uint16_t pixel_aspect_numerator;
  uint16_t pixel_aspect_denominator;
  uint16_t gamma_numerator;
  uint16_t gamma_denominator;
  uint32_t colour_correction_offset;
  uint32_t postage_stamp_offset;
  uint32_t scan_line_offset;
} tgaload_file_info;

/* ------------------------------------------------------------------------
 * Constants, equal to those of the C++ interface */

/* Pixel formats: the values of `format`, OpenGL's enumerants. */
enum {
  TGALOAD_FORMAT_ALPHA = 0x1906,
  TGALOAD_FORMAT_RGB = 0x1907,
  TGALOAD_FORMAT_RGBA = 0x1908,
  TGALOAD_FORMAT_LUMINANCE = 0x1909,
  TGALOAD_FORMAT_LUMINANCE_ALPHA = 0x190A,
  TGALOAD_FORMAT_BGR = 0x80E0,
  TGALOAD_FORMAT_BGRA = 0x80E1
};

/* Load flags (LOAD_FREE_PIXELS and the others), combined with |. */
enum {
  TGALOAD_FREE_PIXELS = 0x00000001,
  TGALOAD_QUIET = 0x00000002,
  TGALOAD_NO_UPLOAD = 0x00000010,
  TGALOAD_GREY_AS_ALPHA = 0x00000100,
  TGALOAD_GREY_AS_LUMINANCE = 0x00001000,
  TGALOAD_NO_MIPMAPS = 0x00010000,
  TGALOAD_FOUR_BIT_FORMATS = 0x00100000,
  TGALOAD_COMPRESSED_FORMATS = 0x01000000,
  TGALOAD_SRGB_FORMATS = 0x10000000,
  TGALOAD_EXACT_MIPMAPS = 0x20000000,
  TGALOAD_FILTERED_MIPMAPS = 0x40000000
};
/* LOAD_BLOCK_COMPRESSED: above what a C enumeration constant may hold (an
   int), hence a macro, of type uint32_t as the flags are. */
#define TGALOAD_BLOCK_COMPRESSED UINT32_C(0x80000000)

/* What an alpha channel stands for (TargaAlphaKind). Each is one more than
   the TGA 2.0 AttributesType it stands for (NONE is 1 for AttributesType 0,
   PREMULTIPLIED 5 for 4), since 0 is left for a file that declares none. */
enum {
  TGALOAD_ALPHA_UNKNOWN = 0,
  TGALOAD_ALPHA_NONE,
  TGALOAD_ALPHA_UNDEFINED_IGNORE,
  TGALOAD_ALPHA_UNDEFINED_RETAIN,
  TGALOAD_ALPHA_STRAIGHT,
  TGALOAD_ALPHA_PREMULTIPLIED
};

/* The statuses a function returns: 0 for success, otherwise the value of
   the TargaStatus refusal of the same name. */
enum {
  TGALOAD_OK = 0,
  TGALOAD_FILE_NOT_FOUND,
  TGALOAD_HEADER_TOO_SHORT,
  TGALOAD_UNSUPPORTED_IMAGE_TYPE,
  TGALOAD_COLOUR_MAPS_UNSUPPORTED,
  TGALOAD_UNSUPPORTED_RGB_FORMAT,
  TGALOAD_UNSUPPORTED_COMPRESSED_RGB_FORMAT,
  TGALOAD_GREYSCALE_NEEDS_FLAG,
  TGALOAD_GREYSCALE_TOO_SHALLOW,
  TGALOAD_INVALID_IMAGE_SIZE,
  TGALOAD_PIXEL_DATA_ENDS_EARLY,
  TGALOAD_OUT_OF_MEMORY,
  TGALOAD_UNSUPPORTED_COLOUR_MAP,
  TGALOAD_COLOUR_INDEX_OUT_OF_RANGE,
  TGALOAD_UNSUPPORTED_GREYSCALE_DEPTH,
  TGALOAD_INVALID_IMAGE_RECORD,
  TGALOAD_IMAGE_TOO_LARGE,
  TGALOAD_BUFFER_TOO_SMALL,
  TGALOAD_WRITE_FAILED
};

/* ------------------------------------------------------------------------
 * Decoding */

/* decodeTargaFile: decodes the TGA file at `path` into `image`.
   Of `flags`, TGALOAD_GREY_AS_LUMINANCE and TGALOAD_GREY_AS_ALPHA choose the
   format of greyscale images. `pixels` is set to null first without being
   freed. Returns TGALOAD_OK with `pixels` the caller's until tgaload_release,
   or a refusal with `pixels` null and the header fields as far as read. */
TGALOAD_API int tgaload_decode_file(const char* path, uint32_t flags,
                                    const tgaload_options* options,
                                    tgaload_image* image);

/* decodeTargaMemory: as tgaload_decode_file, from the `size` bytes at
   `data`, which hold a whole TGA file; nothing outside them is read. */
TGALOAD_API int tgaload_decode_memory(const void* data, size_t size,
                                      uint32_t flags,
                                      const tgaload_options* options,
                                      tgaload_image* image);

/* inspectTargaFile: fills `info` with what the file at `path`
   says of itself, without decoding its pixels. TGALOAD_OK whenever the
   18-byte header is there; TGALOAD_FILE_NOT_FOUND or
   TGALOAD_HEADER_TOO_SHORT otherwise, with `info` all zero. */
TGALOAD_API int tgaload_inspect_file(const char* path, tgaload_file_info* info);

/* inspectTargaMemory: as tgaload_inspect_file, from the `size` bytes at
   `data`; nothing outside them is read. */
TGALOAD_API int tgaload_inspect_memory(const void* data, size_t size,
                                       tgaload_file_info* info);

/* Frees `pixels` and sets it to null; releasing twice is harmless. The
   buffer comes from the C heap (malloc, calloc, realloc or posix_memalign),
   so free() releases it too, where the program shares tgaload's C runtime
   (on Windows it may not: decode.h says when). */
TGALOAD_API void tgaload_release(tgaload_image* image);

/* targaStatusMessage: the message of a status, the words of the failure
   line ("" for TGALOAD_OK, "Unknown status" for any other value). The
   string is static. */
TGALOAD_API const char* tgaload_status_message(int status);

/* decodeTargaFileRGBA: as tgaload_decode_file, with every kind of file the
   decoder reads given as 4 bytes a pixel, R, G, B, A (TGALOAD_FORMAT_RGBA),
   top row first, each row left to right: colour maps and 16-bit pixels
   expanded, greyscale as luminance (L, L, L, 255; with alpha L, L, L, A),
   alpha as the file declares it. */
TGALOAD_API int tgaload_decode_file_rgba(const char* path,
                                         tgaload_image* image);

/* decodeTargaMemoryRGBA: as tgaload_decode_file_rgba, from the `size` bytes
   at `data`. */
TGALOAD_API int tgaload_decode_memory_rgba(const void* data, size_t size,
                                           tgaload_image* image);

/* The version of the library running, as TGALOAD_VERSION_MAJOR * 10000 +
   TGALOAD_VERSION_MINOR * 100 + TGALOAD_VERSION_PATCH (10100 for 1.1.0):
   for a program, or a ctypes caller, to check the library it loaded
   against the header it was built with. */
TGALOAD_API int tgaload_version(void);

/* ------------------------------------------------------------------------
 * Writing */

/* encodeTargaBound: the most bytes the encoding of `image` can take, or 0
   for a record that cannot be written (a null one too). A null `options` means
   the defaults, as everywhere below. */
TGALOAD_API size_t tgaload_encode_bound(const tgaload_image* image,
                                        const tgaload_write_options* options);

/* encodeTargaMemory: the whole TGA file into the `capacity` bytes at
   `buffer`; `*written` (when `written` is not null) is its length, 0 on a
   refusal. TGALOAD_OK, TGALOAD_INVALID_IMAGE_RECORD or
   TGALOAD_BUFFER_TOO_SMALL. */
TGALOAD_API int tgaload_encode_memory(const tgaload_image* image, void* buffer,
                                      size_t capacity, size_t* written,
                                      const tgaload_write_options* options);

/* writeTargaFile: the TGA file at `path`, replacing what is there only once
   the new file is whole and on disk. TGALOAD_OK, or the refusal
   (TGALOAD_WRITE_FAILED with `path` left as it was). */
TGALOAD_API int tgaload_write_file(const char* path, const tgaload_image* image,
                                   const tgaload_write_options* options);

/* ------------------------------------------------------------------------
 * Mipmaps */

/* How the chain is built, as TargaMipmapOptions documents the member named
   beside each. Zero is the default for every member, so a zeroed record
   and a null pointer both build what buildTargaMipmaps builds by default:
   colour as stored, weighted by alpha, coverage not kept. */
typedef struct tgaload_mipmap_options {
  bool linear_light;            /* linearLight */
  bool no_alpha_weighting;      /* !alphaWeighted */
  bool keep_alpha_coverage;     /* with the reference below; off: -1 */
  int alpha_coverage_reference; /* alphaCoverageReference: 0 to 255 */
} tgaload_mipmap_options;

/* targaMipmapCount: the levels below level 0 of a width x height image,
   floor(log2(max(width, height))). */
TGALOAD_API int tgaload_mipmap_count(int width, int height);

/* buildTargaMipmaps: levels[0 .. count - 1] become levels 1 to count of
   `image` (a null one is refused), each with a buffer of its own that
   tgaload_release frees. TGALOAD_OK, TGALOAD_INVALID_IMAGE_RECORD (`levels`
   untouched) or TGALOAD_OUT_OF_MEMORY (every level's `pixels` null). */
TGALOAD_API int tgaload_build_mipmaps(const tgaload_image* image,
                                      tgaload_image* levels, int count,
                                      const tgaload_mipmap_options* options);

/* ------------------------------------------------------------------------
 * Block compression */

/* The block formats (TargaBlockFormat), OpenGL's enumerants. */
typedef enum tgaload_block_format {
  TGALOAD_BLOCK_BC1 = 0x83F0, /* colour, 8 bytes a 4 x 4 block */
  TGALOAD_BLOCK_BC3 = 0x83F3, /* colour and alpha, 16 bytes */
  TGALOAD_BLOCK_BC4 = 0x8DBB, /* one channel, 8 bytes */
  TGALOAD_BLOCK_BC5 = 0x8DBD  /* two channels, 16 bytes */
} tgaload_block_format;

/* targaBlockBytes: the bytes of the blocks of a width x height image, 0 for
   a side below 1 or an unknown format. */
TGALOAD_API size_t tgaload_block_bytes(int32_t width, int32_t height,
                                       tgaload_block_format format);

/* encodeTargaBlocks: `image` compressed into the `capacity` bytes at `out`,
   tgaload_block_bytes of them, blocks row-major in the record's row order.
   TGALOAD_OK, TGALOAD_INVALID_IMAGE_RECORD or TGALOAD_BUFFER_TOO_SMALL. */
TGALOAD_API int tgaload_encode_blocks(const tgaload_image* image,
                                      tgaload_block_format format, uint8_t* out,
                                      size_t capacity);

/* How hard the colour fit works (TargaBlockEffort). */
typedef enum tgaload_block_effort {
  TGALOAD_BLOCK_FAST = 0,
  TGALOAD_BLOCK_THOROUGH = 1 /* what TGALOAD_BLOCK_COMPRESSED encodes with */
} tgaload_block_effort;

/* tgaload_encode_blocks with the effort chosen. */
TGALOAD_API int tgaload_encode_blocks_with_effort(const tgaload_image* image,
                                                  tgaload_block_format format,
                                                  tgaload_block_effort effort,
                                                  uint8_t* out,
                                                  size_t capacity);

#ifdef __cplusplus
}
#endif

#endif /* TGALOAD_TGALOAD_C_H */
