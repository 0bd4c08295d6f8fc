// The decode functions under a cap on the address space, a little above what
// the process already uses: bytes that cannot hold the image they claim are
// refused before its buffer is asked for, from memory as from a file, and a
// buffer the allocator refuses is reported as outOfMemory. No OpenGL context.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include "address_space_cap.h"
#include "decode_results.h"
#include "fixture_files.h"
#include "stdout_capture.h"
#include "tgaload/tgaload.h"

// Under AddressSanitizer a refused allocation returns null, as malloc does,
// instead of ending the process.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1";
}

namespace {

// Room above the current address-space size: far below the buffers the
// files claim (1.5 GB and more).
constexpr rlim_t headroom = 256 << 20;

// 32767 x 16384 pixels of 4 bytes: 2 147 418 112 bytes, within the record's
// limits.
constexpr std::uint16_t wide = 32767;
constexpr std::uint16_t tall = 16384;
constexpr std::size_t pixels = std::size_t{wide} * tall;

struct Outcome {
  DecodeResult fromMemory;
  DecodeResult fromFile;
  std::string output;
};

// Decodes `bytes` from memory and from a file under a cap of the headroom
// on the address space.
Outcome decodeUnderCap(const Bytes& bytes, const TargaDecodeOptions& options) {
  const std::string path = writeFixture("claims.tga", bytes);
  Outcome outcome{};
  beginStdoutCapture();
  const bool capped = underAddressSpaceCap(headroom, [&] {
    outcome.fromMemory = decodeFromMemory(bytes, 0, options);
    outcome.fromFile = decodeFromFile(path, 0, options);
  });
  outcome.output = endStdoutCapture();
  EXPECT_TRUE(capped) << "cannot read /proc/self/statm";
  unlink(path.c_str());
  return outcome;
}

// `count` copies of a run packet of 128 `pixel`s: the tightest run-length
// encoding of 128 * count pixels.
Bytes fullRuns(std::size_t count, const Bytes& pixel) {
  Bytes packets;
  packets.reserve(count * (1 + pixel.size()));
  for (std::size_t i = 0; i < count; ++i) {
    packets.push_back(0xFF);
    packets.insert(packets.end(), pixel.begin(), pixel.end());
  }
  return packets;
}

TgaFile withColourMap(TgaFile file, std::uint16_t entries,
                      std::uint8_t entryBits, Bytes map) {
  file.colorMapType = 1;
  file.colorMapLength = entries;
  file.colorMapEntrySize = entryBits;
  file.colorMap = std::move(map);
  return file;
}

struct Case {
  const char* name;
  TgaFile file;
  TargaDecodeOptions options;
  TargaStatus status;
};

void check(const Case& c) {
  SCOPED_TRACE(c.name);
  const Outcome outcome = decodeUnderCap(tgaBytes(c.file), c.options);
  for (const DecodeResult* result : {&outcome.fromMemory, &outcome.fromFile}) {
    EXPECT_EQ(result->status, c.status) << targaStatusMessage(result->status);
    EXPECT_EQ(result->pixelsAfter, PixelsAfter::null);
    EXPECT_EQ(result->record.format, formatMarker);
  }
  EXPECT_EQ(outcome.output, "");
}

TEST(DecodeMemoryLimit, BytesThatCannotHoldTheImageAreRefusedBeforeAllocating) {
  const TargaDecodeOptions none{};
  const TargaDecodeOptions maps{false, true, false};
  const TargaDecodeOptions sixteen{false, false, true};
  const Case cases[] = {
      {"raw 32-bit, 2 GB claimed by a bare header",
       tgaImage(2, wide, tall, 32, {}), none, TargaStatus::pixelDataEndsEarly},
      {"run-length 32-bit, 2 GB claimed by 20 bytes",
       tgaImage(10, wide, tall, 32, {0xFF, 1}), none,
       TargaStatus::pixelDataEndsEarly},
      {"a colour map claimed but missing before 2 GB of true colour",
       withColourMap(tgaImage(2, wide, tall, 32, {}), 65535, 32, {}), none,
       TargaStatus::pixelDataEndsEarly},
      {"an expanded colour map claimed but missing, 2 GB once expanded",
       withColourMap(tgaImage(9, wide, tall, 16, {}), 65535, 32, {}), maps,
       TargaStatus::pixelDataEndsEarly},
      {"a whole colour map, then none of 2 GB of expanded indices",
       withColourMap(tgaImage(1, wide, tall, 16, {}), 1, 32, {1, 2, 3, 4}),
       maps, TargaStatus::pixelDataEndsEarly},
      {"16-bit raw, 1.5 GB once expanded, claimed by a bare header",
       tgaImage(2, wide, tall, 16, {}), sixteen,
       TargaStatus::pixelDataEndsEarly},
      {"15-bit run-length, 1.5 GB once expanded, claimed by 4 bytes",
       tgaImage(10, wide, tall, 15, {0xFF, 1, 2, 0x80}), sixteen,
       TargaStatus::pixelDataEndsEarly},
      // Beyond the size a record can describe: refused from the header.
      {"raw 32767 x 32767 x 32", tgaImage(2, wide, wide, 32, {}), none,
       TargaStatus::invalidImageSize},
      {"run-length 32767 x 32767 x 32",
       tgaImage(10, wide, wide, 32, {0xFF, 1, 2, 3, 4}), none,
       TargaStatus::invalidImageSize},
  };
  for (const Case& c : cases) check(c);
}

// With every byte the image needs there, the buffer is asked for and the
// cap refuses it: what the refusals above would get, had they allocated.
TEST(DecodeMemoryLimit, ARefusedBufferIsReportedAsOutOfMemory) {
  check({"run-length 32-bit, every pixel there in the tightest packets",
         tgaImage(10, wide, tall, 32, fullRuns(pixels / 128, {1, 2, 3, 4})),
         {},
         TargaStatus::outOfMemory});
  check({"run-length colour-mapped, every index there, 2 GB once expanded",
         withColourMap(tgaImage(9, wide, tall, 8, fullRuns(pixels / 128, {0})),
                       1, 32, {1, 2, 3, 4}),
         {false, true, false},
         TargaStatus::outOfMemory});
}

}  // namespace
