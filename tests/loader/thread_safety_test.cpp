// The loader among threads: a load starts no thread and leaves signal
// dispositions as they were; loads on several threads at once, each in a
// context of its own, agree and share the compression probe safely (these
// run under ThreadSanitizer, label "threads"); and run-length decoding fits
// in the stack of a thread made small.

#include <GL/gl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fixture_files.h"
#include "gl_context.h"
#include "sample_images.h"
#include "texture_queries.h"
#include "tgaload/tgaload.h"

namespace {

std::atomic<bool> countingThreads{false};
std::atomic<int> threadsStarted{0};

using ThreadStart = void* (*)(void*);
using CreateThread = int (*)(pthread_t*, const pthread_attr_t*, ThreadStart,
                             void*);

}  // namespace

// A sanitizer's runtime catches pthread_create under this name (the plain
// name being a weak alias of it, which the definition below replaces).
extern "C" int __interceptor_pthread_create(pthread_t*, const pthread_attr_t*,
                                            ThreadStart, void*)
    __attribute__((weak));

// Every thread this process starts, the library's included, passes through
// here and is counted while countingThreads holds; then on to the
// sanitizer's interceptor where there is one, else to the C library.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr,
                              ThreadStart start, void* argument) noexcept {
  if (countingThreads.load()) threadsStarted.fetch_add(1);
  if (__interceptor_pthread_create)
    return __interceptor_pthread_create(thread, attr, start, argument);
  static const auto next =
      reinterpret_cast<CreateThread>(dlsym(RTLD_NEXT, "pthread_create"));
  return next(thread, attr, start, argument);
}

namespace {

// Signals a program may well have handlers or dispositions for.
constexpr int watchedSignals[] = {SIGHUP,  SIGINT,  SIGPIPE, SIGALRM,
                                  SIGTERM, SIGCHLD, SIGUSR1, SIGUSR2};

// The dispositions of the watched signals and the thread's signal mask, as
// text that two snapshots can be compared by.
std::string signalState() {
  std::string state;
  for (const int signal : watchedSignals) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    state +=
        std::to_string(signal) + ": handler " +
        std::to_string(reinterpret_cast<std::uintptr_t>(action.sa_handler)) +
        ", flags " + std::to_string(action.sa_flags) + ", mask ";
    for (int s = 1; s < NSIG; ++s) {
      if (sigismember(&action.sa_mask, s) == 1)
        state += std::to_string(s) + " ";
    }
    state += "\n";
  }
  sigset_t blocked;
  pthread_sigmask(SIG_SETMASK, nullptr, &blocked);
  state += "blocked: ";
  for (int s = 1; s < NSIG; ++s) {
    if (sigismember(&blocked, s) == 1) state += std::to_string(s) + " ";
  }
  return state;
}

TEST(Threads, ALargeRawLoadStartsNoThreadAndLeavesSignalsAlone) {
  // 10.5 MB of raw pixels from a regular file: the kind of load that was
  // once shared with a second thread.
  const SampleImage sample = rawSample(2048, 1708, 24);
  const std::string path = writeFixture("large.tga", sample.file);
  ASSERT_FALSE(path.empty());
  for (const EntryPoint entry : entryPointsFor(sample)) {
    SCOPED_TRACE(entryPointName(entry));
    const std::string before = signalState();
    threadsStarted.store(0);
    countingThreads.store(true);
    const LoadOutcome outcome = loadThrough(entry, path);
    countingThreads.store(false);
    EXPECT_EQ(threadsStarted.load(), 0) << "threads started by the load";
    EXPECT_EQ(signalState(), before);
    expectLoadedWhole(outcome, sample);
  }
}

// What each loading thread did, checked on the test's thread.
struct ThreadRecord {
  bool context = false;
  int loads = 0;
  int wrong = 0;  // loads that failed or whose texture differs
};

// Starts `count` threads that each make a context of their own, wait until
// all have one, run `work` and release the context.
std::vector<ThreadRecord> onThreadsWithContexts(
    int count, const std::function<void(int, ThreadRecord&)>& work) {
  std::vector<ThreadRecord> records(count);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i) {
    threads.emplace_back([&, i] {
      ThreadRecord& record = records[i];
      record.context = makeThreadGlContextCurrent();
      ready.fetch_add(1);
      while (ready.load() < count) std::this_thread::yield();
      if (record.context) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        work(i, record);
      }
      releaseThreadGlContext();
    });
  }
  for (std::thread& thread : threads) thread.join();
  return records;
}

struct Fixture {
  SampleImage sample;
  std::string path;
};

std::vector<Fixture> smallFixtures() {
  std::vector<Fixture> fixtures;
  int index = 0;
  for (const SampleImage& sample :
       {rawSample(32, 16, 24), runLengthSample(32, 16, 32),
        runLengthSample(16, 16, 24)}) {
    const std::string path =
        writeFixture("shared" + std::to_string(index++) + ".tga", sample.file);
    fixtures.push_back({sample, path});
  }
  return fixtures;
}

// Loads every fixture `rounds` times into a texture of this thread's
// context and reads it back.
void loadAndReadBack(const std::vector<Fixture>& fixtures, int rounds,
                     ThreadRecord& record) {
  for (int round = 0; round < rounds; ++round) {
    for (const Fixture& fixture : fixtures) {
      GLuint texture = 0;
      glGenTextures(1, &texture);
      glBindTexture(GL_TEXTURE_2D, texture);
      TargaImage image{};
      const int loaded = loadTargaTexture(fixture.path.c_str(), image,
                                          LOAD_NO_MIPMAPS | LOAD_FREE_PIXELS);
      ++record.loads;
      if (loaded != 1 ||
          readTexels(0, fixture.sample.format) != fixture.sample.pixels)
        ++record.wrong;
      glDeleteTextures(1, &texture);
    }
  }
}

