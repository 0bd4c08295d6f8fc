/*
 * Builds the lookup tables behind the sRGB curve and hands out one shared copy. The decoding curve
 * gives the linear values and the halfway thresholds; the thresholds then give the search starts,
 * and both float tables are split into byte planes, so they must be filled first.
 */
#include "mipmaps/srgb_curve.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace tgaload_detail {
namespace {

double decodeCurve(double stored) {
  return stored <= 0.04045 ? stored / 12.92
                           : std::pow((stored + 0.055) / 1.055, 2.4);
}

SrgbTables computeTables() {
  SrgbTables tables{};
  for (int byte = 0; byte < 256; ++byte) {
    tables.toLinear[byte] = static_cast<float>(decodeCurve(byte / 255.0));
    tables.toByte[byte] = static_cast<float>(byte);
  }
  for (int byte = 0; byte < 255; ++byte)
    tables.thresholds[byte] =
        static_cast<float>(decodeCurve((byte + 0.5) / 255.0));
  tables.thresholds[255] = std::numeric_limits<float>::infinity();
  // `byte` carries over between steps: steps and thresholds both rise, so one pass over the
  // thresholds serves every entry.
  int byte = 0;
  for (int step = 0; step <= SrgbTables::startSteps; ++step) {
    const auto value =
        static_cast<float>(static_cast<double>(step) / SrgbTables::startSteps);
    while (byte < 255 && value >= tables.thresholds[byte]) ++byte;
    tables.start[step] = byte;
  }
  for (int entry = 0; entry < 256; ++entry) {
    std::uint32_t linear = 0;
    std::uint32_t threshold = 0;
    // Shifting the copied bits, not indexing memory, keeps plane 0 the least significant byte on
    // any byte order.
    std::memcpy(&linear, &tables.toLinear[entry], sizeof linear);
    std::memcpy(&threshold, &tables.thresholds[entry], sizeof threshold);
    for (int k = 0; k < 4; ++k) {
      tables.toLinearPlanes[k][entry] =
          static_cast<std::uint8_t>(linear >> (8 * k));
      tables.thresholdPlanes[k][entry] =
          static_cast<std::uint8_t>(threshold >> (8 * k));
    }
  }
  return tables;
}

}  // namespace

const SrgbTables& srgbTables() {
  static const SrgbTables tables = computeTables();
  return tables;
}

}  // namespace tgaload_detail
