// What a load does to the process beyond its record: it starts no thread
// and leaves signal dispositions as they were; and run-length decoding fits
// in the stack of a thread made small. POSIX threads and signals: Linux
// only. These run under ThreadSanitizer too (label "threads").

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
#include <vector>

#include "fixture_files.h"
#include "sample_images.h"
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
