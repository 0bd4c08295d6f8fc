// The whole-load comparison: for every comparison file, the loader's three
// ways in (loadTargaImage, decodeTargaFile, decodeTargaMemory), the decode
// from the file in the file's channel order, every peer from the file and
// from memory, and the two floors.

#ifndef TGALOAD_BENCH_LOAD_BENCH_H
#define TGALOAD_BENCH_LOAD_BENCH_H

#include <string>

#include "bench_images.h"
#include "peer.h"

// The contenders' names, the last part of a benchmark name.
constexpr const char* loadContender = "loadTargaImage";
constexpr const char* decodeFileContender = "decodeTargaFile";
// decodeTargaFile with fileChannelOrder: colour kept B,G,R(,A), the work
// DevIL does.
constexpr const char* fileOrderContender = "decodeTargaFile_file_order";
constexpr const char* decodeMemoryContender = "decodeTargaMemory";
constexpr const char* limitContender = "limit";
constexpr const char* warmFloorContender = "warm_floor";

// A peer's contender name, "<peer>/file" or "<peer>/memory".
std::string peerContender(const Peer& peer, PeerSource source);

// The benchmark name for a file and a contender, "load/<file>/<contender>".
std::string loadBenchmarkName(const BenchImage& image,
                              const std::string& contender);

// Registers the benchmarks of every comparison file. loadTargaImage needs a
// current context when they run (it runs the compression probe).
void registerLoadBenchmarks();

#endif  // TGALOAD_BENCH_LOAD_BENCH_H
