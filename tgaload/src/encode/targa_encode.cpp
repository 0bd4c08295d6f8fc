// The TGA writer: the record's check, the header, the pixel data raw or in
// run-length packets, the extension area and the footer, into a caller's
// buffer or any other sink.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/header_fields.h"
#include "base/pixel_formats.h"
#include "base/release_on_exit.h"
#include "base/targa_extension.h"
#include "encode/encode_core.h"
#include "encode/rle_pack.h"
#include "pixels/pixel_order.h"

namespace tgaload_detail {
namespace {

constexpr std::size_t maxImageIdBytes = 255;
// Author name and software ID: 41 bytes with the terminating zero.
constexpr std::size_t maxExtensionText = 40;

// Where the extension area keeps what the writer fills in.
constexpr std::size_t authorAt = 2;
constexpr std::size_t softwareIdAt = 426;
constexpr std::size_t softwareVersionAt = 467;
constexpr std::size_t attributesTypeAt = 494;

constexpr std::uint8_t topLeftBit = 0x20;
constexpr std::uint8_t runLengthType = 8;  // added to the raw type

constexpr char defaultSoftwareId[] = "tgaload " TGALOAD_VERSION_STRING;
// The version times 100, as the field is read ("213 is 2.13"): 1.1.0 is
// 110. Minor and patch are a digit each while they are below 10.
static_assert(TGALOAD_VERSION_MINOR < 10 && TGALOAD_VERSION_PATCH < 10,
              "the extension area's software version holds two decimals");
constexpr std::uint16_t librarySoftwareVersion = TGALOAD_VERSION_MAJOR * 100 +
                                                 TGALOAD_VERSION_MINOR * 10 +
                                                 TGALOAD_VERSION_PATCH;

// How each format the writer takes goes into a file.
struct WriteFormat {
  std::uint32_t format;
  std::int32_t bytesPerPixel;
  std::uint8_t rawType;    // 2 true colour, 3 greyscale
  std::uint8_t alphaBits;  // the descriptor's bits 0-3
  bool exchange;           // R,G,B(,A) in memory, B,G,R(,A) in the file
};

constexpr WriteFormat writeFormats[] = {
    {formatRgb, 3, 2, 0, true},
    {formatRgba, 4, 2, 8, true},
    {formatBgr, 3, 2, 0, false},
    {formatBgra, 4, 2, 8, false},
    {formatLuminance, 1, 3, 0, false},
    {formatAlpha, 1, 3, 0, false},
    {formatLuminanceAlpha, 2, 3, 8, false},
};

const WriteFormat* writeFormatOf(std::uint32_t format) {
  for (const WriteFormat& entry : writeFormats) {
    if (entry.format == format) return &entry;
  }
  return nullptr;
}

// The length of `text` when it is at most `limit` bytes; limit + 1 when it
// is longer. Null is empty.
std::size_t textLength(const char* text, std::size_t limit) {
  if (!text) return 0;
  std::size_t length = 0;
  while (length <= limit && text[length] != '\0') ++length;
  return length;
}

std::uint8_t attributesType(const WriteFormat& format, TargaAlphaKind kind) {
  if (format.alphaBits == 0) return 0;
  switch (kind) {
    case TargaAlphaKind::none:
      return 0;
    case TargaAlphaKind::undefinedIgnore:
      return 1;
    case TargaAlphaKind::undefinedRetain:
      return 2;
    case TargaAlphaKind::premultiplied:
      return 4;
    default:  // straight, or unknown: alpha as most readers take it
      return 3;
  }
}

void store16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

void store32(std::uint8_t* at, std::uint64_t value) {
  store16(at, static_cast<std::uint32_t>(value & 0xFFFF));
  store16(at + 2, static_cast<std::uint32_t>((value >> 16) & 0xFFFF));
}

// The most bytes the file of a checked record can take.
std::size_t fileBound(const TargaImage& image,
                      const TargaWriteOptions& options) {
  return headerBytes + textLength(options.imageId, maxImageIdBytes) +
         static_cast<std::size_t>(image.height) * rowBound(image, options) +
         (options.extensionArea ? extensionBytes + footerBytes : 0);
}

bool put(ByteSink& sink, const void* bytes, std::size_t count) {
  if (static_cast<std::size_t>(sink.end - sink.at) < count &&
      !sink.makeRoom(sink, count))
    return false;
  std::memcpy(sink.at, bytes, count);
  sink.at += count;
  return true;
}

TargaStatus sinkFailure(const ByteSink& sink) {
  return sink.failed ? TargaStatus::writeFailed : TargaStatus::bufferTooSmall;
}

bool putHeader(ByteSink& sink, const TargaImage& image,
               const TargaWriteOptions& options, const WriteFormat& format) {
  std::uint8_t header[headerBytes] = {};
  const std::size_t idLength = textLength(options.imageId, maxImageIdBytes);
  header[0] = static_cast<std::uint8_t>(idLength);
  header[2] = static_cast<std::uint8_t>(
      format.rawType + (options.runLength ? runLengthType : 0));
  store16(header + 12, static_cast<std::uint32_t>(image.width));
  store16(header + 14, static_cast<std::uint32_t>(image.height));
  header[16] = static_cast<std::uint8_t>(format.bytesPerPixel * 8);
  header[17] = static_cast<std::uint8_t>(
      format.alphaBits | (options.topLeftOrigin ? topLeftBit : 0));
  return put(sink, header, headerBytes) &&
         put(sink, options.imageId ? options.imageId : "", idLength);
}

bool putTrailer(ByteSink& sink, const TargaWriteOptions& options,
                const WriteFormat& format, std::uint64_t extensionOffset) {
  std::uint8_t area[extensionBytes + footerBytes] = {};
  store16(area, extensionBytes);
  const char* software = options.softwareId;
  std::uint32_t version = 0;
  if (!software) {
    software = defaultSoftwareId;
    version = librarySoftwareVersion;
  }
  if (options.authorName)
    std::memcpy(area + authorAt, options.authorName,
                textLength(options.authorName, maxExtensionText));
  std::memcpy(area + softwareIdAt, software,
              textLength(software, maxExtensionText));
  store16(area + softwareVersionAt, version);
  area[softwareVersionAt + 2] = ' ';
  area[attributesTypeAt] = attributesType(format, options.alphaKind);
  std::uint8_t* footer = area + extensionBytes;
  store32(footer, extensionOffset);
  std::memcpy(footer + 8, footerSignature, sizeof footerSignature);
  return put(sink, area, sizeof area);
}

// Makes room for one row's `bound` bytes; false when the sink cannot.
bool roomForRow(ByteSink& sink, std::size_t bound) {
  return static_cast<std::size_t>(sink.end - sink.at) >= bound ||
         sink.makeRoom(sink, bound);
}

std::size_t rowBytesOf(const TargaImage& image) {
  return static_cast<std::size_t>(image.width) *
         static_cast<std::size_t>(image.bytesPerPixel);
}

// Raw rows, blue and red exchanged where the format asks. Bottom-first rows
// go as many at a time as the sink has room for; rows from the top one at a
// time, the record's last row first.
TargaStatus putRawRows(ByteSink& sink, const TargaImage& image,
                       const TargaWriteOptions& options,
                       const WriteFormat& format, std::uint64_t& offset) {
  const std::size_t rowBytes = rowBytesOf(image);
  const std::int32_t exchangeBytes = format.exchange ? format.bytesPerPixel : 1;
  for (std::int32_t row = 0; row < image.height;) {
    if (!roomForRow(sink, rowBytes)) return sinkFailure(sink);
    std::int32_t rows = 1;
    std::int32_t from = image.height - 1 - row;
    if (!options.topLeftOrigin) {
      const auto room = static_cast<std::size_t>(sink.end - sink.at) / rowBytes;
      rows = static_cast<std::int32_t>(std::min<std::size_t>(
          room, static_cast<std::size_t>(image.height - row)));
      from = row;
    }
    const std::size_t bytes = rowBytes * static_cast<std::size_t>(rows);
    convertPixels(image.pixels + rowBytes * static_cast<std::size_t>(from),
                  sink.at, bytes, exchangeBytes);
    sink.at += bytes;
    offset += bytes;
    row += rows;
  }
  return TargaStatus::ok;
}

// Run-length rows. A row the sink has no room for whole is packed aside
// first, then put in as far as there is room.
TargaStatus putPackedRows(ByteSink& sink, const TargaImage& image,
                          const TargaWriteOptions& options,
                          const WriteFormat& format, std::uint64_t& offset) {
  const std::size_t rowBytes = rowBytesOf(image);
  const std::size_t bound = rowBound(image, options);
  // Freed however the rows end, a sink's write cancelled included.
  std::uint8_t* scratch = nullptr;
  const FreeOnExit<std::uint8_t> ownScratch(scratch);
  for (std::int32_t row = 0; row < image.height; ++row) {
    const std::int32_t from =
        options.topLeftOrigin ? image.height - 1 - row : row;
    const bool direct = roomForRow(sink, bound);
    if (!direct && sink.failed) return sinkFailure(sink);
    if (!direct && !scratch) {
      scratch = static_cast<std::uint8_t*>(std::malloc(bound));
      if (!scratch) return TargaStatus::outOfMemory;
    }
    std::uint8_t* out = direct ? sink.at : scratch;
    std::uint8_t* end =
        packRow(image.pixels + rowBytes * static_cast<std::size_t>(from),
                image.width, format.bytesPerPixel, format.exchange, out);
    const auto length = static_cast<std::size_t>(end - out);
    offset += length;
    if (direct) {
      sink.at = end;
    } else if (!put(sink, scratch, length)) {
      return sinkFailure(sink);
    }
  }
  return TargaStatus::ok;
}

}  // namespace

TargaStatus checkWritable(const TargaImage& image,
                          const TargaWriteOptions& options) {
  const WriteFormat* format = writeFormatOf(image.format);
  const bool described =
      format && image.bytesPerPixel == format->bytesPerPixel &&
      image.width >= 1 && image.height >= 1 && image.pixels &&
      std::int64_t{image.imageSize} ==
          std::int64_t{image.width} * image.height * image.bytesPerPixel;
  const bool optionsFit =
      textLength(options.imageId, maxImageIdBytes) <= maxImageIdBytes &&
      textLength(options.authorName, maxExtensionText) <= maxExtensionText &&
      textLength(options.softwareId, maxExtensionText) <= maxExtensionText &&
      options.alphaKind <= TargaAlphaKind::premultiplied;
  return described && optionsFit ? TargaStatus::ok
                                 : TargaStatus::invalidImageRecord;
}

std::size_t rowBound(const TargaImage& image,
                     const TargaWriteOptions& options) {
  return options.runLength ? packedRowBound(image.width, image.bytesPerPixel)
                           : rowBytesOf(image);
}

TargaStatus encodeTarga(const TargaImage& image,
                        const TargaWriteOptions& options, ByteSink& sink) {
  const WriteFormat& format = *writeFormatOf(image.format);
  if (!putHeader(sink, image, options, format)) return sinkFailure(sink);
  std::uint64_t offset =
      headerBytes + textLength(options.imageId, maxImageIdBytes);

  const TargaStatus status =
      options.runLength ? putPackedRows(sink, image, options, format, offset)
                        : putRawRows(sink, image, options, format, offset);
  if (status != TargaStatus::ok) return status;
  if (options.extensionArea && !putTrailer(sink, options, format, offset))
    return sinkFailure(sink);
  return TargaStatus::ok;
}

namespace {

bool noRoom(ByteSink&, std::size_t) { return false; }

}  // namespace
}  // namespace tgaload_detail

std::size_t encodeTargaBound(const TargaImage& image,
                             const TargaWriteOptions& options) {
  using namespace tgaload_detail;
  if (checkWritable(image, options) != TargaStatus::ok) return 0;
  return fileBound(image, options);
}

TargaStatus encodeTargaMemory(const TargaImage& image, void* buffer,
                              std::size_t capacity, std::size_t& written,
                              const TargaWriteOptions& options) {
  using namespace tgaload_detail;
  written = 0;
  const TargaStatus checked = checkWritable(image, options);
  if (checked != TargaStatus::ok) return checked;
  if (!buffer) capacity = 0;
  // Raw data has a known length: a buffer too small is refused before a byte
  // is written.
  if (!options.runLength && capacity < fileBound(image, options))
    return TargaStatus::bufferTooSmall;
  auto* begin = static_cast<std::uint8_t*>(buffer);
  ByteSink sink{begin, begin + capacity, noRoom, nullptr, false};
  const TargaStatus status = encodeTarga(image, options, sink);
  if (status == TargaStatus::ok)
    written = static_cast<std::size_t>(sink.at - begin);
  return status;
}
