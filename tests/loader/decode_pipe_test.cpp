// A decode from a pipe, a file whose size is not known: the buffer grows
// with the data that arrives, and the record ends as a decode from memory
// ends; what follows the pixel data is never read as a footer. On Linux a
// pipe opened by its name under /proc; on Windows a named pipe.

#include <gtest/gtest.h>

#include "decode_fixtures.h"
#include "decode_results.h"
#include "fixture_files.h"
#include "inspect_checks.h"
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

TEST(DecodePipe, APipeReadsNoFooterSoAlphaIsJudgedAsUndeclared) {
  // A stream shows no end, so the last 26 bytes before it cannot be told:
  // alphaAsDeclared finds no extension area on a pipe, and the alpha is
  // judged as in a file without one, while memory and a file honour it.
  const struct {
    const char* name;
    std::uint8_t alpha;           // every pixel's
    std::uint8_t attributesType;  // what the area declares
    std::uint8_t declared;        // the alpha decoded with the area
    std::uint8_t undeclared;      // and without
  } cases[] = {
      {"alpha all 0, declared straight", 0, 3, 0, 255},
      {"alpha 0x40, declared none", 0x40, 0, 255, 0x40},
  };
  for (const std::uint8_t imageType : {2, 10}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", type " + std::to_string(imageType));
      const Bytes image = alphaImageOf(imageType, c.alpha);
      const Bytes bytes = declaringAlpha(image, c.attributesType);
      const DecodeResult fromMemory =
          decodeFromMemory(bytes, 0, alphaAsDeclared());
      EXPECT_EQ(alphaOf(fromMemory), Bytes(6, c.declared));
      EXPECT_EQ(
          differenceBetween(decodeFromFile(writeFixture("declared.tga", bytes),
                                           0, alphaAsDeclared()),
                            fromMemory),
          "");
      const DecodeResult piped =
          decodeFromPipe(bytes, bytes.size(), 0, alphaAsDeclared());
      EXPECT_EQ(alphaOf(piped), Bytes(6, c.undeclared));
      EXPECT_EQ(differenceBetween(
                    piped, decodeFromMemory(image, 0, alphaAsDeclared())),
                "");
    }
  }
}

}  // namespace
