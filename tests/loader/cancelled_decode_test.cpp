// Loads cancelled with pthread_cancel while they wait: a thread blocked
// reading a FIFO whose writer stalls three quarters of the way through the
// image, or waiting for a writer of one that has none yet. Once the thread
// is gone, the process must hold no more descriptors and no more heap than
// before it started. And decodes and inspections of a small file cancelled
// at random moments, the open among them, which must lose no descriptor.
// No OpenGL context, so no driver thread allocates behind the test's back.

#include <gtest/gtest.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>

#include "fixture_files.h"
#include "process_resources.h"
#include "sample_images.h"
#include "stream_feeder.h"
#include "tgaload/decode.h"

namespace {

// One arena for every thread, so that a block freed by the cancelled thread
// shows in the same figures as one it leaked.
const int oneArena = mallopt(M_ARENA_MAX, 1);

// More than a thread's own bookkeeping may leave behind, less than the
// smallest block a read holds (the run-length reader's block is 36 KiB).
constexpr std::size_t heapSlack = 16 * 1024;

struct Load {
  std::function<void(const std::string&)> run;
  std::string path;
  Reader reader;
  std::atomic<bool> started{false};
};

void* runLoad(void* argument) {
  auto& load = *static_cast<Load*>(argument);
  readerOnThisThread(load.reader);
  load.started.store(true);
  load.run(load.path);
  load.reader.done.store(true);
  return nullptr;
}

void decodeFile(const std::string& path, const TargaDecodeOptions& options) {
  TargaImage image{};
  decodeTargaFile(path.c_str(), image, 0, options);
  releaseTargaPixels(image);
}

void readStream(const std::string& path) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(
      std::fopen(path.c_str(), "rb"), std::fclose);
  if (!stream) return;
  TargaImage image{};
  if (readTargaHeader(stream.get(), image))
    readTargaPixels(image, stream.get());
  releaseTargaPixels(image);
}

TEST(CancelledDecode, ACancelledLoadReleasesItsDescriptorAndEveryBuffer) {
  const SampleImage raw = rawSample(1024, 1024, 32);  // 4 MiB of pixels
  const SampleImage runLength = runLengthSample(1024, 1024, 32);
  const SampleImage mapped = colourMappedSample(1024, 1024);
  const auto decode = [](const SampleImage& sample) {
    const TargaDecodeOptions options = sampleOptions(sample);
    return [options](const std::string& path) { decodeFile(path, options); };
  };
  const struct {
    std::string name;
    const SampleImage* sample;  // null: cancelled before a writer comes
    std::function<void(const std::string&)> run;
  } cases[] = {
      {"decodeTargaFile, raw", &raw, decode(raw)},
      {"decodeTargaFile, run-length", &runLength, decode(runLength)},
      {"decodeTargaFile, colour-mapped and expanded", &mapped, decode(mapped)},
      {"readTargaPixels, raw", &raw, readStream},
      {"readTargaPixels, run-length", &runLength, readStream},
      {"decodeTargaFile, waiting for a writer", nullptr, decode(raw)},
      {"inspectTargaFile, waiting for a writer", nullptr,
       [](const std::string& path) {
         TargaFileInfo info{};
         inspectTargaFile(path.c_str(), info);
       }},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path =
        makeFifo("cancelled" + std::to_string(index++) + ".tga");
    ASSERT_FALSE(path.empty());
    Load load;
    load.run = c.run;
    load.path = path;
    load.reader.done.store(false);

    const int descriptorsBefore = openDescriptors();
    const std::size_t heapBefore = heapInUse();
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, nullptr, runLoad, &load), 0);
    while (!load.started.load()) sched_yield();

    int writer = -1;
    bool waiting = false;
    if (c.sample) {
      writer = openFifoForWriting(path, load.reader);
      const Bytes& file = c.sample->file;
      ignoreBrokenPipes();
      waiting = writer >= 0 &&
                writeRange(writer, file, 0, file.size() * 3 / 4) &&
                waitsForMore(load.reader, writer);
    } else {
      // The FIFO opens at once; the wait for its writer is in poll.
      waiting = waitUntilBlockedIn(load.reader, SYS_poll);
    }
    EXPECT_TRUE(waiting) << "the load was not found waiting";
    ASSERT_EQ(pthread_cancel(thread), 0);
    void* result = nullptr;
    ASSERT_EQ(pthread_join(thread, &result), 0);
    EXPECT_EQ(result, PTHREAD_CANCELED);
    if (writer >= 0) close(writer);
    unlink(path.c_str());

    EXPECT_EQ(openDescriptors(), descriptorsBefore);
    const std::size_t heapAfter = heapInUse();
    EXPECT_LE(heapAfter, heapBefore + heapSlack)
        << heapAfter - heapBefore << " bytes more in use";
  }
}

// Decodes or inspects the file at `path` over and over, until cancelled.
struct Repeated {
  const char* name;
  void (*once)(const char* path);
};

void* repeat(void* argument) {
  const auto& [call, path] =
      *static_cast<std::pair<Repeated, std::string>*>(argument);
  for (;;) call.once(path.c_str());
  return nullptr;
}

TEST(CancelledDecode, CancelsAtRandomMomentsLoseNoDescriptor) {
  // 30 bytes: the header and 2 x 2 pixels of 24 bits. A call this short
  // spends much of its time opening and closing the file, where a cancel
  // must not leave the descriptor without an owner.
  const std::string path =
      writeFixture("small.tga", tgaBytes(tgaImage(2, 2, 2, 24, Bytes(12, 7))));
  ASSERT_FALSE(path.empty());
  const Repeated calls[] = {
      {"decodeTargaFile",
       [](const char* file) {
         TargaImage image{};
         decodeTargaFile(file, image, 0);
         releaseTargaPixels(image);
       }},
      {"inspectTargaFile",
       [](const char* file) {
         TargaFileInfo info{};
         inspectTargaFile(file, info);
       }},
  };
  constexpr int rounds = 1000;
  std::mt19937 random(1);
  std::uniform_int_distribution<int> delay(0, 300);  // microseconds
  for (const Repeated& call : calls) {
    SCOPED_TRACE(call.name);
    std::pair<Repeated, std::string> argument{call, path};
    const int descriptorsBefore = openDescriptors();
    for (int round = 0; round < rounds; ++round) {
      pthread_t thread;
      ASSERT_EQ(pthread_create(&thread, nullptr, repeat, &argument), 0);
      std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
      ASSERT_EQ(pthread_cancel(thread), 0);
      ASSERT_EQ(pthread_join(thread, nullptr), 0);
    }
    EXPECT_EQ(openDescriptors() - descriptorsBefore, 0)
        << "descriptors lost in " << rounds << " cancels";
  }
}

}  // namespace
