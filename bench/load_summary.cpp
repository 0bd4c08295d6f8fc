// The summary tables. A contender that did not run shows "-". The fastest
// peer of a loader contender is the fastest peer reading the same way: from
// the file for loadTargaImage and decodeTargaFile, from memory for
// decodeTargaMemory.

#include "load_summary.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "bench_images.h"
#include "load_bench.h"
#include "peer.h"
#include "upload_bench.h"

namespace {

// Milliseconds, or "-" for a contender that did not run.
void printTime(double seconds) {
  // medianSeconds returns a negative value when it has no time. The dash is as wide as a number,
  // so the columns stay aligned.
  if (seconds < 0) {
    std::printf(" %12s", "-");
  } else {
    std::printf(" %12.3f", seconds * 1e3);
  }
}

void printRatio(double ours, double other) {
  // A zero divisor is refused along with a missing one. Otherwise 0.006 s against 0.004 s prints
  // 1.50, and a value above 1 means ours was slower.
  if (ours < 0 || other <= 0) {
    std::printf(" %10s", "-");
  } else {
    std::printf(" %10.2f", ours / other);
  }
}

// The fastest peer from `source` on a file: its time and name, or a
// negative time when none ran.
struct Fastest {
  double seconds = -1;
  const char* name = "-";
};

Fastest fastestPeer(const SummaryReporter& reporter, const BenchImage& image,
                    PeerSource source) {
  Fastest fastest;
  for (const Peer& peer : comparedPeers()) {
    const double seconds = reporter.medianSeconds(
        loadBenchmarkName(image, peerContender(peer, source)));
    // The first time found replaces the -1; after that only a strictly smaller one does, so on a
    // tie the peer listed earlier keeps its place.
    if (seconds >= 0 && (fastest.seconds < 0 || seconds < fastest.seconds))
      fastest = {seconds, peer.name};
  }
  return fastest;
}

// A column of a time table.
struct Column {
  std::string heading;
  std::string contender;
};

// One contender with a time is enough to give the file a row; the others in that row print "-".
bool anyRun(const SummaryReporter& reporter, const BenchImage& image,
            const std::vector<Column>& columns) {
  return std::any_of(columns.begin(), columns.end(), [&](const Column& column) {
    return reporter.medianSeconds(loadBenchmarkName(image, column.contender)) >=
           0;
  });
}

// One table of times: a row per file that ran, a column per contender.
void printTimes(const SummaryReporter& reporter, const char* title,
                const std::vector<Column>& columns) {
  const std::vector<BenchImage>& images = comparisonImages();
  // Without a single row to print, the title and the headings are left out too.
  if (std::none_of(images.begin(), images.end(), [&](const BenchImage& image) {
        return anyRun(reporter, image, columns);
      }))
    return;
  std::printf("\n%s\n%-14s", title, "file");
  for (const Column& column : columns)
    std::printf(" %12s", column.heading.c_str());
  std::printf("\n");
  for (const BenchImage& image : images) {
    if (!anyRun(reporter, image, columns)) continue;
    std::printf("%-14s", image.name.c_str());
    for (const Column& column : columns)
      printTime(
          reporter.medianSeconds(loadBenchmarkName(image, column.contender)));
    std::printf("\n");
  }
}

// The loader's contender, then every peer's, from `source`.
std::vector<Column> sourceColumns(const char* heading, const char* contender,
                                  PeerSource source) {
  std::vector<Column> columns{{heading, contender}};
  // Peers keep the order of comparedPeers(), and their contender strings come from peerContender,
  // so they match the registered names.
  for (const Peer& peer : comparedPeers())
    columns.push_back({peer.name, peerContender(peer, source)});
  return columns;
}

void printRatios(const SummaryReporter& reporter) {
  // These columns are never printed; they only decide which files get a row. A file needs a time
  // for at least one of the two floors.
  const std::vector<Column> floors{{"limit", limitContender},
                                   {"warm floor", warmFloorContender}};
  const std::vector<BenchImage>& images = comparisonImages();
  if (std::none_of(images.begin(), images.end(), [&](const BenchImage& image) {
        return anyRun(reporter, image, floors);
      }))
    return;
  // The source says which fastest peer a contender is held against: mem is compared with peers
  // reading from memory, the other three with peers reading from the file.
  const struct {
    const char* heading;
    const char* contender;
    PeerSource source;
  } ours[] = {
      {"load", loadContender, PeerSource::file},
      {"file", decodeFileContender, PeerSource::file},
      {"order", fileOrderContender, PeerSource::file},
      {"mem", decodeMemoryContender, PeerSource::memory},
  };
  std::printf(
      "\nRatios (load: loadTargaImage, file: decodeTargaFile, order: the "
      "same in the file's\nchannel order, mem: decodeTargaMemory) to the "
      "limit, the warm floor and the fastest "
      "peer reading the same way (named at the right:\nfrom the file / from "
      "memory):\n%-14s",
      "file");
  for (const auto& contender : ours) {
    // Three headings for each contender, in the order of the three printRatio calls below.
    for (const char* floor : {"/limit", "/warm", "/peer"})
      std::printf(" %10s", (std::string(contender.heading) + floor).c_str());
  }
  std::printf("\n");
  for (const BenchImage& image : images) {
    if (!anyRun(reporter, image, floors)) continue;
    const double limit =
        reporter.medianSeconds(loadBenchmarkName(image, limitContender));
    const double warm =
        reporter.medianSeconds(loadBenchmarkName(image, warmFloorContender));
    // Found once for each file, since several contenders share the peer. When none ran, its time
    // stays negative and its name "-", so both the ratio and the name print as a dash.
    const Fastest fromFile = fastestPeer(reporter, image, PeerSource::file);
    const Fastest fromMemory = fastestPeer(reporter, image, PeerSource::memory);
    std::printf("%-14s", image.name.c_str());
    for (const auto& contender : ours) {
      const double time =
          reporter.medianSeconds(loadBenchmarkName(image, contender.contender));
      const Fastest& peer =
          contender.source == PeerSource::file ? fromFile : fromMemory;
      printRatio(time, limit);
      printRatio(time, warm);
      printRatio(time, peer.seconds);
    }
    std::printf("  %s / %s\n", fromFile.name, fromMemory.name);
  }
}

void printTextures(const SummaryReporter& reporter) {
  // The loader comes first, then only the peers that have a loadTexture function.
  std::vector<std::string> contenders{textureContender};
  for (const Peer& peer : comparedPeers()) {
    if (peer.loadTexture) contenders.emplace_back(peer.name);
  }
  const auto seconds = [&reporter](int side, const std::string& contender,
                                   bool mipmaps) {
    return reporter.medianSeconds(
        textureBenchmarkName(side, contender, mipmaps));
  };
  // True when any contender has a time at this side, with or without mipmaps; used both to drop
  // the whole table and to skip single rows.
  const auto sideRan = [&](int side) {
    for (const bool mipmaps : {false, true}) {
      for (const std::string& contender : contenders) {
        if (seconds(side, contender, mipmaps) >= 0) return true;
      }
    }
    return false;
  };
  if (std::none_of(std::begin(gridSides), std::end(gridSides), sideRan)) return;
  std::printf(
      "\nFile to texture, median wall-clock time in ms (24-bit raw files):\n"
      "%-6s",
      "side");
  // All contenders at level 0 come first, then all of them with mipmaps. The rows below nest their
  // loops the same way, and must, for times to land under their headings.
  for (const bool mipmaps : {false, true}) {
    for (const std::string& contender : contenders) {
      std::printf(" %22s",
                  (contender + (mipmaps ? " 4-bit mips" : " level 0")).c_str());
    }
  }
  std::printf("\n");
  for (const int side : gridSides) {
    if (!sideRan(side)) continue;
    std::printf("%-6d", side);
    for (const bool mipmaps : {false, true}) {
      for (const std::string& contender : contenders) {
        const double time = seconds(side, contender, mipmaps);
        if (time < 0) {
          std::printf(" %22s", "-");
        } else {
          std::printf(" %22.3f", time * 1e3);
        }
      }
    }
    std::printf("\n");
  }
}

// The processors this process may run on, and those the system has.
void printProcessors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  // Counts the processors in the affinity mask, which taskset narrows while the system's count
  // stays the same. A failed call prints as -1.
  const int usable = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                         ? CPU_COUNT(&allowed)
                         : -1;
  std::printf(
      "\nRun on %d of %ld processors (`taskset -c N tgaload_bench` runs on "
      "one).\n",
      usable, sysconf(_SC_NPROCESSORS_ONLN));
}

}  // namespace

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
  // The base class prints the usual console output first; the loop after it only collects times.
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // Failed runs and runs without iterations leave no entry, so medianSeconds reports them as not
    // run.
    if (run.error_occurred || run.iterations == 0) continue;
    // The bare name given at registration, without the suffixes the library adds for settings such
    // as real time; the lookups build the same string.
    const std::string& name = run.run_name.function_name;
    // The adjusted time is per iteration in the run's own unit; dividing by the multiplier brings
    // it back to seconds. In milliseconds, 12.5 / 1000 gives 0.0125.
    const double seconds = run.GetAdjustedRealTime() /
                           benchmark::GetTimeUnitMultiplier(run.time_unit);
    if (run.run_type == Run::RT_Aggregate) {
      // Repeated benchmarks also report aggregates such as the mean; only the median is kept.
      if (run.aggregate_name == "median") medians_[name] = seconds;
    } else {
      iterations_[name].push_back(seconds);
    }
  }
}

