// Two threads take chunks in turn from a shared counter; each reads its
// chunk with `pread` and converts it at once. The stream's own buffer is
// not used: the reads go to the file beneath it, from the stream's
// position, and the stream is moved past what was read at the end.

#include "parallel_raw_read.h"

#include "pixel_order.h"

#if __has_include(<pthread.h>) && __has_include(<unistd.h>)
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#if defined(__linux__)
#include <sched.h>
#endif
#endif

namespace tgaload_detail {

#if __has_include(<pthread.h>) && __has_include(<unistd.h>)
namespace {

// The second thread only reads and converts.
constexpr std::size_t threadStackBytes = std::size_t{256} * 1024;

// Processors this process may run on (where it can tell), else those online.
long availableProcessors() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
  return sysconf(_SC_NPROCESSORS_ONLN);
}

// What both threads share.
struct RawReadWork {
  int descriptor;
  off_t start;  // file offset of the first pixel byte
  std::uint8_t* pixels;
  std::size_t size;
  std::size_t chunkBytes;
  std::int32_t bytesPerPixel;
  std::atomic<std::size_t> nextChunk;  // offset of the next chunk to take
  std::atomic<std::size_t> fileEnd;    // lowest offset a read stopped at
  std::atomic<std::size_t> furthest;   // highest offset a read reached
};

void lowerTo(std::atomic<std::size_t>& value, std::size_t candidate) {
  std::size_t seen = value.load();
  while (candidate < seen && !value.compare_exchange_weak(seen, candidate)) {
  }
}

void raiseTo(std::atomic<std::size_t>& value, std::size_t candidate) {
  std::size_t seen = value.load();
  while (candidate > seen && !value.compare_exchange_weak(seen, candidate)) {
  }
}

// Reads up to `count` bytes at file offset `at`; fewer only at the end of
// the file or on an error.
std::size_t readAt(int descriptor, std::uint8_t* to, std::size_t count,
                   off_t at) {
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n =
        pread(descriptor, to + got, count - got, at + static_cast<off_t>(got));
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  return got;
}

void readChunks(RawReadWork& work) {
  for (;;) {
    const std::size_t offset = work.nextChunk.fetch_add(work.chunkBytes);
    if (offset >= work.size) return;
    const std::size_t wanted = std::min(work.chunkBytes, work.size - offset);
    const std::size_t got =
        readAt(work.descriptor, work.pixels + offset, wanted,
               work.start + static_cast<off_t>(offset));
    const std::size_t reached =
        convertArrived(work.pixels + offset, got, wanted, work.bytesPerPixel);
    if (got > 0) raiseTo(work.furthest, offset + reached);
    if (got < wanted) lowerTo(work.fileEnd, offset + got);
  }
}

void* readChunksOnThread(void* work) {
  readChunks(*static_cast<RawReadWork*>(work));
  return nullptr;
}

// Starts the second thread with every signal blocked, so the program's
// handlers keep running on threads it made itself.
bool startThread(pthread_t& thread, RawReadWork& work) {
  pthread_attr_t attributes;
  const bool haveAttributes = pthread_attr_init(&attributes) == 0;
  if (haveAttributes) pthread_attr_setstacksize(&attributes, threadStackBytes);
  sigset_t all;
  sigset_t kept;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &kept);
  const bool started =
      pthread_create(&thread, haveAttributes ? &attributes : nullptr,
                     readChunksOnThread, &work) == 0;
  pthread_sigmask(SIG_SETMASK, &kept, nullptr);
  if (haveAttributes) pthread_attr_destroy(&attributes);
  return started;
}

}  // namespace

ParallelRead readRawInParallel(std::uint8_t* pixels, std::size_t size,
                               std::int32_t bytesPerPixel,
                               std::size_t chunkBytes, std::FILE* file) {
  const int descriptor = fileno(file);
  struct stat status;
  if (descriptor < 0 || fstat(descriptor, &status) != 0 ||
      !S_ISREG(status.st_mode))
    return ParallelRead::notDone;
  const long start = std::ftell(file);
  if (start < 0 || availableProcessors() < 2) return ParallelRead::notDone;

  RawReadWork work{descriptor, static_cast<off_t>(start),
                   pixels,     size,
                   chunkBytes, bytesPerPixel,
                   {0},        {size},
                   {0}};
  pthread_t thread;
  if (!startThread(thread, work)) return ParallelRead::notDone;
  readChunks(work);
  pthread_join(thread, nullptr);

  // Nothing stays past the first place a read stopped, as in a read in
  // order: a chunk beyond it holds data only if an earlier read failed or
  // the file grew meanwhile.
  const std::size_t end = work.fileEnd.load();
  const std::size_t kept = wholePixelsCovering(end, bytesPerPixel, size);
  if (work.furthest.load() > kept)
    std::memset(pixels + kept, 0, work.furthest.load() - kept);
  std::fseek(file, start + static_cast<long>(end), SEEK_SET);
  return end == size ? ParallelRead::complete : ParallelRead::cutShort;
}
#else
ParallelRead readRawInParallel(std::uint8_t*, std::size_t, std::int32_t,
                               std::size_t, std::FILE*) {
  return ParallelRead::notDone;
}
#endif

}  // namespace tgaload_detail
