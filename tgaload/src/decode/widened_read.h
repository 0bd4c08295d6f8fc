// Raw pixels read and widened to four channels in one pass, straight into
// the pixel buffer.

#ifndef TGALOAD_SRC_DECODE_WIDENED_READ_H
#define TGALOAD_SRC_DECODE_WIDENED_READ_H

#include <cstddef>
#include <cstdint>

#include "base/byte_source.h"
#include "decode/pixel_reader.h"
#include "pixels/pixel_widen.h"

namespace tgaload_detail {

// Reads `count` raw pixels of the size `widening` takes from `source` and
// stores them widened into `out` (4 * count bytes): from memory where they
// lie, from a stream a block at a time, each block widened while it is
// still in the cache. On endsEarly, what `out` holds is unspecified.
PixelRead readRawWidened(ByteSource& source, std::uint8_t* out,
                         std::size_t count, Widening widening);

}  // namespace tgaload_detail

#endif
