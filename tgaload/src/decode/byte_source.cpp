// Reading from streams and memory, with interrupted calls taken up again.

#include "byte_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/stat.h>
#endif

namespace tgaload_detail {

std::size_t readStream(std::FILE* file, void* out, std::size_t count) {
  auto* bytes = static_cast<std::uint8_t*>(out);
  std::size_t got = 0;
  while (got < count) {
    errno = 0;
    got += std::fread(bytes + got, 1, count - got, file);
    if (got == count || !std::ferror(file) || errno != EINTR) break;
    // A signal handled without SA_RESTART cut the read short: go on.
    std::clearerr(file);
  }
  return got;
}

std::size_t readBytes(ByteSource& source, void* out, std::size_t count) {
  if (source.file) return readStream(source.file, out, count);
  const std::size_t got = std::min(count, source.size - source.at);
  if (got > 0) std::memcpy(out, source.begin + source.at, got);
  source.at += got;
  return got;
}

void skipBytes(ByteSource& source, std::uint64_t count) {
  if (count == 0) return;
  if (!source.file) {
    source.at += static_cast<std::size_t>(
        std::min<std::uint64_t>(count, source.size - source.at));
    return;
  }
  // Seeking past the end is allowed; the reads that follow find nothing.
  if (std::fseek(source.file, static_cast<long>(count), SEEK_CUR) == 0) return;
  std::uint8_t discard[512];
  while (count > 0) {
    const auto chunk = static_cast<std::size_t>(
        std::min<std::uint64_t>(count, sizeof discard));
    if (readStream(source.file, discard, chunk) != chunk) return;
    count -= chunk;
  }
}

std::int64_t knownBytesLeft(const ByteSource& source) {
  if (!source.file) return static_cast<std::int64_t>(source.size - source.at);
#if defined(__unix__) || defined(__APPLE__)
  struct stat status {};
  if (fstat(fileno(source.file), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_size <= 0)
    return -1;
  const long here = std::ftell(source.file);
  if (here < 0) return -1;
  // A position past the end (an ID field longer than the file) leaves none.
  return status.st_size > here ? status.st_size - here : 0;
#else
  return -1;
#endif
}

bool canSeek(std::FILE* file) { return std::ftell(file) >= 0; }

std::FILE* openForReading(const char* path) {
#if defined(__GLIBC__)
  constexpr const char* mode = "rbe";  // e: O_CLOEXEC
#else
  constexpr const char* mode = "rb";
#endif
  std::FILE* file = nullptr;
  do {
    errno = 0;
    file = std::fopen(path, mode);
  } while (!file && errno == EINTR);
  return file;
}

}  // namespace tgaload_detail
