// The platform's part of reading, on POSIX systems.

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/platform_io.h"

namespace tgaload_detail {
namespace {

std::int64_t sizeOfRegular(const struct stat& status) {
  return S_ISREG(status.st_mode) && status.st_size > 0 ? status.st_size : -1;
}

// Calls `read(bytes, wanted, done)`, a read or pread of `wanted` bytes into
// `bytes` with `done` read so far, until `count` bytes have come, the data
// ends or a call fails; a call cut short by a signal is made again.
template <typename Read>
std::size_t readAll(void* out, std::size_t count, Read read) {
  auto* bytes = static_cast<std::uint8_t*>(out);
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = read(bytes + got, count - got, got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  return got;
}

// The open itself, with cancellation held off by the caller. O_NONBLOCK
// keeps a FIFO with no writer from blocking the open, and is cleared once
// open, so that reads wait for data (a regular file ignores it).
int openWithoutWaiting(const char* path, std::int64_t& size) {
  int descriptor = -1;
  do {
    descriptor = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return -1;
  // One fstat for both questions. A directory opens, but holds no file to
  // read.
  struct stat status {};
  if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
    closeFile(descriptor);
    return -1;
  }
  if (!S_ISREG(status.st_mode)) {
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      closeFile(descriptor);
      return -1;
    }
  }
  size = sizeOfRegular(status);
  return descriptor;
}

}  // namespace

int openFileForReading(const char* path, std::int64_t& size) {
  // open is a cancellation point, and glibc may act on a cancel there once
  // the call has opened the file. A cancel held off meanwhile is acted on
  // at the caller's next cancellation point, the descriptor owned by then.
  int state = 0;
  pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &state);
  const int descriptor = openWithoutWaiting(path, size);
  pthread_setcancelstate(state, &state);
  return descriptor;
}

void waitForWriter(int descriptor) {
  // Linux reports no hang-up on a FIFO opened with O_NONBLOCK until a
  // writer has come, so poll waits for one; with a writer it waits for
  // data or for the writer to close its end, as the first read would. Any
  // other file is ready at once, or waits where the read would.
  pollfd ready{descriptor, POLLIN, 0};
  while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
  }
}

std::size_t readFromFile(int descriptor, void* out, std::size_t count) {
  return readAll(
      out, count,
      [descriptor](std::uint8_t* bytes, std::size_t wanted, std::size_t) {
        return ::read(descriptor, bytes, wanted);
      });
}

std::size_t readFromFileAt(int descriptor, void* out, std::size_t count,
                           std::uint64_t offset) {
  return readAll(out, count,
                 [descriptor, offset](std::uint8_t* bytes, std::size_t wanted,
                                      std::size_t done) {
                   return ::pread(descriptor, bytes, wanted,
                                  static_cast<off_t>(offset + done));
                 });
}

bool seekForward(int descriptor, std::uint64_t count) {
  return ::lseek(descriptor, static_cast<off_t>(count), SEEK_CUR) >= 0;
}

bool hasPosition(int descriptor) {
  return ::lseek(descriptor, 0, SEEK_CUR) >= 0;
}

void closeFile(int descriptor) {
  // close is a cancellation point.
  int state = 0;
  pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &state);
  ::close(descriptor);
  pthread_setcancelstate(state, &state);
}

}  // namespace tgaload_detail
