// The formats the writer takes, each with its pixel size and what a decode
// of its file needs to give it back: for the writer's tests and the
// fuzzer's round trip.

#ifndef TGALOAD_TESTS_WRITTEN_FORMATS_H
#define TGALOAD_TESTS_WRITTEN_FORMATS_H

#include <cstdint>

#include "tgaload/decode.h"

// A format the writer takes, and what a decode of its file needs.
struct WrittenFormat {
  const char* name;
  std::uint32_t format;
  std::int32_t bytesPerPixel;
  LoadFlags greyFlags;    // the flags that decode its file to `format`
  bool fileChannelOrder;  // the decode option that gives B,G,R(,A)
};

// Every one of them the decoder hands out, so that a file decodes back to
// them.
constexpr WrittenFormat writtenFormats[] = {
    {"RGB", TARGA_FORMAT_RGB, 3, 0, false},
    {"RGBA", TARGA_FORMAT_RGBA, 4, 0, false},
    {"BGR", TARGA_FORMAT_BGR, 3, 0, true},
    {"BGRA", TARGA_FORMAT_BGRA, 4, 0, true},
    {"LUMINANCE", TARGA_FORMAT_LUMINANCE, 1, LOAD_GREY_AS_LUMINANCE, false},
    {"ALPHA", TARGA_FORMAT_ALPHA, 1, LOAD_GREY_AS_ALPHA, false},
    {"LUMINANCE_ALPHA", TARGA_FORMAT_LUMINANCE_ALPHA, 2, LOAD_GREY_AS_LUMINANCE,
     false},
};

// The entry of `format`; null for a format the writer does not take.
constexpr const WrittenFormat* writtenFormatOf(std::uint32_t format) {
  for (const WrittenFormat& entry : writtenFormats)
    if (entry.format == format) return &entry;
  return nullptr;
}

#endif  // TGALOAD_TESTS_WRITTEN_FORMATS_H
