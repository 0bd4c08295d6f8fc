// What inspection and alphaAsDeclared make of streams and of files other
// programs wrote: a pipe, a FIFO and a file that reports no size show no
// footer, to an inspection or a decode, which reads nothing past the pixel
// data, whether the writer holds its end open or not; Pillow writes a
// footer with no extension area, ImageMagick none. Pipes by their names
// under /proc, FIFOs, /proc files and tools run through the shell: Linux
// only.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "decode_results.h"
#include "extension_area.h"
#include "fixture_files.h"
#include "inspect_checks.h"
#include "pillow_oracle.h"
#include "pipe_decode.h"
#include "proc_file.h"
#include "stream_feeder.h"
#include "tgaload/tgaload.h"
#include "tool_files.h"

namespace {

TEST(InspectStreams, APipeReadsNoFooterWhereverTheAreaLies) {
  // Footers that lie count for nothing anywhere; areas that count, from
  // memory, do not from a pipe, which decodes as the image alone would.
  for (const LyingFooter& f : lyingFooters()) {
    if (!f.decodes) continue;
    SCOPED_TRACE(f.name);
    EXPECT_EQ(differenceBetween(
                  decodeFromPipe(f.bytes, f.bytes.size(), 0, alphaAsDeclared()),
                  decodeFromMemory(f.bytes, 0, alphaAsDeclared())),
              "");
  }
  ExtensionFields straight = trueVisionSampleArea();
  straight.attributesType = 3;
  const struct {
    const char* name;
    Bytes bytes;
    Bytes alpha;  // from a pipe: as undeclared
  } counting[] = {
      {"a TrueVision-like sample declaring straight alpha",
       sampleLikeFile(straight), Bytes(15, 255)},
      {"an area right up to the footer", areaUpToTheFooter(), Bytes(2, 0x40)},
      {"an area before the pixels", areaBeforeThePixels(), Bytes(2, 0x40)},
  };
  for (const auto& c : counting) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(
        alphaOf(decodeFromPipe(c.bytes, c.bytes.size(), 0, alphaAsDeclared())),
        c.alpha);
  }
}

TEST(InspectStreams, ImagesWithFootersFromAFifoHeldOpenDecodeOneByOne) {
  // A producer sends two TGA 2.0 files and holds its end open until both
  // decodes have returned. Each must return once its pixels have arrived,
  // reading nothing past them: its area and footer, then the next file, stay
  // in the FIFO. A consumer that knows the producer's layout takes the first
  // file's 521 bytes of area and footer itself before the next decode.
  for (const std::uint8_t firstType : {2, 10}) {
    const std::uint8_t secondType = firstType == 2 ? 10 : 2;
    SCOPED_TRACE("first of type " + std::to_string(firstType));
    const Bytes images[] = {alphaImageOf(firstType, 0),
                            alphaImageOf(secondType, 0x40)};
    const Bytes files[] = {declaringAlpha(images[0], 3),
                           declaringAlpha(images[1], 0)};
    const std::string path =
        makeFifo("held open" + std::to_string(firstType) + ".tga");
    ASSERT_FALSE(path.empty());
    int tailReader = -1;
    DecodeResult results[2] = {};
    Bytes tail(files[0].size() - images[0].size());
    bool heldOpen = false;
    Reader reader;
    readerOnThisThread(reader);
    std::thread writer([&] {
      ignoreBrokenPipes();
      const int fd = openFifoForWriting(path, reader);
      if (fd < 0) return;
      writeRange(fd, concat({files[0], files[1]}), 0,
                 files[0].size() + files[1].size());
      heldOpen = waitUntilDone(reader);
      close(fd);
    });
    results[0] = decodeFromFile(path, 0, alphaAsDeclared());
    // Without waiting for a writer: one that has gone leaves nothing.
    tailReader = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    const bool tailRead =
        tailReader >= 0 && read(tailReader, tail.data(), tail.size()) ==
                               static_cast<ssize_t>(tail.size());
    if (tailRead) results[1] = decodeFromFile(path, 0, alphaAsDeclared());
    reader.done.store(true);
    writer.join();
    if (tailReader >= 0) close(tailReader);
    unlink(path.c_str());

    EXPECT_TRUE(heldOpen) << "a decode waited for the writer to close";
    EXPECT_TRUE(tailRead);
    EXPECT_EQ(tail, Bytes(files[0].begin() + images[0].size(), files[0].end()))
        << "the first decode read past its pixels";
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE("image " + std::to_string(i));
      EXPECT_EQ(
          differenceBetween(results[i],
                            decodeFromMemory(images[i], 0, alphaAsDeclared())),
          "");
    }
  }
}

TEST(InspectStreams, AFileThatReportsNoSizeIsReadAsAStream) {
  // Under /proc a file reports size 0 whatever it holds, so nothing tells
  // where it ends but reading to its end: its footer counts for nothing,
  // in a decode as in an inspection, whether the pixels are read ahead in
  // blocks (run-length) or not.
  for (const std::uint8_t imageType : {2, 10}) {
    SCOPED_TRACE("type " + std::to_string(imageType));
    const Bytes image = alphaImageOf(imageType, 0);
    const Bytes bytes = declaringAlpha(image, 3);
    ASSERT_EQ(alphaOf(decodeFromMemory(bytes, 0, alphaAsDeclared())),
              Bytes(6, 0));
    const ProcFile file = procFileHolding(bytes);
    ASSERT_FALSE(file.path.empty()) << "cannot spawn /bin/cat";
    // The footer's last byte ends the last string: the file is the bytes.
    ASSERT_EQ(readFile(file.path), bytes);
    struct stat status {};
    ASSERT_EQ(stat(file.path.c_str(), &status), 0);
    ASSERT_EQ(status.st_size, 0);
    EXPECT_EQ(differenceBetween(decodeFromFile(file.path, 0, alphaAsDeclared()),
                                decodeFromMemory(image, 0, alphaAsDeclared())),
              "");
    TargaFileInfo info = dirtyInfo();
    EXPECT_EQ(inspectTargaFile(file.path.c_str(), info), TargaStatus::ok);
    EXPECT_FALSE(info.hasFooter);
    EXPECT_FALSE(info.hasExtension);
    endProcFile(file);
  }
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
