// Judging a header: whether the file is decoded, and how.

#ifndef TGALOAD_SRC_DECODE_DECODE_PLAN_H
#define TGALOAD_SRC_DECODE_DECODE_PLAN_H

#include <cstdint>

#include "pixels/pixel_alpha.h"
#include "tgaload/decode.h"

namespace tgaload_detail {

enum class Expansion { none, colourMap, sixteenBit };

struct DecodePlan {
  TargaStatus status;          // ok, or the refusal
  std::int32_t fileBytes;      // bytes of a pixel in the file
  std::int32_t expandedBytes;  // bytes of a pixel once read and expanded
  std::int32_t outBytes;       // bytes of a pixel in the buffer, at most
  bool runLength;              // types 9, 10 and 11
  Expansion expansion;
  bool fileOrder;            // colour keeps the file's B,G,R(,A) order
  AlphaChannel alpha;        // the channel alphaAsDeclared settles, if any
  bool fourChannels;         // 4 bytes a pixel in the end
  std::uint32_t greyFormat;  // greyscale: the format of its own; colour: 0
};

// The plan for a header as readHeaderFields fills it, in the order the
// checks are made: the image type and depth (and, for greyscale, the
// flags), then the image size.
DecodePlan planDecode(const TargaInfo& info, LoadFlags flags,
                      const TargaDecodeOptions& options);

// The format handed out for pixels of `bytes` bytes decoded to the plan.
std::uint32_t formatOf(const DecodePlan& plan, std::int32_t bytes);

// The fewest bytes that can hold `pixels` pixels of the plan's file size:
// all of them when raw; when run-length encoded, one header byte and one
// pixel per 128 pixels.
std::int64_t leastPixelBytes(const DecodePlan& plan, std::int64_t pixels);

}  // namespace tgaload_detail

#endif
