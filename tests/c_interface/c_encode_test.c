/* The writer's C interface from a C99 program: records encoded into memory
   and written to disk decode back to the same pixels; each write option
   reaches the bytes written (type, origin bit, image ID, extension area and
   its attributes type) and inspecting the file reads back what was
   written; refusals come back as their statuses; block compression. Prints one
   line per failed check and exits non-zero after any. */

#include <stdio.h>
#include <string.h>
#include <tgaload/tgaload_c.h>

#include "c_checks.h"

/* 3 x 2 RGBA, bottom row first; the top row is one run of a pixel. */
static uint8_t rgba[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120,
                         1,  2,  3,  4,  1,  2,  3,  4,  1,  2,   3,   4};

static tgaload_image rgba_image(void) {
  return record_of(3, 2, 4, TGALOAD_FORMAT_RGBA, rgba);
}

static const char footer_signature[] = "TRUEVISION-XFILE.";
/* The attributes type: byte 494 of the extension area, which starts 495
   bytes before the 26-byte footer. */
static const size_t attributes_from_end = 26 + 495 - 494;

/* One set of options and what it must leave in the file's bytes. */
typedef struct option_case {
  const char* name;
  const tgaload_write_options* options; /* NULL: the defaults */
  uint8_t image_type;
  int top_left;
  int extension_area;
  uint8_t attributes_type;
  const char* image_id;
} option_case;

static const tgaload_write_options zeroed = {0};
static const tgaload_write_options raw_top = {.raw = true,
                                              .top_left_origin = true};
static const tgaload_write_options bare = {.no_extension_area = true,
                                           .image_id = "wall"};
static const tgaload_write_options premultiplied = {
    .alpha_kind = TGALOAD_ALPHA_PREMULTIPLIED, .author_name = "C"};

static const option_case option_cases[] = {
    {"null options", NULL, 10, 0, 1, 3, ""},
    {"zeroed options", &zeroed, 10, 0, 1, 3, ""},
    {"raw, top row first", &raw_top, 2, 1, 1, 3, ""},
    {"no extension area, an image ID", &bare, 10, 0, 0, 0, "wall"},
    {"premultiplied", &premultiplied, 10, 0, 1, 4, ""},
};

static void encode_with_every_option_case(void) {
  uint8_t file[2048];
  size_t at;
  for (at = 0; at < sizeof option_cases / sizeof option_cases[0]; ++at) {
    const option_case* c = &option_cases[at];
    tgaload_image image = rgba_image();
    tgaload_image decoded = {0};
    tgaload_options upright = {.honour_origin = true};
    size_t written = 0;
    const size_t bound = tgaload_encode_bound(&image, c->options);
    int status =
        tgaload_encode_memory(&image, file, sizeof file, &written, c->options);
    check(status == TGALOAD_OK, c->name, "encodes");
    check(written > 18 && written <= bound && bound <= sizeof file, c->name,
          "written within the bound");
    if (status != TGALOAD_OK) continue;
    check(file[2] == c->image_type, c->name, "image type");
    check(((file[17] & 0x20) != 0) == c->top_left, c->name, "origin bit");
    check(file[0] == strlen(c->image_id) &&
              memcmp(file + 18, c->image_id, file[0]) == 0,
          c->name, "image ID");
    check((memcmp(file + written - 18, footer_signature, 18) == 0) ==
              c->extension_area,
          c->name, "footer");
    if (c->extension_area)
      check(file[written - attributes_from_end] == c->attributes_type, c->name,
            "attributes type");

    status = tgaload_decode_memory(file, written, 0, &upright, &decoded);
    check(status == TGALOAD_OK && decoded.size == sizeof rgba &&
              memcmp(decoded.pixels, rgba, sizeof rgba) == 0,
          c->name, "decodes back to the record's pixels");
    tgaload_release(&decoded);
  }
}

