/*
 * Makes repeatable pictures and noise, hands them to outside programs as PAM fixtures, and runs
 * those programs through the shell to read their decodes back. The pictures are RGBA with the top
 * row first, and the PAM writer drops the channels its depth leaves out. Generator state lives in
 * a local variable of each caller, so equal arguments give equal bytes. Commands are reduced to
 * success or failure, with their output thrown away.
 */
#include "tool_files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "fixture_files.h"

namespace {

// The fixed-seed generator both pictures draw from.
std::uint8_t nextRandom(std::uint32_t& state) {
  // Unsigned arithmetic wraps at 2^32, so the sequence is the same on every platform. The byte
  // comes from bits 16 to 23, since the low bits of such a generator repeat after short periods.
  state = state * 1103515245u + 12345u;
  return static_cast<std::uint8_t>(state >> 16);
}

}  // namespace

Bytes picture(int width, int height) {
  Bytes rgba;
  std::uint32_t state = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t pixel[4];
      if (x < width / 2) {
        // The casts wrap the row colours at 256: 40 * y gives 240 in row 6 and 24 in row 7.
        pixel[0] = static_cast<std::uint8_t>(40 * y);
        pixel[1] = 200;
        pixel[2] = static_cast<std::uint8_t>(90 + 20 * y);
        pixel[3] = 255;
      } else if (x < 3 * width / 4) {
        pixel[0] = static_cast<std::uint8_t>(50 * (x / 3));
        pixel[1] = static_cast<std::uint8_t>(30 * y + 7);
        pixel[2] = 7;
        pixel[3] = static_cast<std::uint8_t>(128 + x / 3);
      } else {
        for (std::uint8_t& component : pixel) component = nextRandom(state);
      }
      rgba.insert(rgba.end(), pixel, pixel + 4);
    }
  }
  return rgba;
}

Bytes fewColourPicture(int width, int height) {
  constexpr std::uint8_t colours[12][3] = {
      {0, 0, 0},     {255, 255, 255}, {200, 30, 40}, {20, 180, 60},
      {30, 60, 220}, {250, 220, 10},  {130, 0, 130}, {0, 140, 150},
      {90, 90, 90},  {255, 128, 0},   {60, 30, 10},  {170, 200, 255}};
  Bytes rgba;
  std::uint32_t state = 777;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int colour = 0;
      if (x < width / 2)
        colour = y % 12;
      else if (x < 3 * width / 4)
        colour = (x / 3 + y) % 12;
      else
        colour = nextRandom(state) % 12;
      rgba.insert(rgba.end(), colours[colour], colours[colour] + 3);
      rgba.push_back(255);
    }
  }
  return rgba;
}

Bytes noiseBytes(std::size_t count, std::uint32_t seed) {
  Bytes bytes(count);
  for (std::uint8_t& byte : bytes) byte = nextRandom(seed);
  return bytes;
}

std::string writePam(const std::string& name, int width, int height,
                     const Bytes& rgba, int depth) {
  const char* tupleType = depth == 1   ? "GRAYSCALE"
                          : depth == 3 ? "RGB"
                                       : "RGB_ALPHA";
  const std::string header = "P7\nWIDTH " + std::to_string(width) +
                             "\nHEIGHT " + std::to_string(height) + "\nDEPTH " +
                             std::to_string(depth) + "\nMAXVAL 255\nTUPLTYPE " +
                             tupleType + "\nENDHDR\n";
  Bytes bytes(header.begin(), header.end());
  // Each pixel gives its first `depth` bytes: of 10 20 30 255, depth 1 keeps 10 and depth 3 keeps
  // 10 20 30.
  for (std::size_t pixel = 0; pixel + 4 <= rgba.size(); pixel += 4)
    bytes.insert(bytes.end(), rgba.begin() + static_cast<long>(pixel),
                 rgba.begin() + static_cast<long>(pixel) + depth);
  return writeFixture(name, bytes);
}

bool runCommand(const std::string& command) {
  // The parentheses make a subshell, so the redirections cover the whole of a command such as "a;
  // b" and not just its last part. A shell that could not be started (-1) or that a signal ended
  // counts as failure.
  const int status = std::system(("(" + command + ") >/dev/null 2>&1").c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool commandExists(const std::string& program) {
  return runCommand("command -v " + program);
}

// ImageMagick's decode as a PAM file, its header checked and dropped: the
// pixels, top row first, or nothing. ImageMagick 6 keeps a bottom-left
// file's rows in file order and reports the orientation; -auto-orient puts
// them upright.
Bytes decodeWithImageMagick(const std::string& path, int width, int height,
                            int channels) {
  const std::string target = path + ".pam";
  if (!runCommand("convert '" + path +
                  "' -auto-orient -depth 8 'pam:" + target + "'"))
    return {};
  const Bytes pam = readFile(target);
  const std::string text(pam.begin(), pam.end());
  const std::size_t end = text.find("ENDHDR\n");
  if (end == std::string::npos) return {};
  const std::string header = text.substr(0, end);
  // The three lines must follow one another in this order. The closing newline keeps a wanted
  // DEPTH 3 from matching DEPTH 32.
  const std::string wanted = "WIDTH " + std::to_string(width) + "\nHEIGHT " +
                             std::to_string(height) + "\nDEPTH " +
                             std::to_string(channels) + "\n";
  if (header.find(wanted) == std::string::npos) {
    ADD_FAILURE() << "ImageMagick's header:\n" << header;
    return {};
  }
  // 7 is the length of ENDHDR and its newline; the pixels begin right after it.
  return Bytes(pam.begin() + static_cast<long>(end + 7), pam.end());
}
