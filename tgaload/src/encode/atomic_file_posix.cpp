// The atomic file on POSIX systems: open(O_CREAT | O_EXCL | O_CLOEXEC),
// write, fsync, rename, fsync of the folder. Cancellation is held off but
// for the writes and the file's fsync.

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "encode/atomic_file.h"

namespace tgaload_detail {
namespace {

constexpr char temporaryPrefix[] = ".tgaload-";
constexpr int randomCharacters = 6;
constexpr int creationAttempts = 100;
constexpr mode_t permissionBits = 0777;

// Holds cancellation off for its scope, putting back the state it found
// (restoring is no cancellation point, so a destructor may hold it).
class CancellationHeld {
 public:
  CancellationHeld() {
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &state_);
  }
  ~CancellationHeld() {
    int held = 0;
    pthread_setcancelstate(state_, &held);
  }
  CancellationHeld(const CancellationHeld&) = delete;
  CancellationHeld& operator=(const CancellationHeld&) = delete;

 private:
  int state_ = 0;
};

// A well-mixed 64-bit value from a seed.
std::uint64_t mix(std::uint64_t value) {
  value += 0x9E3779B97F4A7C15u;
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9u;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBu;
  return value ^ (value >> 31);
}

// Six characters that differ between processes, threads (by the address of
// their record) and attempts.
void fillRandomName(char* at, const AtomicFile& file, int attempt) {
  static constexpr char alphabet[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::uint64_t value = mix(static_cast<std::uint64_t>(now.tv_nsec) ^
                            static_cast<std::uint64_t>(now.tv_sec) << 30 ^
                            static_cast<std::uint64_t>(getpid()) << 40 ^
                            reinterpret_cast<std::uintptr_t>(&file) ^
                            static_cast<std::uint64_t>(attempt) << 20);
  for (int i = 0; i < randomCharacters; ++i) {
    at[i] = alphabet[value % (sizeof alphabet - 1)];
    value /= sizeof alphabet - 1;
  }
}

// The length of the folder part of `path` with its last slash: 0 for a
// bare name.
std::size_t folderLength(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? static_cast<std::size_t>(slash - path) + 1 : 0;
}

// The folder part of `path` and the temporary name, as a fresh string; the
// random characters are filled in later.
char* temporaryPathFor(const char* path) {
  const std::size_t folder = folderLength(path);
  const std::size_t length =
      folder + sizeof temporaryPrefix - 1 + randomCharacters;
  auto* temporary = static_cast<char*>(std::malloc(length + 1));
  if (!temporary) return nullptr;
  std::memcpy(temporary, path, folder);
  std::memcpy(temporary + folder, temporaryPrefix, sizeof temporaryPrefix - 1);
  std::memset(temporary + length - randomCharacters, 'X', randomCharacters);
  temporary[length] = '\0';
  return temporary;
}

bool createTemporary(AtomicFile& file) {
  char* name =
      file.temporaryPath + std::strlen(file.temporaryPath) - randomCharacters;
  for (int attempt = 0; attempt < creationAttempts; ++attempt) {
    fillRandomName(name, file, attempt);
    int descriptor = -1;
    do {
      descriptor = open(file.temporaryPath,
                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor >= 0) {
      file.descriptor = descriptor;
      file.created = true;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// Flushes the folder that holds the destination, so the rename is on disk
// too. Best effort: the destination is whole either way.
void flushFolder(const char* path) {
  const std::size_t length = folderLength(path);
  char* folder = static_cast<char*>(std::malloc(length + 2));
  if (!folder) return;
  std::memcpy(folder, path, length);
  folder[0] = length == 0 ? '.' : folder[0];
  folder[length == 0 ? 1 : length] = '\0';
  const int descriptor = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::free(folder);
  if (descriptor < 0) return;
  while (fsync(descriptor) != 0 && errno == EINTR) {
  }
  close(descriptor);
}

}  // namespace

bool beginAtomicFile(AtomicFile& file, const char* destination) {
  // A cancel that arrives while open creates the file is acted on once the
  // call has returned (glibc), losing the descriptor and the name; creating
  // a fresh name never waits on another process, so nothing is lost.
  const CancellationHeld held;
  file = {destination, nullptr, -1, false};
  if (!destination || destination[0] == '\0') return false;
  struct stat existing {};
  const bool exists = lstat(destination, &existing) == 0;
  if (!exists && errno != ENOENT) return false;
  const bool regular = exists && S_ISREG(existing.st_mode);
  if (exists && !regular && !S_ISLNK(existing.st_mode)) return false;

  file.temporaryPath = temporaryPathFor(destination);
  if (!file.temporaryPath || !createTemporary(file)) {
    discardAtomicFile(file);
    return false;
  }
  if (regular) {
    // The owner only where this process may give it (root, or its own
    // files); the permission bits always, without set-id bits.
    if (fchown(file.descriptor, existing.st_uid, existing.st_gid) != 0) {
    }
    if (fchmod(file.descriptor, existing.st_mode & permissionBits) != 0) {
      discardAtomicFile(file);
      return false;
    }
  }
  return true;
}

bool writeAtomicFile(AtomicFile& file, const void* bytes, std::size_t count) {
  const auto* at = static_cast<const std::uint8_t*>(bytes);
  while (count > 0) {
    const ssize_t done = write(file.descriptor, at, count);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    at += done;
    count -= static_cast<std::size_t>(done);
  }
  return true;
}

bool commitAtomicFile(AtomicFile& file) {
  int flushed = 0;
  do {
    flushed = fsync(file.descriptor);
  } while (flushed != 0 && errno == EINTR);
  // From the close on, the call runs to its end: a cancel acted on at the
  // close could leave the descriptor open, one at the folder's open lose
  // that descriptor, and any after the rename would end the thread with the
  // destination replaced though the call never returned. A cancel that came
  // meanwhile is acted on at the caller's next cancellation point.
  const CancellationHeld held;
  // After a close that reports EINTR the descriptor is gone (Linux), and
  // the data was already flushed.
  const int closed = close(file.descriptor);
  file.descriptor = -1;
  if (flushed != 0 || (closed != 0 && errno != EINTR) ||
      std::rename(file.temporaryPath, file.destination) != 0) {
    discardAtomicFile(file);
    return false;
  }
  file.created = false;
  std::free(file.temporaryPath);
  file.temporaryPath = nullptr;
  flushFolder(file.destination);
  return true;
}

void discardAtomicFile(AtomicFile& file) {
  // Run by an owner's destructor as a cancelled thread unwinds.
  const CancellationHeld held;
  if (file.descriptor >= 0) close(file.descriptor);
  file.descriptor = -1;
  if (file.created) unlink(file.temporaryPath);
  file.created = false;
  std::free(file.temporaryPath);
  file.temporaryPath = nullptr;
}

}  // namespace tgaload_detail
