// Streams that are not plain files, read through loadTargaImage and
// decodeTargaFile as a program would hand them over: a FIFO whose writer
// pauses while signals without SA_RESTART cut the loader's wait for a writer
// and its reads short; run-length images from a writer that keeps its end open;
// a load cancelled while its failure line waits for a full standard output; a
// file that reports a size of 0 yet holds data; pipes, valid and hostile (a
// header claiming gigabytes that never come); the descriptor a load holds while
// it waits; and the public readers on an interrupted pipe.

#include <GL/gl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <pthread.h>
#include <stdio_ext.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "address_space_cap.h"
#include "fixture_files.h"
#include "gl_context.h"
#include "proc_file.h"
#include "process_resources.h"
#include "sample_images.h"
#include "stream_feeder.h"
#include "tgaload/tgaload.h"

// Under AddressSanitizer a refused allocation returns null, as malloc does,
// instead of ending the process.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1";
}

namespace {

// The rasterizer threads that Mesa starts with the context each reserve a
// 64 MiB malloc arena at their first allocation, at moments of their own;
// with one arena for the whole process the address space holds still while
// a load runs under a cap on it.
const int oneArena = mallopt(M_ARENA_MAX, 1);

// Each blocking call is interrupted this many times before it may go on.
constexpr int interruptions = 3;

// Runs `load` on this thread while `feed` runs on another, told about this
// one; the feeder learns when the load has returned, so that it never waits
// for a reader that gave up.
void loadWhileFeeding(const std::function<void()>& load,
                      const std::function<void(const Reader&)>& feed) {
  Reader reader;
  readerOnThisThread(reader);
  std::thread feeder([&] { feed(reader); });
  load();
  reader.done.store(true);
  feeder.join();
}

TEST(HostileStreams,
     SignalsWhileAFifoWaitsForAWriterAndIsReadDoNotCutALoadShort) {
  const SavedHandler saved = installInterruptingHandler();
  struct Case {
    SampleImage sample;
    std::vector<std::size_t> pauses;  // where the writer stops for a while
  };
  const SampleImage withId = rawSample(64, 48, 24, 40);
  const SampleImage runLength = runLengthSample(64, 48, 32);
  const SampleImage mapped = colourMappedSample(64, 48);
  // Inside the header, the ID field, the colour map and the pixels.
  const Case cases[] = {
      {withId, {10, 18 + 20, 18 + 40 + 3000}},
      {runLength, {10, 18 + 2000}},
      {mapped, {10, 18 + 300, 18 + 768 + 1000}},
  };
  int index = 0;
  for (const Case& c : cases) {
    for (const EntryPoint entry : entryPointsFor(c.sample)) {
      SCOPED_TRACE(c.sample.name + " through " + entryPointName(entry));
      const std::string path =
          makeFifo("interrupted" + std::to_string(index++) + ".tga");
      ASSERT_FALSE(path.empty());
      const int before = interruptionsHandled();
      bool waitInterrupted = false;
      bool fed = false;
      LoadOutcome outcome{};
      loadWhileFeeding(
          [&] { outcome = loadThrough(entry, path, sampleOptions(c.sample)); },
          [&](const Reader& reader) {
            // The FIFO opens at once and the load waits for a writer in
            // poll: interrupt the wait before there is one.
            waitInterrupted =
                interruptBlockedCall(reader, SYS_poll, interruptions);
            const int fd = openFifoForWriting(path, reader);
            fed = fd >= 0 && feedWithInterruptions(fd, c.sample.file, c.pauses,
                                                   interruptions, reader);
          });
      EXPECT_TRUE(waitInterrupted);
      EXPECT_TRUE(fed);
      EXPECT_EQ(interruptionsHandled() - before,
                interruptions * static_cast<int>(1 + c.pauses.size()));
      expectLoadedWhole(outcome, c.sample);
      unlink(path.c_str());
    }
  }
  restoreHandler(saved);
}

TEST(HostileStreams, AFifoWaitsForAWriterAndEndsWhenItLeavesWithoutWriting) {
  // The FIFO opens before it has a writer, where a read would find the end
  // of the data at once: the load must wait for a writer, as a blocking open
  // would, and end once one has come and gone without a byte.
  const struct {
    const char* name;
    std::function<TargaStatus(const std::string&)> call;
  } calls[] = {
      {"decodeTargaFile",
       [](const std::string& path) {
         TargaImage image{};
         return decodeTargaFile(path.c_str(), image, 0);
       }},
      {"inspectTargaFile",
       [](const std::string& path) {
         TargaFileInfo info{};
         return inspectTargaFile(path.c_str(), info);
       }},
  };
  int index = 0;
  for (const auto& c : calls) {
    SCOPED_TRACE(c.name);
    const std::string path =
        makeFifo("no writer" + std::to_string(index++) + ".tga");
    ASSERT_FALSE(path.empty());
    bool waited = false;
    TargaStatus status = TargaStatus::ok;
    loadWhileFeeding([&] { status = c.call(path); },
                     [&](const Reader& reader) {
                       waited = waitUntilBlockedIn(reader, SYS_poll);
                       const int fd = openFifoForWriting(path, reader);
                       if (fd >= 0) close(fd);
                     });
    EXPECT_TRUE(waited) << "returned before a writer came";
    EXPECT_EQ(status, TargaStatus::headerTooShort);
    unlink(path.c_str());
  }
}

TEST(HostileStreams, RunLengthImagesFromAStreamEndWithTheirLastPacket) {
  // A producer sends two run-length images one after the other and keeps its
  // end open, as one waiting for a reply does. Each load must return once its
  // image has arrived, without waiting for more, and leave the next image in
  // the stream: a FIFO opened by name for each load, and a pipe read as
  // /dev/stdin.
  const SampleImage first = runLengthSample(64, 48, 24);
  const SampleImage second = runLengthSample(40, 30, 32);
  const Bytes both = concat({first.file, second.file});
  int index = 0;
  for (const bool fifo : {true, false}) {
    for (const EntryPoint entry : entryPointsFor(first)) {
      SCOPED_TRACE(std::string(fifo ? "a FIFO" : "/dev/stdin") + " through " +
                   entryPointName(entry));
      Pipe pipe{-1, -1};
      int savedInput = -1;
      std::string path = "/dev/stdin";
      if (fifo) {
        path = makeFifo("two" + std::to_string(index++) + ".tga");
        ASSERT_FALSE(path.empty());
      } else {
        pipe = openPipe();
        ASSERT_GE(pipe.readEnd, 0);
        savedInput = dup(STDIN_FILENO);
        ASSERT_EQ(dup2(pipe.readEnd, STDIN_FILENO), STDIN_FILENO);
      }
      std::atomic<bool> waited{false};
      LoadOutcome outcomes[2] = {};
      loadWhileFeeding(
          [&] {
            outcomes[0] = loadThrough(entry, path);
            // Had the first load waited, the writer has gone, and a second
            // open of the FIFO would wait for ever.
            if (!waited.load()) outcomes[1] = loadThrough(entry, path);
          },
          [&](const Reader& reader) {
            ignoreBrokenPipes();
            const int fd =
                fifo ? openFifoForWriting(path, reader) : pipe.writeEnd;
            if (fd < 0) return;
            if (writeRange(fd, both, 0, both.size()))
              waited.store(waitsForMore(reader, fd));
            close(fd);
          });
      EXPECT_FALSE(waited.load()) << "a load waited for bytes after its image";
      expectLoadedWhole(outcomes[0], first);
      expectLoadedWhole(outcomes[1], second);
      if (fifo) {
        unlink(path.c_str());
      } else {
        dup2(savedInput, STDIN_FILENO);
        close(savedInput);
        close(pipe.readEnd);
      }
    }
  }
}

TEST(HostileStreams, AFileThatReportsNoSizeYetHoldsDataLoadsWhole) {
  for (const SampleImage& sample :
       {rawSample(64, 40, 24), runLengthSample(64, 40, 32)}) {
    const ProcFile file = procFileHolding(sample.file);
    ASSERT_FALSE(file.path.empty()) << "cannot spawn /bin/cat";
    struct stat status {};
    ASSERT_EQ(stat(file.path.c_str(), &status), 0);
    // What makes the file odd: regular, size 0, yet the image is in it.
    ASSERT_TRUE(S_ISREG(status.st_mode));
    ASSERT_EQ(status.st_size, 0);
    for (const EntryPoint entry : entryPointsFor(sample)) {
      SCOPED_TRACE(sample.name + " through " + entryPointName(entry));
      expectLoadedWhole(loadThrough(entry, file.path), sample);
    }
    endProcFile(file);
  }
}

TEST(HostileStreams, APipeWhoseHeaderClaimsGigabytesIsRefusedWithoutThem) {
  // 32767 x 16384 pixels of 4 bytes: 2 GiB, within the record's limits. A
  // stream has no size to check before allocating: the buffer may run
  // ahead of the data by a small factor, never to what the header claims.
  constexpr rlim_t headroom = 64 << 20;
  constexpr std::uint16_t width = 32767;
  constexpr std::uint16_t height = 16384;
  Bytes runs;
  for (int i = 0; i < 1000; ++i) runs.insert(runs.end(), {0xFF, 1, 2, 3, 4});
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"the header alone", tgaBytes(tgaImage(2, width, height, 32, {}))},
      {"raw, 4 KiB of pixels",
       tgaBytes(tgaImage(2, width, height, 32, Bytes(4096, 0x77)))},
      {"run-length, 1000 runs of 128 pixels",
       tgaBytes(tgaImage(10, width, height, 32, runs))},
  };
  for (const auto& c : cases) {
    for (const EntryPoint entry :
         {EntryPoint::loadTargaImage, EntryPoint::decodeTargaFile}) {
      SCOPED_TRACE(std::string(c.name) + " through " + entryPointName(entry));
      const int readEnd = pipeHolding(c.file);
      ASSERT_GE(readEnd, 0);
      LoadOutcome outcome{};
      ASSERT_TRUE(underAddressSpaceCap(headroom, [&] {
        outcome = loadThrough(entry, descriptorPath(readEnd));
      }));
      close(readEnd);
      EXPECT_FALSE(outcome.loaded);
      EXPECT_EQ(outcome.refusal, "Pixel data ends early");
    }
  }
}

