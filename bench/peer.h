// The other image libraries the comparison times beside the loader, behind
// one record each: one adapter file per library (peer_<library>.cpp),
// compiled in when the build found the library.

#ifndef TGALOAD_BENCH_PEER_H
#define TGALOAD_BENCH_PEER_H

#include <cstddef>
#include <cstdint>
#include <vector>

// A peer's pixels as the pixel check compares them: the top row first, rows
// left to right and packed, each pixel R,G,B or R,G,B,A.
struct PeerImage {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<std::uint8_t> pixels;
};

// How a peer gets the file's bytes.
enum class PeerSource {
  file,    // the library opens and reads the file itself
  memory,  // the library decodes the whole file, already in memory
};

// One peer library. Each decode releases everything it allocated before it
// returns; with a non-null `image` it first copies the pixels there, upright
// and in R,G,B(,A) order (the timed runs pass null, so they time the decode
// and the release alone). A decode returns false when the library refuses
// the file.
struct Peer {
  const char* name;  // in benchmark names and the summary
  bool (*decodeFile)(const char* path, PeerImage* image);
  bool (*decodeMemory)(const std::uint8_t* data, std::size_t size,
                       PeerImage* image);
  // The whole path to the texture bound to GL_TEXTURE_2D, in the current
  // context: decodes the file, uploads one level with glTexImage2D or, with
  // `mipmaps`, a chain of 4-bit internal formats with gluBuild2DMipmaps, and
  // releases the pixels. Null for a peer not compared there.
  bool (*loadTexture)(const char* path, bool mipmaps);
};

// The peers of this build, in the order the summary shows them.
const std::vector<Peer>& comparedPeers();

// The same peers asked for four channels, R,G,B,A (or what the library
// hands out with four), as a user who wants RGBA asks for them.
const std::vector<Peer>& fourChannelPeers();

// The peer adapters; only those the build found are defined.
Peer stbImagePeer();
Peer devilPeer();
Peer sdlImagePeer();
Peer freeImagePeer();
Peer stbImageFourPeer();
Peer devilFourPeer();
Peer sdlImageFourPeer();
Peer freeImageFourPeer();

#endif  // TGALOAD_BENCH_PEER_H