static void write_a_file_and_refuse(void) {
  const char* path = "c_encode_test.tga";
  tgaload_image image = rgba_image();
  tgaload_image decoded = {0};
  tgaload_options upright = {.honour_origin = true};
  uint8_t small[20];
  size_t written = 1;

  check(tgaload_write_file(path, &image, NULL) == TGALOAD_OK, "file",
        "written");
  check(tgaload_decode_file(path, 0, &upright, &decoded) == TGALOAD_OK &&
            memcmp(decoded.pixels, rgba, sizeof rgba) == 0,
        "file", "decodes back");
  tgaload_release(&decoded);
  remove(path);
  check(tgaload_write_file("no-such-folder/c_encode_test.tga", &image, NULL) ==
            TGALOAD_WRITE_FAILED,
        "file in a missing folder", "write failed");

  check(tgaload_encode_memory(&image, small, sizeof small, &written, NULL) ==
                TGALOAD_BUFFER_TOO_SMALL &&
            written == 0,
        "small buffer", "refused, nothing written");
  check(tgaload_encode_memory(&image, small, sizeof small, NULL, NULL) ==
            TGALOAD_BUFFER_TOO_SMALL,
        "small buffer", "no length asked for");

  image.format = TGALOAD_FORMAT_RGB; /* 4 bytes a pixel do not fit RGB */
  check(tgaload_encode_bound(&image, NULL) == 0, "RGB with 4 bytes", "bound");
  check(tgaload_encode_memory(&image, small, sizeof small, &written, NULL) ==
            TGALOAD_INVALID_IMAGE_RECORD,
        "RGB with 4 bytes", "refused");
  image = rgba_image();
  {
    /* Out of the enumeration, as C++ refuses such an alphaKind. */
    const int kinds[] = {TGALOAD_ALPHA_PREMULTIPLIED + 1, 77, -1};
    size_t k;
    for (k = 0; k < sizeof kinds / sizeof kinds[0]; ++k) {
      const tgaload_write_options odd = {.alpha_kind = kinds[k]};
      check(tgaload_encode_bound(&image, &odd) == 0, "alpha kind out of range",
            "bound");
      check(tgaload_encode_memory(&image, small, sizeof small, &written,
                                  &odd) == TGALOAD_INVALID_IMAGE_RECORD &&
                written == 0,
            "alpha kind out of range", "encode refused");
      check(tgaload_write_file(path, &image, &odd) ==
                TGALOAD_INVALID_IMAGE_RECORD,
            "alpha kind out of range", "write refused");
    }
  }
  image.width = 65536 + 3; /* wider than the C++ record's 16 bits */
  check(tgaload_encode_bound(&image, NULL) == 0, "a 16-bit overflow", "bound");
  check(tgaload_write_file(path, &image, NULL) == TGALOAD_INVALID_IMAGE_RECORD,
        "a 16-bit overflow", "refused");
}

/* What the writer put in a file is what inspecting it reads back. */
static void inspect_what_was_written(void) {
  const char* path = "c_encode_test_inspect.tga";
  const tgaload_write_options options = {.image_id = "id",
                                         .author_name = "An author",
                                         .software_id = "c_encode_test"};
  tgaload_image image = rgba_image();
  tgaload_file_info info;
  uint8_t file[2048];
  size_t written = 0;

  memset(&info, 0xff, sizeof info);
  check(tgaload_write_file(path, &image, &options) == TGALOAD_OK, "inspect",
        "written");
  check(tgaload_inspect_file(path, &info) == TGALOAD_OK, "inspect file", "ok");
  check(info.header.width == 3 && info.header.height == 2 &&
            info.header.pixel_depth == 32 && info.header.image_type == 10 &&
            info.header.format == 0 && info.header.pixels == NULL,
        "inspect file", "header");
  check(info.header.id_length == 2 && memcmp(info.image_id, "id", 2) == 0,
        "inspect file", "image ID");
  check(info.has_footer && info.has_extension &&
            info.alpha_kind == TGALOAD_ALPHA_STRAIGHT,
        "inspect file", "extension area");
  check(strcmp(info.author_name, "An author") == 0 &&
            strcmp(info.software_id, "c_encode_test") == 0,
        "inspect file", "texts");
  check(info.software_version == 0, "inspect file", "no version of its own");
  remove(path);

  check(tgaload_encode_memory(&image, file, sizeof file, &written, NULL) ==
            TGALOAD_OK,
        "inspect memory", "encoded");
  /* The library's own software ID, and its version times 100 as the field
     is read: 1.1.0 is 1.10, 110. */
  check(tgaload_inspect_memory(file, written, &info) == TGALOAD_OK &&
            strncmp(info.software_id, "tgaload ", 8) == 0 &&
            info.software_version == TGALOAD_VERSION_MAJOR * 100 +
                                         TGALOAD_VERSION_MINOR * 10 +
                                         TGALOAD_VERSION_PATCH,
        "inspect memory", "the library's version");
  check(tgaload_inspect_memory(file, 18, &info) == TGALOAD_OK &&
            info.header.width == 3 && !info.has_footer,
        "inspect memory", "the header alone inspects");
  memset(&info, 0xff, sizeof info);
  check(tgaload_inspect_memory(file, 17, &info) == TGALOAD_HEADER_TOO_SHORT &&
            info.header.width == 0 && info.alpha_kind == 0 &&
            info.author_name[0] == 0,
        "inspect memory", "a cut header: refused, all zero");
  check(tgaload_inspect_file("c_encode_test_missing.tga", &info) ==
            TGALOAD_FILE_NOT_FOUND,
        "inspect file", "missing");
}

