// The C interface's records as the C++ interface's, and back.

#ifndef TGALOAD_SRC_C_API_C_RECORDS_H
#define TGALOAD_SRC_C_API_C_RECORDS_H

#include "tgaload/decode.h"
#include "tgaload/tgaload_c.h"

namespace tgaload_detail {

// The C record as a TargaImage, pixels included. False when a field does
// not fit its C++ width (a side beyond 16 bits, a size beyond 31 bits), so
// that no record is handed on with a value it did not have.
bool targaImageOf(const tgaload_image& image, TargaImage& record);

// Stores `record` in the C record, pixels included; a negative imageSize
// (a header whose size overflows) becomes a size of 0.
void storeTargaImage(const TargaImage& record, tgaload_image& image);

// Runs `call` on the C record as a TargaImage, stores what it made of it
// back in the C record, and returns what `call` returned. A side or size the
// TargaImage cannot hold, which `call` left as it was handed (a decode
// refused before the header is read), goes back as the caller had it, not
// cut to the C++ width.
template <typename Call>
auto onTargaImage(tgaload_image& image, Call call) {
  TargaImage record{};
  const bool holds = targaImageOf(image, record);
  const tgaload_image given = image;
  const TargaImage handed = record;
  const auto result = call(record);
  storeTargaImage(record, image);
  if (!holds) {
    if (record.width == handed.width) image.width = given.width;
    if (record.height == handed.height) image.height = given.height;
    if (record.imageSize == handed.imageSize) image.size = given.size;
  }
  return result;
}

// The empty name, which no system opens, for a null path: the C++ call
// then refuses it as a path it cannot open, and leaves the record (and
// prints, and binds) as that refusal does.
inline const char* pathOrNone(const char* path) { return path ? path : ""; }

// The C options as TargaDecodeOptions; null gives the defaults.
TargaDecodeOptions decodeOptionsOf(const tgaload_options* options);

// The C write options as TargaWriteOptions; null gives the defaults.
TargaWriteOptions writeOptionsOf(const tgaload_write_options* options);

// Stores `record` in the C record.
void storeFileInfo(const TargaFileInfo& record, tgaload_file_info& info);

}  // namespace tgaload_detail

#endif
