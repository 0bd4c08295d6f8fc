// Captures what the code under test writes to standard output, at the level
// of file descriptor 1, so printf output and direct writes are both seen.

#ifndef TGALOAD_TESTS_STDOUT_CAPTURE_H
#define TGALOAD_TESTS_STDOUT_CAPTURE_H

#include <string>

// Flushes stdout and points file descriptor 1 at a fresh temporary file.
void beginStdoutCapture();

// Returns what reached file descriptor 1 since beginStdoutCapture, taken
// before stdout is flushed here: output the code under test left in stdout's
// buffer is missing from the result (and then discarded). Restores fd 1.
std::string endStdoutCapture();

#endif  // TGALOAD_TESTS_STDOUT_CAPTURE_H
