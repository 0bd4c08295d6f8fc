// writeTargaFile against the real file system: what it writes is what
// encodeTargaMemory gives; permission bits, owner and group of new and
// replaced files; a temporary file no one the old file shut out can open;
// a path one byte short of PATH_MAX; and every failure (a missing folder, a
// folder or a FIFO at the path, a read-only folder, the file-size limit, a
// full disk) returns writeFailed with the destination as it was and no
// temporary file left. A process killed at random moments mid-write leaves
// the old file or the new one, whole. Each case that changes process state
// (limits, signals, user, scheduling, mount namespace) runs in a child
// process of its own.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fixture_files.h"
#include "tgaload/tgaload.h"
#include "written_images.h"

namespace {

namespace fs = std::filesystem;

constexpr const WrittenFormat& rgba = *writtenFormatOf(TARGA_FORMAT_RGBA);

// Exit codes of the children.
constexpr int childFailed = 1;

constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;

mode_t modeOf(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// What is at `path`: a regular file's bytes, or for anything else one byte
// of its type (a FIFO is not opened: that would wait for a writer).
Bytes snapshot(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return {};
  if (S_ISREG(status.st_mode)) return readFile(path);
  return Bytes{static_cast<std::uint8_t>((status.st_mode & S_IFMT) >> 12)};
}

// Runs `body` in a child process and returns its exit status (-1 when it
// did not exit normally).
int inChild(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// As root, becomes nobody, a member of `groups` alone besides nogroup;
// nothing for another user.
bool becomeNobody(const std::vector<gid_t>& groups = {}) {
  if (geteuid() != 0) return true;
  return setgroups(groups.size(), groups.data()) == 0 && setgid(nogroup) == 0 &&
         setuid(nobody) == 0;
}

// Makes the fixture folder's parent searchable by every user.
void openToEveryone(const std::string& folder) {
  chmod(fs::path(folder).parent_path().c_str(), 0755);
  chmod(folder.c_str(), 0755);
}

// A record that owns its pixels.
struct OwnedImage {
  Bytes pixels;
  TargaImage image;
};

OwnedImage ownedImage(int width, int height, std::uint32_t seed) {
  OwnedImage owned{runPixels(width, height, 4, seed), {}};
  owned.image = recordOf(rgba, width, height, owned.pixels);
  return owned;
}

TEST(WriteFile, WritesWhatEncodeTargaMemoryGivesAndReplacesTheOldFile) {
  const std::string folder = freshFolder("same_bytes");
  const std::string path = folder + "/image.tga";
  // 1100 rows of 2048 pixels: several times the writer's 1 MiB buffer.
  for (const Shape shape : {Shape{13, 7}, Shape{2048, 1100}, Shape{1, 1}}) {
    const OwnedImage owned = ownedImage(shape.width, shape.height, 5);
    for (const bool runLength : {true, false}) {
      SCOPED_TRACE(std::to_string(shape.width) + "x" +
                   std::to_string(shape.height) +
                   (runLength ? ", run-length" : ", raw"));
      TargaWriteOptions options;
      options.runLength = runLength;
      ASSERT_EQ(writeTargaFile(path.c_str(), owned.image, options),
                TargaStatus::ok);
      EXPECT_EQ(readFile(path), encodeToBytes(owned.image, options));
      EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"image.tga"});
    }
  }
}

TEST(WriteFile, ABareNameIsWrittenInTheWorkingDirectory) {
  const std::string folder = freshFolder("bare_name");
  const OwnedImage owned = ownedImage(5, 3, 8);
  EXPECT_EQ(inChild([&] {
              if (chdir(folder.c_str()) != 0) return childFailed;
              return writeTargaFile("bare.tga", owned.image) == TargaStatus::ok
                         ? 0
                         : childFailed;
            }),
            0);
  EXPECT_EQ(readFile(folder + "/bare.tga"), encodeToBytes(owned.image, {}));
  EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"bare.tga"});
}

