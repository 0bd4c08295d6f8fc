// writeTargaFile cancelled with pthread_cancel at random moments: a thread
// writes two 4 MiB images in turn over the same file, raw or run-length,
// until it is cancelled. Three rounds in five cancel it within 30 us of its
// first call's start, about when it creates its temporary file; the others
// anywhere in its first two calls. Once the thread is gone the process must
// hold no more descriptors and no more heap than before it started, no
// temporary file may be left in the folder, and the destination must be one
// of the files, whole.

#include <gtest/gtest.h>
#include <malloc.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fixture_files.h"
#include "process_resources.h"
#include "tgaload/decode.h"
#include "written_images.h"

namespace {

namespace fs = std::filesystem;

// One arena for every thread, so that a block freed by the cancelled thread
// shows in the same figures as one it leaked.
const int oneArena = mallopt(M_ARENA_MAX, 1);

// More than a thread's own bookkeeping may leave behind, far less than the
// writer's 1 MiB buffer.
constexpr std::size_t heapSlack = 16 * 1024;

constexpr const WrittenFormat& rgba = *writtenFormatOf(TARGA_FORMAT_RGBA);

struct Writes {
  std::string path;
  const TargaImage* images[2];
  TargaWriteOptions options;
  std::atomic<bool> started{false};
};

// Writes until cancelled: the only cancellation points in the loop are
// writeTargaFile's own.
void* writeForever(void* argument) {
  auto& writes = *static_cast<Writes*>(argument);
  writes.started.store(true);
  for (int i = 0;; ++i)
    writeTargaFile(writes.path.c_str(), *writes.images[i % 2], writes.options);
  return nullptr;
}

bool temporaryFileIn(const std::string& folder) {
  for (const std::string& name : entriesOf(folder)) {
    if (name.rfind(".tgaload-", 0) == 0) return true;
  }
  return false;
}

TEST(CancelledWrite, LeavesNoDescriptorBufferOrTemporaryFileAndAWholeFile) {
  const std::string folder = freshFolder("cancelled_write");
  const std::string path = folder + "/image.tga";
  Bytes pixels[2] = {runPixels(1024, 1024, 4, 31),
                     runPixels(1024, 1024, 4, 32)};
  const TargaImage images[2] = {recordOf(rgba, 1024, 1024, pixels[0]),
                                recordOf(rgba, 1024, 1024, pixels[1])};

  // How long one write takes here, so that the cancels fall anywhere in
  // the first two.
  TargaWriteOptions options;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(writeTargaFile(path.c_str(), images[0], options), TargaStatus::ok);
  const auto oneWrite = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  // What the destination may hold after any round: either image, raw or
  // run-length.
  std::vector<Bytes> wholeFiles;
  for (const bool runLength : {true, false}) {
    TargaWriteOptions layout;
    layout.runLength = runLength;
    for (const TargaImage& image : images)
      wholeFiles.push_back(encodeToBytes(image, layout));
  }
  std::mt19937 random(2027);
  std::uniform_int_distribution<long> anywhere(0, 2 * oneWrite.count());
  std::uniform_int_distribution<long> atTheStart(0, 30);

  int caughtMidWrite = 0;
  for (int round = 0; round < 100; ++round) {
    options.runLength = round % 2 == 0;
    const bool early = round % 5 < 3;
    SCOPED_TRACE("round " + std::to_string(round) + ", " + describe(options) +
                 (early ? ", early" : ""));
    Writes writes{path, {&images[0], &images[1]}, options};
    const int descriptorsBefore = openDescriptors();
    const std::size_t heapBefore = heapInUse();
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, nullptr, writeForever, &writes), 0);
    while (!writes.started.load()) sched_yield();
    // Spinning, not sleeping: a sleep may overshoot by more than 30 us.
    const auto cancelAt = std::chrono::steady_clock::now() +
                          std::chrono::microseconds(early ? atTheStart(random)
                                                          : anywhere(random));
    while (std::chrono::steady_clock::now() < cancelAt) {
    }
    // Listing the folder takes long enough to move an early cancel.
    if (!early) caughtMidWrite += temporaryFileIn(folder);
    ASSERT_EQ(pthread_cancel(thread), 0);
    void* result = nullptr;
    ASSERT_EQ(pthread_join(thread, &result), 0);
    EXPECT_EQ(result, PTHREAD_CANCELED);

    EXPECT_EQ(openDescriptors(), descriptorsBefore);
    const std::size_t heapAfter = heapInUse();
    EXPECT_LE(heapAfter, heapBefore + heapSlack)
        << heapAfter - heapBefore << " bytes more in use";
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"image.tga"});
    const Bytes now = readFile(path);
    EXPECT_NE(std::find(wholeFiles.begin(), wholeFiles.end(), now),
              wholeFiles.end())
        << now.size() << " bytes, none of the files";
    // Start the next round clean whatever this one left.
    for (const std::string& name : entriesOf(folder)) {
      if (name != "image.tga") fs::remove(folder + "/" + name);
    }
  }
  // A cancel that came while a temporary file was there had one to remove.
  EXPECT_GT(caughtMidWrite, 0) << "no cancel came in the middle of a write";
}

}  // namespace
