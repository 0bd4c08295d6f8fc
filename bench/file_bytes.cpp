// Reading a whole file.

#include "file_bytes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

// Takes the buffer's size from stat and treats a short read as failure, so a caller gets that many
// bytes or none; readFully keeps asking a descriptor until the count is met.
std::vector<std::uint8_t> readFileBytes(const char* path) {
  struct stat status {};
  if (stat(path, &status) != 0 || status.st_size <= 0) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size));
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return {};
  const bool read =
      std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  std::fclose(file);
  if (!read) return {};
  return bytes;
}

std::size_t readFully(int descriptor, std::uint8_t* out, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = ::read(descriptor, out + got, count - got);
    // Zero means the end of the file; the bytes got so far still count.
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}
