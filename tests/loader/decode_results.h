// The outcome of one decode kept as values (status, record, pixel bytes),
// from memory or from a file, into a record whose fields all held markers
// first; and the comparison of two outcomes.

#ifndef TGALOAD_TESTS_DECODE_RESULTS_H
#define TGALOAD_TESTS_DECODE_RESULTS_H

#include <string>

#include "tga_writer.h"
#include "tgaload/tgaload.h"

// What `pixels` held after the decode.
enum class PixelsAfter {
  null,      // nothing
  held,      // the buffer the record held before, not replaced
  handedOut  // a fresh buffer, now released
};

struct DecodeResult {
  TargaStatus status;
  TargaInfo record;  // every field after the decode
  PixelsAfter pixelsAfter;
  Bytes pixels;  // the buffer's imageSize bytes, when one was handed out
};

// The values every field of the record holds before a decode: none of them
// a value the fixtures' headers hold.
TargaImage markedRecord();

// The format marker of markedRecord.
constexpr std::uint32_t formatMarker = 0xF00D;

DecodeResult decodeFromMemory(const Bytes& bytes, LoadFlags flags,
                              const TargaDecodeOptions& options);
DecodeResult decodeFromFile(const std::string& path, LoadFlags flags,
                            const TargaDecodeOptions& options);

// Empty when the two are the same in every field and pixel; otherwise the
// first difference, in words.
std::string differenceBetween(const DecodeResult& a, const DecodeResult& b);

#endif  // TGALOAD_TESTS_DECODE_RESULTS_H
