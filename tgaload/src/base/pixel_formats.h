// The pixel formats the decoder hands out, under the decoder's short names.

#ifndef TGALOAD_SRC_BASE_PIXEL_FORMATS_H
#define TGALOAD_SRC_BASE_PIXEL_FORMATS_H

#include <cstdint>

#include "tgaload/decode.h"

namespace tgaload_detail {

constexpr std::uint32_t formatAlpha = TARGA_FORMAT_ALPHA;
constexpr std::uint32_t formatRgb = TARGA_FORMAT_RGB;
constexpr std::uint32_t formatRgba = TARGA_FORMAT_RGBA;
constexpr std::uint32_t formatLuminance = TARGA_FORMAT_LUMINANCE;
constexpr std::uint32_t formatLuminanceAlpha = TARGA_FORMAT_LUMINANCE_ALPHA;
constexpr std::uint32_t formatBgr = TARGA_FORMAT_BGR;
constexpr std::uint32_t formatBgra = TARGA_FORMAT_BGRA;

}  // namespace tgaload_detail

#endif
