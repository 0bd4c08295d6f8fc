// decodeTargaMemory reads nothing outside the bytes it is given: every
// prefix of every file, copied into a heap block of exactly its length (so
// that AddressSanitizer sees a read past it), decodes to a refusal, or to a
// whole image only when it is the whole file. No OpenGL context.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "decode_fixtures.h"
#include "malformed_files.h"
#include "tgaload/tgaload.h"

namespace {

// Decodes the first `length` bytes of `bytes` from a heap block of exactly
// that length. Checks that a success hands out a buffer and a refusal none.
TargaStatus decodePrefix(const Bytes& bytes, std::size_t length,
                         LoadFlags flags, const TargaDecodeOptions& options) {
  const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[length]);
  std::copy(bytes.begin(), bytes.begin() + length, block.get());
  TargaImage image{};
  const TargaStatus status =
      decodeTargaMemory(block.get(), length, image, flags, options);
  EXPECT_EQ(image.pixels != nullptr, status == TargaStatus::ok)
      << "prefix of " << length << " bytes: " << targaStatusMessage(status);
  releaseTargaPixels(image);
  return status;
}

TEST(DecodeMemoryBounds, EveryPrefixOfAWellFormedFileIsRefused) {
  for (const DecodeFixture& f : decodeFixtures(5, 3)) {
    SCOPED_TRACE(f.name);
    for (std::size_t length = 0; length <= f.bytes.size(); ++length) {
      const TargaStatus expected = length < 18 ? TargaStatus::headerTooShort
                                   : length < f.bytes.size()
                                       ? TargaStatus::pixelDataEndsEarly
                                       : TargaStatus::ok;
      const TargaStatus status =
          decodePrefix(f.bytes, length, f.flags, f.options);
      EXPECT_EQ(status, expected)
          << "prefix of " << length << " bytes: " << targaStatusMessage(status);
    }
  }
}

// The malformed files claim more than they hold in every way a header can:
// their outcome depends on the file, but no prefix may lead to a read
// outside it, under any options.
TEST(DecodeMemoryBounds, NoPrefixOfAMalformedFileIsReadPast) {
  for (const MalformedFile& m : malformedFiles()) {
    SCOPED_TRACE(m.fault);
    for (const TargaDecodeOptions& options : everyOptionCombination())
      for (std::size_t length = 0; length <= m.bytes.size(); ++length)
        decodePrefix(m.bytes, length, m.flags, options);
  }
}

TEST(DecodeMemoryBounds, NoDataIsATooShortHeader) {
  TargaImage image{};
  EXPECT_EQ(decodeTargaMemory(nullptr, 0, image, 0),
            TargaStatus::headerTooShort);
  EXPECT_EQ(image.pixels, nullptr);
}

}  // namespace
