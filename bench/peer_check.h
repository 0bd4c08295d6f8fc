// The pixel check: before a peer is timed on a file, it must decode that
// file to the pixels the loader gives, so that both are timed doing the
// same work.

#ifndef TGALOAD_BENCH_PEER_CHECK_H
#define TGALOAD_BENCH_PEER_CHECK_H

#include "bench_images.h"
#include "peer.h"

// Decodes the (written) file with the peer from `source` and with the
// loader, the first time it is asked for this peer, source and file, and
// compares the two upright. Returns whether they agree; a disagreement is
// printed on standard error when it is found.
// With `fourChannels`, the peer is one of fourChannelPeers and is compared
// with the loader's fourChannels decode.
bool peerAgrees(const Peer& peer, PeerSource source, const BenchImage& image,
                bool fourChannels = false);

// Whether any check so far found a disagreement.
bool anyPeerDisagreed();

#endif  // TGALOAD_BENCH_PEER_CHECK_H
