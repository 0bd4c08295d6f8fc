#include "temporary_stream.h"

std::FILE* streamOf(const Bytes& bytes) {
  std::FILE* file = std::tmpfile();
  if (!file) return nullptr;
  // An empty vector's data() may be null, which fwrite must not be given.
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  return file;
}
