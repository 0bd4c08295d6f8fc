// The C interface of the decode core: each function hands its records to
// the C++ function it wraps.

#include "tgaload/tgaload_c.h"

#include <limits>
#include <type_traits>

#include "c_api/c_records.h"
#include "tgaload/decode.h"

using tgaload_detail::decodeOptionsOf;
using tgaload_detail::onTargaImage;
using tgaload_detail::pathOrNone;
using tgaload_detail::storeFileInfo;
using tgaload_detail::storeTargaImage;
using tgaload_detail::targaImageOf;
using tgaload_detail::writeOptionsOf;

// The C constants are the C++ ones.
static_assert(TGALOAD_FORMAT_ALPHA == TARGA_FORMAT_ALPHA);
// The block functions at the end cast the caller's format straight to TargaBlockFormat, so these
// values must agree.
static_assert(TGALOAD_BLOCK_BC1 == std::uint32_t(TargaBlockFormat::bc1));
static_assert(TGALOAD_BLOCK_BC3 == std::uint32_t(TargaBlockFormat::bc3));
static_assert(TGALOAD_BLOCK_BC4 == std::uint32_t(TargaBlockFormat::bc4));
static_assert(TGALOAD_BLOCK_BC5 == std::uint32_t(TargaBlockFormat::bc5));
// targaImageOf and storeTargaImage copy the format field unchanged, so a differing value would
// misname the channel layout in either direction.
static_assert(TGALOAD_FORMAT_RGB == TARGA_FORMAT_RGB);
static_assert(TGALOAD_FORMAT_RGBA == TARGA_FORMAT_RGBA);
static_assert(TGALOAD_FORMAT_LUMINANCE == TARGA_FORMAT_LUMINANCE);
static_assert(TGALOAD_FORMAT_LUMINANCE_ALPHA == TARGA_FORMAT_LUMINANCE_ALPHA);
static_assert(TGALOAD_FORMAT_BGR == TARGA_FORMAT_BGR);
static_assert(TGALOAD_FORMAT_BGRA == TARGA_FORMAT_BGRA);

// Flags reach the decoder as the caller gave them, with no translation, so each bit has to mean
// the same on both sides.
static_assert(TGALOAD_FREE_PIXELS == LOAD_FREE_PIXELS);
static_assert(TGALOAD_NO_UPLOAD == LOAD_NO_UPLOAD);
static_assert(TGALOAD_GREY_AS_ALPHA == LOAD_GREY_AS_ALPHA);
static_assert(TGALOAD_GREY_AS_LUMINANCE == LOAD_GREY_AS_LUMINANCE);
static_assert(TGALOAD_NO_MIPMAPS == LOAD_NO_MIPMAPS);
static_assert(TGALOAD_FOUR_BIT_FORMATS == LOAD_FOUR_BIT_FORMATS);
static_assert(TGALOAD_COMPRESSED_FORMATS == LOAD_COMPRESSED_FORMATS);
static_assert(TGALOAD_SRGB_FORMATS == LOAD_SRGB_FORMATS);
static_assert(TGALOAD_EXACT_MIPMAPS == LOAD_EXACT_MIPMAPS);
static_assert(TGALOAD_FILTERED_MIPMAPS == LOAD_FILTERED_MIPMAPS);
static_assert(TGALOAD_BLOCK_COMPRESSED == LOAD_BLOCK_COMPRESSED);

// The sizes tgaload_c.h states for 64-bit Linux and Windows.
static_assert(sizeof(void*) != 8 || sizeof(tgaload_image) == 48);
// With pointers of another size the first condition holds and nothing is checked. On 64-bit
// builds, a field added to a public record stops the build here instead of shifting the layout
// under programs already compiled against it.
static_assert(sizeof(void*) != 8 || sizeof(tgaload_options) == 6);
static_assert(sizeof(void*) != 8 || sizeof(tgaload_write_options) == 32);
static_assert(sizeof(void*) != 8 || sizeof(tgaload_file_info) == 816);
static_assert(sizeof(void*) != 8 || sizeof(tgaload_mipmap_options) == 8);

namespace {

constexpr int alphaValue(TargaAlphaKind kind) { return static_cast<int>(kind); }

}  // namespace

