// The other TGA writers the encoding benchmarks time beside
// encodeTargaMemory, one adapter file each (encode_peer_<library>.cpp),
// compiled in when the build found the library.

#ifndef TGALOAD_BENCH_ENCODE_PEER_H
#define TGALOAD_BENCH_ENCODE_PEER_H

#include <tgaload/tgaload.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// One writer. What it needs from the record (its own image object, a
// memory stream) is made by prepare, before the timing, and kept for every
// iteration; encode writes the whole file, raw or run-length encoded, into
// the `capacity` bytes at `out` where the library writes to memory the
// caller gives (or into its own reused stream) and returns the file's
// length, 0 on a failure.
struct EncodePeer {
  const char* name;  // in benchmark names and the summary
  void* (*prepare)(const TargaImage& image);
  std::size_t (*encode)(void* prepared, bool runLength, std::uint8_t* out,
                        std::size_t capacity);
  void (*release)(void* prepared);
};

// The writers of this build, in the order the summary shows them.
const std::vector<EncodePeer>& encodePeers();

EncodePeer stbImageWriteEncodePeer();
EncodePeer devilEncodePeer();
EncodePeer freeImageEncodePeer();

#endif  // TGALOAD_BENCH_ENCODE_PEER_H
