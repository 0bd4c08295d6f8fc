// Eight threads decoding at once, each into records of its own: every kind
// of image and option, from files and from memory, several threads reading
// the same bytes at the same moment, small images and ones larger than the
// readers' chunks. Every result must be the one a single thread gets. Run
// under ThreadSanitizer too. No OpenGL context.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "decode_fixtures.h"
#include "decode_results.h"
#include "fixture_files.h"
#include "tgaload/tgaload.h"

namespace {

constexpr int threadCount = 8;
constexpr int rounds = 3;

struct Subject {
  DecodeFixture fixture;
  std::string path;
  DecodeResult expected;  // decoded on one thread, before the others start
};

std::vector<Subject> subjects() {
  std::vector<DecodeFixture> fixtures = decodeFixtures(61, 37);
  // 640 x 480 x 4 bytes is more than one chunk of the raw reader and more
  // than one conversion span of the run-length reader.
  const std::vector<DecodeFixture> large = decodeFixtures(640, 480);
  fixtures.push_back(large[0]);
  fixtures.push_back(large[2]);
  fixtures.push_back(large[3]);
  fixtures.push_back(large[9]);
  std::vector<Subject> out;
  int index = 0;
  for (DecodeFixture& f : fixtures) {
    Subject s{
        f, writeFixture("shared" + std::to_string(index++) + ".tga", f.bytes),
        decodeFromMemory(f.bytes, f.flags, f.options)};
    EXPECT_EQ(s.expected.status, TargaStatus::ok) << f.name;
    out.push_back(std::move(s));
  }
  return out;
}

// What one thread saw: how many decodes differed from the single-thread
// result, and the first difference.
struct ThreadReport {
  int decodes = 0;
  int mismatches = 0;
  std::string first;
};

TEST(ConcurrentDecode, EightThreadsGetWhatOneThreadGets) {
  const std::vector<Subject> all = subjects();
  ASSERT_FALSE(HasFailure());
  std::vector<ThreadReport> reports(threadCount);
  std::atomic<int> waiting{threadCount};

  const auto work = [&](int t) {
    ThreadReport& report = reports[t];
    // Start together, so that the decodes overlap.
    waiting.fetch_sub(1);
    while (waiting.load() > 0) std::this_thread::yield();
    const int n = static_cast<int>(all.size());
    for (int round = 0; round < rounds; ++round) {
      for (int i = 0; i < n; ++i) {
        // Each pair of threads starts at another subject, so that the two
        // read the same bytes at about the same time. Even threads decode
        // from memory only: opening and closing files orders threads for
        // ThreadSanitizer (a descriptor closed by one thread and opened by
        // another), which would hide a race from it.
        const Subject& s = all[(t / 2 + i) % n];
        const DecodeFixture& f = s.fixture;
        const bool fromFile = t % 2 == 1 && (round + i) % 2 == 0;
        const DecodeResult got =
            fromFile ? decodeFromFile(s.path, f.flags, f.options)
                     : decodeFromMemory(f.bytes, f.flags, f.options);
        ++report.decodes;
        const std::string difference = differenceBetween(got, s.expected);
        if (!difference.empty() && report.mismatches++ == 0)
          report.first = f.name +
                         (fromFile ? ", from its file: " : ", from memory: ") +
                         difference;
      }
    }
  };

  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t) threads.emplace_back(work, t);
  for (std::thread& thread : threads) thread.join();

  for (int t = 0; t < threadCount; ++t) {
    SCOPED_TRACE("thread " + std::to_string(t));
    EXPECT_EQ(reports[t].decodes, rounds * static_cast<int>(all.size()));
    EXPECT_EQ(reports[t].mismatches, 0) << reports[t].first;
  }
}

}  // namespace
