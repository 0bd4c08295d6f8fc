// Hand-built malformed TGA files, each with the fault it carries and the
// outcome a load must have: a whole success with the given pixels, or a
// refusal with the given message. The malformed-file test checks them all;
// the memory-limit test loads those that claim huge images under a cap; the
// fuzzer takes them as seeds.

#ifndef TGALOAD_TESTS_MALFORMED_FILES_H
#define TGALOAD_TESTS_MALFORMED_FILES_H

#include <cstdint>
#include <string>
#include <vector>

#include "tga_writer.h"
#include "tgaload/tgaload.h"

struct MalformedFile {
  std::string fault;     // what is wrong with the file
  Bytes bytes;           // the whole file
  LoadFlags flags;       // the flags of the load
  const char* refusal;   // the failure message, or null: the file loads
  std::uint32_t format;  // on success: the record's pixel format
  Bytes pixels;          // on success: the whole buffer, in OpenGL order
};

std::vector<MalformedFile> malformedFiles();

#endif  // TGALOAD_TESTS_MALFORMED_FILES_H
