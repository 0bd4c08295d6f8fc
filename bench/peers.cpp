// The list of peers: those whose library the build found (it defines
// TGALOAD_BENCH_WITH_<LIBRARY> for each and compiles its adapter).

#include "peer.h"

namespace {

std::vector<Peer> foundPeers() {
  std::vector<Peer> peers;
#ifdef TGALOAD_BENCH_WITH_STB
  peers.push_back(stbImagePeer());
#endif
#ifdef TGALOAD_BENCH_WITH_DEVIL
  peers.push_back(devilPeer());
#endif
#ifdef TGALOAD_BENCH_WITH_SDL_IMAGE
  peers.push_back(sdlImagePeer());
#endif
#ifdef TGALOAD_BENCH_WITH_FREEIMAGE
  peers.push_back(freeImagePeer());
#endif
  return peers;
}

}  // namespace

const std::vector<Peer>& comparedPeers() {
  static const std::vector<Peer> peers = foundPeers();
  return peers;
}
