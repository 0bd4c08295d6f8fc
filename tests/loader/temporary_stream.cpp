/*
 * Prepares streams that already hold their bytes when the caller gets them, over either a
 * temporary file or a pipe. The pipe is filled before anyone reads it, so its buffer is first
 * sized for the whole content.
 */
#include "temporary_stream.h"

#include <fcntl.h>

#include <atomic>
#include <string>

#include "fixture_files.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#if defined(_WIN32)
std::FILE* temporaryFile() {
  static std::atomic<unsigned> made{0};
  const std::string path =
      fixturePath("temporary-" + std::to_string(made.fetch_add(1)));
  // "D": removed when closed.
  return std::fopen(path.c_str(), "w+bD");
}
#else
std::FILE* temporaryFile() { return std::tmpfile(); }
#endif

std::FILE* streamOf(const Bytes& bytes) {
  std::FILE* file = temporaryFile();
  if (!file) return nullptr;
  // An empty vector's data() may be null, which fwrite must not be given.
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  // Besides going back to the start, this flushes the bytes and permits the switch from writing to
  // reading.
  std::rewind(file);
  return file;
}

namespace {

// Pipes on both systems: the two ends, with room for `capacity` bytes.
#if defined(_WIN32)
bool openPipe(int ends[2], std::size_t capacity) {
  return _pipe(ends, static_cast<unsigned>(capacity) + 4096, _O_BINARY) == 0;
}
int writeEnd(int fd, const Bytes& bytes) {
  return _write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
}
#else
bool openPipe(int ends[2], std::size_t capacity) {
  if (pipe(ends) != 0) return false;
  if (capacity > 0) fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(capacity));
  return true;
}
int writeEnd(int fd, const Bytes& bytes) {
  return static_cast<int>(write(fd, bytes.data(), bytes.size()));
}
#endif

}  // namespace

std::FILE* pipeStreamOf(const Bytes& bytes) {
  int ends[2];
  if (!openPipe(ends, bytes.size())) return nullptr;
  // A short write counts as failure; with no bytes there is nothing to write.
  const bool written = bytes.empty() || writeEnd(ends[1], bytes) ==
                                            static_cast<int>(bytes.size());
  // With the last writer gone, the reader meets end of file after the final byte.
  close(ends[1]);
  std::FILE* file = fdopen(ends[0], "rb");
  // The stream owns the descriptor only if fdopen succeeded.
  if (!file) close(ends[0]);
  if (!written && file) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}
