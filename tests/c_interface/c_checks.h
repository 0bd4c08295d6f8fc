/* What the C interface's test programs share: a check that prints a line
   when it fails, the outcome, writing a file of given bytes, and a record
   over given pixels. */

#ifndef TGALOAD_TESTS_C_CHECKS_H
#define TGALOAD_TESTS_C_CHECKS_H

#include <stddef.h>
#include <stdint.h>
#include <tgaload/tgaload_c.h>

/* Prints "FAILED <name>: <what>" unless `ok`, and counts the failure. */
void check(int ok, const char* name, const char* what);

/* The exit status: 0 after "<program>: every check passed" when no check
   failed, 1 otherwise. */
int checks_outcome(const char* program);

/* Writes `size` bytes to `path`; 0 when the file cannot be written. */
int write_bytes(const char* path, const uint8_t* bytes, size_t size);

/* A record of `format` over `pixels`, which hold width x height pixels of
   `bytes_per_pixel` bytes; the header fields zero. */
tgaload_image record_of(int32_t width, int32_t height, int32_t bytes_per_pixel,
                        uint32_t format, uint8_t* pixels);

#endif
