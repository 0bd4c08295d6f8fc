/* What the C interface's test programs share. */

#include "c_checks.h"

#include <stdio.h>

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
  return fclose(file) == 0 && written;
}