// storeFileInfo casts the kind out and writeOptionsOf casts it in, both relying on these
// equalities. The range check in writeOptionsOf also needs unknown to stay the lowest value and
// premultiplied the highest.
static_assert(TGALOAD_ALPHA_UNKNOWN == alphaValue(TargaAlphaKind::unknown));
static_assert(TGALOAD_ALPHA_NONE == alphaValue(TargaAlphaKind::none));
static_assert(TGALOAD_ALPHA_UNDEFINED_IGNORE ==
              alphaValue(TargaAlphaKind::undefinedIgnore));
static_assert(TGALOAD_ALPHA_UNDEFINED_RETAIN ==
              alphaValue(TargaAlphaKind::undefinedRetain));
static_assert(TGALOAD_ALPHA_STRAIGHT == alphaValue(TargaAlphaKind::straight));
static_assert(TGALOAD_ALPHA_PREMULTIPLIED ==
              alphaValue(TargaAlphaKind::premultiplied));

namespace {

// Serves the assertions below and, at run time, the wrappers that return a status, so what is
// checked here is the very number a C caller receives.
constexpr int statusValue(TargaStatus status) {
  return static_cast<int>(status);
}

}  // namespace

// A status inserted in the middle of the C++ enumeration shifts those after it and fails here. One
// added at the end trips nothing, so its C constant and assertion must be added by hand.
static_assert(TGALOAD_OK == statusValue(TargaStatus::ok));
static_assert(TGALOAD_FILE_NOT_FOUND == statusValue(TargaStatus::fileNotFound));
static_assert(TGALOAD_HEADER_TOO_SHORT ==
              statusValue(TargaStatus::headerTooShort));
static_assert(TGALOAD_UNSUPPORTED_IMAGE_TYPE ==
              statusValue(TargaStatus::unsupportedImageType));
static_assert(TGALOAD_COLOUR_MAPS_UNSUPPORTED ==
              statusValue(TargaStatus::colourMapsUnsupported));
static_assert(TGALOAD_UNSUPPORTED_RGB_FORMAT ==
              statusValue(TargaStatus::unsupportedRgbFormat));
static_assert(TGALOAD_UNSUPPORTED_COMPRESSED_RGB_FORMAT ==
              statusValue(TargaStatus::unsupportedCompressedRgbFormat));
static_assert(TGALOAD_GREYSCALE_NEEDS_FLAG ==
              statusValue(TargaStatus::greyscaleNeedsFlag));
static_assert(TGALOAD_GREYSCALE_TOO_SHALLOW ==
              statusValue(TargaStatus::greyscaleTooShallow));
static_assert(TGALOAD_INVALID_IMAGE_SIZE ==
              statusValue(TargaStatus::invalidImageSize));
static_assert(TGALOAD_PIXEL_DATA_ENDS_EARLY ==
              statusValue(TargaStatus::pixelDataEndsEarly));
static_assert(TGALOAD_OUT_OF_MEMORY == statusValue(TargaStatus::outOfMemory));
static_assert(TGALOAD_UNSUPPORTED_COLOUR_MAP ==
              statusValue(TargaStatus::unsupportedColourMap));
static_assert(TGALOAD_COLOUR_INDEX_OUT_OF_RANGE ==
              statusValue(TargaStatus::colourIndexOutOfRange));
static_assert(TGALOAD_UNSUPPORTED_GREYSCALE_DEPTH ==
              statusValue(TargaStatus::unsupportedGreyscaleDepth));
static_assert(TGALOAD_INVALID_IMAGE_RECORD ==
              statusValue(TargaStatus::invalidImageRecord));
static_assert(TGALOAD_IMAGE_TOO_LARGE ==
              statusValue(TargaStatus::imageTooLarge));
static_assert(TGALOAD_BUFFER_TOO_SMALL ==
              statusValue(TargaStatus::bufferTooSmall));
static_assert(TGALOAD_WRITE_FAILED == statusValue(TargaStatus::writeFailed));

