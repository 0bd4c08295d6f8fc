/* What the C interface's test programs share. */

#include "c_checks.h"

#include <stdio.h>

/* Keeps one tally of failed checks for the whole program, which checks_outcome turns into the exit
   status, so that call belongs after the last check. */
static int failures = 0;

void check(int ok, const char* name, const char* what) {
  if (!ok) {
    printf("FAILED %s: %s\n", name, what);
    ++failures;
  }
}

int checks_outcome(const char* program) {
  if (failures == 0) printf("%s: every check passed\n", program);
  return failures == 0 ? 0 : 1;
}

int write_bytes(const char* path, const uint8_t* bytes, size_t size) {
  FILE* file = fopen(path, "wb");
  int written;
  if (!file) return 0;
  written = fwrite(bytes, 1, size, file) == size;
  /* fclose comes first so that it runs even after a short write; its own failure, as when buffered
     bytes cannot be flushed, also gives 0. */
  return fclose(file) == 0 && written;
}

tgaload_image record_of(int32_t width, int32_t height, int32_t bytes_per_pixel,
                        uint32_t format, uint8_t* pixels) {
  tgaload_image image = {0};
  image.width = width;
  image.height = height;
  image.bytes_per_pixel = bytes_per_pixel;
  image.format = format;
  /* Casting the first factor carries the whole product in size_t: 3 x 2 at 4 bytes gives 24. */
  image.size = (size_t)width * height * bytes_per_pixel;
  image.pixels = pixels;
  return image;
}
