// The writer's check: encode, decode again, compare.

#include "encode_checks.h"

#include <GL/gl.h>

#include <cstring>
#include <initializer_list>
#include <memory>

#include "broken_promise.h"
#include "decode_checks.h"
#include "written_formats.h"

namespace {

// Laid over each output buffer before an encode, so a byte that no longer holds it must have been
// written.
constexpr std::uint8_t unwritten = 0xA5;
// Spare bytes past the capacity the encoder is told, so a short overrun lands in owned memory and
// shows up as lost filler.
constexpr std::size_t slack = 16;

}  // namespace

// The low three bits of `choice` are reused to vary the writer: 0 gives run-length and an
// extension area without top-left origin, 5 turns all three off.
void checkEncodesBack(const TargaImage& image, int choice) {
  TargaWriteOptions options;
  options.runLength = (choice & 1) == 0;
  options.topLeftOrigin = (choice & 2) != 0;
  options.extensionArea = (choice & 4) == 0;

  const WrittenFormat* const entry = writtenFormatOf(image.format);
  // `entry` may be null, so it is tested first; past the refusal branch below it can be used
  // freely.
  const bool takes = entry && entry->bytesPerPixel == image.bytesPerPixel &&
                     image.width > 0 && image.height > 0;
  const std::size_t bound = encodeTargaBound(image, options);
  require(takes == (bound > 0), "a bound for every record the writer takes");
  // A refused record has bound 0. It still gets 64 bytes of capacity, so the refusal must come
  // from the record and not from lack of room.
  const std::size_t capacity = takes ? bound : 64;
  const std::unique_ptr<std::uint8_t[]> buffer(
      new std::uint8_t[capacity + slack]);
  std::memset(buffer.get(), unwritten, capacity + slack);
  std::size_t written = 0;
  const TargaStatus status =
      encodeTargaMemory(image, buffer.get(), capacity, written, options);
  if (!takes) {
    require(status == TargaStatus::invalidImageRecord && written == 0 &&
                buffer[0] == unwritten,
            "a record the writer does not take is refused untouched");
    return;
  }
  require(status == TargaStatus::ok, "a decoded record is written");
  require(written > 0 && written <= bound, "within the bound");
  // Starts at `written`, not at `capacity`, so unused bytes within the bound must be untouched
  // too.
  for (std::size_t at = written; at < capacity + slack; ++at)
    require(buffer[at] == unwritten, "nothing past the written length");

  TargaDecodeOptions decodeOptions;
  // The comparison is byte by byte, so the decode has to undo the row order, and use the channel
  // order and grey flags that bring back the image's own format.
  decodeOptions.honourOrigin = true;
  decodeOptions.fileChannelOrder = entry->fileChannelOrder;
  TargaImage back{};
  require(decodeTargaMemory(buffer.get(), written, back, entry->greyFlags,
                            decodeOptions) == TargaStatus::ok,
          "what is written decodes");
  require(sameImage(back, image), "what is written decodes to the same image");
  releaseTargaPixels(back);
}

namespace {

bool takesFormat(TargaBlockFormat block, std::uint32_t format) {
  switch (block) {
    case TargaBlockFormat::bc1:
      return format == GL_RGB || format == GL_BGR || format == GL_RGBA ||
             format == GL_BGRA;
    case TargaBlockFormat::bc3:
      return format == GL_RGBA || format == GL_BGRA;
    case TargaBlockFormat::bc4:
      return format == GL_LUMINANCE || format == GL_ALPHA;
    case TargaBlockFormat::bc5:
      return format == GL_LUMINANCE_ALPHA;
  }
  return false;
}

// Reads little-endian, at most 4 bytes: 0x34, 0x12 gives 0x1234.
std::uint32_t word(const std::uint8_t* at, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

// In BC1 a first endpoint above the second selects the four-colour mode. Equal endpoints select
// the other mode, where index 3 is black, so they pass only with every index 0.
bool colourBlockOrdered(const std::uint8_t* block) {
  const std::uint32_t first = word(block, 2);
  const std::uint32_t second = word(block + 2, 2);
  return first > second || (first == second && word(block + 4, 4) == 0);
}

// The same rule for one channel: a larger first endpoint selects eight interpolated values. The 48
// index bits exceed one `word`, hence two reads of 3 bytes.
bool channelBlockOrdered(const std::uint8_t* block) {
  return block[0] > block[1] ||
         (block[0] == block[1] && word(block + 2, 3) == 0 &&
          word(block + 5, 3) == 0);
}

}  // namespace

void checkCompressesIntoBlocks(const TargaImage& image) {
  // A 512 by 512 RGBA image is exactly 1 << 20 bytes and is still checked.
  if (image.imageSize > (1 << 20)) return;
  for (TargaBlockFormat block :
       {TargaBlockFormat::bc1, TargaBlockFormat::bc3, TargaBlockFormat::bc4,
        TargaBlockFormat::bc5}) {
    const std::size_t bytes = targaBlockBytes(image.width, image.height, block);
    const bool takes =
        takesFormat(block, image.format) && image.width > 0 && image.height > 0;
    // The extra byte is the guard past the blocks, and keeps `buffer[0]` valid when there are no
    // blocks.
    const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[bytes + 1]);
    std::memset(buffer.get(), unwritten, bytes + 1);
    // Asked only when there are blocks, since `bytes - 1` would wrap round at 0.
    if (takes)
      require(encodeTargaBlocks(image, block, buffer.get(), bytes - 1) ==
                  TargaStatus::bufferTooSmall,
              "a block buffer a byte short is refused");
    const TargaStatus status =
        encodeTargaBlocks(image, block, buffer.get(), bytes);
    require(
        status == (takes ? TargaStatus::ok : TargaStatus::invalidImageRecord),
        "the block formats take exactly their records' formats");
    require(buffer[takes ? bytes : 0] == unwritten,
            "no block byte written past the blocks, none on a refusal");
    if (!takes) continue;
    // The colour formats again with the thorough fit, whose last pass has
    // kernels of its own; the checks below read these blocks.
    if (block == TargaBlockFormat::bc1 || block == TargaBlockFormat::bc3)
      require(
          encodeTargaBlocks(image, block, buffer.get(), bytes,
                            TargaBlockEffort::thorough) == TargaStatus::ok &&
              buffer[bytes] == unwritten,
          "the thorough fit takes what the fast one takes");
    // BC3 puts an alpha half before each colour half, so offset 16 is a channel block and 24 a
    // colour one; BC5 is two channel blocks.
    for (std::size_t at = 0; at < bytes; at += 8) {
      const bool colour = block == TargaBlockFormat::bc1 ||
                          (block == TargaBlockFormat::bc3 && at % 16 == 8);
      require(colour ? colourBlockOrdered(&buffer[at])
                     : channelBlockOrdered(&buffer[at]),
              "every block's endpoints in the order its mode needs");
    }
  }
}