TEST(WriteFile, NewFilesGetTheUmasksBitsAndReplacedFilesKeepTheirOwn) {
  const std::string folder = freshFolder("modes");
  const OwnedImage owned = ownedImage(5, 3, 9);
  const std::string fresh = folder + "/new.tga";
  const std::string kept = folder + "/kept.tga";
  const std::string setId = folder + "/set_id.tga";
  ASSERT_FALSE(writeFixture("modes/kept.tga", Bytes{1, 2, 3}).empty());
  ASSERT_FALSE(writeFixture("modes/set_id.tga", Bytes{1, 2, 3}).empty());
  ASSERT_EQ(chmod(kept.c_str(), 0604), 0);
  ASSERT_EQ(chmod(setId.c_str(), 04751), 0);
  EXPECT_EQ(
      inChild([&] {
        umask(027);
        for (const std::string& path : {fresh, kept, setId}) {
          if (writeTargaFile(path.c_str(), owned.image) != TargaStatus::ok)
            return childFailed;
        }
        return 0;
      }),
      0);
  EXPECT_EQ(modeOf(fresh), 0640u) << "0666 less the umask 027";
  EXPECT_EQ(modeOf(kept), 0604u);
  EXPECT_EQ(modeOf(setId), 0751u) << "set-id bits are not carried over";
  EXPECT_EQ(readFile(kept), encodeToBytes(owned.image, {}));
}

TEST(WriteFile, AReplacedFileKeepsItsOwnerWhereTheProcessMayGiveIt) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  const std::string folder = freshFolder("owner");
  const std::string path = folder + "/owned.tga";
  ASSERT_FALSE(writeFixture("owner/owned.tga", Bytes{1, 2, 3}).empty());
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  const OwnedImage owned = ownedImage(5, 3, 10);
  ASSERT_EQ(writeTargaFile(path.c_str(), owned.image), TargaStatus::ok);
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 65534u);
  EXPECT_EQ(status.st_gid, 65534u);
  EXPECT_EQ(readFile(path), encodeToBytes(owned.image, {}));
}

TEST(WriteFile, AGroupMemberWhoIsNotTheOwnerKeepsTheGroup) {
  if (geteuid() != 0)
    GTEST_SKIP() << "only root can make a member of a file's group who is "
                    "not its owner";
  // A group of no one's, for the test alone.
  constexpr gid_t group = 42420;
  struct Case {
    const char* who;
    bool member;
    mode_t before;
    gid_t groupAfter;
    mode_t after;
  };
  // Whoever cannot keep the group gives the new one what others had.
  const Case cases[] = {
      {"a member", true, 0660, group, 0660},
      {"a member, with others' bits", true, 0644, group, 0644},
      {"not a member", false, 0660, nogroup, 0600},
      {"not a member, with others' bits", false, 0664, nogroup, 0644},
  };
  const std::string folder = freshFolder("group");
  openToEveryone(folder);
  // Anyone may replace a file here (no sticky bit).
  ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  const OwnedImage owned = ownedImage(5, 3, 14);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    const std::string path = folder + "/shared.tga";
    ASSERT_FALSE(writeFixture("group/shared.tga", Bytes{1, 2, 3}).empty());
    ASSERT_EQ(chown(path.c_str(), 0, group), 0);
    ASSERT_EQ(chmod(path.c_str(), c.before), 0);
    ASSERT_EQ(inChild([&] {
                if (!becomeNobody(c.member ? std::vector<gid_t>{group}
                                           : std::vector<gid_t>{}))
                  return childFailed;
                return writeTargaFile(path.c_str(), owned.image) ==
                               TargaStatus::ok
                           ? 0
                           : childFailed;
              }),
              0);
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, nobody) << "only root may give a file away";
    EXPECT_EQ(status.st_gid, c.groupAfter);
    EXPECT_EQ(status.st_mode & 07777, c.after);
    EXPECT_EQ(readFile(path), encodeToBytes(owned.image, {}));
  }
}

// The first processor this process may run on, or -1.
int firstProcessor() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return -1;
  for (int processor = 0; processor < CPU_SETSIZE; ++processor) {
    if (CPU_ISSET(processor, &set)) return processor;
  }
  return -1;
}

