// The OpenGL pixel formats the decoder hands out, by value, so the decoder
// needs no OpenGL header.

#ifndef TGALOAD_SRC_DECODE_PIXEL_FORMATS_H
#define TGALOAD_SRC_DECODE_PIXEL_FORMATS_H

#include <cstdint>

namespace tgaload_detail {

constexpr std::uint32_t formatAlpha = 0x1906;      // GL_ALPHA
constexpr std::uint32_t formatRgb = 0x1907;        // GL_RGB
constexpr std::uint32_t formatRgba = 0x1908;       // GL_RGBA
constexpr std::uint32_t formatLuminance = 0x1909;  // GL_LUMINANCE

}  // namespace tgaload_detail

#endif
