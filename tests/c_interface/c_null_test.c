/* Every function of the C interface that takes a pointer, called with NULL
   in each pointer it needs: each is refused with its status (or does
   nothing), never followed. Run under AddressSanitizer and
   UndefinedBehaviorSanitizer, a followed pointer ends the program. The
   OpenGL layer's calls here return before any OpenGL call, so no context
   is needed; c_texture_test calls the others with a null path. Also the
   record sizes tgaload_c.h states, and tgaload_version. Prints one line per
   failed check and exits non-zero after any. */

#include <stdio.h>
#include <string.h>
#include <tgaload/opengl_c.h>
#include <tgaload/tgaload_c.h>

#include "c_checks.h"

/* 1 x 1, 24 bits, raw. */
static const uint8_t file[] = {0, 0, 2, 0, 0, 0,  0, 0, 0, 0, 0,
                               0, 1, 0, 1, 0, 24, 0, 1, 2, 3};
static uint8_t pixel[] = {1, 2, 3};
static uint8_t buffer[1024];
static size_t written;
/* Set before each call: a decode must null it, as a refusal does. */
static tgaload_image image;
static tgaload_file_info info;

static tgaload_image a_record(void) {
  return record_of(1, 1, 3, TGALOAD_FORMAT_RGB, pixel);
}

/* Each call returns its status. A refused decode nulls image.pixels (it is
   set to a pixel before each call), and a refused inspect zeroes `info`
   (set to all ones); the others touch neither. */
typedef struct null_case {
  const char* name;
  int (*call)(void);
  int status;
  int pixels_nulled;
  int info_zeroed;
} null_case;

static int decode_file_no_path(void) {
  return tgaload_decode_file(NULL, 0, NULL, &image);
}
static int decode_file_no_record(void) {
  return tgaload_decode_file("c_null_test.tga", 0, NULL, NULL);
}
static int decode_memory_no_bytes(void) {
  return tgaload_decode_memory(NULL, sizeof file, 0, NULL, &image);
}
static int decode_memory_no_record(void) {
  return tgaload_decode_memory(file, sizeof file, 0, NULL, NULL);
}
static int rgba_file_no_path(void) {
  return tgaload_decode_file_rgba(NULL, &image);
}
static int rgba_file_no_record(void) {
  return tgaload_decode_file_rgba("c_null_test.tga", NULL);
}
static int rgba_memory_no_bytes(void) {
  return tgaload_decode_memory_rgba(NULL, sizeof file, &image);
}
static int rgba_memory_no_record(void) {
  return tgaload_decode_memory_rgba(file, sizeof file, NULL);
}
static int inspect_file_no_path(void) {
  return tgaload_inspect_file(NULL, &info);
}
static int inspect_file_no_record(void) {
  return tgaload_inspect_file("c_null_test.tga", NULL);
}
static int inspect_memory_no_bytes(void) {
  return tgaload_inspect_memory(NULL, sizeof file, &info);
}
static int inspect_memory_no_record(void) {
  return tgaload_inspect_memory(file, sizeof file, NULL);
}
static int release_no_record(void) {
  tgaload_release(NULL);
  return TGALOAD_OK;
}
static int bound_no_record(void) {
  return tgaload_encode_bound(NULL, NULL) == 0 ? TGALOAD_OK : -1;
}
static int encode_no_record(void) {
  return tgaload_encode_memory(NULL, buffer, sizeof buffer, &written, NULL);
}
static int encode_no_buffer(void) {
  const tgaload_image record = a_record();
  return tgaload_encode_memory(&record, NULL, sizeof buffer, &written, NULL);
}
static int encode_nothing(void) {
  return tgaload_encode_memory(NULL, NULL, 0, NULL, NULL);
}
static int write_no_path(void) {
  const tgaload_image record = a_record();
  return tgaload_write_file(NULL, &record, NULL);
}
static int write_no_record(void) {
  return tgaload_write_file("c_null_test_written.tga", NULL, NULL);
}
static int mipmaps_no_record(void) {
  tgaload_image level = {0};
  return tgaload_build_mipmaps(NULL, &level, 1, NULL);
}
static int mipmaps_no_levels(void) {
  static uint8_t pixels[6]; /* 2 x 1: one level below */
  const tgaload_image record = record_of(2, 1, 3, TGALOAD_FORMAT_RGB, pixels);
  return tgaload_build_mipmaps(&record, NULL, 1, NULL);
}
static int upload_no_record(void) { return tgaload_upload_image(NULL, 0); }
static int load_texture_no_record(void) {
  return tgaload_load_texture("c_null_test.tga", 0, NULL, NULL) == 0
             ? TGALOAD_OK
             : -1;
}

