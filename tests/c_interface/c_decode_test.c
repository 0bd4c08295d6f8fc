/* The C interface from a C99 program: files written here decode through
   tgaload_decode_file and tgaload_decode_memory (and their RGBA forms) into
   the pixels, formats and header fields expected, refusals come back as
   their status values with their messages, and tgaload_release frees and
   nulls the buffer. Prints one line per failed check and exits non-zero
   after any. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tgaload/tgaload_c.h>

#include "c_checks.h"

/* One file: its bytes, how it is decoded, and what must come out. */
typedef struct decode_case {
  const char* name;
  const uint8_t* file;
  size_t file_size;
  uint32_t flags;
  tgaload_options options;
  int status;
  uint32_t format;
  int32_t bytes_per_pixel;
  const uint8_t* pixels; /* the image's bytes, or NULL for a refusal */
  size_t size;
} decode_case;

/* 2 x 2, 24 bits, raw, bottom-left origin; file order B,G,R. */
static const uint8_t raw24[] = {0,   0, 2,   0, 0,   0, 0,  0,   0,   0,
                                0,   0, 2,   0, 2,   0, 24, 0,   0,   0,
                                255, 0, 255, 0, 255, 0, 0,  255, 255, 255};
static const uint8_t raw24_rgb[] = {255, 0, 0,   0,   255, 0,
                                    0,   0, 255, 255, 255, 255};
static const uint8_t raw24_bgr[] = {0,   0, 255, 0,   255, 0,
                                    255, 0, 0,   255, 255, 255};

/* 3 x 2, 32 bits, run-length, top-left origin (descriptor 0x28): a run of
   three opaque red pixels, then a raw packet of three. */
static const uint8_t rle32[] = {
    0,    0,   10,  0,   0,   0, 0,   0,  0,
    0,    0,   0,   3,   0,   2, 0,   32, 0x28, /* header */
    0x82, 0,   0,   255, 255,                   /* run of 3: red, alpha 255 */
    0x02, 255, 0,   0,   128, 0, 255, 0,  64,   /* raw 3: blue, green, white */
    255,  255, 255, 0};
/* honour_origin: bottom row (the file's second) first. */
static const uint8_t rle32_upright[] = {0,   0,   255, 128, 0,   255, 0, 64,
                                        255, 255, 255, 0,   255, 0,   0, 255,
                                        255, 0,   0,   255, 255, 0,   0, 255};

/* The same as four channels: alpha 255. */
static const uint8_t raw24_rgba[] = {255, 0, 0,   255, 0,   255, 0,   255,
                                     0,   0, 255, 255, 255, 255, 255, 255};

/* 2 x 1, 32 bits, raw, no extension area, alpha 0 at every pixel: as
   declared, that is no alpha, so 255. */
static const uint8_t zero_alpha32[] = {0, 0, 2, 0,  0, 0, 0, 0, 0, 0, 0, 0, 2,
                                       0, 1, 0, 32, 8, 3, 2, 1, 0, 6, 5, 4, 0};
static const uint8_t zero_alpha_kept[] = {1, 2, 3, 0, 4, 5, 6, 0};
static const uint8_t zero_alpha_opaque[] = {1, 2, 3, 255, 4, 5, 6, 255};

/* 3 x 1, 8-bit greyscale, raw. */
static const uint8_t grey8[] = {0, 0, 3, 0, 0, 0, 0, 0,  0,  0, 0,
                                0, 3, 0, 1, 0, 8, 0, 10, 20, 30};
static const uint8_t grey8_pixels[] = {10, 20, 30};