/* Block compression: the sizes, a 5 x 3 picture of two 5-6-5 colours that
   BC1 holds exactly, and the refusals. */
static void compress_into_blocks(void) {
  check(tgaload_block_bytes(5, 3, TGALOAD_BLOCK_BC1) == 16 &&
            tgaload_block_bytes(5, 3, TGALOAD_BLOCK_BC3) == 32 &&
            tgaload_block_bytes(1, 1, TGALOAD_BLOCK_BC4) == 8 &&
            tgaload_block_bytes(4097, 2, TGALOAD_BLOCK_BC5) == 1025 * 16 &&
            tgaload_block_bytes(0, 1, TGALOAD_BLOCK_BC1) == 0,
        "block bytes", "the sizes of 5 x 3, 1 x 1, 4097 x 2 and 0 x 1");

  /* Red (31, 0, 0) and blue (0, 0, 31) alternating: endpoints 0xF800 and
     0x001F, every texel at one of them. */
  uint8_t pixels[5 * 3 * 3];
  for (int i = 0; i < 15; ++i) {
    pixels[3 * i] = i % 2 ? 0 : 255;
    pixels[3 * i + 1] = 0;
    pixels[3 * i + 2] = i % 2 ? 255 : 0;
  }
  tgaload_image image = record_of(5, 3, 3, TGALOAD_FORMAT_RGB, pixels);
  uint8_t blocks[17];
  memset(blocks, 0xEE, sizeof blocks);
  check(tgaload_encode_blocks(&image, TGALOAD_BLOCK_BC1, blocks, 16) ==
                TGALOAD_OK &&
            blocks[16] == 0xEE,
        "encode blocks", "16 bytes, nothing past them");
  const uint8_t endpoints[4] = {0x00, 0xF8, 0x1F, 0x00};
  check(memcmp(blocks, endpoints, 4) == 0 &&
            memcmp(blocks + 8, endpoints, 4) == 0,
        "encode blocks", "red and blue endpoints in both blocks");
  /* Texel 0 red (code 0), texel 1 blue (code 1), ... in the first block's
     first row: codes 0, 1, 0, 1. */
  check(blocks[4] == 0x44, "encode blocks", "selectors of the first row");

  /* Two exact colours leave the thorough fit nothing to better. */
  uint8_t thorough[16];
  check(tgaload_encode_blocks_with_effort(&image, TGALOAD_BLOCK_BC1,
                                          TGALOAD_BLOCK_THOROUGH, thorough,
                                          16) == TGALOAD_OK &&
            memcmp(thorough, blocks, 16) == 0,
        "encode blocks", "thoroughly, the same blocks");
  check(tgaload_encode_blocks_with_effort(NULL, TGALOAD_BLOCK_BC1,
                                          TGALOAD_BLOCK_THOROUGH, thorough,
                                          16) == TGALOAD_INVALID_IMAGE_RECORD,
        "encode blocks", "thoroughly, a null record");

  check(tgaload_encode_blocks(&image, TGALOAD_BLOCK_BC1, blocks, 15) ==
            TGALOAD_BUFFER_TOO_SMALL,
        "encode blocks", "a buffer one byte short");
  check(tgaload_encode_blocks(&image, TGALOAD_BLOCK_BC4, blocks, 16) ==
            TGALOAD_INVALID_IMAGE_RECORD,
        "encode blocks", "colour to a one-channel format");
}

int main(void) {
  compress_into_blocks();
  encode_with_every_option_case();
  inspect_what_was_written();
  write_a_file_and_refuse();
  return checks_outcome("C interface, writer");
}
