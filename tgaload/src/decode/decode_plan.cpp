// Which files are decoded, into which format, and which are refused.

#include "decode/decode_plan.h"

#include <limits>

#include "base/pixel_formats.h"

namespace tgaload_detail {
namespace {

DecodePlan refuse(TargaStatus status) {
  return {status, 0, 0, 0, false, Expansion::none, false, AlphaChannel::none,
          false,  0};
}

// A plan whose pixels, once expanded, are `expandedBytes` bytes with
// `alpha` in the last (when alphaAsDeclared asks for it); the options
// decide the rest.
DecodePlan planOf(std::int32_t fileBytes, std::int32_t expandedBytes,
                  bool runLength, Expansion expansion, AlphaChannel alpha,
                  std::uint32_t greyFormat, const TargaDecodeOptions& options) {
  const bool widen = options.fourChannels && expandedBytes < 4;
  return {TargaStatus::ok,
          fileBytes,
          expandedBytes,
          widen ? 4 : expandedBytes,
          runLength,
          expansion,
          options.fileChannelOrder && greyFormat == 0,
          options.alphaAsDeclared ? alpha : AlphaChannel::none,
          options.fourChannels,
          greyFormat};
}

DecodePlan colourMapPlan(const TargaInfo& info,
                         const TargaDecodeOptions& options) {
  const bool indexFits = info.pixelDepth == 8 || info.pixelDepth == 16;
  const int entry = info.colorMapEntrySize;
  const bool entryFits =
      entry == 15 || entry == 16 || entry == 24 || entry == 32;
  if (info.colorMapType != 1 || info.colorMapLength == 0 || !indexFits ||
      !entryFits)
    return refuse(TargaStatus::unsupportedColourMap);
  const bool runLength = info.imageType == 9;
  const std::int32_t indexBytes = info.pixelDepth / 8;
  if (entry == 32)
    return planOf(indexBytes, 4, runLength, Expansion::colourMap,
                  AlphaChannel::bytes, 0, options);
  // A 16-bit entry's top bit may be alpha: its entries keep it as a byte.
  if (entry == 16 && options.alphaAsDeclared)
    return planOf(indexBytes, 4, runLength, Expansion::colourMap,
                  AlphaChannel::topBit, 0, options);
  return planOf(indexBytes, 3, runLength, Expansion::colourMap,
                AlphaChannel::none, 0, options);
}

DecodePlan trueColourPlan(const TargaInfo& info,
                          const TargaDecodeOptions& options) {
  const bool runLength = info.imageType == 10;
  if (info.pixelDepth == 24)
    return planOf(3, 3, runLength, Expansion::none, AlphaChannel::none, 0,
                  options);
  if (info.pixelDepth == 32)
    return planOf(4, 4, runLength, Expansion::none, AlphaChannel::bytes, 0,
                  options);
  if (options.expandSixteenBit && info.pixelDepth == 16 &&
      options.alphaAsDeclared)
    return planOf(2, 4, runLength, Expansion::sixteenBit, AlphaChannel::topBit,
                  0, options);
  if (options.expandSixteenBit &&
      (info.pixelDepth == 15 || info.pixelDepth == 16))
    return planOf(2, 3, runLength, Expansion::sixteenBit, AlphaChannel::none, 0,
                  options);
  return refuse(runLength ? TargaStatus::unsupportedCompressedRgbFormat
                          : TargaStatus::unsupportedRgbFormat);
}

DecodePlan greyscalePlan(const TargaInfo& info, LoadFlags flags,
                         const TargaDecodeOptions& options) {
  std::uint32_t format = 0;
  if (flags & LOAD_GREY_AS_LUMINANCE)
    format = formatLuminance;
  else if (flags & LOAD_GREY_AS_ALPHA)
    format = formatAlpha;
  else
    return refuse(TargaStatus::greyscaleNeedsFlag);
  // Below 8 bits a pixel would take no bytes, yet the upload reads one.
  if (info.pixelDepth < 8) return refuse(TargaStatus::greyscaleTooShallow);
  // Grey of 24 bits and more has no meaning writers agree on, and one byte a
  // pixel would be shown of it.
  if (info.bytesPerPixel > 2)
    return refuse(TargaStatus::unsupportedGreyscaleDepth);
  const bool runLength = info.imageType == 11;
  // Two bytes a pixel are grey and alpha, whichever flag asked for grey.
  if (info.bytesPerPixel == 2)
    return planOf(2, 2, runLength, Expansion::none, AlphaChannel::bytes,
                  formatLuminanceAlpha, options);
  // Stored as read.
  return planOf(1, 1, runLength, Expansion::none, AlphaChannel::none, format,
                options);
}

DecodePlan planByType(const TargaInfo& info, LoadFlags flags,
                      const TargaDecodeOptions& options) {
  switch (info.imageType) {
    case 1:
    case 9:
      if (!options.expandColourMaps)
        return refuse(TargaStatus::colourMapsUnsupported);
      return colourMapPlan(info, options);
    case 2:
    case 10:
      return trueColourPlan(info, options);
    case 3:
    case 11:
      return greyscalePlan(info, flags, options);
    default:
      return refuse(TargaStatus::unsupportedImageType);
  }
}

}  // namespace

DecodePlan planDecode(const TargaInfo& info, LoadFlags flags,
                      const TargaDecodeOptions& options) {
  const DecodePlan plan = planByType(info, flags, options);
  if (plan.status != TargaStatus::ok) return plan;
  // imageSize is -1 for a negative side, or a size beyond 32 bits in the
  // file; the buffer may be larger still.
  const std::int64_t size =
      std::int64_t{info.width} * info.height * plan.outBytes;
  if (info.imageSize < 0 || size > std::numeric_limits<std::int32_t>::max())
    return refuse(TargaStatus::invalidImageSize);
  return plan;
}

std::uint32_t formatOf(const DecodePlan& plan, std::int32_t bytes) {
  if (plan.greyFormat != 0)
    return plan.fourChannels ? formatRgba : plan.greyFormat;
  if (plan.fileOrder) return bytes == 4 ? formatBgra : formatBgr;
  return bytes == 4 ? formatRgba : formatRgb;
}

std::int64_t leastPixelBytes(const DecodePlan& plan, std::int64_t pixels) {
  if (!plan.runLength) return pixels * plan.fileBytes;
  return (pixels + 127) / 128 * (1 + plan.fileBytes);
}

}  // namespace tgaload_detail