static const decode_case cases[] = {
    {"raw 24-bit",
     raw24,
     sizeof raw24,
     0,
     {0},
     TGALOAD_OK,
     TGALOAD_FORMAT_RGB,
     3,
     raw24_rgb,
     sizeof raw24_rgb},
    {"file channel order",
     raw24,
     sizeof raw24,
     0,
     {.file_channel_order = true},
     TGALOAD_OK,
     TGALOAD_FORMAT_BGR,
     3,
     raw24_bgr,
     sizeof raw24_bgr},
    {"four channels",
     raw24,
     sizeof raw24,
     0,
     {.four_channels = true},
     TGALOAD_OK,
     TGALOAD_FORMAT_RGBA,
     4,
     raw24_rgba,
     sizeof raw24_rgba},
    {"zero alpha, as stored",
     zero_alpha32,
     sizeof zero_alpha32,
     0,
     {0},
     TGALOAD_OK,
     TGALOAD_FORMAT_RGBA,
     4,
     zero_alpha_kept,
     sizeof zero_alpha_kept},
    {"zero alpha, as declared",
     zero_alpha32,
     sizeof zero_alpha32,
     0,
     {.alpha_as_declared = true},
     TGALOAD_OK,
     TGALOAD_FORMAT_RGBA,
     4,
     zero_alpha_opaque,
     sizeof zero_alpha_opaque},
    {"run-length 32-bit, upright",
     rle32,
     sizeof rle32,
     0,
     {.honour_origin = true},
     TGALOAD_OK,
     TGALOAD_FORMAT_RGBA,
     4,
     rle32_upright,
     sizeof rle32_upright},
    {"grey as luminance",
     grey8,
     sizeof grey8,
     TGALOAD_GREY_AS_LUMINANCE,
     {0},
     TGALOAD_OK,
     TGALOAD_FORMAT_LUMINANCE,
     1,
     grey8_pixels,
     sizeof grey8_pixels},
    {"grey as alpha",
     grey8,
     sizeof grey8,
     TGALOAD_GREY_AS_ALPHA,
     {0},
     TGALOAD_OK,
     TGALOAD_FORMAT_ALPHA,
     1,
     grey8_pixels,
     sizeof grey8_pixels},
    {"grey without a flag",
     grey8,
     sizeof grey8,
     0,
     {0},
     TGALOAD_GREYSCALE_NEEDS_FLAG,
     0,
     1,
     NULL,
     0},
    {"cut inside the pixels",
     raw24,
     sizeof raw24 - 1,
     0,
     {0},
     TGALOAD_PIXEL_DATA_ENDS_EARLY,
     0,
     3,
     NULL,
     0},
    {"cut inside the header",
     raw24,
     17,
     0,
     {0},
     TGALOAD_HEADER_TOO_SHORT,
     0,
     0,
     NULL,
     0},
};

/* The RGBA decodes: every kind as R, G, B, A, top row first. */
static const uint8_t raw24_top_first[] = {0,   0, 255, 255, 255, 255, 255, 255,
                                          255, 0, 0,   255, 0,   255, 0,   255};
static const uint8_t rle32_rgba[] = {255, 0,   0, 255, 255, 0,   0,   255,
                                     255, 0,   0, 255, 0,   0,   255, 128,
                                     0,   255, 0, 64,  255, 255, 255, 0};
static const uint8_t grey8_rgba[] = {10, 10,  10, 255, 20, 20,
                                     20, 255, 30, 30,  30, 255};
/* 2 x 1, 8-bit indices 1, 0 into two 24-bit entries. */
static const uint8_t mapped8[] = {0, 1, 1, 0, 0, 2, 0, 24, 0, 0, 0, 0, 2,
                                  0, 1, 0, 8, 0, 1, 2, 3,  4, 5, 6, 1, 0};
static const uint8_t mapped8_rgba[] = {6, 5, 4, 255, 3, 2, 1, 255};
/* 1 x 1, 16 bits: red at full strength. */
static const uint8_t raw16[] = {0, 0, 2, 0, 0, 0, 0,  0, 0, 0,
                                0, 0, 1, 0, 1, 0, 16, 0, 0, 0x7C};
static const uint8_t raw16_rgba[] = {255, 0, 0, 255};

static const decode_case rgba_cases[] = {
    {"RGBA: raw 24-bit from the bottom",
     raw24,
     sizeof raw24,
     0,
     {0},
     TGALOAD_OK,
     TGALOAD_FORMAT_RGBA,
     4,
     raw24_top_first,
     sizeof raw24_top_first},
    {"RGBA: run-length 32-bit from the top",
     rle32,
     sizeof rle32,
     0,
     {0},
     TGALOAD_OK,
     TGALOAD_FORMAT_RGBA,
     4,
     rle32_rgba,
     sizeof rle32_rgba},
    {"RGBA: grey",
     grey8,
     sizeof grey8,
     0,
     {0},
     TGALOAD_OK,
     TGALOAD_FORMAT_RGBA,
     4,
     grey8_rgba,
     sizeof grey8_rgba},
    {"RGBA: colour-mapped",
     mapped8,
     sizeof mapped8,
     0,
     {0},
     TGALOAD_OK,
     TGALOAD_FORMAT_RGBA,
     4,
     mapped8_rgba,
     sizeof mapped8_rgba},
    {"RGBA: 16-bit",
     raw16,
     sizeof raw16,
     0,
     {0},
     TGALOAD_OK,
     TGALOAD_FORMAT_RGBA,
     4,
     raw16_rgba,
     sizeof raw16_rgba},
    {"RGBA: cut inside the pixels",
     raw24,
     sizeof raw24 - 1,
     0,
     {0},
     TGALOAD_PIXEL_DATA_ENDS_EARLY,
     0,
     3,
     NULL,
     0},
};

