// A decode from a pipe, a file whose size is not known: the buffer grows
// with the data that arrives, and the record ends as a decode from memory
// ends. On Linux a pipe opened by its name under /proc; on Windows a named
// pipe.

#include <gtest/gtest.h>

#include "decode_fixtures.h"
#include "decode_results.h"
#include "pipe_decode.h"
#include "tgaload/tgaload.h"

namespace {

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
