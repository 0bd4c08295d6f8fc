// Which files are decoded, into which format, and which are refused.

#include "decode_plan.h"

#include <limits>

#include "pixel_formats.h"

namespace tgaload_detail {
namespace {

DecodePlan refuse(TargaStatus status) {
  return {status, 0, 0, 0, false, Expansion::none, false};
}

// The format of colour pixels of `bytes` (3 or 4) bytes, in the order the
// options ask for.
std::uint32_t colourFormat(std::int32_t bytes,
                           const TargaDecodeOptions& options) {
  if (options.fileChannelOrder) return bytes == 4 ? formatBgra : formatBgr;
  return bytes == 4 ? formatRgba : formatRgb;
}

DecodePlan colourPlan(std::int32_t fileBytes, std::int32_t outBytes,
                      bool runLength, Expansion expansion,
                      const TargaDecodeOptions& options) {
  return {TargaStatus::ok,
          colourFormat(outBytes, options),
          fileBytes,
          outBytes,
          runLength,
          expansion,
          options.fileChannelOrder};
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
  return colourPlan(info.pixelDepth / 8, entry == 32 ? 4 : 3,
                    info.imageType == 9, Expansion::colourMap, options);
}

DecodePlan trueColourPlan(const TargaInfo& info,
                          const TargaDecodeOptions& options) {
  const bool runLength = info.imageType == 10;
  if (info.pixelDepth == 24)
    return colourPlan(3, 3, runLength, Expansion::none, options);
  if (info.pixelDepth == 32)
    return colourPlan(4, 4, runLength, Expansion::none, options);
  if (options.expandSixteenBit &&
      (info.pixelDepth == 15 || info.pixelDepth == 16))
    return colourPlan(2, 3, runLength, Expansion::sixteenBit, options);
  return refuse(runLength ? TargaStatus::unsupportedCompressedRgbFormat
                          : TargaStatus::unsupportedRgbFormat);
}

DecodePlan greyscalePlan(const TargaInfo& info, LoadFlags flags) {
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
  // Two bytes a pixel are grey and alpha, whichever flag asked for grey.
  if (info.bytesPerPixel == 2) format = formatLuminanceAlpha;
  // Stored as read.
  return {TargaStatus::ok,
          format,
          info.bytesPerPixel,
          info.bytesPerPixel,
          info.imageType == 11,
          Expansion::none,
          false};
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
      return greyscalePlan(info, flags);
    default:
      return refuse(TargaStatus::unsupportedImageType);
  }
}

}  // namespace

DecodePlan planDecode(const TargaInfo& info, LoadFlags flags,
                      const TargaDecodeOptions& options) {
  const DecodePlan plan = planByType(info, flags, options);
  if (plan.status != TargaStatus::ok) return plan;
  const std::int64_t size =
      std::int64_t{info.width} * info.height * plan.outBytes;
  if (info.width < 0 || info.height < 0 || info.imageSize < 0 ||
      size > std::numeric_limits<std::int32_t>::max())
    return refuse(TargaStatus::invalidImageSize);
  return plan;
}

std::int64_t leastPixelBytes(const DecodePlan& plan, std::int64_t pixels) {
  if (!plan.runLength) return pixels * plan.fileBytes;
  return (pixels + 127) / 128 * (1 + plan.fileBytes);
}

}  // namespace tgaload_detail
