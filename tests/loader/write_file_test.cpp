// writeTargaFile against the real file system: what it writes is what
// encodeTargaMemory gives; permission bits of new and replaced files; and
// every failure (a missing folder, a folder or a FIFO at the path, a
// read-only folder, the file-size limit, a full disk) returns writeFailed
// with the destination as it was and no temporary file left. A process
// killed at random moments mid-write leaves the old file or the new one,
// whole. Each case that changes process state (limits, signals, user, mount
// namespace) runs in a child process of its own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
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
constexpr int childSkipped = 77;
constexpr int childFailed = 1;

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

// A failure to provoke: `prepare` makes the folder's state, `write` calls
// writeTargaFile in a child and returns its exit status.
struct FailureCase {
  const char* name;
  // Returns the path to write to; may create an old file there.
  std::string (*prepare)(const std::string& folder);
  // Run in the child before the write; returns false to skip the case.
  bool (*setUp)(const std::string& folder);
};

std::string oldFile(const std::string& folder) {
  const std::string path = folder + "/old.tga";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return path;
  std::fputs("the old file", file);
  std::fclose(file);
  return path;
}

bool nothingToSetUp(const std::string&) { return true; }

// As root, permission bits do not stop a write: the child becomes nobody.
bool asAnotherUser(const std::string&) {
  if (geteuid() != 0) return true;
  return setgid(65534) == 0 && setuid(65534) == 0;
}

bool withAFileSizeLimit(const std::string&) {
  // Without this the limit's signal ends the process instead of failing
  // the write.
  signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{4096, 4096};
  return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// A 64 KiB file system over the folder, in a mount namespace of the child's
// own (a user namespace too where that is what it takes), with the old file
// copied onto it.
bool onAFullDisk(const std::string& folder) {
  if (unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
    return false;
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tgaload-full", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
    return false;
  oldFile(folder);
  return true;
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
    {"a full disk", oldFile, onAFullDisk},
    {"an empty path", [](const std::string&) { return std::string(); },
     nothingToSetUp},
};

TEST(WriteFile, FailuresLeaveTheDestinationAsItWasAndNoTemporaryFile) {
  // 256 x 256 random-ish pixels: 256 KiB, past the limit and the disk.
  const OwnedImage owned = ownedImage(256, 256, 12);
  int index = 0;
  for (const FailureCase& c : failureCases) {
    SCOPED_TRACE(c.name);
    const std::string folder = freshFolder("failure" + std::to_string(index++));
    chmod(fs::path(folder).parent_path().c_str(), 0755);
    const std::string path = c.prepare(folder);
    const Bytes before = snapshot(path);
    const std::vector<std::string> entries = entriesOf(folder);
    const int status = inChild([&] {
      if (!c.setUp(folder)) return childSkipped;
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
    if (status == childSkipped) {
      ADD_FAILURE() << "could not set up: " << c.name;
      continue;
    }
    EXPECT_NE(status, childFailed + 1) << "not writeFailed";
    EXPECT_NE(status, childFailed + 2) << "the destination changed";
    EXPECT_NE(status, childFailed + 3) << "a file was left in the folder";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(snapshot(path), before);
    EXPECT_EQ(entriesOf(folder), entries);
  }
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
    if (sigaction(SIGALRM, &action, nullptr) != 0) return childSkipped;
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