void runOnlyOn(int processor) {
  if (processor < 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(processor, &set);
  sched_setaffinity(0, sizeof set, &set);
}

// What the watcher below found: temporary files it opened while their bits
// let others in, and the bytes it read through them once the writes were
// done.
struct Watched {
  long opened;
  long bytesRead;
};

// Watches `folder` until `done` becomes readable, opening every temporary
// file as soon as it appears (as nobody, when root), and reports on
// `report`.
[[noreturn]] void watchFolder(const std::string& folder, int ready, int done,
                              int report) {
  const int watch = inotify_init1(IN_CLOEXEC);
  const int at = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (watch < 0 || at < 0 ||
      inotify_add_watch(watch, folder.c_str(), IN_CREATE) < 0 ||
      !becomeNobody())
    _exit(childFailed);
  if (write(ready, "r", 1) != 1) _exit(childFailed);
  std::vector<int> opened;
  for (;;) {
    pollfd waits[2] = {{watch, POLLIN, 0}, {done, POLLIN, 0}};
    if (poll(waits, 2, -1) < 0) continue;
    if (!(waits[0].revents & POLLIN)) break;
    alignas(inotify_event) char events[4096];
    const ssize_t got = read(watch, events, sizeof events);
    for (ssize_t offset = 0; offset < got;) {
      const auto* event =
          reinterpret_cast<const inotify_event*>(events + offset);
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->len == 0 || std::strncmp(event->name, ".tgaload-", 9) != 0)
        continue;
      const int descriptor = openat(at, event->name, O_RDONLY | O_CLOEXEC);
      if (descriptor < 0) continue;
      // The same user may open it whatever its bits: what counts is
      // whether they let others in.
      struct stat status {};
      if (fstat(descriptor, &status) == 0 && (status.st_mode & 077) != 0)
        opened.push_back(descriptor);
      else
        close(descriptor);
    }
  }
  Watched watched{static_cast<long>(opened.size()), 0};
  for (const int descriptor : opened) {
    char bytes[4096];
    ssize_t got = 0;
    while ((got = read(descriptor, bytes, sizeof bytes)) > 0)
      watched.bytesRead += got;
  }
  _exit(write(report, &watched, sizeof watched) == sizeof watched
            ? 0
            : childFailed);
}

