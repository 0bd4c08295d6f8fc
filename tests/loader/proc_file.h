// A file that reports a size of 0 yet holds given bytes, as files under
// /proc and some FUSE file systems do: /proc/<pid>/environ of a child whose
// environment strings are the bytes, cut at each zero byte. Linux only.

#ifndef TGALOAD_TESTS_PROC_FILE_H
#define TGALOAD_TESTS_PROC_FILE_H

#include <sys/types.h>

#include <string>

#include "tga_writer.h"

struct ProcFile {
  pid_t child = -1;
  int childInput = -1;  // closing it ends the child
  std::string path;     // empty when the child could not be started
};

// A child whose /proc/<pid>/environ holds `bytes` and, unless they end in a
// zero byte, one zero more (the zero that ends each string puts back the
// one it was cut at). The child is `cat`, which ignores its environment and
// waits for its standard input to end; the file is read until it holds the
// bytes (the environment takes its place a little after posix_spawn
// returns). endProcFile ends the child.
ProcFile procFileHolding(const Bytes& bytes);
void endProcFile(const ProcFile& file);

#endif  // TGALOAD_TESTS_PROC_FILE_H