TEST(HostileStreams, ValidImagesFromAPipeLoadWhole) {
  // Each several times the first allocation for a stream, so the buffer
  // grows many times over, and larger than the pipe: the writer waits for
  // the loader as it goes.
  for (const SampleImage& sample :
       {rawSample(1024, 1024, 24), runLengthSample(512, 512, 32),
        colourMappedSample(1024, 1024)}) {
    for (const EntryPoint entry : entryPointsFor(sample)) {
      SCOPED_TRACE(sample.name + " through " + entryPointName(entry));
      const Pipe pipe = openPipe();
      ASSERT_GE(pipe.readEnd, 0);
      std::thread writer([&] {
        ignoreBrokenPipes();
        writeRange(pipe.writeEnd, sample.file, 0, sample.file.size());
        close(pipe.writeEnd);
      });
      const LoadOutcome outcome = loadThrough(
          entry, descriptorPath(pipe.readEnd), sampleOptions(sample));
      // With no reader left, a writer the load did not drain fails at once.
      close(pipe.readEnd);
      writer.join();
      expectLoadedWhole(outcome, sample);
    }
  }
}

// The descriptors of this process that name `path`, other than `except`.
std::vector<int> descriptorsNaming(const std::string& path, int except) {
  std::vector<int> found;
  std::error_code error;
  const std::filesystem::path wanted = std::filesystem::canonical(path, error);
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/self/fd", error)) {
    const int fd = std::stoi(entry.path().filename().string());
    std::error_code unreadable;
    if (fd != except &&
        std::filesystem::read_symlink(entry.path(), unreadable) == wanted)
      found.push_back(fd);
  }
  return found;
}

