// writeTargaFile: the encoder's output gathered in a buffer of 1 MiB (or one
// row, if that is more) and written out through an atomic file each time it
// fills. The buffer and the file are held by owners, so a thread cancelled
// in a write frees the one and removes the other as it unwinds.

#include <algorithm>
#include <cstdlib>

#include "base/header_fields.h"
#include "base/release_on_exit.h"
#include "base/targa_extension.h"
#include "encode/atomic_file.h"
#include "encode/encode_core.h"

namespace tgaload_detail {
namespace {

constexpr std::size_t writeBufferBytes = std::size_t{1} << 20;
// Room beyond a row for the largest other piece: the header with a 255-byte
// image ID, or the extension area and footer.
constexpr std::size_t largestPiece =
    headerBytes + 255 + extensionBytes + footerBytes;

struct FileSinkState {
  AtomicFile* file;
  std::uint8_t* begin;
};

bool drainToFile(ByteSink& sink, std::size_t needed) {
  auto& state = *static_cast<FileSinkState*>(sink.context);
  const auto held = static_cast<std::size_t>(sink.at - state.begin);
  if (!writeAtomicFile(*state.file, state.begin, held)) {
    sink.failed = true;
    return false;
  }
  sink.at = state.begin;
  return static_cast<std::size_t>(sink.end - sink.at) >= needed;
}

}  // namespace
}  // namespace tgaload_detail

TargaStatus writeTargaFile(const char* path, const TargaImage& image,
                           const TargaWriteOptions& options) {
  using namespace tgaload_detail;
  const TargaStatus checked = checkWritable(image, options);
  if (checked != TargaStatus::ok) return checked;
  const std::size_t size =
      std::max(writeBufferBytes, rowBound(image, options) + largestPiece);
  auto* buffer = static_cast<std::uint8_t*>(std::malloc(size));
  const FreeOnExit<std::uint8_t> ownBuffer(buffer);
  if (!buffer) return TargaStatus::outOfMemory;

  // Discarded however the call ends, unless committed.
  AtomicFile file{path, nullptr, -1, false, -1};
  const ReleaseOnExit<AtomicFile, discardAtomicFile> ownFile(file);
  if (!beginAtomicFile(file, path)) return TargaStatus::writeFailed;
  FileSinkState state{&file, buffer};
  ByteSink sink{buffer, buffer + size, drainToFile, &state, false};
  const TargaStatus status = encodeTarga(image, options, sink);
  if (status == TargaStatus::bufferTooSmall) return TargaStatus::writeFailed;
  if (status != TargaStatus::ok) return status;
  return drainToFile(sink, 0) && commitAtomicFile(file)
             ? TargaStatus::ok
             : TargaStatus::writeFailed;
}
