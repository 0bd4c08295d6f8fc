// Files exchanged with the outside programs of the oracle tests: pictures
// made here for them to convert, the files they write read back, and the
// commands that run them.

#ifndef TGALOAD_TESTS_TOOL_FILES_H
#define TGALOAD_TESTS_TOOL_FILES_H

#include <string>

#include "fixture_files.h"
#include "tga_writer.h"

// An RGBA picture, top row first, with something for every packet kind: the
// left half is one colour a row (long runs, 128-pixel packets on wide
// pictures), the next quarter changes every 3 pixels (short runs), the rest
// is noise from a fixed-seed generator, alpha included.
Bytes picture(int width, int height);

// An opaque RGBA picture of at most 12 colours, for writers that make colour
// maps: runs as in picture(), then colours picked by a fixed-seed generator.
Bytes fewColourPicture(int width, int height);

// `count` bytes from a fixed-seed generator, a different run for each seed.
Bytes noiseBytes(std::size_t count, std::uint32_t seed);

// Writes `rgba` (width x height pixels, top row first) as a PAM file of
// `depth` channels: 1 takes the red channel as a GRAYSCALE tuple, 3 gives
// RGB, 4 RGB_ALPHA. Returns the fixture's path.
std::string writePam(const std::string& name, int width, int height,
                     const Bytes& rgba, int depth);

// Runs `command` through the shell with its output discarded; true when it
// exits with status 0.
bool runCommand(const std::string& command);

// True when `program` is found on the search path.
bool commandExists(const std::string& program);

// ImageMagick's decode of the file at `path` as a PAM file, its header
// checked and dropped: the pixels, top row first, each of `channels` bytes,
// or nothing (a header that is not width x height x channels is reported).
Bytes decodeWithImageMagick(const std::string& path, int width, int height,
                            int channels);

#endif  // TGALOAD_TESTS_TOOL_FILES_H
