// Loads cancelled with pthread_cancel while they wait: a thread blocked
// reading a FIFO whose writer stalls three quarters of the way through the
// image, or blocked opening one that has no writer yet. Once the thread is
// gone, the process must hold no more descriptors and no more heap than
// before it started. No OpenGL context, so no driver thread allocates
// behind the test's back.

#include <gtest/gtest.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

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
    const SampleImage* sample;  // null: cancelled in the open
    std::function<void(const std::string&)> run;
  } cases[] = {
      {"decodeTargaFile, raw", &raw, decode(raw)},
      {"decodeTargaFile, run-length", &runLength, decode(runLength)},
      {"decodeTargaFile, colour-mapped and expanded", &mapped, decode(mapped)},
      {"readTargaPixels, raw", &raw, readStream},
      {"readTargaPixels, run-length", &runLength, readStream},
      {"decodeTargaFile, in the open", nullptr, decode(raw)},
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
      waiting = waitUntilBlockedIn(load.reader, SYS_openat);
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

}  // namespace
