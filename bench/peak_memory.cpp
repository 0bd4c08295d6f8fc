// Peak memory of a load. The child reads its resident size from
// /proc/self/statm just before loadTargaImage and its peak resident size
// (getrusage) right after; the difference bounds what the load added from
// above (a peak reached before the load, while the context was made, only
// makes it larger).

#include "peak_memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "gl_context.h"
#include "tgaload/tgaload.h"

namespace {

long residentKib() {
  long pages = 0;
  long resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return -1;
  const bool read = std::fscanf(statm, "%ld %ld", &pages, &resident) == 2;
  std::fclose(statm);
  return read ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

long peakKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int measurePeakMemory(const char* path) {
  if (!makeHeadlessGlContextCurrent()) return 1;
  TargaImage image{};
  const long before = residentKib();
  const int loaded = loadTargaImage(path, image, LOAD_GREY_AS_LUMINANCE);
  const long peak = peakKib();
  std::printf("%ld %ld %d\n", before, peak, loaded);
  releaseTargaPixels(image);
  return loaded && before >= 0 ? 0 : 1;
}

void printPeakMemory(const char* program) {
  std::printf("\nPeak memory of one load (a child process each):\n");
  std::printf("%-16s %12s %12s %16s  %s\n", "file", "imageSize", "growth",
              "imageSize+1MiB", "within");
  for (const BenchImage& image : comparisonImages()) {
    if (image.width != 4096 || image.height != 4096) continue;
    const std::string command = std::string("'") + program + "' " +
                                peakMemoryOption + "'" + image.path() + "'";
    std::FILE* child = popen(command.c_str(), "r");
    long before = -1;
    long peak = -1;
    int loaded = 0;
    const bool read =
        child && std::fscanf(child, "%ld %ld %d", &before, &peak, &loaded) == 3;
    if (child) pclose(child);
    std::string name = image.name;
    name = name.substr(0, name.rfind('.'));
    if (!read || !loaded) {
      std::printf("%-16s measurement failed\n", name.c_str());
      continue;
    }
    const long growth = (peak - before) * 1024;
    const long bound = static_cast<long>(image.decodedBytes()) + (1L << 20);
    std::printf("%-16s %12lld %12ld %16ld  %s\n", name.c_str(),
                static_cast<long long>(image.decodedBytes()), growth, bound,
                growth <= bound ? "yes" : "NO");
  }
}
