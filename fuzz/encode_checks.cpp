// The writer's check: encode, decode again, compare.

#include "encode_checks.h"

#include <cstring>
#include <memory>

#include "broken_promise.h"
#include "decode_checks.h"
#include "written_formats.h"

namespace {

// Round-trips one image record through the writer and the decoder. The output buffer is filled
// with a marker byte first, so a refusal that writes, or a success that writes too far, shows up
// as changed bytes.
constexpr std::uint8_t unwritten = 0xA5;
constexpr std::size_t slack = 16;

}  // namespace

void checkEncodesBack(const TargaImage& image, int choice) {
  TargaWriteOptions options;
  // Bits 0 and 2 switch a feature off, bit 1 switches one on: choice 5 gives raw pixels without an
  // extension area.
  options.runLength = (choice & 1) == 0;
  options.topLeftOrigin = (choice & 2) != 0;
  options.extensionArea = (choice & 4) == 0;

  const WrittenFormat* const entry = writtenFormatOf(image.format);
  // True only with a non-null entry, which the decode options below rely on after the early
  // return.
  const bool takes = entry && entry->bytesPerPixel == image.bytesPerPixel &&
                     image.width > 0 && image.height > 0;
  const std::size_t bound = encodeTargaBound(image, options);
  require(takes == (bound > 0), "a bound for every record the writer takes");
  // A refused record still gets 64 bytes, so lack of room cannot be the reason for its refusal.
  const std::size_t capacity = takes ? bound : 64;
  const std::unique_ptr<std::uint8_t[]> buffer(
      new std::uint8_t[capacity + slack]);
  std::memset(buffer.get(), unwritten, capacity + slack);
  std::size_t written = 0;
  const TargaStatus status =
      encodeTargaMemory(image, buffer.get(), capacity, written, options);
  if (!takes) {
    require(status == TargaStatus::invalidImageRecord && written == 0 &&
                buffer[0] == unwritten,
            "a record the writer does not take is refused untouched");
    return;
  }
  require(status == TargaStatus::ok, "a decoded record is written");
  require(written > 0 && written <= bound, "within the bound");
  // Starts at the reported length, not at capacity, so a `written` that is too small can show too.
  for (std::size_t at = written; at < capacity + slack; ++at)
    require(buffer[at] == unwritten, "nothing past the written length");

  TargaDecodeOptions decodeOptions;
  decodeOptions.honourOrigin = true;
  decodeOptions.fileChannelOrder = entry->fileChannelOrder;
  TargaImage back{};
  require(decodeTargaMemory(buffer.get(), written, back, entry->greyFlags,
                            decodeOptions) == TargaStatus::ok,
          "what is written decodes");
  require(sameImage(back, image), "what is written decodes to the same image");
  releaseTargaPixels(back);
}
