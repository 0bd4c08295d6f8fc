// What inspection and alphaAsDeclared make of streams and of files other
// programs wrote: a pipe shows its header and image ID but no footer; a
// decode from a pipe reads on after the pixel data for the footer and finds
// what a decode from memory finds, but for an area before the end of the
// pixel data; Pillow writes a footer with no extension area, ImageMagick
// none. Pipes by their names under /proc, and tools run through the shell:
// Linux only.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "decode_results.h"
#include "extension_area.h"
#include "fixture_files.h"
#include "inspect_checks.h"
#include "pillow_oracle.h"
#include "pipe_decode.h"
#include "stream_feeder.h"
#include "tgaload/tgaload.h"
#include "tool_files.h"

namespace {

TEST(InspectStreams, APipeIsReadOnForTheFooterAMemoryDecodeFinds) {
  std::vector<LyingFooter> files = lyingFooters();
  files.push_back({"a TrueVision-like sample",
                   sampleLikeFile(trueVisionSampleArea()), true, true});
  files.push_back(
      {"an area right up to the footer", areaUpToTheFooter(), true, true});
  for (const LyingFooter& f : files) {
    if (!f.decodes) continue;
    SCOPED_TRACE(f.name);
    EXPECT_EQ(differenceBetween(
                  decodeFromPipe(f.bytes, f.bytes.size(), 0, alphaAsDeclared()),
                  decodeFromMemory(f.bytes, 0, alphaAsDeclared())),
              "");
  }
  // Read on from the end of the pixel data only, a pipe never sees an area
  // before it.
  const Bytes early = areaBeforeThePixels();
  EXPECT_EQ(alphaOf(decodeFromPipe(early, early.size(), 0, alphaAsDeclared())),
            Bytes(2, 0x40));
}

TEST(InspectStreams, APipeShowsItsHeaderAndIdButNoFooter) {
  const Bytes file = sampleLikeFile(trueVisionSampleArea());
  const int readEnd = pipeHolding(file);
  ASSERT_GE(readEnd, 0);
  TargaFileInfo info = dirtyInfo();
  EXPECT_EQ(inspectTargaFile(descriptorPath(readEnd).c_str(), info),
            TargaStatus::ok);
  close(readEnd);
  EXPECT_EQ(info.header.width, 5);
  EXPECT_EQ(std::string(info.imageId, info.imageId + 10), "Truevision");
  EXPECT_FALSE(info.hasFooter);
  EXPECT_FALSE(info.hasExtension);
}

TEST(InspectStreams, FilesFromOtherWritersShowTheirFooters) {
  ASSERT_TRUE(pillowAvailable())
      << "Pillow is missing: install the Debian package python3-pil";
  ASSERT_TRUE(commandExists("convert"))
      << "convert is missing: install the Debian package imagemagick";
  // Pillow ends every file with a footer that points at no extension area.
  const std::string pillow =
      writeTgaWithPillow(picture(7, 3), 7, 3, "RGBA", true, true, "pillow.tga");
  ASSERT_FALSE(pillow.empty());
  TargaFileInfo info = inspectBoth(readFile(pillow), TargaStatus::ok);
  EXPECT_EQ(info.header.imageType, 10);
  EXPECT_EQ(info.header.width, 7);
  EXPECT_EQ(info.header.pixelDepth, 32);
  EXPECT_TRUE(info.hasFooter);
  EXPECT_EQ(info.extensionOffset, 0u);
  EXPECT_FALSE(info.hasExtension);

  // ImageMagick writes a TGA 1.0 file.
  const std::string magick = fixturePath("magick.tga");
  ASSERT_TRUE(runCommand("convert " +
                         writePam("magick.pam", 7, 3, picture(7, 3), 4) + " " +
                         magick));
  info = inspectBoth(readFile(magick), TargaStatus::ok);
  EXPECT_EQ(info.header.width, 7);
  EXPECT_FALSE(info.hasFooter);
}

}  // namespace
