// The TGA 2.0 footer and extension area: what a file says of itself after
// its pixel data.

#ifndef TGALOAD_SRC_BASE_TARGA_EXTENSION_H
#define TGALOAD_SRC_BASE_TARGA_EXTENSION_H

#include <cstddef>
#include <cstdint>

#include "base/byte_source.h"
#include "tgaload/decode.h"

namespace tgaload_detail {

constexpr std::size_t footerBytes = 26;
constexpr std::size_t extensionBytes = 495;
// The footer's last 18 bytes: the signature and its zero byte.
constexpr char footerSignature[] = "TRUEVISION-XFILE.";

// Reads the footer and, where the footer points at a sound one, the
// extension area into `info`: hasFooter, the two offsets, hasExtension,
// alphaKind and the extension's fields. Those fields stay as they were
// (zero, alphaKind unknown, in a fresh record) when there is none. Reads
// nothing outside the file, and only where its end is at hand without
// reading on: memory, and a descriptor of a regular file that reports its
// size (by positioned reads, which leave its position alone). Nothing is
// read from any other source.
void readFooterWhereItIs(const ByteSource& source, TargaFileInfo& info);

// The alpha kind the file behind `source` declares: read as
// readFooterWhereItIs reads it, and unknown from any other source (a pipe,
// a FIFO, a terminal, a file that reports no size), whose end is not known.
TargaAlphaKind declaredAlphaKind(const ByteSource& source);

}  // namespace tgaload_detail

#endif
