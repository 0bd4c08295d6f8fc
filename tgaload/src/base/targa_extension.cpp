// The TGA 2.0 footer and extension area, read where a file has them and
// never outside it: a footer that points anywhere else, or at an area of
// the wrong size, makes a file without an extension area, not an error.

#include "base/targa_extension.h"

#include <cstring>

#include "base/header_fields.h"
#include "base/platform_io.h"

namespace tgaload_detail {
namespace {

// A file whose end is known: read through a descriptor, or held whole in
// memory.
struct WholeFile {
  int descriptor;             // -1: the bytes below
  const std::uint8_t* bytes;  // memory: the file's bytes
  std::uint64_t size;         // the file's size
};

// Copies `count` bytes at `offset` of the file into `out`; false when the
// file does not hold them all.
bool readAt(const WholeFile& file, std::uint64_t offset, std::size_t count,
            std::uint8_t* out) {
  if (offset > file.size || count > file.size - offset) return false;
  if (file.descriptor >= 0)
    return readFromFileAt(file.descriptor, out, count, offset) == count;
  std::memcpy(out, file.bytes + offset, count);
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

// The footer and, where it points at a sound one, the extension area of
// `file` into `info`.
void readFooterAndExtension(const WholeFile& file, TargaFileInfo& info) {
  // A footer needs a header before it.
  if (file.size < headerBytes + footerBytes) return;
  std::uint8_t footer[footerBytes];
  if (!readAt(file, file.size - footerBytes, footerBytes, footer) ||
      std::memcmp(footer + 8, footerSignature, sizeof footerSignature) != 0)
    return;
  info.hasFooter = true;
  info.extensionOffset = word32(footer);
  info.developerDirectoryOffset = word32(footer + 4);

  const std::uint64_t offset = info.extensionOffset;
  std::uint8_t area[extensionBytes];
  if (offset < headerBytes ||
      offset + extensionBytes > file.size - footerBytes ||
      !readAt(file, offset, extensionBytes, area) ||
      word16(area) != extensionBytes)
    return;
  storeExtension(area, info);
}

}  // namespace

void readFooterWhereItIs(const ByteSource& source, TargaFileInfo& info) {
  if (inMemory(source))
    readFooterAndExtension({-1, source.begin, source.size}, info);
  else if (source.descriptor >= 0 && source.fileSize > 0)
    readFooterAndExtension({source.descriptor, nullptr,
                            static_cast<std::uint64_t>(source.fileSize)},
                           info);
}

TargaAlphaKind declaredAlphaKind(const ByteSource& source) {
  // A source whose end is not known declares nothing: no footer can be
  // told from the bytes of what follows the image.
  TargaFileInfo info{};
  readFooterWhereItIs(source, info);
  return info.alphaKind;
}

}  // namespace tgaload_detail
