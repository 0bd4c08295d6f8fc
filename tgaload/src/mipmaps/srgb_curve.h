// The sRGB transfer curve as exact tables: a stored byte to linear light,
// and linear light back to the nearest stored byte.

#ifndef TGALOAD_SRC_MIPMAPS_SRGB_CURVE_H
#define TGALOAD_SRC_MIPMAPS_SRGB_CURVE_H

#include <cstdint>

namespace tgaload_detail {

// The tables, computed in doubles once per process (the first call) and
// never changed after.
struct SrgbTables {
  float toLinear[256];  // byte b: the linear value of b / 255, 0 to 1
  float toByte[256];    // byte b: b itself, for colour averaged as stored
  // thresholds[b]: the linear value halfway (in stored terms) between bytes
  // b and b + 1; a value at or above it is nearer b + 1. thresholds[255] is
  // infinity, so that nothing steps past 255.
  float thresholds[256];
  // start[i]: the byte nearest i / startSteps, where the search begins for
  // a value in [i / startSteps, (i + 1) / startSteps); one step of the
  // curve's steepest part is less than one byte, so the search takes at
  // most one step up.
  static constexpr int startSteps = 4096;
  std::int32_t start[startSteps + 1];  // 32 bits, for vector gathers
  // toLinear and thresholds as byte planes: plane k holds byte k (from the
  // least significant) of each float, for lookups by byte permutes.
  alignas(64) std::uint8_t toLinearPlanes[4][256];
  alignas(64) std::uint8_t thresholdPlanes[4][256];
};

const SrgbTables& srgbTables();

// The stored byte nearest to the linear value `value` (clamped to 0..1).
inline std::uint8_t encodeSrgb(const SrgbTables& tables, float value) {
  if (!(value > 0.0f)) return 0;
  if (value >= 1.0f) return 255;
  const auto step = static_cast<int>(value * SrgbTables::startSteps);
  int byte = tables.start[step];
  while (byte < 255 && value >= tables.thresholds[byte]) ++byte;
  return static_cast<std::uint8_t>(byte);
}

}  // namespace tgaload_detail

#endif
