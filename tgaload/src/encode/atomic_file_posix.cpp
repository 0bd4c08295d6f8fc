// The atomic file on POSIX systems: the destination's folder opened once,
// then, relative to it, openat(O_CREAT | O_EXCL | O_CLOEXEC), fchown and
// fchmod, write, fsync, renameat, fsync of the folder. Cancellation is held
// off but for the writes and the file's fsync.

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
constexpr mode_t groupBits = 0070;
constexpr mode_t otherBits = 0007;
// A replaced file's temporary file is created for its owner alone, and
// opened up only once it has the replaced file's owner and group; a new one
// has its final bits (0666 less the umask) from the start.
constexpr mode_t ownerOnly = 0600;
constexpr mode_t newFileBits = 0666;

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

// Opens the folder part of `path` ("." for a bare name), close-on-exec. A
// folder the process may write to but not list is opened as a path only,
// which serves the calls relative to it but not its flush.
int openFolder(const char* path) {
  const std::size_t length = folderLength(path);
  char* folder = static_cast<char*>(std::malloc(length + 2));
  if (!folder) return -1;
  std::memcpy(folder, path, length);
  folder[0] = length == 0 ? '.' : folder[0];
  folder[length == 0 ? 1 : length] = '\0';
  int descriptor = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0 && errno == EACCES)
    descriptor = open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
  std::free(folder);
  return descriptor;
}

// The temporary file's name, relative to the folder, as a fresh string;
// the random characters are filled in later.
char* temporaryName() {
  constexpr std::size_t length = sizeof temporaryPrefix - 1 + randomCharacters;
  auto* name = static_cast<char*>(std::malloc(length + 1));
  if (!name) return nullptr;
  std::memcpy(name, temporaryPrefix, sizeof temporaryPrefix - 1);
  std::memset(name + length - randomCharacters, 'X', randomCharacters);
  name[length] = '\0';
  return name;
}

// Creates the temporary file with `mode` (less the umask).
bool createTemporary(AtomicFile& file, mode_t mode) {
  char* name =
      file.temporaryPath + std::strlen(file.temporaryPath) - randomCharacters;
  for (int attempt = 0; attempt < creationAttempts; ++attempt) {
    fillRandomName(name, file, attempt);
    int descriptor = -1;
    do {
      descriptor = openat(file.folder, file.temporaryPath,
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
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

// fchown, for a call whose refusal leaves the file as it was: what was
// kept is read back afterwards.
bool giveOwner(int descriptor, uid_t user, gid_t group) {
  return fchown(descriptor, user, group) == 0;
}

// Gives the empty temporary file the replaced file's owner and group, each
// as far as the process may (a member of the file's group who is not its
// owner keeps the group), then its permission bits. A group that could not
// be kept is given the bits of others, not those of the group it stands
// for. The bits come last: until then the file is its owner's alone,
// whoever that has become, and a later fchown could clear bits.
bool takeOwnerAndBits(int descriptor, const struct stat& replaced) {
  constexpr auto unchangedUser = static_cast<uid_t>(-1);
  constexpr auto unchangedGroup = static_cast<gid_t>(-1);
  if (!giveOwner(descriptor, replaced.st_uid, replaced.st_gid)) {
    giveOwner(descriptor, unchangedUser, replaced.st_gid);   // the group alone
    giveOwner(descriptor, replaced.st_uid, unchangedGroup);  // the owner alone
  }
  struct stat now {};
  if (fstat(descriptor, &now) != 0) return false;
  mode_t bits = replaced.st_mode & permissionBits;
  if (now.st_gid != replaced.st_gid)
    bits = (bits & ~groupBits) | (bits & otherBits) << 3;
  return fchmod(descriptor, bits) == 0;
}

}  // namespace

bool beginAtomicFile(AtomicFile& file, const char* destination) {
  // A cancel that arrives while open creates the file is acted on once the
  // call has returned (glibc), losing the descriptor and the name; creating
  // a fresh name never waits on another process, so nothing is lost.
  const CancellationHeld held;
  file = {destination, nullptr, -1, false, -1};
  if (!destination || destination[0] == '\0') return false;
  // Every name from here on is relative to the folder, so a destination of
  // any length the system takes can be written.
  const char* name = destination + folderLength(destination);
  if (name[0] == '\0') return false;
  file.folder = openFolder(destination);
  struct stat existing {};
  const bool exists = file.folder >= 0 && fstatat(file.folder, name, &existing,
                                                  AT_SYMLINK_NOFOLLOW) == 0;
  const bool missing = file.folder >= 0 && !exists && errno == ENOENT;
  const bool regular = exists && S_ISREG(existing.st_mode);
  file.temporaryPath = temporaryName();
  if (!(missing || regular || (exists && S_ISLNK(existing.st_mode))) ||
      !file.temporaryPath ||
      !createTemporary(file, regular ? ownerOnly : newFileBits) ||
      (regular && !takeOwnerAndBits(file.descriptor, existing))) {
    discardAtomicFile(file);
    return false;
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
  // close could leave the descriptor open, and any after the rename would
  // end the thread with the destination replaced though the call never
  // returned. A cancel that came
  // meanwhile is acted on at the caller's next cancellation point.
  const CancellationHeld held;
  // After a close that reports EINTR the descriptor is gone (Linux), and
  // the data was already flushed.
  const int closed = close(file.descriptor);
  file.descriptor = -1;
  if (flushed != 0 || (closed != 0 && errno != EINTR) ||
      renameat(file.folder, file.temporaryPath, file.folder,
               file.destination + folderLength(file.destination)) != 0) {
    discardAtomicFile(file);
    return false;
  }
  file.created = false;
  // The folder's flush puts the rename on disk too. Best effort: the
  // destination is whole either way (and a folder opened as a path only
  // cannot be flushed).
  while (fsync(file.folder) != 0 && errno == EINTR) {
  }
  discardAtomicFile(file);
  return true;
}

void discardAtomicFile(AtomicFile& file) {
  // Run by an owner's destructor as a cancelled thread unwinds.
  const CancellationHeld held;
  if (file.descriptor >= 0) close(file.descriptor);
  file.descriptor = -1;
  if (file.created) unlinkat(file.folder, file.temporaryPath, 0);
  file.created = false;
  if (file.folder >= 0) close(file.folder);
  file.folder = -1;
  std::free(file.temporaryPath);
  file.temporaryPath = nullptr;
}

}  // namespace tgaload_detail