TEST(WriteFile, NoOneTheReplacedFileShutOutCanOpenItsTemporaryFile) {
  const std::string folder = freshFolder("watched");
  openToEveryone(folder);
  const std::string path = folder + "/secret.tga";
  ASSERT_FALSE(writeFixture("watched/secret.tga", Bytes{1, 2, 3}).empty());
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  const OwnedImage owned = ownedImage(64, 64, 13);
  // The writer runs on the watcher's processor at the lowest priority, so
  // that the watcher, woken by the file's creation, runs before the writer
  // takes its next step.
  const int processor = firstProcessor();
  int ready[2], done[2], report[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  ASSERT_EQ(pipe(report), 0);
  const pid_t watcher = fork();
  if (watcher == 0) {
    runOnlyOn(processor);
    watchFolder(folder, ready[1], done[0], report[1]);
  }
  ASSERT_GT(watcher, 0);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  // Each round catches the old fault on its own; few, since a processor
  // another program keeps busy leaves the writer little time.
  constexpr int rounds = 20;
  EXPECT_EQ(
      inChild([&] {
        runOnlyOn(processor);
        const sched_param lowest{};
        sched_setscheduler(0, SCHED_IDLE, &lowest);
        // A umask that lets everyone read what it does not guard.
        umask(022);
        for (int round = 0; round < rounds; ++round) {
          if (writeTargaFile(path.c_str(), owned.image) != TargaStatus::ok)
            return childFailed;
        }
        return 0;
      }),
      0);
  ASSERT_EQ(write(done[1], "d", 1), 1);
  Watched watched{-1, -1};
  EXPECT_EQ(read(report[0], &watched, sizeof watched),
            static_cast<ssize_t>(sizeof watched));
  int status = 0;
  EXPECT_EQ(waitpid(watcher, &status, 0), watcher);
  for (const int end :
       {ready[0], ready[1], done[0], done[1], report[0], report[1]})
    close(end);
  EXPECT_EQ(watched.opened, 0) << "of " << rounds << " temporary files";
  EXPECT_EQ(watched.bytesRead, 0) << "bytes of the new contents read";
  EXPECT_EQ(modeOf(path), 0600u);
  EXPECT_EQ(readFile(path), encodeToBytes(owned.image, {}));
}

TEST(WriteFile, ADestinationOneByteShortOfPathMaxIsWrittenAndReplaced) {
  const std::string folder = freshFolder("long_path");
  const std::string name = "image.tga";
  // Folders of 200 characters, each made relative to the one before, up to
  // a path of PATH_MAX - 1 bytes, the longest a call takes: the folder plus
  // a temporary name longer than `name` is past it.
  std::string deep = folder;
  int at = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(at, 0);
  std::size_t remaining = PATH_MAX - 1 - name.size() - 1 - deep.size();
  while (remaining > 0) {
    // The last one takes the rest; none may be left with a single byte.
    std::size_t length = remaining > 201 ? 200 : remaining - 1;
    if (remaining == 202) length = 100;
    const std::string part(length, 'd');
    ASSERT_EQ(mkdirat(at, part.c_str(), 0755), 0) << deep.size();
    const int next =
        openat(at, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(at);
    ASSERT_GE(next, 0);
    at = next;
    deep += "/" + part;
    remaining -= length + 1;
  }
  close(at);
  const std::string path = deep + "/" + name;
  ASSERT_EQ(path.size(), static_cast<std::size_t>(PATH_MAX - 1));
  for (const std::uint32_t seed : {15u, 16u}) {
    const OwnedImage owned = ownedImage(9, 4, seed);
    ASSERT_EQ(writeTargaFile(path.c_str(), owned.image), TargaStatus::ok);
    EXPECT_EQ(readFile(path), encodeToBytes(owned.image, {}));
    EXPECT_EQ(entriesOf(deep), std::vector<std::string>{name});
  }
}

TEST(WriteFile, ASymbolicLinkAtThePathIsReplacedAndItsTargetLeftAlone) {
  const std::string folder = freshFolder("link");
  const std::string target = folder + "/target.tga";
  const std::string link = folder + "/link.tga";
  ASSERT_FALSE(writeFixture("link/target.tga", Bytes{1, 2, 3}).empty());
  ASSERT_EQ(symlink("target.tga", link.c_str()), 0);
  const OwnedImage owned = ownedImage(5, 3, 11);
  ASSERT_EQ(writeTargaFile(link.c_str(), owned.image), TargaStatus::ok);
  struct stat status {};
  ASSERT_EQ(lstat(link.c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(readFile(link), encodeToBytes(owned.image, {}));
  EXPECT_EQ(readFile(target), (Bytes{1, 2, 3}));
}

TEST(WriteFile, AFolderThatMayBeWrittenButNotListedIsWrittenTo) {
  const std::string folder = freshFolder("unlisted");
  openToEveryone(folder);
  const std::string path = folder + "/image.tga";
  ASSERT_FALSE(writeFixture("unlisted/image.tga", Bytes{1, 2, 3}).empty());
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0333), 0);
  const OwnedImage owned = ownedImage(5, 3, 18);
  EXPECT_EQ(inChild([&] {
              // As root, permission bits do not stop a listing.
              if (!becomeNobody()) return childFailed;
              return writeTargaFile(path.c_str(), owned.image) ==
                             TargaStatus::ok
                         ? 0
                         : childFailed;
            }),
            0);
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  EXPECT_EQ(readFile(path), encodeToBytes(owned.image, {}));
  EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"image.tga"});
}

TEST(WriteFile, AReplacedFilesOtherHardLinksKeepTheOldData) {
  const std::string folder = freshFolder("hard_link");
  const std::string path = folder + "/image.tga";
  const std::string other = folder + "/other.tga";
  ASSERT_FALSE(writeFixture("hard_link/image.tga", Bytes{1, 2, 3}).empty());
  ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
  const OwnedImage owned = ownedImage(5, 3, 17);
  ASSERT_EQ(writeTargaFile(path.c_str(), owned.image), TargaStatus::ok);
  EXPECT_EQ(readFile(path), encodeToBytes(owned.image, {}));
  EXPECT_EQ(readFile(other), (Bytes{1, 2, 3}));
}

// What a failure case's set-up in the child came to, as its exit status.
enum SetUp : int {
  setUpDone = 0,
  setUpFailed = 77,
  // Conditions the machine cannot provide: the case is skipped.
  noMountNamespace = 78,
  rootNotAMountPoint = 79,
};

// A failure to provoke: `prepare` makes the folder's state, `write` calls
// writeTargaFile in a child and returns its exit status.
struct FailureCase {
  const char* name;
  // Returns the path to write to; may create an old file there.
  std::string (*prepare)(const std::string& folder);
  // Run in the child before the write.
  SetUp (*setUp)(const std::string& folder);
};

