// The loader among threads: loads on several threads at once, each in a
// context of its own, agree and share the compression probe safely (these
// run under ThreadSanitizer, label "threads"). What a load must not do to
// the process's threads and signals, and decoding on a small stack, are
// tested in load_side_effects_test.cpp.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <atomic>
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

}  // namespace
