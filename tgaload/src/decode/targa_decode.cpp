// Decoding a whole file, from a path or from memory: header, validation,
// pixels, expansion and orientation, with a status for the outcome.

#include <cstdlib>

#include "base/header_fields.h"
#include "base/pixel_formats.h"
#include "base/release_on_exit.h"
#include "base/targa_extension.h"
#include "decode/decode_plan.h"
#include "decode/pixel_reader.h"
#include "decode/widened_read.h"
#include "pixels/pixel_alpha.h"
#include "pixels/pixel_expand.h"
#include "pixels/pixel_orient.h"
#include "pixels/pixel_widen.h"
#include "tgaload/decode.h"

namespace tgaload_detail {
namespace {

// Reads the colour map that stands at the source's position into `map`
// (allocated here; the caller frees map.rgb).
TargaStatus readColourMap(ByteSource& source, const TargaInfo& info,
                          const DecodePlan& plan, ColourMap& map) {
  const auto bytes = static_cast<std::size_t>(colourMapBytes(info));
  map = {nullptr, info.colorMapLength,
         static_cast<std::uint16_t>(info.colorMapFirstEntry),
         plan.expandedBytes, plan.fileOrder};
  auto* fileEntries = static_cast<std::uint8_t*>(std::malloc(bytes));
  const FreeOnExit<std::uint8_t> ownEntries(fileEntries);
  map.rgb = static_cast<std::uint8_t*>(
      std::malloc(map.entries * static_cast<std::size_t>(map.bytes)));
  if (!fileEntries || !map.rgb) return TargaStatus::outOfMemory;
  if (readBytes(source, fileEntries, bytes) != bytes)
    return TargaStatus::pixelDataEndsEarly;
  convertColourMap(fileEntries, info.colorMapEntrySize, map);
  return TargaStatus::ok;
}

TargaStatus toStatus(PixelRead read) {
  switch (read) {
    case PixelRead::complete:
      return TargaStatus::ok;
    case PixelRead::endsEarly:
      return TargaStatus::pixelDataEndsEarly;
    default:
      return TargaStatus::outOfMemory;
  }
}

// The expanded pixels' alpha settled as the file declares it, then widened
// to four channels where the plan asks. Returns the bytes of a pixel.
std::int32_t finishChannels(ByteSource& source, const TargaImage& image,
                            const DecodePlan& plan, std::uint8_t* pixels,
                            std::size_t count) {
  std::int32_t bytes = plan.expandedBytes;
  if (plan.alpha != AlphaChannel::none)
    bytes =
        settleAlpha(pixels, count, bytes, plan.alpha, declaredAlphaKind(source),
                    image.imageDescriptor, plan.fourChannels);
  if (plan.fourChannels && bytes < 4) {
    widenPixels(pixels, pixels, count,
                wideningOf(bytes, plan.greyFormat == formatAlpha, false));
    bytes = 4;
  }
  return bytes;
}

// Raw pixels of fewer than 4 bytes that nothing but the widening changes:
// read and widened in one pass.
bool widensAsRead(const DecodePlan& plan) {
  return plan.fourChannels && !plan.runLength &&
         plan.expansion == Expansion::none && plan.fileBytes < 4 &&
         plan.alpha == AlphaChannel::none;
}

// Everything after the header: the checks, the pixels and what is done to
// them. Leaves the buffer in `buffer.data` either way, and the bytes of a
// decoded pixel in `bytes`.
TargaStatus decodeBody(ByteSource& source, TargaImage& image,
                       const DecodePlan& plan,
                       const TargaDecodeOptions& options, ColourMap& map,
                       PixelBuffer& buffer, std::int32_t& bytes) {
  skipBytes(source, image.idLength);
  if (plan.expansion == Expansion::colourMap) {
    const TargaStatus status = readColourMap(source, image, plan, map);
    if (status != TargaStatus::ok) return status;
  } else {
    skipBytes(source, colourMapBytes(image));
  }

  const auto width = static_cast<std::size_t>(image.width);
  const auto height = static_cast<std::size_t>(image.height);
  const std::size_t pixels = width * height;
  const std::size_t outSize = pixels * static_cast<std::size_t>(plan.outBytes);
  // Refused before allocating, so a small file cannot claim a huge buffer.
  const std::int64_t left = knownBytesLeft(source);
  if (left >= 0 &&
      left < leastPixelBytes(plan, static_cast<std::int64_t>(pixels)))
    return TargaStatus::pixelDataEndsEarly;

  buffer = {nullptr, 0, pixels * static_cast<std::size_t>(plan.fileBytes),
            plan.fileBytes, plan.fileOrder};
  // With the size known, the whole buffer at once; otherwise it grows with
  // the data, and only then to the size of the expanded pixels.
  if (left >= 0) {
    buffer.data = allocatePixels(outSize + pixelSlackBytes);
    if (!buffer.data) return TargaStatus::outOfMemory;
    buffer.capacity = outSize + pixelSlackBytes;
  }
  if (left >= 0 && widensAsRead(plan)) {
    const Widening widening = wideningOf(
        plan.fileBytes, plan.greyFormat == formatAlpha, !plan.fileOrder);
    const PixelRead read =
        readRawWidened(source, buffer.data, pixels, widening);
    if (read != PixelRead::complete) return toStatus(read);
    bytes = 4;
  } else {
    const PixelRead read = plan.runLength ? readRunLengthPixels(source, buffer)
                                          : readRawPixels(source, buffer);
    if (read != PixelRead::complete) return toStatus(read);
    buffer.size = outSize + pixelSlackBytes;
    if (!reservePixels(buffer, buffer.size)) return TargaStatus::outOfMemory;

    if (plan.expansion == Expansion::colourMap &&
        !expandIndices(buffer.data, pixels, plan.fileBytes, map))
      return TargaStatus::colourIndexOutOfRange;
    if (plan.expansion == Expansion::sixteenBit)
      expandSixteenBitPixels(buffer.data, pixels, plan.fileOrder,
                             plan.expandedBytes == 4);
    bytes = finishChannels(source, image, plan, buffer.data, pixels);
  }
  if (options.honourOrigin || options.topRowFirst)
    orientPixels(buffer.data, width, height, bytes, image.imageDescriptor,
                 options.topRowFirst);
  return TargaStatus::ok;
}

// Decodes a whole TGA file from `source`, which stands at its first byte.
TargaStatus decodeTarga(ByteSource& source, TargaImage& image, LoadFlags flags,
                        const TargaDecodeOptions& options) {
  image.pixels = nullptr;
  if (!readHeaderFields(source, image)) return TargaStatus::headerTooShort;
  const DecodePlan plan = planDecode(image, flags, options);
  if (plan.status != TargaStatus::ok) return plan.status;

  // Both are freed however the decode ends, but for a buffer handed over.
  ColourMap map{};
  const FreeOnExit<std::uint8_t> ownMap(map.rgb);
  PixelBuffer buffer{};
  const FreeOnExit<std::uint8_t> ownBuffer(buffer.data);
  std::int32_t bytes = 0;
  const TargaStatus status =
      decodeBody(source, image, plan, options, map, buffer, bytes);
  if (status != TargaStatus::ok) return status;
  image.bytesPerPixel = bytes;
  image.imageSize = image.width * image.height * bytes;
  image.format = formatOf(plan, bytes);
  image.pixels = buffer.data;
  buffer.data = nullptr;
  return TargaStatus::ok;
}

}  // namespace

// What decodeTargaFileRGBA and decodeTargaMemoryRGBA decode with.
constexpr LoadFlags rgbaFlags = LOAD_GREY_AS_LUMINANCE;

constexpr TargaDecodeOptions rgbaOptions() {
  TargaDecodeOptions options;
  options.expandColourMaps = true;
  options.expandSixteenBit = true;
  options.alphaAsDeclared = true;
  options.fourChannels = true;
  options.topRowFirst = true;
  return options;
}

}  // namespace tgaload_detail

