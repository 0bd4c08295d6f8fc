// The list of peers: those whose library the build found (it defines
// TGALOAD_BENCH_WITH_<LIBRARY> for each and compiles its adapter).

#include "peer.h"

namespace {

// With `four`, each asked for four channels.
std::vector<Peer> foundPeers(bool four) {
  std::vector<Peer> peers;
#ifdef TGALOAD_BENCH_WITH_STB
  peers.push_back(four ? stbImageFourPeer() : stbImagePeer());
#endif
#ifdef TGALOAD_BENCH_WITH_DEVIL
  peers.push_back(four ? devilFourPeer() : devilPeer());
#endif
#ifdef TGALOAD_BENCH_WITH_SDL_IMAGE
  peers.push_back(four ? sdlImageFourPeer() : sdlImagePeer());
#endif
#ifdef TGALOAD_BENCH_WITH_FREEIMAGE
  peers.push_back(four ? freeImageFourPeer() : freeImagePeer());
#endif
  return peers;
}

}  // namespace

const std::vector<Peer>& comparedPeers() {
  static const std::vector<Peer> peers = foundPeers(false);
  return peers;
}

const std::vector<Peer>& fourChannelPeers() {
  static const std::vector<Peer> peers = foundPeers(true);
  return peers;
}
