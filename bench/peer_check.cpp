// The pixel check. The loader keeps the file's row order, so its rows are
// turned upright (top row first) by the origin bit before the comparison;
// the peer adapters hand over their pixels upright already.

#include "peer_check.h"

#include <tgaload/tgaload.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "file_bytes.h"

namespace {

// The image descriptor's bit for a file whose first row is the top one.
constexpr std::uint8_t topOriginBit = 0x20;

using CheckKey = std::tuple<std::string, PeerSource, std::string>;

std::map<CheckKey, bool> results;
bool disagreed = false;

const char* sourceName(PeerSource source) {
  return source == PeerSource::file ? "file" : "memory";
}

// The loader's pixels, top row first (four channels a pixel with `four`);
// false when it refuses the file.
bool loaderUpright(const BenchImage& input, bool four, PeerImage& upright) {
  TargaImage image{};
  TargaDecodeOptions options;
  options.fourChannels = four;
  if (decodeTargaFile(input.path().c_str(), image, LOAD_GREY_AS_LUMINANCE,
                      options) != TargaStatus::ok)
    return false;
  upright.width = image.width;
  upright.height = image.height;
  upright.channels = image.bytesPerPixel;
  upright.pixels.resize(static_cast<std::size_t>(image.imageSize));
  const bool topFirst = (image.imageDescriptor & topOriginBit) != 0;
  const std::size_t row = static_cast<std::size_t>(image.width) *
                          static_cast<std::size_t>(image.bytesPerPixel);
  for (int y = 0; y < image.height; ++y) {
    const int from = topFirst ? y : image.height - 1 - y;
    std::memcpy(upright.pixels.data() + y * row, image.pixels + from * row,
                row);
  }
  releaseTargaPixels(image);
  return true;
}

bool decodeWithPeer(const Peer& peer, PeerSource source,
                    const BenchImage& input, PeerImage& image) {
  if (source == PeerSource::file)
    return peer.decodeFile(input.path().c_str(), &image);
  const std::vector<std::uint8_t> bytes = readFileBytes(input.path().c_str());
  return !bytes.empty() &&
         peer.decodeMemory(bytes.data(), bytes.size(), &image);
}

// Why the two differ, or an empty string when they do not.
std::string difference(const PeerImage& ours, const PeerImage& theirs) {
  if (ours.width != theirs.width || ours.height != theirs.height ||
      ours.channels != theirs.channels) {
    return "gives " + std::to_string(theirs.width) + " x " +
           std::to_string(theirs.height) + " x " +
           std::to_string(theirs.channels) + ", the loader " +
           std::to_string(ours.width) + " x " + std::to_string(ours.height) +
           " x " + std::to_string(ours.channels);
  }
  for (std::size_t i = 0; i < ours.pixels.size(); ++i) {
    if (ours.pixels[i] == theirs.pixels[i]) continue;
    const std::size_t pixel = i / ours.channels;
    return "first differs at x " + std::to_string(pixel % ours.width) + ", y " +
           std::to_string(pixel / ours.width) + " (from the top), " +
           "channel " + std::to_string(i % ours.channels) + ": " +
           std::to_string(theirs.pixels[i]) + " against the loader's " +
           std::to_string(ours.pixels[i]);
  }
  return "";
}

bool check(const Peer& peer, PeerSource source, bool four,
           const BenchImage& input) {
  PeerImage ours;
  PeerImage theirs;
  std::string problem;
  if (!loaderUpright(input, four, ours)) {
    problem = "the loader refuses the file";
  } else if (!decodeWithPeer(peer, source, input, theirs)) {
    problem = "the peer refuses the file";
  } else {
    problem = difference(ours, theirs);
  }
  if (problem.empty()) return true;
  std::fprintf(
      stderr, "\n*** PIXEL CHECK FAILED: %s (%s) on %s: %s; not timed\n\n",
      peer.name, sourceName(source), input.name.c_str(), problem.c_str());
  return false;
}

}  // namespace

bool peerAgrees(const Peer& peer, PeerSource source, const BenchImage& image,
                bool fourChannels) {
  const CheckKey key{peer.name + std::string(fourChannels ? "/rgba" : ""),
                     source, image.name};
  const auto found = results.find(key);
  if (found != results.end()) return found->second;
  const bool agrees = check(peer, source, fourChannels, image);
  if (!agrees) disagreed = true;
  results.emplace(key, agrees);
  return agrees;
}

bool anyPeerDisagreed() { return disagreed; }
