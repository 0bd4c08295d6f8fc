// What a file says of itself without its pixels: header, image ID, and the
// footer and extension area where they are.

#include "base/byte_source.h"
#include "base/header_fields.h"
#include "base/targa_extension.h"
#include "tgaload/decode.h"

namespace {

using namespace tgaload_detail;

// The header and image ID from `source`, standing at the file's first byte.
TargaStatus inspectStart(ByteSource& source, TargaFileInfo& info) {
  info = TargaFileInfo{};
  if (!readHeaderFields(source, info.header)) {
    info = TargaFileInfo{};
    return TargaStatus::headerTooShort;
  }
  readBytes(source, info.imageId, info.header.idLength);
  return TargaStatus::ok;
}

}  // namespace

TargaStatus inspectTargaFile(const char* path, TargaFileInfo& info) {
  ByteSource source{};
  if (!openFileSource(path, source)) {
    info = TargaFileInfo{};
    return TargaStatus::fileNotFound;
  }
  const CloseOnExit closer(source);
  waitForWriter(source);
  const TargaStatus status = inspectStart(source, info);
  // A regular file's end is read where it is; a pipe's is never reached.
  if (status == TargaStatus::ok) readFooterWhereItIs(source, info);
  return status;
}

TargaStatus inspectTargaMemory(const void* data, std::size_t size,
                               TargaFileInfo& info) {
  if (!data) size = 0;
  ByteSource source = memorySource(data, size);
  const TargaStatus status = inspectStart(source, info);
  if (status == TargaStatus::ok) readFooterWhereItIs(source, info);
  return status;
}