TEST(HostileStreams, TheDescriptorALoadHoldsIsClosedOnExec) {
  // A program that another thread starts while the load waits must not
  // inherit the descriptor.
  const SampleImage sample = rawSample(8, 8, 24);
  int index = 0;
  for (const EntryPoint entry : entryPointsFor(sample)) {
    SCOPED_TRACE(entryPointName(entry));
    const std::string path =
        makeFifo("held" + std::to_string(index++) + ".tga");
    ASSERT_FALSE(path.empty());
    std::vector<int> held;
    std::vector<int> closedOnExec;
    LoadOutcome outcome{};
    loadWhileFeeding([&] { outcome = loadThrough(entry, path); },
                     [&](const Reader& reader) {
                       ignoreBrokenPipes();
                       const int fd = openFifoForWriting(path, reader);
                       if (fd < 0) return;
                       // Waiting for the first bytes, in poll.
                       if (waitUntilBlockedIn(reader, SYS_poll)) {
                         held = descriptorsNaming(path, fd);
                         for (const int h : held) {
                           if (fcntl(h, F_GETFD) & FD_CLOEXEC)
                             closedOnExec.push_back(h);
                         }
                       }
                       writeRange(fd, sample.file, 0, sample.file.size());
                       close(fd);
                     });
    EXPECT_EQ(held.size(), 1u) << "descriptors naming the FIFO";
    EXPECT_EQ(closedOnExec, held);
    expectLoadedWhole(outcome, sample);
    unlink(path.c_str());
  }
}

// A load on a thread of its own, with a context of its own, that waits to
// be told to start and may be cancelled on the way.
struct CancellableLoad {
  std::function<void()> warmUp;  // before the go: what may allocate once
  std::function<void()> load;
  Reader reader;
  std::atomic<bool> ready{false};
  std::atomic<bool> go{false};
};

void* runCancellableLoad(void* argument) {
  auto& job = *static_cast<CancellableLoad*>(argument);
  readerOnThisThread(job.reader);
  if (makeThreadGlContextCurrent()) job.warmUp();
  job.ready.store(true);
  while (!job.go.load()) sched_yield();
  job.load();
  job.reader.done.store(true);
  releaseThreadGlContext();
  return nullptr;
}

