// Several threads writing at once: each encodes its own image into memory
// while others write files, and all of them replace the same destination
// over and over. Every encoding must be the one a thread alone gives, the
// destination must always hold one whole file of them, and no temporary
// file may be left. Run under ThreadSanitizer in the thread stage.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "fixture_files.h"
#include "tgaload/tgaload.h"
#include "written_images.h"

namespace {

constexpr int threads = 6;
constexpr int rounds = 20;

TEST(WriteThreads, ThreadsWritingTheSameFileLeaveOneWholeFileAndNoOther) {
  const std::string folder = freshFolder("threads");
  const std::string path = folder + "/shared.tga";
  const WrittenFormat& format = roundTripFormats()[1];  // RGBA
  std::vector<Bytes> pixels;
  std::vector<Bytes> expected;
  for (int t = 0; t < threads; ++t) {
    pixels.push_back(runPixels(257, 40 + t, 4, static_cast<std::uint32_t>(t)));
    expected.push_back(
        encodeToBytes(recordOf(format, 257, 40 + t, pixels.back()), {}));
  }

  std::atomic<int> failures{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      const TargaImage image = recordOf(format, 257, 40 + t, pixels[t]);
      Bytes buffer(encodeTargaBound(image));
      for (int round = 0; round < rounds; ++round) {
        std::size_t written = 0;
        if (encodeTargaMemory(image, buffer.data(), buffer.size(), written) !=
                TargaStatus::ok ||
            Bytes(buffer.begin(),
                  buffer.begin() + static_cast<long>(written)) != expected[t])
          ++failures;
        if (writeTargaFile(path.c_str(), image) != TargaStatus::ok) ++failures;
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(failures.load(), 0);
  const Bytes last = readFile(path);
  EXPECT_NE(std::find(expected.begin(), expected.end(), last), expected.end())
      << "the destination holds none of the files whole";
  EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"shared.tga"});
}

}  // namespace