std::string oldFile(const std::string& folder) {
  const std::string path = folder + "/old.tga";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return path;
  std::fputs("the old file", file);
  std::fclose(file);
  return path;
}

SetUp nothingToSetUp(const std::string&) { return setUpDone; }

// As root, permission bits do not stop a write: the child becomes nobody.
SetUp asAnotherUser(const std::string&) {
  return becomeNobody() ? setUpDone : setUpFailed;
}

SetUp withAFileSizeLimit(const std::string&) {
  // Without this the limit's signal ends the process instead of failing
  // the write.
  signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{4096, 4096};
  return setrlimit(RLIMIT_FSIZE, &limit) == 0 ? setUpDone : setUpFailed;
}

// A 64 KiB file system over the folder, in a mount namespace of the child's
// own (a user namespace too where that is what it takes), with the old file
// copied onto it. A machine that refuses both namespaces (a container
// without the right to make them) or whose / is no mount point (a chroot,
// where the new namespace's mounts cannot be kept from the machine's)
// cannot provide it; anything that fails once the namespace is there is a
// failure.
bool writeText(const char* path, const std::string& text) {
  std::FILE* file = std::fopen(path, "w");
  if (!file) return false;
  const bool written = std::fputs(text.c_str(), file) >= 0;
  return std::fclose(file) == 0 && written;
}

// In a user namespace of its own, a process with no map has no user it may
// create files as: it keeps its own user and group there.
bool keepOwnIdentity(uid_t user, gid_t group) {
  return writeText("/proc/self/setgroups", "deny") &&
         writeText("/proc/self/uid_map",
                   std::to_string(user) + " " + std::to_string(user) + " 1") &&
         writeText("/proc/self/gid_map",
                   std::to_string(group) + " " + std::to_string(group) + " 1");
}