double SummaryReporter::medianSeconds(const std::string& name) const {
  const auto median = medians_.find(name);
  // The library's own median wins; the single runs are used only when it reported none.
  if (median != medians_.end()) return median->second;
  const auto runs = iterations_.find(name);
  if (runs == iterations_.end() || runs->second.empty()) return -1;
  // Sorts a copy, because the method is const and the stored times keep their order.
  std::vector<double> times = runs->second;
  std::sort(times.begin(), times.end());
  // The middle element, or the upper of the two middle ones: index 1 of three times, index 2 of
  // four. Nothing is averaged.
  return times[times.size() / 2];
}

void printLoadSummary(const SummaryReporter& reporter) {
  printProcessors();
  std::vector<Column> fromFile =
      sourceColumns("load", loadContender, PeerSource::file);
  // Positions 1 and 2 put the loader's other two columns right after "load" and before the peers.
  // The second insert relies on the first having been made.
  fromFile.insert(fromFile.begin() + 1, {"decodeFile", decodeFileContender});
  fromFile.insert(fromFile.begin() + 2, {"fileOrder", fileOrderContender});
  fromFile.push_back({"limit", limitContender});
  fromFile.push_back({"warm floor", warmFloorContender});
  printTimes(reporter,
             "Whole load from a file, median wall-clock time in ms "
             "(load: loadTargaImage, decodeFile: decodeTargaFile,\nfileOrder: "
             "decodeTargaFile with fileChannelOrder):",
             fromFile);
  printTimes(
      reporter,
      "Decode of the file's bytes already in memory, median wall-clock "
      "time in ms\n(decodeMemory: decodeTargaMemory):",
      sourceColumns("decodeMemory", decodeMemoryContender, PeerSource::memory));
  printRatios(reporter);
  printTextures(reporter);
}