TEST(HostileStreams, ALoadCancelledWhilePrintingItsLineHoldsNoBuffer) {
  // An image that decodes whole but that no texture can hold (32767 rows):
  // the upload is refused, and its line goes to a standard output whose
  // pipe is full and never read. Cancelled there, the load must have
  // released the 128 KiB it decoded.
  const std::string path = writeFixture(
      "too-tall.tga", tgaBytes(tgaImage(2, 1, 32767, 32, Bytes(32767 * 4, 7))));
  const std::string small =
      writeFixture("small.tga", tgaBytes(tgaImage(2, 1, 1, 32, {1, 2, 3, 4})));
  ASSERT_FALSE(path.empty());
  ASSERT_FALSE(small.empty());
  constexpr std::size_t heapSlack = 16 * 1024;
  const struct {
    const char* name;
    std::function<void(const std::string&)> load;
  } cases[] = {
      {"loadTargaTexture",
       [](const std::string& file) {
         TargaImage image{};
         loadTargaTexture(file.c_str(), image, LOAD_NO_MIPMAPS);
         releaseTargaPixels(image);
       }},
      {"createTargaTexture",
       [](const std::string& file) {
         createTargaTexture(file.c_str(), LOAD_NO_MIPMAPS);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Pipe output = openPipe();
    ASSERT_GE(output.readEnd, 0);
    fcntl(output.writeEnd, F_SETFL, O_NONBLOCK);
    const Bytes filler(4096, '.');
    while (write(output.writeEnd, filler.data(), filler.size()) > 0) {
    }
    fcntl(output.writeEnd, F_SETFL, 0);

    CancellableLoad job;
    job.reader.done.store(false);
    job.warmUp = [&] { c.load(small); };
    job.load = [&] { c.load(path); };
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, nullptr, runCancellableLoad, &job), 0);
    while (!job.ready.load()) sched_yield();

    std::fflush(stdout);
    const int savedOutput = dup(STDOUT_FILENO);
    const std::size_t heapBefore = heapInUse();
    dup2(output.writeEnd, STDOUT_FILENO);
    job.go.store(true);
    const bool blocked = waitUntilBlockedIn(job.reader, SYS_write);
    const int cancelled = pthread_cancel(thread);
    void* result = nullptr;
    const int joined = pthread_join(thread, &result);
    // What the cancelled line left in the stream's buffer goes too, and
    // standard output comes back before anything can fail.
    __fpurge(stdout);
    dup2(savedOutput, STDOUT_FILENO);
    close(savedOutput);
    const std::size_t heapAfter = heapInUse();
    close(output.readEnd);
    close(output.writeEnd);

    EXPECT_TRUE(blocked) << "the load was not found writing its line";
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(joined, 0);
    EXPECT_EQ(result, PTHREAD_CANCELED);
    EXPECT_LE(heapAfter, heapBefore + heapSlack)
        << heapAfter - heapBefore << " bytes more in use";
  }
}

TEST(HostileStreams, ThePublicReadersTakeUpInterruptedReads) {
  const SavedHandler saved = installInterruptingHandler();
  // The header, then packets read one at a time by decodeRlePacket, or all
  // of them by readTargaPixels; each pause leaves the reader waiting for
  // the next header byte, the next pixel byte or the next packet.
  const SampleImage sample = runLengthSample(16, 4, 24);
  const std::vector<std::size_t> pauses = {10, 18, 19, 21, 40};
  for (const bool packetByPacket : {true, false}) {
    SCOPED_TRACE(packetByPacket ? "decodeRlePacket" : "readTargaPixels");
    const Pipe pipe = openPipe();
    ASSERT_GE(pipe.readEnd, 0);
    std::FILE* stream = fdopen(pipe.readEnd, "rb");
    ASSERT_NE(stream, nullptr);
    TargaImage image{};
    bool header = false;
    bool pixels = false;
    bool fed = false;
    loadWhileFeeding(
        [&] {
          header = readTargaHeader(stream, image);
          if (!header) return;
          if (!packetByPacket) {
            pixels = readTargaPixels(image, stream);
            return;
          }
          image.pixels = allocateZeroed(image);
          std::int32_t position = 0;
          pixels = true;
          while (pixels && position < image.imageSize)
            pixels = decodeRlePacket(position, image, stream);
        },
        [&](const Reader& reader) {
          fed = feedWithInterruptions(pipe.writeEnd, sample.file, pauses,
                                      interruptions, reader);
        });
    EXPECT_TRUE(fed);
    EXPECT_TRUE(header);
    EXPECT_TRUE(pixels);
    if (image.pixels) {
      EXPECT_TRUE(Bytes(image.pixels, image.pixels + image.imageSize) ==
                  sample.pixels);
    }
    releaseTargaPixels(image);
    std::fclose(stream);
  }
  restoreHandler(saved);
}

}  // namespace
