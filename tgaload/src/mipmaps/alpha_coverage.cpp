// The scale is found from the level's histogram, not by trial: every pixel
// of alpha v at or above a threshold t, and none below it, lands above the
// reference r when scaled by (r + 1/2) / (t - 1/2). The threshold whose
// count is nearest the target is taken (the one nearest r + 1, whose scale
// is 1, among equals).

#include "mipmaps/alpha_coverage.h"

#include <cmath>
#include <cstdlib>

namespace tgaload_detail {

std::int64_t countAbove(const AlphaBytes& bytes, int reference) {
  std::int64_t above = 0;
  for (std::int64_t i = 0; i < bytes.count; ++i)
    above += bytes.alpha[i * bytes.stride] > reference;
  return above;
}

void keepCoverage(const AlphaBytes& bytes, int reference, double share) {
  std::int64_t histogram[257] = {};
  for (std::int64_t i = 0; i < bytes.count; ++i)
    ++histogram[bytes.alpha[i * bytes.stride]];
  const auto target = static_cast<std::int64_t>(
      std::floor(share * static_cast<double>(bytes.count) + 0.5));
  // atOrAbove[t]: pixels of alpha t or more, for t from 256 down.
  std::int64_t atOrAbove = 0;
  int best = reference + 1;
  std::int64_t bestMiss = -1;
  std::int64_t above[257] = {};
  for (int t = 256; t >= 1; --t) {
    atOrAbove += histogram[t];
    above[t] = atOrAbove;
  }
  for (int t = 1; t <= 256; ++t) {
    const std::int64_t miss = std::llabs(above[t] - target);
    const bool nearer =
        std::abs(t - reference - 1) < std::abs(best - reference - 1);
    if (bestMiss < 0 || miss < bestMiss || (miss == bestMiss && nearer)) {
      best = t;
      bestMiss = miss;
    }
  }
  if (best == reference + 1) return;
  const double scale = (reference + 0.5) / (best - 0.5);
  std::uint8_t scaled[256];
  for (int v = 0; v < 256; ++v) {
    const double s = std::floor(v * scale + 0.5);
    scaled[v] = static_cast<std::uint8_t>(s > 255.0 ? 255.0 : s);
  }
  for (std::int64_t i = 0; i < bytes.count; ++i)
    bytes.alpha[i * bytes.stride] = scaled[bytes.alpha[i * bytes.stride]];
}

}  // namespace tgaload_detail
