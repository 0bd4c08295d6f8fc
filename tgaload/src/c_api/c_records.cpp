// The C interface's records as the C++ interface's, and back.

#include "c_api/c_records.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace tgaload_detail {

namespace {

// Translates between the C interface's flat records and the C++ ones, field by field, holding no
// state of its own. Going in, targaImageOf narrows sides and size to the C++ widths and reports
// whether they fitted, and the two option converters start from the C++ defaults and replace them
// when the caller gave a record. Coming back, storeTargaImage widens an image record, and
// storeFileInfo uses it for the header before copying the rest. Pixels cross as a pointer, so both
// records then refer to the same memory.
bool fitsSide(std::int32_t side) {
  return side >= std::numeric_limits<std::int16_t>::min() &&
         side <= std::numeric_limits<std::int16_t>::max();
}

}  // namespace

// Fills every field before judging the ranges, because onTargaImage runs its call on the record
// even when this returns false.
bool targaImageOf(const tgaload_image& image, TargaImage& record) {
  record.idLength = image.id_length;
  record.colorMapType = image.color_map_type;
  record.imageType = image.image_type;
  record.colorMapFirstEntry = image.color_map_first_entry;
  record.colorMapLength = image.color_map_length;
  record.colorMapEntrySize = image.color_map_entry_size;
  record.xOrigin = image.x_origin;
  record.yOrigin = image.y_origin;
  record.pixelDepth = image.pixel_depth;
  record.imageDescriptor = image.image_descriptor;
  record.bytesPerPixel = image.bytes_per_pixel;
  record.format = image.format;
  record.pixels = image.pixels;
  // A side that does not fit is cut here: 70000 becomes 4464. The caller must heed the result, or
  // put the given value back as onTargaImage does.
  record.width = static_cast<std::int16_t>(image.width);
  record.height = static_cast<std::int16_t>(image.height);
  record.imageSize = static_cast<std::int32_t>(image.size);
  // The ranges are tested on the C record, since the narrowed copies would pass whatever they were
  // cut from. Negative sides down to -32768 fit, so refusing them is left to the C++ call.
  return fitsSide(image.width) && fitsSide(image.height) &&
         image.size <=
             static_cast<size_t>(std::numeric_limits<std::int32_t>::max());
}

void storeTargaImage(const TargaImage& record, tgaload_image& image) {
  image.width = record.width;
  image.height = record.height;
  image.bytes_per_pixel = record.bytesPerPixel;
  image.format = record.format;
  // Cast as it is, -1 would become the largest size_t, and targaImageOf would refuse the record
  // when it was handed in again.
  image.size = record.imageSize < 0 ? 0 : static_cast<size_t>(record.imageSize);
  image.pixels = record.pixels;
  image.id_length = record.idLength;
  image.color_map_type = record.colorMapType;
  image.image_type = record.imageType;
  image.color_map_first_entry = record.colorMapFirstEntry;
  image.color_map_length = record.colorMapLength;
  image.color_map_entry_size = record.colorMapEntrySize;
  image.x_origin = record.xOrigin;
  image.y_origin = record.yOrigin;
  image.pixel_depth = record.pixelDepth;
  image.image_descriptor = record.imageDescriptor;
}

TargaDecodeOptions decodeOptionsOf(const tgaload_options* options) {
  TargaDecodeOptions decode;
  if (!options) return decode;
  // A given record replaces each choice, so a field left at zero means off rather than the
  // default.
  decode.honourOrigin = options->honour_origin;
  decode.expandColourMaps = options->expand_colour_maps;
  decode.expandSixteenBit = options->expand_sixteen_bit;
  decode.alphaAsDeclared = options->alpha_as_declared;
  decode.fourChannels = options->four_channels;
  decode.fileChannelOrder = options->file_channel_order;
  return decode;
}

TargaWriteOptions writeOptionsOf(const tgaload_write_options* options) {
  TargaWriteOptions write;
  if (!options) return write;
  // The C field has the opposite sense, as has no_extension_area below: a zeroed C record asks for
  // run-length packing and an extension area.
  write.runLength = !options->raw;
  write.topLeftOrigin = options->top_left_origin;
  write.extensionArea = !options->no_extension_area;
  // A value outside the enumeration becomes one past it, which the writer
  // refuses as it refuses any such alphaKind.
  const bool known = options->alpha_kind >= TGALOAD_ALPHA_UNKNOWN &&
                     options->alpha_kind <= TGALOAD_ALPHA_PREMULTIPLIED;
  constexpr int pastTheEnd = TGALOAD_ALPHA_PREMULTIPLIED + 1;
  // If the enumeration's type is narrower than int, casting the caller's value directly could wrap
  // it onto a valid kind, as 256 wraps to 0 in eight bits.
  write.alphaKind =
      static_cast<TargaAlphaKind>(known ? options->alpha_kind : pastTheEnd);
  write.imageId = options->image_id;
  write.softwareId = options->software_id;
  write.authorName = options->author_name;
  return write;
}

void storeFileInfo(const TargaFileInfo& record, tgaload_file_info& info) {
  TargaImage header{};
  // Only the TargaInfo part is assigned, which makes the header a TargaImage that storeTargaImage
  // accepts.
  static_cast<TargaInfo&>(header) = record.header;
  header.pixels = nullptr;
  storeTargaImage(header, info.header);
  // The C array sets the length here and in the copies below, so each C++ array must be at least
  // as long as its C counterpart.
  std::memcpy(info.image_id, record.imageId, sizeof info.image_id);
  info.has_footer = record.hasFooter;
  info.extension_offset = record.extensionOffset;
  info.developer_directory_offset = record.developerDirectoryOffset;
  info.has_extension = record.hasExtension;
  info.alpha_kind = static_cast<int>(record.alphaKind);
  std::memcpy(info.author_name, record.authorName, sizeof info.author_name);
  std::memcpy(info.author_comment, record.authorComment,
              sizeof info.author_comment);
  // Filled by position, so this order must match the order of the C record's fields; job_time
  // below depends on the same.
  info.stamp = {record.stamp.month, record.stamp.day,    record.stamp.year,
                record.stamp.hour,  record.stamp.minute, record.stamp.second};
  std::memcpy(info.job_name, record.jobName, sizeof info.job_name);
  info.job_time = {record.jobTime.hours, record.jobTime.minutes,
                   record.jobTime.seconds};
  std::memcpy(info.software_id, record.softwareId, sizeof info.software_id);
  info.software_version = record.softwareVersion;
  info.software_letter = record.softwareLetter;
  info.key_colour = record.keyColour;
  info.pixel_aspect_numerator = record.pixelAspectNumerator;
  info.pixel_aspect_denominator = record.pixelAspectDenominator;
  info.gamma_numerator = record.gammaNumerator;
  info.gamma_denominator = record.gammaDenominator;
  info.colour_correction_offset = record.colourCorrectionOffset;
  info.postage_stamp_offset = record.postageStampOffset;
  info.scan_line_offset = record.scanLineOffset;
}

}  // namespace tgaload_detail
