// The messages of the decode statuses: the words of the failure line too.

#include <iterator>

#include "tgaload/decode.h"

namespace {

// In the order of TargaStatus.
constexpr const char* statusMessages[] = {
    "",
    "File not found",
    "File too short for a TGA header",
    "Unsupported image type",
    "8-bit colour no longer supported",
    "Unsupported RGB format",
    "Unsupported compressed RGB format",
    "Must be LUMINANCE or ALPHA greyscale",
    "Greyscale depth below 8 bits",
    "Invalid image size",
    "Pixel data ends early",
    "Out of memory",
    "Unsupported colour map",
    "Colour map index out of range",
    "Unsupported greyscale depth",
    "Image record does not describe its pixels",
    "Image too large for a texture",
    "Buffer too small for the encoded image",
    "File could not be written",
};

// Holds the table at 19 messages, so writeFailed must be 18 and stay the last status; swapped
// messages would still pass, since only the count is compared.
static_assert(std::size(statusMessages) ==
              static_cast<std::size_t>(TargaStatus::writeFailed) + 1);

}  // namespace

// The result is never null and points to a string literal, so callers must not free it.
const char* targaStatusMessage(TargaStatus status) {
  // Unsigned, so a negative value turns into a huge index and the one upper bound below catches it
  // too.
  const auto index = static_cast<std::size_t>(status);
  return index < std::size(statusMessages) ? statusMessages[index]
                                           : "Unknown status";
}
