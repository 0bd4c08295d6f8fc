// The chain below level 0: records checked, every level allocated first,
// then each filtered from the one before and its coverage kept.

#include <cstdlib>

#include "base/pixel_allocation.h"
#include "mipmaps/alpha_coverage.h"
#include "mipmaps/box_filter.h"
#include "tgaload/decode.h"

namespace {

using tgaload_detail::ChannelRoles;
using tgaload_detail::halvedSide;
using tgaload_detail::LevelPixels;

// The channel layout of a format, or 0 channels for one the chain does not
// take.
ChannelRoles rolesOf(std::uint32_t format, const TargaMipmapOptions& options) {
  // Starts at 0 channels, so a format that falls to the default is refused by describesItsPixels.
  ChannelRoles roles{0, -1, options.linearLight, options.alphaWeighted};
  switch (format) {
    case TARGA_FORMAT_LUMINANCE:
      roles.channels = 1;
      break;
    case TARGA_FORMAT_ALPHA:
      roles.channels = 1;
      roles.alphaIndex = 0;
      break;
    case TARGA_FORMAT_LUMINANCE_ALPHA:
      roles.channels = 2;
      roles.alphaIndex = 1;
      break;
    // Colour order makes no difference to the filter, which treats every byte but alpha alike, so
    // each pair of formats shares its roles.
    case TARGA_FORMAT_RGB:
    case TARGA_FORMAT_BGR:
      roles.channels = 3;
      break;
    case TARGA_FORMAT_RGBA:
    case TARGA_FORMAT_BGRA:
      roles.channels = 4;
      roles.alphaIndex = 3;
      break;
    default:
      break;
  }
  return roles;
}

// The product is taken in 64 bits so that large sides cannot wrap round to a matching imageSize.
// The filter relies on this check, as it walks rows of width * channels bytes without bounds of
// its own.
bool describesItsPixels(const TargaImage& image, const ChannelRoles& roles) {
  return roles.channels != 0 && image.pixels != nullptr && image.width >= 1 &&
         image.height >= 1 && image.bytesPerPixel == roles.channels &&
         std::int64_t{image.width} * image.height * image.bytesPerPixel ==
             image.imageSize;
}

void releaseLevels(TargaImage* levels, int count) {
  for (int i = 0; i < count; ++i) releaseTargaPixels(levels[i]);
}

// Level records of the image's description at their sizes, each with a
// buffer; false, with none left allocated, when memory runs out.
bool allocateLevels(const TargaImage& image, TargaImage* levels, int count) {
  std::int32_t width = image.width;
  std::int32_t height = image.height;
  // Cleared before the first allocation, so that after a failure part way the records not yet
  // reached hold null.
  for (int i = 0; i < count; ++i) levels[i].pixels = nullptr;
  for (int i = 0; i < count; ++i) {
    width = halvedSide(width);
    height = halvedSide(height);
    TargaImage& level = levels[i];
    // Copies only the TargaInfo part of the image; the sides and size are then replaced by the
    // level's own.
    static_cast<TargaInfo&>(level) = image;
    level.width = static_cast<std::int16_t>(width);
    level.height = static_cast<std::int16_t>(height);
    // No more than the image's own imageSize, since neither side ever grows.
    level.imageSize = width * height * image.bytesPerPixel;
    level.pixels = tgaload_detail::allocatePixels(
        static_cast<std::size_t>(level.imageSize));
    if (level.pixels == nullptr) {
      // Level i itself got no buffer, so only the i levels before it are released.
      releaseLevels(levels, i);
      return false;
    }
  }
  return true;
}

LevelPixels pixelsOf(const TargaImage& image) {
  return {image.pixels, image.width, image.height};
}

}  // namespace

// The longer side decides, as the shorter waits at 1 once it gets there: 7 x 3 goes to 3 x 1 and 1
// x 1, so the count is 2.
int targaMipmapCount(int width, int height) {
  int side = width > height ? width : height;
  int count = 0;
  while (side > 1) {
    side /= 2;
    ++count;
  }
  return count;
}

TargaStatus buildTargaMipmaps(const TargaImage& image, TargaImage* levels,
                              int count, const TargaMipmapOptions& options) {
  const ChannelRoles roles = rolesOf(image.format, options);
  if (!describesItsPixels(image, roles) || count < 0 ||
      count > targaMipmapCount(image.width, image.height) ||
      (count > 0 && levels == nullptr) || options.alphaCoverageReference < -1 ||
      options.alphaCoverageReference > 255)
    return TargaStatus::invalidImageRecord;
  // A count of 0 is valid even with null `levels`, and is the only one accepted for a 1 x 1 image.
  if (count == 0) return TargaStatus::ok;
  // Sized for the image's width, the widest source in the chain, so one buffer serves every level.
  // It is allocated before the levels; if that fails, their records are left untouched.
  auto* scratch = static_cast<float*>(std::malloc(static_cast<std::size_t>(
      tgaload_detail::filterScratchFloats(image.width, roles.channels) *
      static_cast<std::int64_t>(sizeof(float)))));
  if (scratch == nullptr || !allocateLevels(image, levels, count)) {
    std::free(scratch);
    return TargaStatus::outOfMemory;
  }
  // Coverage is kept where there is alpha to scale and a reference some
  // pixel can stay above.
  const int reference = options.alphaCoverageReference;
  // References of -1 and 255 both pass the check above but switch coverage off: no byte is above
  // 255.
  const bool coverage =
      roles.alphaIndex >= 0 && reference >= 0 && reference < 255;
  const auto alphaOf = [&roles](const TargaImage& level) {
    return tgaload_detail::AlphaBytes{level.pixels + roles.alphaIndex,
                                      std::int64_t{level.width} * level.height,
                                      roles.channels};
  };
  // Kept as a fraction so that it applies to levels of any size: 16 of 64 pixels above the
  // reference give 0.25, a target of 4 in a level of 16.
  const double share = coverage
                           ? static_cast<double>(tgaload_detail::countAbove(
                                 alphaOf(image), reference)) /
                                 (std::int64_t{image.width} * image.height)
                           : 0.0;
  const TargaImage* before = &image;
  for (int i = 0; i < count; ++i) {
    tgaload_detail::filterLevel(pixelsOf(*before), pixelsOf(levels[i]), roles,
                                scratch);
    // The alpha is scaled in place before the level becomes the next source, so later levels are
    // filtered from the adjusted alpha, while the target share stays level 0's.
    if (coverage)
      tgaload_detail::keepCoverage(alphaOf(levels[i]), reference, share);
    before = &levels[i];
  }
  std::free(scratch);
  return TargaStatus::ok;
}
