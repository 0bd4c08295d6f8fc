// loadTargaImage's verdicts: every refused kind of image (and a missing or
// headerless file) with its one line on standard output and the checkerboard
// in its place, the record's other fields kept; every accepted kind with its
// pixel format, silently, with the bound texture left alone; LOAD_QUIET,
// which silences the line of every load function and keeps the checkerboard.
// Malformed files have a table of their own (malformed_test.cpp).

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "checkerboard_expectations.h"
#include "fixture_files.h"
#include "load_expectations.h"
#include "texture_queries.h"
#include "tgaload/opengl_c.h"
#include "tgaload/tgaload.h"

namespace {

// The header fields a refusal leaves as they were read (or, where the file
// did not supply them, as the record held them before).
struct KeptFields {
  std::uint8_t idLength;
  std::uint8_t colorMapType;
  std::int16_t colorMapFirstEntry;
  std::uint16_t colorMapLength;
  std::uint8_t colorMapEntrySize;
  std::int16_t xOrigin;
  std::int16_t yOrigin;
  std::uint8_t imageDescriptor;
};

// Eight distinct values, in member order, so a field that is skipped, cleared or swapped with
// another shows up in expectKept.
constexpr KeptFields earlierFields = {0x61, 0x62, 0x63, 0x64,
                                      0x65, 0x66, 0x67, 0x68};

// Takes the expected values from the same TgaFile that supplies the bytes, with the ID length
// counted from the ID itself. The casts are needed because a braced list rejects implicit
// narrowing.
KeptFields keptFrom(const TgaFile& file) {
  return {static_cast<std::uint8_t>(file.id.size()),
          file.colorMapType,
          static_cast<std::int16_t>(file.colorMapFirstEntry),
          file.colorMapLength,
          file.colorMapEntrySize,
          static_cast<std::int16_t>(file.xOrigin),
          static_cast<std::int16_t>(file.yOrigin),
          file.imageDescriptor};
}

// Has to run after recordWithEarlierValues has built the record and before the load. Whatever the
// load does not read from the file then still holds these values.
void seed(TargaImage& image, const KeptFields& fields) {
  image.idLength = fields.idLength;
  image.colorMapType = fields.colorMapType;
  image.colorMapFirstEntry = fields.colorMapFirstEntry;
  image.colorMapLength = fields.colorMapLength;
  image.colorMapEntrySize = fields.colorMapEntrySize;
  image.xOrigin = fields.xOrigin;
  image.yOrigin = fields.yOrigin;
  image.imageDescriptor = fields.imageDescriptor;
}

// Uses EXPECT rather than ASSERT, so one run names each field that differs.
void expectKept(const TargaImage& image, const KeptFields& fields) {
  EXPECT_EQ(image.idLength, fields.idLength);
  EXPECT_EQ(image.colorMapType, fields.colorMapType);
  EXPECT_EQ(image.colorMapFirstEntry, fields.colorMapFirstEntry);
  EXPECT_EQ(image.colorMapLength, fields.colorMapLength);
  EXPECT_EQ(image.colorMapEntrySize, fields.colorMapEntrySize);
  EXPECT_EQ(image.xOrigin, fields.xOrigin);
  EXPECT_EQ(image.yOrigin, fields.yOrigin);
  EXPECT_EQ(image.imageDescriptor, fields.imageDescriptor);
}

// A fixture whose ID, colour-map, origin and descriptor fields all differ
// from the record's earlier values and from zero.
TgaFile decorated(TgaFile file) {
  file.id = {'I', 'D'};
  // Colour-mapped fixtures keep their type 1, their length of 2 and their map bytes. The others
  // get a length that describes no map, which the record must still report as read.
  if (file.colorMapType != 1) {
    file.colorMapType = 0;
    file.colorMapLength = 6;  // map type 0: nothing to pass over
  }
  file.colorMapFirstEntry = 5;
  file.colorMapEntrySize = 24;
  file.xOrigin = 3;
  file.yOrigin = 4;
  file.imageDescriptor = 0x20;
  return file;
}

TgaFile mapped(std::uint8_t imageType, std::uint8_t depth) {
  // Two pixel bytes fill a 2 x 1 image at 8 bits but not at 24, which takes 6. The 24-bit row
  // still expects the colour message, so the image type must be judged before the amount of data.
  TgaFile file = tgaImage(imageType, 2, 1, depth, {0, 1});
  file.colorMapType = 1;
  file.colorMapLength = 2;
  // Two entries of 3 bytes, matching the 24-bit entry size that decorated() sets afterwards.
  // Changing one means changing the other.
  file.colorMap = Bytes(6, 0x77);
  return file;
}

struct RefusalCase {
  std::string name;
  std::optional<Bytes> bytes;  // none: no file at the path
  LoadFlags flags;
  std::string message;
  KeptFields kept;
  bool directory = false;  // a directory at the path
};

// Decorates the file once and derives both the bytes and the kept fields from that copy, so a row
// cannot expect values its file does not carry.
RefusalCase refusal(std::string name, const TgaFile& file, LoadFlags flags,
                    std::string message) {
  const TgaFile shown = decorated(file);
  return {std::move(name), tgaBytes(shown), flags, std::move(message),
          keptFrom(shown)};
}

std::vector<RefusalCase> refusalCases() {
  const Bytes bgr = {0x10, 0x20, 0x30};

  const TgaFile header = decorated(tgaImage(2, 2, 2, 24, Bytes(12, 9)));
  KeptFields from17 = keptFrom(header);
  // The cut drops only the last byte of the 18-byte header, the descriptor. That field must stay
  // at the earlier 0x68 while the other seven come from the file.
  from17.imageDescriptor = earlierFields.imageDescriptor;

  // Rows refused for depth or for a missing grey flag carry enough pixel data, so a short file
  // cannot be the cause: 2 x 1 at 16 bits has its 4 bytes, and 0x81 is a run of two pixels. The
  // flags on the type 3 row show that unrelated flags do not stand in for a grey one. The 4-bit
  // row shows that the grey flag is asked for before the depth is judged.
  return {
      {"missing file", std::nullopt, LOAD_FREE_PIXELS, "File not found",
       earlierFields},
      {"a directory", std::nullopt, 0, "File not found", earlierFields, true},
      {"empty file", Bytes{}, 0, "File too short for a TGA header",
       earlierFields},
      {"17 header bytes", cut(tgaBytes(header), 17), 0,
       "File too short for a TGA header", from17},
      refusal("type 1", mapped(1, 8), 0, "8-bit colour no longer supported"),
      refusal("type 9", mapped(9, 8), 0, "8-bit colour no longer supported"),
      refusal("type 1 at 24 bits", mapped(1, 24), 0,
              "8-bit colour no longer supported"),
      refusal("type 2 at 16 bits", tgaImage(2, 2, 1, 16, Bytes(4, 0)), 0,
              "Unsupported RGB format"),
      refusal("type 2 at 8 bits", tgaImage(2, 2, 1, 8, Bytes(2, 0)), 0,
              "Unsupported RGB format"),
      refusal("type 10 at 16 bits", tgaImage(10, 2, 1, 16, {0x81, 0, 0}), 0,
              "Unsupported compressed RGB format"),
      refusal("type 3 without a grey flag", tgaImage(3, 2, 1, 8, {1, 2}),
              LOAD_NO_MIPMAPS | LOAD_FOUR_BIT_FORMATS,
              "Must be LUMINANCE or ALPHA greyscale"),
      refusal("type 11 without a grey flag", tgaImage(11, 2, 1, 8, {0x81, 1}),
              0, "Must be LUMINANCE or ALPHA greyscale"),
      refusal("type 3 at 4 bits without a grey flag",
              tgaImage(3, 2, 1, 4, {1, 2}), 0,
              "Must be LUMINANCE or ALPHA greyscale"),
  };
}

TEST(Load, EveryRefusalReportsItsLineAndLeavesTheCheckerboard) {
  int index = 0;
  for (const RefusalCase& c : refusalCases()) {
    SCOPED_TRACE(c.name);
    // Each case needs a path of its own: the missing-file row writes nothing, and under a shared
    // name it would find an earlier row's file.
    const std::string path =
        fixturePath("refused" + std::to_string(index++) + ".tga");
    // Tests whether the optional is set, not whether it holds bytes, so the empty-file row does
    // write a file of zero length.
    if (c.bytes) {
      ASSERT_TRUE(writeBytes(path, *c.bytes));
    }
    // create_directory returns true only for a directory it has just made, so anything already at
    // the path stops the test. On Linux a directory can be opened for reading, yet it must be
    // reported as not found, not as too short.
    if (c.directory) {
      ASSERT_TRUE(std::filesystem::create_directory(path));
    }

    const GLuint texture = bindMarkerTexture();
    std::uint8_t notFromMalloc[4] = {};  // set aside, never freed, by the load
    TargaImage image = recordWithEarlierValues(notFromMalloc);
    seed(image, earlierFields);

    expectRefusedWithCheckerboard(loadCapturingStdout(path, image, c.flags),
                                  image, path, c.message);
    // The checkerboard takes over the record without setting a format, so the value from before
    // the load must survive.
    EXPECT_EQ(image.format, earlierFormat);
    expectKept(image, c.kept);
    // Deleting a bound texture also unbinds it, so the next case starts from its own marker.
    glDeleteTextures(1, &texture);
  }
}

// Holds no expected pixels: the test checks the format and that the buffer is a new one, not what
// is in it.
struct AcceptedCase {
  const char* name;
  TgaFile file;
  LoadFlags flags;
  std::uint32_t format;
};

TEST(Load, AcceptedImagesGetTheirFormatSilentlyAndLeaveTheTexture) {
  constexpr LoadFlags luminance = LOAD_GREY_AS_LUMINANCE;
  constexpr LoadFlags alpha = LOAD_GREY_AS_ALPHA;
  // The run-length rows fill their two pixels with one packet: 0x81 has the top bit set for a run,
  // and its low seven bits plus one give 2. At 24 bits {0x81, 1, 2, 3} is therefore a complete
  // image. The last row has no pixels and no data, and must still be accepted.
  const AcceptedCase cases[] = {
      {"type 2 at 24 bits", tgaImage(2, 2, 1, 24, Bytes(6, 1)), 0, GL_RGB},
      {"type 2 at 32 bits", tgaImage(2, 2, 1, 32, Bytes(8, 1)), 0, GL_RGBA},
      {"type 10 at 24 bits", tgaImage(10, 2, 1, 24, {0x81, 1, 2, 3}), 0,
       GL_RGB},
      {"type 10 at 32 bits", tgaImage(10, 2, 1, 32, {0x81, 1, 2, 3, 4}), 0,
       GL_RGBA},
      {"type 3 as luminance", tgaImage(3, 2, 1, 8, {1, 2}), luminance,
       GL_LUMINANCE},
      {"type 3 as alpha", tgaImage(3, 2, 1, 8, {1, 2}), alpha, GL_ALPHA},
      {"type 3, both flags: luminance wins", tgaImage(3, 2, 1, 8, {1, 2}),
       luminance | alpha, GL_LUMINANCE},
      // Two bytes a pixel are grey and alpha, with either flag.
      {"type 3 at 16 bits", tgaImage(3, 2, 1, 16, {1, 2, 3, 4}), luminance,
       GL_LUMINANCE_ALPHA},
      {"type 11 at 16 bits as alpha", tgaImage(11, 2, 1, 16, {0x81, 1, 2}),
       alpha, GL_LUMINANCE_ALPHA},
      {"type 11 as alpha", tgaImage(11, 2, 1, 8, {0x81, 1}), alpha, GL_ALPHA},
      {"type 11, both flags", tgaImage(11, 2, 1, 8, {0x81, 1}),
       luminance | alpha, GL_LUMINANCE},
      {"grey flags change nothing for type 2",
       tgaImage(2, 2, 1, 24, Bytes(6, 1)), luminance | alpha, GL_RGB},
      {"grey flags change nothing for type 10",
       tgaImage(10, 2, 1, 32, {0x81, 1, 2, 3, 4}), alpha, GL_RGBA},
      {"an empty image", tgaImage(2, 0, 5, 24, {}), 0, GL_RGB},
  };
  int index = 0;
  for (const AcceptedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = writeFixture(
        "accepted" + std::to_string(index++) + ".tga", tgaBytes(c.file));
    const GLuint texture = bindMarkerTexture();
    std::uint8_t notFromMalloc[4] = {};
    TargaImage image = recordWithEarlierValues(notFromMalloc);

    expectLoadedSilently(loadCapturingStdout(path, image, c.flags));
    EXPECT_EQ(image.format, c.format);
    // Applies to the 0 x 5 image as well: a success must give a non-null buffer even when there
    // are no pixels to store.
    EXPECT_NE(image.pixels, nullptr);
    EXPECT_NE(image.pixels, notFromMalloc);
    // loadTargaImage uploads nothing on success; only a refusal replaces the contents of the bound
    // texture.
    EXPECT_TRUE(holdsMarker());
    releaseTargaPixels(image);
    glDeleteTextures(1, &texture);
  }
}

// A refusal by each load function, C interface included: the load refused
// (a missing file) and, where there is an upload, the upload refused (an
// image wider than the largest texture). `load` calls the function with the
// flags given, into a bound texture, and checks the record it filled.
struct QuietCase {
  const char* name;
  std::string path;
  // The text before the " - path" ending, which the test appends itself.
  const char* message;
  // std::function lets lambdas of different closure types share one column of the table.
  std::function<int(const char*, LoadFlags)> load;
};

// The paths are passed in because the width of the wide file depends on a limit known only once a
// context can be asked.
std::vector<QuietCase> quietCases(const std::string& missing,
                                  const std::string& wide) {
  const auto image = [](const char* path, LoadFlags flags) {
    TargaImage record{};
    const int result = loadTargaImage(path, record, flags);
    expectCheckerRecord(record);
    return result;
  };
  const auto texture = [](const char* path, LoadFlags flags) {
    TargaImage record{};
    const int result = loadTargaTexture(path, record, flags | LOAD_FREE_PIXELS);
    expectCheckerRecord(record);
    return result;
  };
  // There is no record to check and the call's own result is not compared, so the fixed 0 merely
  // satisfies the shared result check. The printed line and the bound texture decide these rows.
  const auto create = [](const char* path, LoadFlags flags) {
    createTargaTexture(path, flags);
    return 0;
  };
  // After a refusal the C record holds no pixel pointer but still gives the checkerboard's width,
  // 128.
  const auto cTexture = [](const char* path, LoadFlags flags) {
    tgaload_image record{};
    const int result = tgaload_load_texture(path, flags, nullptr, &record);
    EXPECT_EQ(record.pixels, nullptr);
    EXPECT_EQ(record.width, 128);
    return result;
  };
  const auto cCreate = [](const char* path, LoadFlags flags) {
    tgaload_create_texture(path, flags, nullptr);
    return 0;
  };
  const char* notFound = "File not found";
  const char* tooLarge = "Image too large for a texture";
  // loadTargaImage has one row because it has no upload to refuse; the other four functions appear
  // once for each stage.
  return {
      {"loadTargaImage", missing, notFound, image},
      {"loadTargaTexture, load", missing, notFound, texture},
      {"loadTargaTexture, upload", wide, tooLarge, texture},
      {"createTargaTexture, load", missing, notFound, create},
      {"createTargaTexture, upload", wide, tooLarge, create},
      {"tgaload_load_texture, load", missing, notFound, cTexture},
      {"tgaload_load_texture, upload", wide, tooLarge, cTexture},
      {"tgaload_create_texture, load", missing, notFound, cCreate},
      {"tgaload_create_texture, upload", wide, tooLarge, cCreate},
  };
}

TEST(Load, QuietRefusalsPrintNothingAndStillLeaveTheCheckerboard) {
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  // TGA sides are read as signed 16-bit values, so largest + 1 may be 32767 at most. A limit of
  // 16384 gives a 16385 x 1 image with 49155 bytes of pixels.
  ASSERT_LT(largest, 32767) << "no TGA file is wider than this context takes";
  const int width = largest + 1;
  // The pixel data is complete, so decoding succeeds and the refusal can come only from the
  // upload.
  const std::string wide = writeFixture(
      "wide.tga", tgaBytes(tgaImage(2, static_cast<std::uint16_t>(width), 1, 24,
                                    Bytes(width * 3, 0x40))));
  const std::string missing = fixturePath("absent.tga");
  // The loop below passes the C++ flag to the C functions too, which works only while both
  // constants have the same value.
  static_assert(TGALOAD_QUIET == LOAD_QUIET);
  for (const QuietCase& c : quietCases(missing, wide)) {
    // The pass without the flag proves that the call does print its line; without it, a function
    // that never reports anything would pass the quiet check.
    for (const LoadFlags quiet : {LoadFlags{0}, LOAD_QUIET}) {
      SCOPED_TRACE(std::string(c.name) + (quiet ? ", quiet" : ", not quiet"));
      // A fresh marker for each pass, so the checkerboard found afterwards must come from this
      // call and not from the previous one.
      const GLuint texture = bindMarkerTexture();
      const CapturedLoad load = capturingStdout(
          [&] { return c.load(c.path.c_str(), quiet | LOAD_NO_MIPMAPS); });
      EXPECT_EQ(load.result, 0);
      // Compares the entire output, so a second line or a missing newline fails as well.
      EXPECT_EQ(load.output,
                quiet ? "" : std::string(c.message) + " - " + c.path + "\n");
      expectCheckerTexture();
      glDeleteTextures(1, &texture);
    }
  }
}

}  // namespace
