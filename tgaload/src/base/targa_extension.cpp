// The TGA 2.0 footer and extension area, read where a file has them and
// never outside it: a footer that points anywhere else, or at an area of
// the wrong size, makes a file without an extension area, not an error.

#include "base/targa_extension.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/header_fields.h"
#include "base/platform_io.h"
#include "base/release_on_exit.h"

namespace tgaload_detail {
namespace {

// The end of a file as the footer reader can reach it: the whole file
// through a descriptor, or the file's bytes from `start` to its end held in
// memory.
struct FileEnd {
  int descriptor;             // -1: the bytes below
  const std::uint8_t* bytes;  // the file's bytes from `start` on
  std::uint64_t start;        // where `bytes` start in the file
  std::uint64_t size;         // the file's size
};

// Copies `count` bytes at `offset` of the file into `out`; false when the
// file, or what of it is at hand, does not hold them all.
bool readAt(const FileEnd& end, std::uint64_t offset, std::size_t count,
            std::uint8_t* out) {
  if (offset > end.size || count > end.size - offset) return false;
  if (end.descriptor >= 0)
    return readFromFileAt(end.descriptor, out, count, offset) == count;
  if (offset < end.start) return false;
  std::memcpy(out, end.bytes + (offset - end.start), count);
  return true;
}

// A text field of `size` bytes (the last one made zero whatever it held).
template <std::size_t size>
void copyText(char (&field)[size], const std::uint8_t* bytes) {
  std::memcpy(field, bytes, size);
  field[size - 1] = '\0';
}

TargaAlphaKind alphaKindOf(std::uint8_t attributesType) {
  switch (attributesType) {
    case 0:
      return TargaAlphaKind::none;
    case 1:
      return TargaAlphaKind::undefinedIgnore;
    case 2:
      return TargaAlphaKind::undefinedRetain;
    case 3:
      return TargaAlphaKind::straight;
    case 4:
      return TargaAlphaKind::premultiplied;
    default:
      return TargaAlphaKind::unknown;
  }
}

// The 495 bytes of a sound extension area into `info`.
void storeExtension(const std::uint8_t* area, TargaFileInfo& info) {
  info.hasExtension = true;
  copyText(info.authorName, area + 2);
  for (int line = 0; line < 4; ++line)
    copyText(info.authorComment[line], area + 43 + 81 * line);
  const std::uint8_t* stamp = area + 367;
  info.stamp = {word16(stamp),     word16(stamp + 2), word16(stamp + 4),
                word16(stamp + 6), word16(stamp + 8), word16(stamp + 10)};
  copyText(info.jobName, area + 379);
  info.jobTime = {word16(area + 420), word16(area + 422), word16(area + 424)};
  copyText(info.softwareId, area + 426);
  info.softwareVersion = word16(area + 467);
  info.softwareLetter = static_cast<char>(area[469]);
  info.keyColour = word32(area + 470);
  info.pixelAspectNumerator = word16(area + 474);
  info.pixelAspectDenominator = word16(area + 476);
  info.gammaNumerator = word16(area + 478);
  info.gammaDenominator = word16(area + 480);
  info.colourCorrectionOffset = word32(area + 482);
  info.postageStampOffset = word32(area + 486);
  info.scanLineOffset = word32(area + 490);
  info.alphaKind = alphaKindOf(area[494]);
}

// Reads the stream from where it stands to its end into `tail` (allocated
// here and grown as it fills; the caller frees it) and its size into
// `size`. False when the end is more than longestStreamTail bytes away, or
// the memory is refused.
bool readTail(ByteSource& source, std::uint8_t*& tail, std::size_t& size) {
  // One byte past the limit shows the tail is too long.
  constexpr std::size_t limit = longestStreamTail + 1;
  std::size_t capacity = std::size_t{64} << 10;
  size = 0;
  for (;;) {
    auto* grown = static_cast<std::uint8_t*>(std::realloc(tail, capacity));
    if (!grown) return false;
    tail = grown;
    const std::size_t wanted = capacity - size;
    const std::size_t got = readBytes(source, tail + size, wanted);
    size += got;
    if (got < wanted) return true;
    if (size == limit) return false;
    capacity = std::min(limit, 2 * capacity);
  }
}

// The footer and, where it points at a sound one, the extension area of
// the file at `end` into `info`.
void readFooterAndExtension(const FileEnd& end, TargaFileInfo& info) {
  // A footer needs a header before it.
  if (end.size < headerBytes + footerBytes) return;
  std::uint8_t footer[footerBytes];
  if (!readAt(end, end.size - footerBytes, footerBytes, footer) ||
      std::memcmp(footer + 8, footerSignature, sizeof footerSignature) != 0)
    return;
  info.hasFooter = true;
  info.extensionOffset = word32(footer);
  info.developerDirectoryOffset = word32(footer + 4);

  const std::uint64_t offset = info.extensionOffset;
  std::uint8_t area[extensionBytes];
  if (offset < headerBytes ||
      offset + extensionBytes > end.size - footerBytes ||
      !readAt(end, offset, extensionBytes, area) ||
      word16(area) != extensionBytes)
    return;
  storeExtension(area, info);
}

}  // namespace

TargaAlphaKind declaredAlphaKind(ByteSource& source) {
  TargaFileInfo info{};
  if (readFooterWhereItIs(source, info)) return info.alphaKind;
  // A stream of unknown size, read on from where the pixel data ended.
  const long here =
      source.file ? std::ftell(source.file) : static_cast<long>(source.at);
  if (here < 0) return TargaAlphaKind::unknown;
  std::uint8_t* tail = nullptr;
  const FreeOnExit<std::uint8_t> ownTail(tail);
  std::size_t tailBytes = 0;
  if (!readTail(source, tail, tailBytes)) return TargaAlphaKind::unknown;
  const auto start = static_cast<std::uint64_t>(here);
  readFooterAndExtension({-1, tail, start, start + tailBytes}, info);
  return info.alphaKind;
}

bool readFooterWhereItIs(const ByteSource& source, TargaFileInfo& info) {
  if (inMemory(source)) {
    readFooterAndExtension({-1, source.begin, 0, source.size}, info);
    return true;
  }
  if (source.descriptor < 0 || source.fileSize <= 0) return false;
  readFooterAndExtension({source.descriptor, nullptr, 0,
                          static_cast<std::uint64_t>(source.fileSize)},
                         info);
  return true;
}

}  // namespace tgaload_detail
