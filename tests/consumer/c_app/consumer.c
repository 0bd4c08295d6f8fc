/* A C user of the installed library: decodes a 2 x 2 TGA file held in
   memory through the C interface and prints its pixels and the version it
   was built against. */

#include <stdio.h>
#include <tgaload/tgaload_c.h>

int main(void) {
  /* Type 2, 24 bits, 2 x 2; pixels in the file's blue-green-red order. */
  static const uint8_t bytes[] = {0,   0, 2,   0,   0,   0,  0,  0, 0, 0,
                                  0,   0, 2,   0,   2,   0,  24, 0, /* header */
                                  0,   0, 255, 0,   255, 0,    /* red, green */
                                  255, 0, 0,   255, 255, 255}; /* blue, white */
  tgaload_image image = {0};
  size_t at;
  const int status =
      tgaload_decode_memory(bytes, sizeof bytes, 0, NULL, &image);
  if (status != TGALOAD_OK) {
    printf("decode failed: %s\n", tgaload_status_message(status));
    return 1;
  }
  printf("tgaload consumer:");
  for (at = 0; at < image.size; at += 3)
    printf(" %02x%02x%02x", image.pixels[at], image.pixels[at + 1],
           image.pixels[at + 2]);
  tgaload_release(&image);
  printf(" version %d.%d.%d from C\n", TGALOAD_VERSION_MAJOR,
         TGALOAD_VERSION_MINOR, TGALOAD_VERSION_PATCH);
  return 0;
}