static const null_case cases[] = {
    {"decode_file(NULL path)", decode_file_no_path, TGALOAD_FILE_NOT_FOUND, 1,
     0},
    {"decode_file(NULL image)", decode_file_no_record,
     TGALOAD_INVALID_IMAGE_RECORD, 0, 0},
    {"decode_memory(NULL data)", decode_memory_no_bytes,
     TGALOAD_HEADER_TOO_SHORT, 1, 0},
    {"decode_memory(NULL image)", decode_memory_no_record,
     TGALOAD_INVALID_IMAGE_RECORD, 0, 0},
    {"decode_file_rgba(NULL path)", rgba_file_no_path, TGALOAD_FILE_NOT_FOUND,
     1, 0},
    {"decode_file_rgba(NULL image)", rgba_file_no_record,
     TGALOAD_INVALID_IMAGE_RECORD, 0, 0},
    {"decode_memory_rgba(NULL data)", rgba_memory_no_bytes,
     TGALOAD_HEADER_TOO_SHORT, 1, 0},
    {"decode_memory_rgba(NULL image)", rgba_memory_no_record,
     TGALOAD_INVALID_IMAGE_RECORD, 0, 0},
    {"inspect_file(NULL path)", inspect_file_no_path, TGALOAD_FILE_NOT_FOUND, 0,
     1},
    {"inspect_file(NULL info)", inspect_file_no_record,
     TGALOAD_INVALID_IMAGE_RECORD, 0, 0},
    {"inspect_memory(NULL data)", inspect_memory_no_bytes,
     TGALOAD_HEADER_TOO_SHORT, 0, 1},
    {"inspect_memory(NULL info)", inspect_memory_no_record,
     TGALOAD_INVALID_IMAGE_RECORD, 0, 0},
    {"release(NULL)", release_no_record, TGALOAD_OK, 0, 0},
    {"encode_bound(NULL image)", bound_no_record, TGALOAD_OK, 0, 0},
    {"encode_memory(NULL image)", encode_no_record,
     TGALOAD_INVALID_IMAGE_RECORD, 0, 0},
    {"encode_memory(NULL buffer)", encode_no_buffer, TGALOAD_BUFFER_TOO_SMALL,
     0, 0},
    {"encode_memory(NULL everything)", encode_nothing,
     TGALOAD_INVALID_IMAGE_RECORD, 0, 0},
    {"write_file(NULL path)", write_no_path, TGALOAD_WRITE_FAILED, 0, 0},
    {"write_file(NULL image)", write_no_record, TGALOAD_INVALID_IMAGE_RECORD, 0,
     0},
    {"build_mipmaps(NULL image)", mipmaps_no_record,
     TGALOAD_INVALID_IMAGE_RECORD, 0, 0},
    {"build_mipmaps(NULL levels)", mipmaps_no_levels,
     TGALOAD_INVALID_IMAGE_RECORD, 0, 0},
    {"upload_image(NULL image)", upload_no_record, TGALOAD_INVALID_IMAGE_RECORD,
     0, 0},
    {"load_texture(NULL image)", load_texture_no_record, TGALOAD_OK, 0, 0},
};

static void call_each_with_null(void) {
  size_t at;
  FILE* other = fopen("c_null_test_written.tga", "rb");
  check(other == NULL, "setup", "no file left from an earlier run");
  if (other) fclose(other);
  for (at = 0; at < sizeof cases / sizeof cases[0]; ++at) {
    const null_case* c = &cases[at];
    int status;
    image = a_record();
    memset(&info, 0xff, sizeof info);
    written = 99;
    status = c->call();
    if (status != c->status) {
      printf("%s: status %d, expected %d\n", c->name, status, c->status);
      check(0, c->name, "status");
    }
    check(image.pixels == (c->pixels_nulled ? NULL : pixel), c->name,
          "the record's pixels");
    check(c->info_zeroed ? info.header.width == 0 && info.author_name[0] == 0
                         : info.header.width == -1,
          c->name, "the file info");
    check(written == 99 || written == 0, c->name, "written length");
  }
  other = fopen("c_null_test_written.tga", "rb");
  check(other == NULL, "write_file(NULL image)", "no file written");
  if (other) fclose(other);
}

/* The sizes tgaload_c.h states for 64-bit Linux and Windows, as a C
   compiler lays the records out. */
static void check_record_sizes(void) {
  if (sizeof(void*) != 8) return;
  check(sizeof(tgaload_image) == 48, "sizes", "tgaload_image");
  check(sizeof(tgaload_options) == 6, "sizes", "tgaload_options");
  check(sizeof(tgaload_write_options) == 32, "sizes", "tgaload_write_options");
  check(sizeof(tgaload_file_info) == 816, "sizes", "tgaload_file_info");
  check(sizeof(tgaload_mipmap_options) == 8, "sizes", "tgaload_mipmap_options");
}

static void check_version(void) {
  check(tgaload_version() == TGALOAD_VERSION_MAJOR * 10000 +
                                 TGALOAD_VERSION_MINOR * 100 +
                                 TGALOAD_VERSION_PATCH,
        "tgaload_version", "the header's version");
  check(tgaload_version() >= 10100, "tgaload_version", "1.1.0 or later");
}

int main(void) {
  call_each_with_null();
  check_record_sizes();
  check_version();
  return checks_outcome("C interface, null pointers");
}
