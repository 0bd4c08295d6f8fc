// The layouts a decode hands out beyond the file's own: alphaAsDeclared
// against hand-built TGA 2.0 extension areas (every AttributesType, no
// area, an alpha channel all 0 or not, 16-bit top bits), fourChannels for
// every kind of pixel, and every combination of the seven options from
// memory, a file and a pipe (which reads no footer), each option checked
// against the decode without it. No OpenGL context.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "decode_fixtures.h"
#include "decode_results.h"
#include "extension_area.h"
#include "fixture_files.h"
#include "pipe_decode.h"
#include "tgaload/tgaload.h"

namespace {

// Below every value a byte can hold, so no real AttributesType can be taken for it.
constexpr int noArea = -1;  // an AttributesType that means no area at all

// `file` with an extension area of `attributesType`, or as it is.
Bytes declaring(const Bytes& file, int attributesType) {
  // This test comes before the cast below, which would turn -1 into 255 and add an area where none
  // is wanted.
  if (attributesType == noArea) return file;
  ExtensionFields area;
  area.attributesType = static_cast<std::uint8_t>(attributesType);
  return withExtension(file, area);
}

// Turns a number from 0 to 127 into one set of options, a bit for each. For example, 33 (32 + 1)
// asks for honourOrigin and fourChannels. The bit order has to match the names in describe() and
// the masks below.
TargaDecodeOptions optionsOf(int bits) {
  TargaDecodeOptions options;
  options.honourOrigin = bits & 1;
  options.expandColourMaps = bits & 2;
  options.expandSixteenBit = bits & 4;
  options.fileChannelOrder = bits & 8;
  options.alphaAsDeclared = bits & 16;
  options.fourChannels = bits & 32;
  options.topRowFirst = bits & 64;
  return options;
}

// Masks for single options in optionsOf's numbering. Clearing one in the index of a decode gives
// the index of the same decode without that option, which is how the last test finds its
// references.
constexpr int honourOriginBit = 1;
constexpr int fileChannelOrderBit = 8;
constexpr int alphaAsDeclaredBit = 16;
constexpr int fourChannelsBit = 32;
constexpr int topRowFirstBit = 64;
// One past the highest combination (2 to the power 7), so it is a loop bound and not a mask: `bits
// & everyOption` is 0 for each valid `bits`.
constexpr int everyOption = 128;

std::string describe(int bits) {
  std::string text = "options";
  // In bit order, as in optionsOf, so that a failure names the options really in use: 48 gives
  // "options alphaAsDeclared fourChannels". A new option needs an entry here and a higher bound in
  // the loop below.
  const char* names[] = {"honourOrigin",     "expandColourMaps",
                         "expandSixteenBit", "fileChannelOrder",
                         "alphaAsDeclared",  "fourChannels",
                         "topRowFirst"};
  for (int bit = 0; bit < 7; ++bit)
    if (bits & (1 << bit)) text += std::string(" ") + names[bit];
  return text;
}

// Byte `index` of every pixel of `bytes` bytes.
Bytes channel(const Bytes& pixels, int bytes, int index) {
  // Steps from one pixel to the next, starting at `index`: for two-byte pixels {10, 1, 20, 2},
  // index 1 gives {1, 2}. `bytes` must be above 0, or the loop would not advance. Empty pixels
  // give an empty result.
  Bytes out;
  for (std::size_t at = index; at < pixels.size(); at += bytes)
    out.push_back(pixels[at]);
  return out;
}

// ---------------------------------------------------------------------------
// alphaAsDeclared: a channel of alpha bytes

// Kinds whose alpha is a byte a pixel, with pixels whose alpha is `alpha`.
struct ByteAlphaKind {
  // One row of the test's table. `bytes` also locates the alpha, which is the last byte of a
  // decoded pixel. `file` is a plain function pointer, so a lambda put there cannot capture
  // anything.
  const char* name;
  int bytes;  // of a decoded pixel
  LoadFlags flags;
  TargaDecodeOptions options;
  Bytes (*file)(const Bytes& alpha);
};

// Builds a 3 x 2 file of type 2 (raw) or 10 (run-length), so `alpha` must hold six bytes. Blue
// counts up and red counts down with the pixel number, which makes a pixel that lands in the wrong
// place show in the colour checks.
Bytes trueColour32(const Bytes& alpha, std::uint8_t imageType) {
  Bytes pixels;
  for (std::size_t i = 0; i < alpha.size(); ++i)
    pixels.insert(pixels.end(),
                  {std::uint8_t(i), 7, std::uint8_t(200 - i), alpha[i]});
  return tgaBytes(tgaImage(imageType, 3, 2, 32,
                           imageType == 10 ? encodeRle(pixels, 4, 3) : pixels));
}

// The two-byte counterpart of trueColour32, for types 3 (raw) and 11 (run-length). The grey values
// run from 0 to 150 in steps of 30, so they differ in all six pixels and fit a byte.
Bytes greyAlpha(const Bytes& alpha, std::uint8_t imageType) {
  Bytes pixels;
  for (std::size_t i = 0; i < alpha.size(); ++i)
    pixels.insert(pixels.end(), {std::uint8_t(30 * i), alpha[i]});
  return tgaBytes(tgaImage(imageType, 3, 2, 16,
                           imageType == 11 ? encodeRle(pixels, 2, 3) : pixels));
}

// Pixel i uses entry i of a map of 32-bit entries with alpha alpha[i].
Bytes mapped32(const Bytes& alpha) {
  // The indices and the map length are fixed at six, so `alpha` must have six bytes: fewer would
  // leave the map shorter than its header claims.
  TgaFile file = tgaImage(1, 3, 2, 8, {0, 1, 2, 3, 4, 5});
  file.colorMapType = 1;
  file.colorMapLength = 6;
  file.colorMapEntrySize = 32;
  for (std::size_t i = 0; i < alpha.size(); ++i)
    file.colorMap.insert(file.colorMap.end(),
                         {std::uint8_t(i), 9, 99, alpha[i]});
  return tgaBytes(file);
}

// Decodes each file twice, without and with alphaAsDeclared, from the same bytes. The alpha must
// match the table, while the format and the other channels must match the plain decode, so the
// option is shown to touch nothing but alpha.
TEST(DecodeChannels, AlphaBytesMeanWhatTheFileDeclares) {
  TargaDecodeOptions maps;
  maps.expandColourMaps = true;
  const ByteAlphaKind kinds[] = {
      {"raw 32-bit",
       4,
       0,
       {},
       [](const Bytes& a) { return trueColour32(a, 2); }},
      {"run-length 32-bit",
       4,
       0,
       {},
       [](const Bytes& a) { return trueColour32(a, 10); }},
      {"32-bit map entries", 4, 0, maps, mapped32},
      {"raw grey-alpha",
       2,
       LOAD_GREY_AS_LUMINANCE,
       {},
       [](const Bytes& a) { return greyAlpha(a, 3); }},
      {"run-length grey-alpha",
       2,
       LOAD_GREY_AS_ALPHA,
       {},
       [](const Bytes& a) { return greyAlpha(a, 11); }},
  };
  const Bytes zero(6, 0);
  // Two values other than 0 among six: enough to count as a real alpha channel when nothing is
  // declared, and the four zeros must then stay 0 instead of becoming opaque.
  const Bytes some = {0, 0x80, 0, 0, 1, 0};
  const Bytes opaque(6, 255);
  // What each declaration makes of the two alpha inputs. Without a usable declaration the content
  // decides: all 0 becomes opaque, anything else is kept. A declaration of 0 to 2 discards even
  // `some`, and one of 3 or 4 keeps even `zero`.
  const struct {
    int attributesType;
    Bytes fromZero;  // the alpha decoded from all-zero alpha bytes
    Bytes fromSome;  // and from `some`
  } declarations[] = {
      {noArea, opaque, some},  // undeclared: all 0 means none
      {0, opaque, opaque},     // no alpha
      {1, opaque, opaque},     // undefined, can be ignored
      {2, opaque, opaque},     // undefined, should be retained
      {3, zero, some},         // alpha, even all 0
      {4, zero, some},         // premultiplied, not divided
      {5, opaque, some},       // a value above 4 declares nothing
  };
  for (const ByteAlphaKind& kind : kinds) {
    for (const auto& d : declarations) {
      for (const bool allZero : {true, false}) {
        SCOPED_TRACE(std::string(kind.name) + ", AttributesType " +
                     std::to_string(d.attributesType) +
                     (allZero ? ", alpha all 0" : ", some alpha"));
        const Bytes bytes =
            declaring(kind.file(allZero ? zero : some), d.attributesType);
        const DecodeResult plain =
            decodeFromMemory(bytes, kind.flags, kind.options);
        // Starts from the kind's own options, since the map entries need expandColourMaps in both
        // decodes: the two may differ in alphaAsDeclared alone.
        TargaDecodeOptions options = kind.options;
        options.alphaAsDeclared = true;
        const DecodeResult declared =
            decodeFromMemory(bytes, kind.flags, options);
        // Ends the whole test at the first refusal, as the checks below need decoded pixels.
        ASSERT_EQ(declared.status, TargaStatus::ok)
            << targaStatusMessage(declared.status);
        EXPECT_EQ(declared.record.format, plain.record.format);
        EXPECT_EQ(channel(declared.pixels, kind.bytes, kind.bytes - 1),
                  allZero ? d.fromZero : d.fromSome);
        // Stops before the last byte, which is the alpha: bytes 0 to 2 of a four-byte pixel, byte
        // 0 of a grey-alpha one. For AttributesType 4 this is what shows that colour is not
        // divided by alpha.
        for (int c = 0; c + 1 < kind.bytes; ++c)
          EXPECT_EQ(channel(declared.pixels, kind.bytes, c),
                    channel(plain.pixels, kind.bytes, c));
      }
    }
  }
}

// ---------------------------------------------------------------------------
// alphaAsDeclared: the top bit of 16-bit pixels and map entries

// 3 x 2 5-5-5 pixels, red 31 and blue 1, the top bit as `topBits` says
// (bit i for pixel i).
Bytes sixteenBitWords(unsigned topBits) {
  Bytes words;
  for (int i = 0; i < 6; ++i) {
    // 0x7C01 sets the five red bits and the lowest blue bit, and the pixel number goes into green
    // from bit 5 up. With topBits 0x29, pixel 3 becomes 0x7C01 | 0x60 | 0x8000 = 0xFC61, stored
    // low byte first as 0x61, 0xFC.
    const unsigned v = 0x7C01 | (i << 5) | ((topBits >> i & 1) << 15);
    words.push_back(static_cast<std::uint8_t>(v));
    words.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  return words;
}

// Puts the same six words either in a colour map (type 1) or in the pixels (type 2, or 10 for
// run-length). `depth` is accordingly the size of a map entry or of a pixel. A depth of 15 still
// takes two bytes a word.
Bytes sixteenBitFile(std::uint8_t imageType, std::uint8_t depth,
                     std::uint8_t alphaBits, unsigned topBits) {
  const Bytes words = sixteenBitWords(topBits);
  if (imageType == 1) {
    TgaFile file = tgaImage(1, 3, 2, 8, {0, 1, 2, 3, 4, 5});
    file.colorMapType = 1;
    file.colorMapLength = 6;
    file.colorMapEntrySize = depth;
    file.colorMap = words;
    file.imageDescriptor = alphaBits;
    return tgaBytes(file);
  }
  TgaFile file = tgaImage(imageType, 3, 2, depth,
                          imageType == 10 ? encodeRle(words, 2, 3) : words);
  // The whole descriptor byte is replaced, so a caller can pass origin bits along with the alpha
  // bit count: channelFixtures gives 0x21 for top row first with one alpha bit.
  file.imageDescriptor = alphaBits;
  return tgaBytes(file);
}

// Runs each declaration through pixels and map entries, with and without fourChannels. A plain
// decode of the same bytes supplies the expected colour, and the table says whether the top bit
// becomes a fourth channel.
TEST(DecodeChannels, ATopBitIsAlphaWhereTheFileSaysSo) {
  const struct {
    const char* name;
    std::uint8_t imageType;
  } kinds[] = {
      {"raw 16-bit", 2}, {"run-length 16-bit", 10}, {"16-bit map entries", 1}};
  const unsigned mixed = 0x29;  // pixels 0, 3 and 5
  const Bytes mixedAlpha = {255, 0, 0, 255, 0, 255};
  // The AttributesType outranks the descriptor: declared alpha counts with 0 alpha bits, and
  // declared none drops the bit despite 1. With no usable declaration, the top bits are alpha only
  // if the descriptor gives an alpha bit and at least one of them is set. 15-bit words yield no
  // alpha even when it is declared.
  const struct {
    const char* name;
    int attributesType;
    std::uint8_t alphaBits;
    unsigned topBits;
    std::uint8_t depth;
    std::optional<Bytes> alpha;  // none: GL_RGB, the bit dropped
  } cases[] = {
      {"declared alpha", 3, 0, mixed, 16, mixedAlpha},
      {"declared premultiplied, every bit 0", 4, 0, 0, 16, Bytes(6, 0)},
      {"declared none", 0, 1, mixed, 16, std::nullopt},
      {"declared undefined", 2, 1, mixed, 16, std::nullopt},
      {"undeclared, one alpha bit", noArea, 1, mixed, 16, mixedAlpha},
      {"undeclared, one alpha bit, every bit 1", noArea, 1, 0x3F, 16,
       Bytes(6, 255)},
      {"undeclared, one alpha bit, every bit 0", noArea, 1, 0, 16,
       std::nullopt},
      {"undeclared, no alpha bits", noArea, 0, mixed, 16, std::nullopt},
      {"an AttributesType above 4, one alpha bit", 9, 1, mixed, 16, mixedAlpha},
      {"15 bits, declared alpha", 3, 1, mixed, 15, std::nullopt},
  };
  // Both expansions are on so that one set of options serves all three kinds. The plain decode
  // then has three bytes a pixel, which the colour comparison below relies on.
  TargaDecodeOptions expanded;
  expanded.expandSixteenBit = true;
  expanded.expandColourMaps = true;
  for (const auto& kind : kinds) {
    for (const auto& c : cases) {
      for (const bool four : {false, true}) {
        SCOPED_TRACE(std::string(kind.name) + ", " + c.name +
                     (four ? ", fourChannels" : ""));
        const Bytes bytes = declaring(
            sixteenBitFile(kind.imageType, c.depth, c.alphaBits, c.topBits),
            c.attributesType);
        const DecodeResult plain = decodeFromMemory(bytes, 0, expanded);
        ASSERT_EQ(plain.status, TargaStatus::ok);
        TargaDecodeOptions options = expanded;
        options.alphaAsDeclared = true;
        options.fourChannels = four;
        const DecodeResult declared = decodeFromMemory(bytes, 0, options);
        ASSERT_EQ(declared.status, TargaStatus::ok)
            << targaStatusMessage(declared.status);
        // Reads as `(c.alpha || four) ? 4 : 3`: a fourth byte is there if the file has alpha or if
        // fourChannels adds one.
        const int bytesOut = c.alpha || four ? 4 : 3;
        EXPECT_EQ(declared.record.format,
                  static_cast<std::uint32_t>(bytesOut == 4 ? GL_RGBA : GL_RGB));
        EXPECT_EQ(declared.record.bytesPerPixel, bytesOut);
        EXPECT_EQ(declared.record.imageSize, 6 * bytesOut);
        // The strides differ on purpose: the declared pixels may be four bytes wide, while the
        // plain ones are three.
        for (int k = 0; k < 3; ++k)
          EXPECT_EQ(channel(declared.pixels, bytesOut, k),
                    channel(plain.pixels, 3, k));
        // With four bytes, the last is the file's alpha where the table has one. Otherwise only
        // fourChannels put it there, and it must be 255.
        if (bytesOut == 4) {
          EXPECT_EQ(channel(declared.pixels, 4, 3),
                    c.alpha ? *c.alpha : Bytes(6, 255));
        }
      }
    }
  }
}

TEST(DecodeChannels, AnAllZeroAlphaFromImageMagickComesOutOpaque) {
  // ImageMagick writes a TGA 1.0 file whose alpha bytes are the picture's.
  const std::string path = fixturePath("transparent.tga");
  // Needs a shell and ImageMagick's `convert` on the path. A missing tool fails the test instead
  // of skipping it.
  ASSERT_TRUE(std::system(("convert -size 4x3 xc:red -alpha set -channel A "
                           "-evaluate set 0 +channel " +
                           path + " >/dev/null 2>&1")
                              .c_str()) == 0)
      << "convert is missing: install the Debian package imagemagick";
  TargaDecodeOptions options;
  options.alphaAsDeclared = true;
  const DecodeResult plain = decodeFromFile(path, 0, {});
  const DecodeResult declared = decodeFromFile(path, 0, options);
  ASSERT_EQ(declared.status, TargaStatus::ok);
  // Confirms that the file really holds twelve (4 x 3) alpha bytes of 0. Without this, the opaque
  // result below could come from a file that was opaque all along.
  EXPECT_EQ(channel(plain.pixels, 4, 3), Bytes(12, 0));
  EXPECT_EQ(channel(declared.pixels, 4, 3), Bytes(12, 255));
  // Red is byte 0, as no file order is asked for: the colour must survive under the alpha that was
  // 0.
  EXPECT_EQ(channel(declared.pixels, 4, 0), Bytes(12, 255));
}

// ---------------------------------------------------------------------------
// fourChannels

TEST(DecodeChannels, FourChannelsWidensEveryKindOfPixel) {
  // Each set below copies an earlier one and adds an option, so a change here reaches them all.
  // fourSixteen ends up with three: fourChannels, fileChannelOrder and expandSixteenBit.
  TargaDecodeOptions four;
  four.fourChannels = true;
  TargaDecodeOptions fourInFileOrder = four;
  fourInFileOrder.fileChannelOrder = true;
  TargaDecodeOptions fourMapped = four;
  fourMapped.expandColourMaps = true;
  TargaDecodeOptions fourSixteen = fourInFileOrder;
  fourSixteen.expandSixteenBit = true;
  // 0x81 is a run packet: the high bit marks a run and the rest is the count less one, so two
  // pixels use index 1. That is the second entry, stored as blue 4, green 5, red 6, hence 6, 5, 4,
  // 255 twice.
  TgaFile mapped = tgaImage(9, 2, 1, 8, {0x81, 1});
  mapped.colorMapType = 1;
  mapped.colorMapLength = 2;
  mapped.colorMapEntrySize = 24;
  mapped.colorMap = {1, 2, 3, 4, 5, 6};
  // The expected bytes are written out by hand, so this table does not depend on the helpers
  // further down. Luminance is repeated into three channels, and alpha alone gets black. Grey
  // stays GL_RGBA even when file order is asked for. The 16-bit word is 0xFC01: blue 1 expands to
  // 8 and red 31 to 255.
  const struct {
    const char* name;
    Bytes bytes;
    LoadFlags flags;
    TargaDecodeOptions options;
    std::uint32_t format;
    Bytes pixels;
  } cases[] = {
      {"24-bit colour",
       tgaBytes(tgaImage(2, 2, 1, 24, {1, 2, 3, 4, 5, 6})),
       0,
       four,
       GL_RGBA,
       {3, 2, 1, 255, 6, 5, 4, 255}},
      {"24-bit colour in file order",
       tgaBytes(tgaImage(10, 2, 1, 24, {0x81, 1, 2, 3})),
       0,
       fourInFileOrder,
       GL_BGRA,
       {1, 2, 3, 255, 1, 2, 3, 255}},
      {"32-bit colour, as it is",
       tgaBytes(tgaImage(2, 1, 1, 32, {1, 2, 3, 4})),
       0,
       four,
       GL_RGBA,
       {3, 2, 1, 4}},
      {"luminance",
       tgaBytes(tgaImage(3, 2, 1, 8, {10, 20})),
       LOAD_GREY_AS_LUMINANCE,
       four,
       GL_RGBA,
       {10, 10, 10, 255, 20, 20, 20, 255}},
      {"alpha",
       tgaBytes(tgaImage(11, 2, 1, 8, {0x01, 10, 20})),
       LOAD_GREY_AS_ALPHA,
       four,
       GL_RGBA,
       {0, 0, 0, 10, 0, 0, 0, 20}},
      {"luminance-alpha, file order asked for",
       tgaBytes(tgaImage(3, 2, 1, 16, {10, 1, 20, 2})),
       LOAD_GREY_AS_ALPHA,
       fourInFileOrder,
       GL_RGBA,
       {10, 10, 10, 1, 20, 20, 20, 2}},
      {"24-bit map entries",
       tgaBytes(mapped),
       0,
       fourMapped,
       GL_RGBA,
       {6, 5, 4, 255, 6, 5, 4, 255}},
      {"16-bit in file order",
       tgaBytes(tgaImage(2, 1, 1, 16, {0x01, 0xFC})),
       0,
       fourSixteen,
       GL_BGRA,
       {8, 0, 255, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodeResult result = decodeFromMemory(c.bytes, c.flags, c.options);
    ASSERT_EQ(result.status, TargaStatus::ok)
        << targaStatusMessage(result.status);
    EXPECT_EQ(result.record.format, c.format);
    EXPECT_EQ(result.record.bytesPerPixel, 4);
    EXPECT_EQ(result.record.imageSize, static_cast<int>(c.pixels.size()));
    EXPECT_EQ(result.pixels, c.pixels);
  }
}

// ---------------------------------------------------------------------------
// Every combination of the options

// A fixture with what alphaAsDeclared makes of its alpha, for decodes in
// the file's row order: the alpha bytes, or none when it changes nothing.
struct ChannelFixture {
  std::string name;
  Bytes bytes;
  LoadFlags flags;
  // In the order the pixels are stored, so it can be compared directly only where no option moves
  // rows or columns.
  std::optional<Bytes> alpha;
  Bytes image;  // `bytes` without an extension area: what a pipe decodes as
};

std::vector<ChannelFixture> channelFixtures() {
  // The fixtures from decodeFixtures get the same bytes for `bytes` and `image`, so their pipe
  // decode is held against a memory decode of the identical file.
  std::vector<ChannelFixture> fixtures;
  // Their alpha, where they have any, is not 0 everywhere: kept.
  for (DecodeFixture& f : decodeFixtures(7, 5))
    fixtures.push_back({f.name, f.bytes, f.flags, std::nullopt, f.bytes});
  TgaFile topFirst = tgaImage(10, 3, 2, 32, {});
  // 0x20 puts the top row first, and the low four bits give 8 alpha bits. The file's rows thus run
  // opposite to what honourOrigin hands out, and that option has to move them.
  topFirst.imageDescriptor = 0x28;
  Bytes zeroAlpha;
  for (int i = 0; i < 6; ++i)
    zeroAlpha.insert(zeroAlpha.end(), {std::uint8_t(i), 50, 60, 0});
  topFirst.pixelData = encodeRle(zeroAlpha, 4, 3);
  TgaFile rightFirst = tgaImage(11, 3, 2, 16, {});
  // 0x10 stores the rightmost pixel first, again with 8 alpha bits: this fixture exercises the
  // reversal of columns.
  rightFirst.imageDescriptor = 0x18;
  // Pairs of grey and alpha. One alpha is 9, so by content the channel would be kept: only the
  // declaration of 0 makes it opaque.
  rightFirst.pixelData = encodeRle({1, 0, 2, 9, 3, 0, 4, 0, 4, 0, 5, 0}, 2, 3);
  const Bytes mixedAlpha = {255, 0, 0, 255, 0, 255};
  // Keeps `image` twice, with the declared area for memory and file decodes and without it as the
  // reference for pipes. With noArea both are the same bytes.
  const auto add = [&](const char* name, const Bytes& image, int declared,
                       LoadFlags flags, std::optional<Bytes> alpha) {
    fixtures.push_back(
        {name, declaring(image, declared), flags, std::move(alpha), image});
  };
  add("run-length 32-bit, alpha all 0, undefined", tgaBytes(topFirst), 2, 0,
      Bytes(6, 255));
  // The same pixels as above, but declared as alpha: the zeros are meant, so the option must
  // change nothing.
  add("run-length 32-bit, alpha all 0, declared", tgaBytes(topFirst), 3, 0,
      std::nullopt);
  add("run-length grey-alpha, declared none", tgaBytes(rightFirst), 0,
      LOAD_GREY_AS_LUMINANCE, Bytes(6, 255));
  // The descriptor has no alpha bits, so the alpha of pixels 0, 3 and 5 comes from the declaration
  // alone.
  add("16-bit map entries with alpha declared", sixteenBitFile(1, 16, 0, 0x29),
      3, 0, mixedAlpha);
  add("run-length 16-bit with one alpha bit, undeclared",
      sixteenBitFile(10, 16, 0x21, 0x29), noArea, 0, mixedAlpha);
  add("raw 16-bit with one alpha bit, declared undefined",
      sixteenBitFile(2, 16, 1, 0x29), 1, 0, std::nullopt);
  return fixtures;
}

// Holds for formats that carry alpha as the last byte beside other channels. GL_ALPHA is left out,
// as withoutAlpha would otherwise strip such a pixel to nothing.
bool hasAlpha(std::uint32_t format) {
  return format == GL_RGBA || format == GL_BGRA || format == GL_LUMINANCE_ALPHA;
}

// The pixels of `result` without their alpha bytes.
Bytes withoutAlpha(const DecodeResult& result) {
  // Lets a three-byte result be compared with a four-byte one, since alphaAsDeclared can turn
  // GL_RGB into GL_RGBA. For four-byte pixels it drops bytes 3, 7, 11 and so on.
  const int bytes = result.record.bytesPerPixel;
  if (!hasAlpha(result.record.format)) return result.pixels;
  Bytes out;
  for (std::size_t at = 0; at < result.pixels.size(); ++at)
    if (at % bytes != static_cast<std::size_t>(bytes - 1))
      out.push_back(result.pixels[at]);
  return out;
}

// `result` as fileChannelOrder makes it: colour with bytes 0 and 2
// exchanged, greyscale (widened or not) as it is.
DecodeResult inFileOrder(DecodeResult result) {
  // Refers into the by-value parameter, so assigning to it below changes the copy that is returned
  // and not the caller's result.
  std::uint32_t& format = result.record.format;
  const std::uint8_t type = result.record.imageType;
  // Goes by the file's image type and not by the format, because widened greyscale is GL_RGBA just
  // as colour is.
  if (type == 3 || type == 11) return result;
  const int bytes = result.record.bytesPerPixel;
  for (std::size_t at = 0; at + 2 < result.pixels.size(); at += bytes)
    std::swap(result.pixels[at], result.pixels[at + 2]);
  // Expects a result in red-first order, which callers ensure by clearing fileChannelOrder in the
  // index: anything but GL_RGB is taken for GL_RGBA.
  format = format == GL_RGB ? GL_BGR : GL_BGRA;
  return result;
}

// `result` as fourChannels makes it.
DecodeResult inFourChannels(DecodeResult result) {
  // Written one pixel at a time, as a simple reference for the block-wise widening. A result that
  // already has four colour bytes comes through unchanged. In the last branch, p[3] is read only
  // for four-byte pixels: for three-byte ones it would belong to the next pixel or lie past the
  // end.
  const int bytes = result.record.bytesPerPixel;
  const std::uint32_t format = result.record.format;
  Bytes out;
  for (std::size_t at = 0; at < result.pixels.size(); at += bytes) {
    const std::uint8_t* p = &result.pixels[at];
    if (format == GL_LUMINANCE)
      out.insert(out.end(), {p[0], p[0], p[0], 255});
    else if (format == GL_ALPHA)
      out.insert(out.end(), {0, 0, 0, p[0]});
    else if (format == GL_LUMINANCE_ALPHA)
      out.insert(out.end(), {p[0], p[0], p[0], p[1]});
    else
      out.insert(out.end(),
                 {p[0], p[1], p[2], std::uint8_t(bytes == 4 ? p[3] : 255)});
  }
  // Replaced only after the loop, because `p` points into the old pixels. The size and format are
  // updated with them, so that the record also matches a real fourChannels decode.
  result.pixels = out;
  result.record.bytesPerPixel = 4;
  result.record.imageSize = static_cast<std::int32_t>(out.size());
  // Blue-first colour stays blue-first, while greyscale becomes GL_RGBA, in agreement with
  // inFileOrder leaving greyscale alone. So the two helpers can be checked against the same
  // combinations.
  result.record.format =
      format == GL_BGR || format == GL_BGRA ? GL_BGRA : GL_RGBA;
  return result;
}

// `result` as honourOrigin makes it from rows in file order, or as
// topRowFirst makes it under `topRowFirst`.
DecodeResult upright(DecodeResult result, bool topRowFirst = false) {
  // Takes pixels in stored order: applied to rows already turned, it would turn them back, since
  // the descriptor in the record is left as it was.
  const std::size_t width = result.record.width;
  const std::size_t height = result.record.height;
  const auto bytes = static_cast<std::size_t>(result.record.bytesPerPixel);
  const bool topFirst = result.record.imageDescriptor & 0x20;
  const bool rightFirst = result.record.imageDescriptor & 0x10;
  Bytes out;
  for (std::size_t y = 0; y < height; ++y) {
    // Rows are flipped when the stored order differs from the wanted one. A top-first file of
    // height 2 gives stored row 1 first under honourOrigin, but row 0 first under topRowFirst.
    // Columns come out left to right in both cases.
    const std::size_t row = topFirst != topRowFirst ? height - 1 - y : y;
    for (std::size_t x = 0; x < width; ++x) {
      const std::size_t column = rightFirst ? width - 1 - x : x;
      const std::size_t at = (row * width + column) * bytes;
      out.insert(out.end(), result.pixels.begin() + at,
                 result.pixels.begin() + at + bytes);
    }
  }
  result.pixels = out;
  return result;
}

// Raw pixels are widened as they are read, from memory where they lie and
// from a file a block at a time; run-length pixels once decoded. Both widen
// blocks of pixels with a remainder one at a time: every remainder, a few
// whole blocks, and an image of several read blocks, of every pixel size,
// against the same image widened here one pixel at a time.
TEST(DecodeChannels, FourChannelsAgreesWithAPixelAtATimeAtEveryLength) {
  const struct {
    const char* name;
    int depth;
    LoadFlags flags;
    bool fileOrder;
  } kinds[] = {
      {"24-bit colour", 24, 0, false},
      {"24-bit colour in file order", 24, 0, true},
      {"luminance", 8, LOAD_GREY_AS_LUMINANCE, false},
      {"alpha", 8, LOAD_GREY_AS_ALPHA, false},
      {"luminance-alpha", 16, LOAD_GREY_AS_LUMINANCE, false},
  };
  struct Size {
    int width;
    int height;
  };
  std::vector<Size> sizes;
  // A hundred consecutive widths in a single row reach every remainder for block sizes up to 100
  // pixels. The 300 x 200 image then has 60,000 pixels, for the reads in several blocks.
  for (int width = 1; width <= 100; ++width) sizes.push_back({width, 1});
  sizes.push_back({300, 200});
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    TargaDecodeOptions plain;
    plain.fileChannelOrder = kind.fileOrder;
    TargaDecodeOptions four = plain;
    four.fourChannels = true;
    const int bytes = kind.depth / 8;
    for (const Size size : sizes) {
      SCOPED_TRACE(std::to_string(size.width) + " x " +
                   std::to_string(size.height));
      // The 37 is odd, so the values repeat only after 256 bytes and pixels shifted by a few
      // places show up. Adding the width makes each size start from another value.
      Bytes pixels(static_cast<std::size_t>(size.width * size.height * bytes));
      for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 37 + size.width);
      for (const bool runLength : {false, true}) {
        SCOPED_TRACE(runLength ? "run-length" : "raw");
        // Types 2 and 3 are raw colour and greyscale, and adding 8 gives their run-length forms,
        // 10 and 11.
        const std::uint8_t type =
            (kind.depth == 24 ? 2 : 3) + (runLength ? 8 : 0);
        const Bytes file = tgaBytes(tgaImage(
            type, static_cast<std::uint16_t>(size.width),
            static_cast<std::uint16_t>(size.height),
            static_cast<std::uint8_t>(kind.depth),
            runLength ? encodeRle(pixels, bytes, size.width) : pixels));
        const DecodeResult expected =
            inFourChannels(decodeFromMemory(file, kind.flags, plain));
        // From the file first: a buffer handed back by the decode just
        // before could already hold the right pixels.
        if (size.height > 1) {
          const std::string path = writeFixture("widened.tga", file);
          EXPECT_EQ(differenceBetween(decodeFromFile(path, kind.flags, four),
                                      expected),
                    "");
        }
        const DecodeResult wide = decodeFromMemory(file, kind.flags, four);
        // Comparing alone could pass if both decodes were refused alike, so success is required as
        // well.
        ASSERT_EQ(wide.status, TargaStatus::ok);
        EXPECT_EQ(differenceBetween(wide, expected), "");
      }
    }
  }
}

TEST(DecodeChannels, EveryCombinationAgreesFromMemoryFilesAndPipes) {
  for (const ChannelFixture& f : channelFixtures()) {
    SCOPED_TRACE(f.name);
    const std::string path = writeFixture("combination.tga", f.bytes);
    // Holds an entry for each combination in order, refused ones included, so that results[bits]
    // is the decode with exactly those options. Skipping a push would shift the references used by
    // the second loop.
    std::vector<DecodeResult> results;
    for (int bits = 0; bits < everyOption; ++bits) {
      SCOPED_TRACE(describe(bits));
      const TargaDecodeOptions options = optionsOf(bits);
      results.push_back(decodeFromMemory(f.bytes, f.flags, options));
      // Valid for this round only, as the next push_back may move the elements.
      const DecodeResult& result = results.back();
      EXPECT_EQ(
          differenceBetween(decodeFromFile(path, f.flags, options), result),
          "");
      // A pipe shows no end, so it decodes as the image without its area.
      EXPECT_EQ(differenceBetween(
                    decodeFromPipe(f.bytes, f.bytes.size(), f.flags, options),
                    decodeFromMemory(f.image, f.flags, options)),
                "");
    }
    // Each option against the same decode without it.
    for (int bits = 0; bits < everyOption; ++bits) {
      const DecodeResult& result = results[bits];
      // Refusals were already compared across the sources above, and they have no pixels to derive
      // anything from.
      if (result.status != TargaStatus::ok) continue;
      SCOPED_TRACE(describe(bits));
      if (bits & topRowFirstBit) {
        // It wins over honourOrigin.
        const int inFileOrder = bits & ~(topRowFirstBit | honourOriginBit);
        // `inFileOrder` is an index here and hides the function of that name within this block.
        // Both origin bits are cleared, so 65 (topRowFirst and honourOrigin) is checked against
        // decode 0, whose rows are as stored.
        EXPECT_EQ(
            differenceBetween(result, upright(results[inFileOrder], true)), "");
      } else if (bits & honourOriginBit) {
        EXPECT_EQ(differenceBetween(result,
                                    upright(results[bits & ~honourOriginBit])),
                  "");
      }
      // This check and the next also apply together: 40 is compared with 32 after exchanging the
      // colours and with 8 after widening, so the result must not depend on which is done first.
      if (bits & fileChannelOrderBit) {
        EXPECT_EQ(
            differenceBetween(
                result, inFileOrder(results[bits & ~fileChannelOrderBit])),
            "");
      }
      if (bits & fourChannelsBit) {
        EXPECT_EQ(differenceBetween(
                      result, inFourChannels(results[bits & ~fourChannelsBit])),
                  "");
      }
      if (bits & alphaAsDeclaredBit) {
        const DecodeResult& without = results[bits & ~alphaAsDeclaredBit];
        if (!f.alpha) {
          EXPECT_EQ(differenceBetween(result, without), "");
        } else {
          // Whole results cannot be compared here, since the option may add a channel and so
          // change the format and size: only the bytes beside the alpha have to agree.
          EXPECT_EQ(withoutAlpha(result), withoutAlpha(without));
          // With an origin option the alpha moves with its pixels and no longer lines up with
          // `f.alpha`. Those combinations are covered by the upright() checks above, which lead
          // back to a decode in stored order that is checked here.
          if (!(bits & (honourOriginBit | topRowFirstBit))) {
            EXPECT_EQ(channel(result.pixels, result.record.bytesPerPixel,
                              result.record.bytesPerPixel - 1),
                      *f.alpha);
          }
        }
      }
    }
  }
}

}  // namespace
