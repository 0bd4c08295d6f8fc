/*
 * Runs a load between the start and the end of a capture of standard output, and checks the
 * returned value, the printed text, the record and the bound texture against what a refusal or a
 * success must give.
 */
#include "load_expectations.h"

#include <gtest/gtest.h>

#include "checkerboard_expectations.h"
#include "stdout_capture.h"

TargaImage recordWithEarlierValues(std::uint8_t* notFromMalloc) {
  TargaImage image{};
  image.format = earlierFormat;
  image.pixels = notFromMalloc;
  return image;
}

CapturedLoad capturingStdout(const std::function<int()>& load) {
  beginStdoutCapture();
  // Kept in a variable because the call must have printed before the capture ends.
  const int result = load();
  return {result, endStdoutCapture()};
}

CapturedLoad loadCapturingStdout(const std::string& path, TargaImage& image,
                                 LoadFlags flags) {
  return capturingStdout(
      [&] { return loadTargaImage(path.c_str(), image, flags); });
}

void expectRefusedWithCheckerboard(const CapturedLoad& load,
                                   const TargaImage& image,
                                   const std::string& path,
                                   const std::string& message) {
  EXPECT_EQ(load.result, 0);
  EXPECT_EQ(load.output, message + " - " + path + "\n");
  expectCheckerRecord(image);
  expectCheckerTexture();
}

void expectLoadedSilently(const CapturedLoad& load) {
  EXPECT_EQ(load.result, 1);
  EXPECT_EQ(load.output, "");
}