static void check_image(const decode_case* c, const char* source, int status,
                        const tgaload_image* image) {
  char name[128];
  snprintf(name, sizeof name, "%s (%s)", c->name, source);
  check(status == c->status, name, "status");
  if (c->pixels == NULL) {
    check(image->pixels == NULL, name, "pixels after a refusal");
    return;
  }
  check(image->format == c->format, name, "format");
  check(image->bytes_per_pixel == c->bytes_per_pixel, name, "bytes per pixel");
  check(image->size == c->size, name, "size");
  check(
      image->width * image->height * image->bytes_per_pixel == (int32_t)c->size,
      name, "sides");
  check(image->image_type == c->file[2] && image->pixel_depth == c->file[16] &&
            image->image_descriptor == c->file[17],
        name, "header fields");
  check(image->pixels != NULL && memcmp(image->pixels, c->pixels, c->size) == 0,
        name, "pixels");
}

static void decode_every_case(void) {
  const char* path = "c_decode_test.tga";
  size_t at;
  for (at = 0; at < sizeof cases / sizeof cases[0]; ++at) {
    const decode_case* c = &cases[at];
    tgaload_image image = {0};
    int status;
    if (!write_bytes(path, c->file, c->file_size)) {
      check(0, c->name, "writing the file");
      continue;
    }
    status = tgaload_decode_file(path, c->flags, &c->options, &image);
    check_image(c, "file", status, &image);
    tgaload_release(&image);

    status = tgaload_decode_memory(c->file, c->file_size, c->flags, &c->options,
                                   &image);
    check_image(c, "memory", status, &image);
    tgaload_release(&image);
  }
  remove(path);
}

static void decode_every_rgba_case(void) {
  const char* path = "c_decode_test_rgba.tga";
  size_t at;
  for (at = 0; at < sizeof rgba_cases / sizeof rgba_cases[0]; ++at) {
    const decode_case* c = &rgba_cases[at];
    tgaload_image image = {0};
    if (!write_bytes(path, c->file, c->file_size)) {
      check(0, c->name, "writing the file");
      continue;
    }
    check_image(c, "file", tgaload_decode_file_rgba(path, &image), &image);
    tgaload_release(&image);
    check_image(c, "memory",
                tgaload_decode_memory_rgba(c->file, c->file_size, &image),
                &image);
    tgaload_release(&image);
  }
  remove(path);
  /* The classic decode keeps its refusals. */
  {
    tgaload_image image = {0};
    check(tgaload_decode_memory(mapped8, sizeof mapped8, 0, NULL, &image) ==
              TGALOAD_COLOUR_MAPS_UNSUPPORTED,
          "classic decode", "a colour map refused");
    check(tgaload_decode_memory(raw16, sizeof raw16, 0, NULL, &image) ==
              TGALOAD_UNSUPPORTED_RGB_FORMAT,
          "classic decode", "16 bits refused");
  }
}

static void check_release_and_null_options(void) {
  tgaload_image image = {0};
  int status = tgaload_decode_memory(raw24, sizeof raw24, 0, NULL, &image);
  check(status == TGALOAD_OK && image.pixels != NULL, "null options",
        "decodes");
  check(image.format == TGALOAD_FORMAT_RGB, "null options", "all false");
  tgaload_release(&image);
  check(image.pixels == NULL, "release", "pixels null");
  tgaload_release(&image);

  /* free() releases a decoded buffer as well. */
  status = tgaload_decode_memory(raw24, sizeof raw24, 0, NULL, &image);
  check(status == TGALOAD_OK, "free", "decodes");
  free(image.pixels);
}

/* A side above 32,767 reads as negative (signed 16-bit) and is refused
   with the message tgaload_c.h gives: 40,000 x 2 is -25536 x 2. */
static void check_a_side_past_16_bits(void) {
  static const uint8_t wide[] = {0, 0, 2, 0,    0,    0, 0, 0,  0,
                                 0, 0, 0, 0x40, 0x9C, 2, 0, 24, 0};
  tgaload_image image = {0};
  const int status = tgaload_decode_memory(wide, sizeof wide, 0, NULL, &image);
  check(status == TGALOAD_INVALID_IMAGE_SIZE &&
            strcmp(tgaload_status_message(status), "Invalid image size") == 0,
        "40000 wide", "refused");
  check(image.width == -25536 && image.height == 2 && image.pixels == NULL,
        "40000 wide", "the sides as read");
}