// A null pointer is refused as a missing thing of its kind: no path is a
// file that cannot be opened (fileNotFound; writeTargaFile refuses one as
// writeFailed), no record to fill or read is invalidImageRecord, no bytes
// are an empty buffer (headerTooShort).
namespace {

// Answers both a null record and, in the functions that read an image, one whose sides or size do
// not fit the C++ record.
constexpr int refusedRecord = statusValue(TargaStatus::invalidImageRecord);

// Unlike the functions that read an image, this does not refuse a record whose old sides or size
// are out of range: the record is there to be filled, and onTargaImage takes care of values the
// decode left alone.
template <typename Decode>
int decodeInto(tgaload_image* image, Decode decode) {
  if (!image) return refusedRecord;
  return statusValue(onTargaImage(*image, decode));
}

// The inspection works on a fresh zeroed record that is stored whatever the status, so after a
// failure `info` holds what the inspection had gathered, not the caller's earlier contents.
template <typename Inspect>
int inspectInto(tgaload_file_info* info, Inspect inspect) {
  if (!info) return refusedRecord;
  TargaFileInfo record{};
  const TargaStatus status = inspect(record);
  storeFileInfo(record, *info);
  return statusValue(status);
}

}  // namespace

int tgaload_decode_file(const char* path, uint32_t flags,
                        const tgaload_options* options, tgaload_image* image) {
  return decodeInto(image, [&](TargaImage& record) {
    // A null path becomes the empty name here, so it comes back as the status of a file that
    // cannot be opened.
    return decodeTargaFile(pathOrNone(path), record, flags,
                           decodeOptionsOf(options));
  });
}

int tgaload_decode_memory(const void* data, size_t size, uint32_t flags,
                          const tgaload_options* options,
                          tgaload_image* image) {
  return decodeInto(image, [&](TargaImage& record) {
    return decodeTargaMemory(data, size, record, flags,
                             decodeOptionsOf(options));
  });
}

int tgaload_decode_file_rgba(const char* path, tgaload_image* image) {
  return decodeInto(image, [&](TargaImage& record) {
    return decodeTargaFileRGBA(pathOrNone(path), record);
  });
}

int tgaload_decode_memory_rgba(const void* data, size_t size,
                               tgaload_image* image) {
  return decodeInto(image, [&](TargaImage& record) {
    return decodeTargaMemoryRGBA(data, size, record);
  });
}

int tgaload_inspect_file(const char* path, tgaload_file_info* info) {
  return inspectInto(info, [&](TargaFileInfo& record) {
    return inspectTargaFile(pathOrNone(path), record);
  });
}

int tgaload_inspect_memory(const void* data, size_t size,
                           tgaload_file_info* info) {
  return inspectInto(info, [&](TargaFileInfo& record) {
    return inspectTargaMemory(data, size, record);
  });
}

void tgaload_release(tgaload_image* image) {
  if (!image) return;
  // Only the pointer is carried over. Going through targaImageOf is unnecessary, and a record with
  // sides or a size out of range can still be released.
  TargaImage record{};
  record.pixels = image->pixels;
  releaseTargaPixels(record);
  // Stores back whatever the release left in the pointer; the sides, size and format stay as they
  // were.
  image->pixels = record.pixels;
}

const char* tgaload_status_message(int status) {
  // A value the enumeration's type cannot hold must not wrap onto a status.
  using Value = std::underlying_type_t<TargaStatus>;
  constexpr int largest = std::numeric_limits<Value>::max();
  // Negative and oversized values both become the largest value the type holds. Were that type
  // eight bits and unsigned, -1 and 256 would both be looked up as 255, where a plain cast would
  // turn 256 into 0.
  const Value value = status >= 0 && status <= largest
                          ? static_cast<Value>(status)
                          : static_cast<Value>(largest);
  return targaStatusMessage(static_cast<TargaStatus>(value));
}

int tgaload_version(void) {
  // Version 1.2.3 gives 10203. Minor and patch must stay below 100 for numbers to compare in
  // order: 1.0.100 would equal 1.1.0, both 10100.
  return TGALOAD_VERSION_MAJOR * 10000 + TGALOAD_VERSION_MINOR * 100 +
         TGALOAD_VERSION_PATCH;
}

size_t tgaload_encode_bound(const tgaload_image* image,
                            const tgaload_write_options* options) {
  TargaImage record{};
  // The result is a byte count, not a status, so a refused record can only be reported as 0.
  if (!image || !targaImageOf(*image, record)) return 0;
  return encodeTargaBound(record, writeOptionsOf(options));
}

