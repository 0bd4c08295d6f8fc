// A decode from a pipe, a file whose size is not known: the buffer grows
// with the data that arrives, and the record ends as a decode from memory
// ends. The pipe opens by its name under /proc: Linux only.

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "decode_fixtures.h"
#include "decode_results.h"
#include "tgaload/tgaload.h"

namespace {

// Decodes `bytes`, or their first `length` bytes, from a pipe that a thread
// of its own fills: a file whose size is not known, so the buffer grows
// with the data that arrives.
DecodeResult decodeFromPipe(const Bytes& bytes, std::size_t length,
                            LoadFlags flags,
                            const TargaDecodeOptions& options) {
  int ends[2];
  if (pipe(ends) != 0) {
    ADD_FAILURE() << "no pipe";
    return {};
  }
  std::thread writer([&] {
    // A decode that stops reading makes the write fail instead of ending the
    // process.
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
    for (std::size_t at = 0; at < length;) {
      const ssize_t wrote = write(ends[1], bytes.data() + at, length - at);
      if (wrote <= 0) break;
      at += static_cast<std::size_t>(wrote);
    }
    close(ends[1]);
  });
  DecodeResult result = decodeFromFile(
      "/proc/self/fd/" + std::to_string(ends[0]), flags, options);
  close(ends[0]);
  writer.join();
  return result;
}

TEST(DecodePipe, APipeGivesWhatMemoryGives) {
  // 300 x 200 pixels: more than the first step of a growing buffer, before
  // and after expansion.
  for (const DecodeFixture& f : decodeFixtures(300, 200)) {
    SCOPED_TRACE(f.name);
    const DecodeResult fromMemory =
        decodeFromMemory(f.bytes, f.flags, f.options);
    ASSERT_EQ(fromMemory.status, TargaStatus::ok);
    EXPECT_EQ(differenceBetween(
                  decodeFromPipe(f.bytes, f.bytes.size(), f.flags, f.options),
                  fromMemory),
              "");
    const DecodeResult cut =
        decodeFromPipe(f.bytes, f.bytes.size() - 1, f.flags, f.options);
    EXPECT_EQ(cut.status, TargaStatus::pixelDataEndsEarly);
    EXPECT_EQ(cut.pixelsAfter, PixelsAfter::null);
  }
}

}  // namespace
