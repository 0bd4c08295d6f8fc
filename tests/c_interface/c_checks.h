/* What the C interface's test programs share: a check that prints a line
   when it fails, the outcome, and writing a file of given bytes. */

#ifndef TGALOAD_TESTS_C_CHECKS_H
#define TGALOAD_TESTS_C_CHECKS_H

#include <stddef.h>
#include <stdint.h>

/* Prints "FAILED <name>: <what>" unless `ok`, and counts the failure. */
void check(int ok, const char* name, const char* what);

/* The exit status: 0 after "<program>: every check passed" when no check
   failed, 1 otherwise. */
int checks_outcome(const char* program);

/* Writes `size` bytes to `path`; 0 when the file cannot be written. */
int write_bytes(const char* path, const uint8_t* bytes, size_t size);

#endif
