// Reading from streams and memory, with interrupted calls taken up again.

#include "base/byte_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/platform_io.h"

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
  if (source.descriptor >= 0) {
    const std::size_t got = readFromFile(source.descriptor, out, count);
    source.at += got;
    return got;
  }
  const std::size_t got = std::min(count, source.size - source.at);
  if (got > 0) std::memcpy(out, source.begin + source.at, got);
  source.at += got;
  return got;
}

void skipBytes(ByteSource& source, std::uint64_t count) {
  if (count == 0) return;
  if (inMemory(source)) {
    source.at += static_cast<std::size_t>(
        std::min<std::uint64_t>(count, source.size - source.at));
    return;
  }
  // Seeking past the end is allowed; the reads that follow find nothing.
  // A stream is asked first whether it can seek: a failed fseek may drop
  // what the stream has buffered (Windows' C runtime does).
  if (source.file && canSeek(source) &&
      std::fseek(source.file, static_cast<long>(count), SEEK_CUR) == 0)
    return;
  if (source.descriptor >= 0 && seekForward(source.descriptor, count)) {
    source.at += static_cast<std::size_t>(count);
    return;
  }
  std::uint8_t discard[512];
  while (count > 0) {
    const auto chunk = static_cast<std::size_t>(
        std::min<std::uint64_t>(count, sizeof discard));
    if (readBytes(source, discard, chunk) != chunk) return;
    count -= chunk;
  }
}

std::int64_t knownBytesLeft(const ByteSource& source) {
  if (inMemory(source))
    return static_cast<std::int64_t>(source.size - source.at);
  if (source.fileSize < 0) return -1;
  // A descriptor counts what it has read, skips by seeking included. A
  // position past the end (an ID field longer than the file) leaves none.
  const auto here = static_cast<std::int64_t>(source.at);
  return source.fileSize > here ? source.fileSize - here : 0;
}

bool canSeek(const ByteSource& source) {
  if (source.file) return std::ftell(source.file) >= 0;
  if (source.descriptor < 0) return true;
  // A regular file that reports a size seeks; otherwise ask.
  return source.fileSize >= 0 || hasPosition(source.descriptor);
}

bool openFileSource(const char* path, ByteSource& source) {
  std::int64_t size = -1;
  const int descriptor = openFileForReading(path, size);
  if (descriptor < 0) return false;
  source = {nullptr, descriptor, nullptr, 0, 0, size};
  return true;
}

void waitForWriter(const ByteSource& source) {
  if (source.descriptor >= 0 && source.fileSize < 0)
    waitForWriter(source.descriptor);
}

void closeFileSource(ByteSource& source) {
  // Windows' C runtime takes closing -1 for a fault of the caller's.
  if (source.descriptor < 0) return;
  closeFile(source.descriptor);
  source.descriptor = -1;
}

}  // namespace tgaload_detail
