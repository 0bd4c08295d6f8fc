// The list of writers: those whose library the build found.

#include "encode_peer.h"

namespace {

std::vector<EncodePeer> foundWriters() {
  std::vector<EncodePeer> peers;
#ifdef TGALOAD_BENCH_WITH_STB
  peers.push_back(stbImageWriteEncodePeer());
#endif
#ifdef TGALOAD_BENCH_WITH_DEVIL
  peers.push_back(devilEncodePeer());
#endif
#ifdef TGALOAD_BENCH_WITH_FREEIMAGE
  peers.push_back(freeImageEncodePeer());
#endif
  return peers;
}

}  // namespace

const std::vector<EncodePeer>& encodePeers() {
  static const std::vector<EncodePeer> peers = foundWriters();
  return peers;
}
