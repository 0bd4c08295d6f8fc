// The decoder's entry over any byte source, for the layers above it.

#ifndef TGALOAD_SRC_DECODE_DECODE_CORE_H
#define TGALOAD_SRC_DECODE_DECODE_CORE_H

#include "base/byte_source.h"
#include "tgaload/decode.h"

namespace tgaload_detail {

// Decodes a whole TGA file from `source`, which stands at its first byte.
TargaStatus decodeTarga(ByteSource& source, TargaImage& image, LoadFlags flags,
                        const TargaDecodeOptions& options);

}  // namespace tgaload_detail

#endif