SetUp onAFullDisk(const std::string& folder) {
  const uid_t user = getuid();
  const gid_t group = getgid();
  if (unshare(CLONE_NEWNS) != 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return noMountNamespace;
    if (!keepOwnIdentity(user, group)) return setUpFailed;
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return errno == EINVAL ? rootNotAMountPoint : setUpFailed;
  if (mount("tgaload-full", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
    return setUpFailed;
  oldFile(folder);
  return setUpDone;
}

const FailureCase failureCases[] = {
    {"a missing folder",
     [](const std::string& folder) { return folder + "/missing/new.tga"; },
     nothingToSetUp},
    {"a folder at the path",
     [](const std::string& folder) {
       fs::create_directory(folder + "/image.tga");
       return folder + "/image.tga";
     },
     nothingToSetUp},
    {"a FIFO at the path",
     [](const std::string& folder) {
       const std::string path = folder + "/fifo.tga";
       mkfifo(path.c_str(), 0666);
       return path;
     },
     nothingToSetUp},
    {"a read-only folder",
     [](const std::string& folder) {
       const std::string path = oldFile(folder);
       chmod(path.c_str(), 0666);
       chmod(folder.c_str(), 0555);
       return path;
     },
     asAnotherUser},
    {"the file-size limit", oldFile, withAFileSizeLimit},
    {"an empty path", [](const std::string&) { return std::string(); },
     nothingToSetUp},
};

const FailureCase fullDisk{"a full disk", oldFile, onAFullDisk};

// Provokes `c` in a fresh folder `name` and checks that the write failed
// with the destination as it was and nothing left beside it. Returns the
// child's exit status: the cases the machine cannot set up are left to the
// caller.
int provoke(const FailureCase& c, const std::string& name) {
  SCOPED_TRACE(c.name);
  // 256 x 256 random-ish pixels: 256 KiB, past the limit and the disk.
  const OwnedImage owned = ownedImage(256, 256, 12);
  const std::string folder = freshFolder(name);
  chmod(fs::path(folder).parent_path().c_str(), 0755);
  const std::string path = c.prepare(folder);
  const Bytes before = snapshot(path);
  const std::vector<std::string> entries = entriesOf(folder);
  const int status = inChild([&] {
    const SetUp setUp = c.setUp(folder);
    if (setUp != setUpDone) return static_cast<int>(setUp);
    TargaWriteOptions options;
    options.runLength = false;
    const TargaStatus written =
        writeTargaFile(path.c_str(), owned.image, options);
    if (written != TargaStatus::writeFailed) return childFailed + 1;
    // A full disk is seen from inside the child's namespace only.
    if (snapshot(path) != before) return childFailed + 2;
    return entriesOf(folder) == entries ? 0 : childFailed + 3;
  });
  chmod(folder.c_str(), 0755);
  if (status == noMountNamespace || status == rootNotAMountPoint) return status;
  if (status == setUpFailed) {
    ADD_FAILURE() << "could not set up: " << c.name;
    return status;
  }
  EXPECT_NE(status, childFailed + 1) << "not writeFailed";
  EXPECT_NE(status, childFailed + 2) << "the destination changed";
  EXPECT_NE(status, childFailed + 3) << "a file was left in the folder";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(snapshot(path), before);
  EXPECT_EQ(entriesOf(folder), entries);
  return status;
}

TEST(WriteFile, FailuresLeaveTheDestinationAsItWasAndNoTemporaryFile) {
  int index = 0;
  for (const FailureCase& c : failureCases)
    provoke(c, "failure" + std::to_string(index++));
}

TEST(WriteFile, AFullDiskFailsTheWriteAndLeavesTheDestinationAsItWas) {
  const int status = provoke(fullDisk, "full_disk");
  if (status == noMountNamespace)
    GTEST_SKIP() << "this machine refuses a mount namespace (unshare of "
                    "CLONE_NEWNS, alone or with CLONE_NEWUSER), so no tmpfs "
                    "of the test's own can be mounted";
  if (status == rootNotAMountPoint)
    GTEST_SKIP() << "/ is not a mount point here (a chroot), so a tmpfs "
                    "mounted in a namespace of the test's own could not be "
                    "kept from the machine's";
}

TEST(WriteFile, WritesInterruptedBySignalsAreTakenUpAgain) {
  const std::string folder = freshFolder("signals");
  const std::string path = folder + "/image.tga";
  const OwnedImage owned = ownedImage(2048, 1024, 4);
  const int status = inChild([&] {
    // A handler without SA_RESTART, every 50 microseconds.
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGALRM, &action, nullptr) != 0) return childFailed;
    const itimerval every{{0, 50}, {0, 50}};
    setitimer(ITIMER_REAL, &every, nullptr);
    for (int round = 0; round < 3; ++round) {
      TargaWriteOptions options;
      options.runLength = round % 2 == 0;
      if (writeTargaFile(path.c_str(), owned.image, options) !=
              TargaStatus::ok ||
          readFile(path) != encodeToBytes(owned.image, options))
        return childFailed;
    }
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"image.tga"});
}

TEST(WriteFile, AProcessKilledMidWriteLeavesTheOldFileOrTheNewOneWhole) {
  const std::string folder = freshFolder("killed");
  const std::string path = folder + "/image.tga";
  // 16 MiB each, raw: long enough to be caught in every phase.
  const OwnedImage first = ownedImage(2048, 2048, 21);
  const OwnedImage second = ownedImage(2048, 2048, 22);
  TargaWriteOptions options;
  options.runLength = false;
  const Bytes firstBytes = encodeToBytes(first.image, options);
  const Bytes secondBytes = encodeToBytes(second.image, options);
  ASSERT_NE(firstBytes, secondBytes);
  ASSERT_EQ(writeTargaFile(path.c_str(), first.image, options),
            TargaStatus::ok);

  std::mt19937 random(2024);
  int leftBehind = 0;
  for (int round = 0; round < 25; ++round) {
    const pid_t child = fork();
    if (child == 0) {
      for (int i = 0;; ++i) {
        const OwnedImage& image = i % 2 ? first : second;
        writeTargaFile(path.c_str(), image.image, options);
      }
    }
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(
        std::uniform_int_distribution<int>(0, 60000)(random)));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const Bytes now = readFile(path);
    EXPECT_TRUE(now == firstBytes || now == secondBytes)
        << "round " << round << ": " << now.size() << " bytes, neither file";
    for (const std::string& name : entriesOf(folder)) {
      if (name == "image.tga") continue;
      EXPECT_EQ(name.rfind(".tgaload-", 0), 0u) << name;
      fs::remove(folder + "/" + name);
      ++leftBehind;
    }
  }
  // Killed mid-write, a temporary file stays; the kills should catch some.
  EXPECT_GT(leftBehind, 0) << "no kill came in the middle of a write";
}

}  // namespace