static void check_statuses(void) {
  tgaload_image image = {0};
  int status =
      tgaload_decode_file("c_decode_test_missing.tga", 0, NULL, &image);
  check(status == TGALOAD_FILE_NOT_FOUND, "missing file", "status");
  check(strcmp(tgaload_status_message(status), "File not found") == 0,
        "missing file", "message");
  check(strcmp(tgaload_status_message(TGALOAD_GREYSCALE_NEEDS_FLAG),
               "Must be LUMINANCE or ALPHA greyscale") == 0,
        "messages", "grey flag");
  check(strcmp(tgaload_status_message(TGALOAD_OK), "") == 0, "messages", "ok");
  check(strcmp(tgaload_status_message(TGALOAD_WRITE_FAILED),
               "File could not be written") == 0,
        "messages", "the last status");
  /* A status the C constants lack, and values no status has. */
  check(strcmp(tgaload_status_message(TGALOAD_WRITE_FAILED + 1),
               "Unknown status") == 0,
        "messages", "a status past the C constants");
  check(strcmp(tgaload_status_message(-1), "Unknown status") == 0, "messages",
        "-1");
  check(strcmp(tgaload_status_message(256), "Unknown status") == 0, "messages",
        "256");
}

/* A record whose sides and size a C++ record cannot hold keeps them when a
   refused decode writes no header fields, and takes the file's otherwise. */
static void check_record_beyond_cpp(void) {
  tgaload_image image = {0};
  const size_t size = (size_t)INT32_MAX + 1u;
  image.width = 40000;
  image.height = 70000;
  image.size = size;
  int status =
      tgaload_decode_file("c_decode_test_missing.tga", 0, NULL, &image);
  check(status == TGALOAD_FILE_NOT_FOUND, "record beyond C++", "status");
  check(image.width == 40000 && image.height == 70000 && image.size == size,
        "record beyond C++", "sides and size kept");
  status = tgaload_decode_memory(raw24, sizeof raw24, 0, NULL, &image);
  check(status == TGALOAD_OK && image.width == 2 && image.height == 2 &&
            image.size == 12,
        "record beyond C++", "the file's sides and size");
  tgaload_release(&image);
}

/* A 3 x 2 RGBA image down its chain: 1 x 1 then (three taps across, two
   down), alpha-weighted by default, as stored with the option off; the
   coverage option and refusals. */
static void check_mipmaps(void) {
  uint8_t pixels[] = {0,   255, 0, 255, 255, 0, 0, 0, 0,   255, 0, 255,
                      255, 0,   0, 0,   0,   0, 0, 0, 255, 0,   0, 0};
  tgaload_image image = record_of(3, 2, 4, TGALOAD_FORMAT_RGBA, pixels);
  tgaload_image level = {0};
  tgaload_mipmap_options plain = {0};
  int status;
  check(tgaload_mipmap_count(3, 2) == 1, "mipmaps", "count of 3 x 2");
  check(tgaload_mipmap_count(4096, 1) == 12, "mipmaps", "count of 4096 x 1");
  status = tgaload_build_mipmaps(&image, &level, 1, NULL);
  check(status == TGALOAD_OK, "mipmaps", "status");
  check(level.width == 1 && level.height == 1 && level.size == 4 &&
            level.format == TGALOAD_FORMAT_RGBA && level.pixels != NULL,
        "mipmaps", "level record");
  /* Only the two green pixels have alpha: green, alpha 255 * 2/6. */
  check(level.pixels != NULL && level.pixels[0] == 0 &&
            level.pixels[1] == 255 && level.pixels[2] == 0 &&
            level.pixels[3] == 85,
        "mipmaps", "weighted pixel");
  tgaload_release(&level);
  plain.no_alpha_weighting = true;
  status = tgaload_build_mipmaps(&image, &level, 1, &plain);
  check(status == TGALOAD_OK && level.pixels[0] == 128 &&
            level.pixels[1] == 85 && level.pixels[2] == 0,
        "mipmaps", "plain mean");
  tgaload_release(&level);
  plain.keep_alpha_coverage = true;
  plain.alpha_coverage_reference = 256;
  check(tgaload_build_mipmaps(&image, &level, 1, &plain) ==
                TGALOAD_INVALID_IMAGE_RECORD &&
            level.pixels == NULL,
        "mipmaps", "coverage reference refused");
  check(tgaload_build_mipmaps(&image, &level, 2, NULL) ==
                TGALOAD_INVALID_IMAGE_RECORD &&
            level.pixels == NULL,
        "mipmaps", "too many levels refused");
  check(tgaload_build_mipmaps(NULL, &level, 1, NULL) ==
            TGALOAD_INVALID_IMAGE_RECORD,
        "mipmaps", "no image refused");
  image.bytes_per_pixel = 3;
  check(tgaload_build_mipmaps(&image, &level, 1, NULL) ==
            TGALOAD_INVALID_IMAGE_RECORD,
        "mipmaps", "pixel size of another format refused");
}

int main(void) {
  check(TGALOAD_VERSION_MAJOR >= 1, "version", "major");
  decode_every_case();
  decode_every_rgba_case();
  check_release_and_null_options();
  check_statuses();
  check_a_side_past_16_bits();
  check_record_beyond_cpp();
  check_mipmaps();
  return checks_outcome("C interface");
}