TargaStatus decodeTargaFile(const char* path, TargaImage& image,
                            LoadFlags flags,
                            const TargaDecodeOptions& options) {
  using namespace tgaload_detail;
  image.pixels = nullptr;
  // A descriptor of its own rather than a stdio stream: no second buffer in
  // front of the reads, and no position to leave right.
  ByteSource source{};
  if (!openFileSource(path, source)) return TargaStatus::fileNotFound;
  const CloseOnExit closer(source);
  waitForWriter(source);
  return decodeTarga(source, image, flags, options);
}

TargaStatus decodeTargaMemory(const void* data, std::size_t size,
                              TargaImage& image, LoadFlags flags,
                              const TargaDecodeOptions& options) {
  using namespace tgaload_detail;
  ByteSource source = memorySource(data, data ? size : 0);
  return decodeTarga(source, image, flags, options);
}

TargaStatus decodeTargaFileRGBA(const char* path, TargaImage& image) {
  using namespace tgaload_detail;
  return decodeTargaFile(path, image, rgbaFlags, rgbaOptions());
}

TargaStatus decodeTargaMemoryRGBA(const void* data, std::size_t size,
                                  TargaImage& image) {
  using namespace tgaload_detail;
  return decodeTargaMemory(data, size, image, rgbaFlags, rgbaOptions());
}
