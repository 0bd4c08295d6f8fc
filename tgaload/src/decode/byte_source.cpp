// Reading from streams and memory, with interrupted calls taken up again.

#include "byte_source.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

namespace {

std::size_t readDescriptor(int descriptor, void* out, std::size_t count) {
  auto* bytes = static_cast<std::uint8_t*>(out);
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = ::read(descriptor, bytes + got, count - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  return got;
}

}  // namespace

std::size_t readBytes(ByteSource& source, void* out, std::size_t count) {
  if (source.file) return readStream(source.file, out, count);
  if (source.descriptor >= 0) {
    const std::size_t got = readDescriptor(source.descriptor, out, count);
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
  if (source.file &&
      std::fseek(source.file, static_cast<long>(count), SEEK_CUR) == 0)
    return;
  if (source.descriptor >= 0 &&
      ::lseek(source.descriptor, static_cast<off_t>(count), SEEK_CUR) >= 0) {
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

namespace {

// The size of the regular file open on `descriptor` when it reports one,
// else -1; `isDirectory` tells whether it is a directory.
std::int64_t regularFileSize(int descriptor, bool& isDirectory) {
  struct stat status {};
  isDirectory = false;
  if (fstat(descriptor, &status) != 0) return -1;
  isDirectory = S_ISDIR(status.st_mode);
  return S_ISREG(status.st_mode) && status.st_size > 0 ? status.st_size : -1;
}

}  // namespace

std::int64_t knownBytesLeft(const ByteSource& source) {
  if (inMemory(source))
    return static_cast<std::int64_t>(source.size - source.at);
  bool isDirectory = false;
  const std::int64_t size =
      source.file ? regularFileSize(fileno(source.file), isDirectory)
                  : source.fileSize;
  if (size < 0) return -1;
  // A descriptor counts what it has read (skips by seeking included); a
  // stream knows its position.
  const std::int64_t here = source.file ? std::ftell(source.file)
                                        : static_cast<std::int64_t>(source.at);
  if (here < 0) return -1;
  // A position past the end (an ID field longer than the file) leaves none.
  return size > here ? size - here : 0;
}

bool canSeek(const ByteSource& source) {
  if (source.file) return std::ftell(source.file) >= 0;
  if (source.descriptor < 0) return true;
  // A regular file that reports a size seeks; otherwise ask.
  return source.fileSize >= 0 || ::lseek(source.descriptor, 0, SEEK_CUR) >= 0;
}

bool openFileSource(const char* path, ByteSource& source) {
  int descriptor = -1;
  do {
    descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return false;
  bool isDirectory = false;
  source = {nullptr, descriptor, nullptr,
            0,       0,          regularFileSize(descriptor, isDirectory)};
  // A directory opens, but holds no file to read.
  if (isDirectory) {
    closeFileSource(source);
    return false;
  }
  return true;
}

void closeFileSource(ByteSource& source) {
  // close is a cancellation point; acted on inside an owner's destructor it
  // would end the process.
  int state = 0;
  pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &state);
  ::close(source.descriptor);
  pthread_setcancelstate(state, &state);
  source.descriptor = -1;
}

}  // namespace tgaload_detail
