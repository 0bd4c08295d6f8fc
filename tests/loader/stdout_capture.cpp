/*
 * Points descriptor 1 at a temporary file between a begin and an end call; the saved descriptor
 * and the file live in two globals, so captures cannot nest.
 */
#include "stdout_capture.h"

#include <unistd.h>

#include <cstdio>

#include "temporary_stream.h"

namespace {

int savedStdout = -1;
std::FILE* captureFile = nullptr;

std::string readAll(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char chunk[4096];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    text.append(chunk, got);
  return text;
}

}  // namespace

void beginStdoutCapture() {
  // Text buffered earlier must leave now, or a later flush would put it in the capture.
  std::fflush(stdout);
  captureFile = temporaryFile();
  savedStdout = dup(STDOUT_FILENO);
  dup2(fileno(captureFile), STDOUT_FILENO);
}

std::string endStdoutCapture() {
  std::string flushed = readAll(captureFile);
  std::fflush(stdout);  // leftovers go to the capture file, and are dropped
  dup2(savedStdout, STDOUT_FILENO);
  close(savedStdout);
  std::fclose(captureFile);
  captureFile = nullptr;
  savedStdout = -1;
  return flushed;
}
