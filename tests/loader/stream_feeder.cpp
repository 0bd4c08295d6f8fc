#include "stream_feeder.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

#include "fixture_files.h"

namespace {

constexpr int interruptingSignal = SIGUSR1;

// How long a feeder waits for the reader to reach a state before it gives
// up: far beyond what a loaded machine needs, short of hanging the test.
constexpr auto patience = std::chrono::seconds(60);
constexpr auto pollInterval = std::chrono::milliseconds(1);

std::atomic<int> handled{0};

void countInterruption(int) { handled.fetch_add(1); }

// Polls `ready` until it holds; false when the reader is done first or
// patience runs out.
template <typename Condition>
bool pollUntil(const Reader& reader, Condition ready) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!ready()) {
    if (reader.done.load() || std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(pollInterval);
  }
  return true;
}

// The system call the thread is blocked in, -1 when it is running or
// blocked outside one.
long blockedSyscall(pid_t tid) {
  std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  if (!(file >> number)) return -1;  // "running"
  return number;
}

// Bytes written to the pipe or FIFO `fd` and not yet read.
int unreadBytes(int fd) {
  int unread = 0;
  return ioctl(fd, FIONREAD, &unread) == 0 ? unread : -1;
}

}  // namespace

void readerOnThisThread(Reader& reader) {
  reader.thread = pthread_self();
  reader.tid = static_cast<pid_t>(syscall(SYS_gettid));
  reader.done.store(false);
}

SavedHandler installInterruptingHandler() {
  SavedHandler saved{};
  struct sigaction action {};
  action.sa_handler = countInterruption;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking call fails with EINTR
  sigaction(interruptingSignal, &action, &saved.previous);
  return saved;
}

void restoreHandler(const SavedHandler& saved) {
  sigaction(interruptingSignal, &saved.previous, nullptr);
}

bool waitUntilBlockedIn(const Reader& reader, long number) {
  return pollUntil(reader,
                   [&] { return blockedSyscall(reader.tid) == number; });
}

bool waitUntilDone(const Reader& reader) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!reader.done.load()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(pollInterval);
  }
  return true;
}

bool waitsForMore(const Reader& reader, int fd) {
  return pollUntil(reader, [&] {
    return blockedSyscall(reader.tid) == SYS_read && unreadBytes(fd) == 0;
  });
}

bool interruptBlockedCall(const Reader& reader, long number, int times) {
  for (int i = 0; i < times; ++i) {
    if (!waitUntilBlockedIn(reader, number)) return false;
    const int before = handled.load();
    if (pthread_kill(reader.thread, interruptingSignal) != 0) return false;
    // The handler runs on the reader's thread whatever it does next, so
    // this wait ends even when the reader gives up.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (handled.load() == before) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(pollInterval);
    }
  }
  return true;
}

int interruptionsHandled() { return handled.load(); }

std::string makeFifo(const std::string& name) {
  const std::string path = fixturePath(name);
  return mkfifo(path.c_str(), 0600) == 0 ? path : std::string();
}

int openFifoForWriting(const std::string& path, const Reader& reader) {
  int fd = -1;
  // Without O_NONBLOCK the open would wait for a reader for ever, where a
  // reader gave up; with it, it fails until one has the FIFO open.
  pollUntil(reader, [&] {
    fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return fd >= 0 || errno != ENXIO;
  });
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

Pipe openPipe(std::size_t capacity) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return {-1, -1};
  if (capacity > 0) fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(capacity));
  return {ends[0], ends[1]};
}

int pipeHolding(const Bytes& bytes) {
  const Pipe ends = openPipe(bytes.size());
  if (ends.readEnd < 0) return -1;
  ignoreBrokenPipes();
  const bool written = writeRange(ends.writeEnd, bytes, 0, bytes.size());
  close(ends.writeEnd);
  if (!written) {
    close(ends.readEnd);
    return -1;
  }
  return ends.readEnd;
}

std::string descriptorPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

bool writeRange(int fd, const Bytes& bytes, std::size_t from, std::size_t to) {
  while (from < to) {
    const ssize_t wrote = write(fd, bytes.data() + from, to - from);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    from += static_cast<std::size_t>(wrote);
  }
  return true;
}

void ignoreBrokenPipes() {
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
}

bool feedWithInterruptions(int fd, const Bytes& bytes,
                           const std::vector<std::size_t>& pauses,
                           int interruptions, const Reader& reader) {
  ignoreBrokenPipes();
  bool ok = true;
  std::size_t from = 0;
  for (const std::size_t pause : pauses) {
    ok = writeRange(fd, bytes, from, pause) && ok;
    from = pause;
    // The reader has taken all there is and waits for more: each signal
    // now arrives in a read that has nothing to return.
    ok = ok && pollUntil(reader, [&] { return unreadBytes(fd) == 0; }) &&
         interruptBlockedCall(reader, SYS_read, interruptions);
  }
  ok = writeRange(fd, bytes, from, bytes.size()) && ok;
  close(fd);
  return ok;
}