constexpr int loadingThreads = 4;
constexpr int rounds = 10;

TEST(Threads, LoadsOnSeveralThreadsEachInItsOwnContextAgree) {
  ASSERT_TRUE(compressionSupported) << "needs a process of its own";
  const std::vector<Fixture> fixtures = smallFixtures();
  const std::vector<ThreadRecord> records =
      onThreadsWithContexts(loadingThreads, [&](int, ThreadRecord& record) {
        loadAndReadBack(fixtures, rounds, record);
      });
  for (int i = 0; i < loadingThreads; ++i) {
    SCOPED_TRACE("thread " + std::to_string(i));
    EXPECT_TRUE(records[i].context);
    EXPECT_EQ(records[i].loads, rounds * static_cast<int>(fixtures.size()));
    EXPECT_EQ(records[i].wrong, 0);
  }
  // Every context offers the compression entry points (Mesa does).
  EXPECT_TRUE(compressionSupported);
}

// The probe's lookup for the second test: a thread that marks itself finds
// no entry point, as in a context without texture compression.
thread_local bool contextLacksCompression = false;

GlProc lookupUnlessLacking(const char* name) {
  return contextLacksCompression ? nullptr : lookupGlProc(name);
}

TEST(Threads, OneContextWithoutCompressionClearsTheFlagForEveryThread) {
  ASSERT_TRUE(compressionSupported) << "needs a process of its own";
  const std::vector<Fixture> fixtures = smallFixtures();
  setGlProcLookup(lookupUnlessLacking);
  // The others go on probing contexts that offer both entry points, before
  // and after the one that lacks them: none may set the flag back.
  const std::vector<ThreadRecord> records =
      onThreadsWithContexts(loadingThreads, [&](int i, ThreadRecord& record) {
        contextLacksCompression = i == 0;
        loadAndReadBack(fixtures, rounds, record);
      });
  for (int i = 0; i < loadingThreads; ++i) {
    SCOPED_TRACE("thread " + std::to_string(i));
    EXPECT_TRUE(records[i].context);
    EXPECT_EQ(records[i].wrong, 0);
  }
  EXPECT_FALSE(compressionSupported);
  setGlProcLookup(nullptr);
  const std::vector<ThreadRecord> later = onThreadsWithContexts(
      2,
      [&](int, ThreadRecord& record) { loadAndReadBack(fixtures, 1, record); });
  for (const ThreadRecord& record : later) EXPECT_EQ(record.wrong, 0);
  EXPECT_FALSE(compressionSupported) << "set back by a later probe";
}

// Runs `work` on a thread whose stack is `stackBytes`, above a guard of
// 64 KiB, so that an overflow lands in the guard and ends the process
// instead of writing over whatever lies below. A sanitizer's runtime
// enlarges small thread stacks, so only a build without one shows an
// overflow.
void onSmallStack(std::size_t stackBytes, const std::function<void()>& work) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
  ASSERT_EQ(pthread_attr_setguardsize(&attributes, 64 * 1024), 0);
  pthread_t thread;
  const auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run,
                           const_cast<std::function<void()>*>(&work)),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

TEST(Threads, RunLengthDecodingFitsInASmallThreadStack) {
  constexpr std::size_t stackBytes = 40 * 1024;
  for (const SampleImage& sample :
       {runLengthSample(256, 64, 24), runLengthSample(256, 64, 32)}) {
    SCOPED_TRACE(sample.name);
    const std::string path = writeFixture("small-stack.tga", sample.file);
    ASSERT_FALSE(path.empty());
    // What each reader gave; compared here, on a stack of ordinary size.
    Bytes fromFile;
    Bytes fromMemory;
    Bytes fromStream;
    Bytes packetByPacket;
    onSmallStack(stackBytes, [&] {
      TargaImage image{};
      if (decodeTargaFile(path.c_str(), image, 0) == TargaStatus::ok)
        fromFile.assign(image.pixels, image.pixels + image.imageSize);
      releaseTargaPixels(image);
      if (decodeTargaMemory(sample.file.data(), sample.file.size(), image, 0) ==
          TargaStatus::ok)
        fromMemory.assign(image.pixels, image.pixels + image.imageSize);
      releaseTargaPixels(image);

      std::FILE* stream = std::fopen(path.c_str(), "rb");
      if (stream && readTargaHeader(stream, image) &&
          readTargaPixels(image, stream))
        fromStream.assign(image.pixels, image.pixels + image.imageSize);
      releaseTargaPixels(image);
      if (stream) std::rewind(stream);
      if (stream && readTargaHeader(stream, image)) {
        image.pixels = allocateZeroed(image);
        std::int32_t position = 0;
        while (position < image.imageSize &&
               decodeRlePacket(position, image, stream)) {
        }
        if (position == image.imageSize)
          packetByPacket.assign(image.pixels, image.pixels + image.imageSize);
      }
      releaseTargaPixels(image);
      if (stream) std::fclose(stream);
    });
    EXPECT_TRUE(fromFile == sample.pixels) << "decodeTargaFile";
    EXPECT_TRUE(fromMemory == sample.pixels) << "decodeTargaMemory";
    EXPECT_TRUE(fromStream == sample.pixels) << "readTargaPixels";
    EXPECT_TRUE(packetByPacket == sample.pixels) << "decodeRlePacket";
  }
}

}  // namespace
