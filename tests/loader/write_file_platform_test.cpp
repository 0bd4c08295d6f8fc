// writeTargaFile through each system's own calls (POSIX, or Windows' wide
// API, FlushFileBuffers and MoveFileExW), on Linux and Windows alike: a new
// file and a replaced one hold what encodeTargaMemory gives, with no
// temporary file left beside them, under a UTF-8 name of any letters; and a
// path that names a folder or lies in a missing one is refused with nothing
// written. The failures only Linux can stage are in write_file_test.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fixture_files.h"
#include "tgaload/tgaload.h"
#include "written_images.h"

namespace {

namespace fs = std::filesystem;

constexpr const WrittenFormat& rgb = *writtenFormatOf(TARGA_FORMAT_RGB);

TEST(WriteFilePlatform, WritesAndReplacesUnderANameOfAnyLetters) {
  // Plain ASCII; accented Latin, Greek and Japanese; a letter beyond 16 bits.
  const char* const names[] = {
      "image.tga",
      "caf\u00e9-\u0395\u03bb\u03bb\u03ac\u03b4\u03b1-\u65e5\u672c.tga",
      "\U0001F5BC.tga",
  };
  const std::string folder = freshFolder("write-names");
  Bytes first = runPixels(40, 30, 3, 1);
  Bytes second = runPixels(17, 5, 3, 2);
  const TargaImage firstImage = recordOf(rgb, 40, 30, first);
  const TargaImage secondImage = recordOf(rgb, 17, 5, second);
  TargaWriteOptions runLength;
  runLength.runLength = true;
  std::vector<std::string> written;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::string path = folder + "/" + name;
    ASSERT_EQ(writeTargaFile(path.c_str(), firstImage), TargaStatus::ok);
    EXPECT_EQ(readFile(path), encodeToBytes(firstImage, {}));
    // Replaced by a smaller file: nothing of the first is left.
    ASSERT_EQ(writeTargaFile(path.c_str(), secondImage, runLength),
              TargaStatus::ok);
    EXPECT_EQ(readFile(path), encodeToBytes(secondImage, runLength));
    written.push_back(name);
    std::sort(written.begin(), written.end());
    EXPECT_EQ(entriesOf(folder), written);
  }
}

TEST(WriteFilePlatform, AFolderOrAMissingFolderIsRefusedWithNothingWritten) {
  const std::string folder = freshFolder("write-refusals");
  fs::create_directory(fs::u8path(folder + "/taken.tga"));
  Bytes pixels = runPixels(4, 4, 3, 3);
  const TargaImage image = recordOf(rgb, 4, 4, pixels);
  for (const std::string& path :
       {folder + "/taken.tga", folder + "/missing/image.tga", std::string()}) {
    SCOPED_TRACE("\"" + path + "\"");
    EXPECT_EQ(writeTargaFile(path.c_str(), image), TargaStatus::writeFailed);
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"taken.tga"});
    EXPECT_TRUE(fs::is_empty(fs::u8path(folder + "/taken.tga")));
  }
}

}  // namespace