int tgaload_encode_memory(const tgaload_image* image, void* buffer,
                          size_t capacity, size_t* written,
                          const tgaload_write_options* options) {
  TargaImage record{};
  // Starts at 0 so that a refused record, for which the encoder is never called, reports no bytes
  // written.
  std::size_t length = 0;
  const TargaStatus status =
      image && targaImageOf(*image, record)
          ? encodeTargaMemory(record, buffer, capacity, length,
                              writeOptionsOf(options))
          : TargaStatus::invalidImageRecord;
  // The count is stored on failure too, and a caller who does not want it may pass null.
  if (written) *written = length;
  return statusValue(status);
}

int tgaload_write_file(const char* path, const tgaload_image* image,
                       const tgaload_write_options* options) {
  TargaImage record{};
  // The record is judged before the path, so a null image with a null path is reported as an
  // invalid record. The path then goes on as given, without pathOrNone.
  if (!image || !targaImageOf(*image, record)) return refusedRecord;
  return statusValue(writeTargaFile(path, record, writeOptionsOf(options)));
}

int tgaload_mipmap_count(int width, int height) {
  return targaMipmapCount(width, height);
}

int tgaload_build_mipmaps(const tgaload_image* image, tgaload_image* levels,
                          int count, const tgaload_mipmap_options* options) {
  TargaImage record{};
  // No chain is longer than that of a side of 2^15 - 1; a longer count is
  // refused as buildTargaMipmaps refuses it.
  TargaImage chain[15] = {};
  // The count has to be checked before the build, which is handed `chain` with its 15 entries.
  // Sides halve from 32767 through 16383 down to 1, which makes 15 levels.
  if (!image || !targaImageOf(*image, record) || count > 15)
    return refusedRecord;
  TargaMipmapOptions choices;
  if (options) {
    choices.linearLight = options->linear_light;
    // The C field is the negative, so a zeroed options record keeps alpha weighting on.
    choices.alphaWeighted = !options->no_alpha_weighting;
    // The caller's reference counts only when keep_alpha_coverage is set; otherwise -1 is passed,
    // whatever the field holds.
    choices.alphaCoverageReference =
        options->keep_alpha_coverage ? options->alpha_coverage_reference : -1;
  }
  // Levels are built in `chain` because the caller's array holds C records. A null `levels` is
  // passed on as a null chain, leaving its refusal to buildTargaMipmaps; the loop below needs that
  // refusal to be invalidImageRecord, as it writes to `levels`.
  const TargaStatus status =
      buildTargaMipmaps(record, levels ? chain : nullptr, count, choices);
  // Any other status, failures included, stores the first `count` entries, and those the build did
  // not reach go out with their initial zeroed contents. After invalidImageRecord the caller's
  // array is left untouched.
  if (status != TargaStatus::invalidImageRecord) {
    for (int i = 0; i < count; ++i) storeTargaImage(chain[i], levels[i]);
  }
  return statusValue(status);
}

size_t tgaload_block_bytes(int32_t width, int32_t height,
                           tgaload_block_format format) {
  // The sides go on as 32-bit values: there is no image record here, so the 16-bit limit of
  // targaImageOf is not applied.
  return targaBlockBytes(width, height, static_cast<TargaBlockFormat>(format));
}

int tgaload_encode_blocks(const tgaload_image* image,
                          tgaload_block_format format, uint8_t* out,
                          size_t capacity) {
  // Goes through the C function below, so both entry points refuse records alike and differ only
  // in the effort.
  return tgaload_encode_blocks_with_effort(image, format, TGALOAD_BLOCK_FAST,
                                           out, capacity);
}

int tgaload_encode_blocks_with_effort(const tgaload_image* image,
                                      tgaload_block_format format,
                                      tgaload_block_effort effort, uint8_t* out,
                                      size_t capacity) {
  TargaImage record{};
  if (!image || !targaImageOf(*image, record)) return refusedRecord;
  // Format and effort are cast without a range check, so judging a value outside either
  // enumeration is left to encodeTargaBlocks.
  return statusValue(
      encodeTargaBlocks(record, static_cast<TargaBlockFormat>(format), out,
                        capacity, static_cast<TargaBlockEffort>(effort)));
}
