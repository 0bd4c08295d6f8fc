// The comparison's summary table.

#include "load_summary.h"

#include <algorithm>
#include <cstdio>

#include "bench_images.h"
#include "load_bench.h"

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.error_occurred || run.iterations == 0) continue;
    const std::string& name = run.run_name.function_name;
    const double seconds = run.GetAdjustedRealTime() /
                           benchmark::GetTimeUnitMultiplier(run.time_unit);
    if (run.run_type == Run::RT_Aggregate) {
      if (run.aggregate_name == "median") medians_[name] = seconds;
    } else {
      iterations_[name].push_back(seconds);
    }
  }
}

double SummaryReporter::medianSeconds(const std::string& name) const {
  const auto median = medians_.find(name);
  if (median != medians_.end()) return median->second;
  const auto runs = iterations_.find(name);
  if (runs == iterations_.end() || runs->second.empty()) return -1;
  std::vector<double> times = runs->second;
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void printLoadSummary(const SummaryReporter& reporter) {
  std::printf("\nWhole load, median wall-clock time (ms):\n");
  std::printf("%-16s %10s %10s %10s %10s %12s\n", "file", "tgaload",
              "stb_image", "limit", "ours/stb", "ours/limit");
  for (const BenchImage& image : comparisonImages()) {
    const double ours =
        reporter.medianSeconds(loadBenchmarkName(image, Contender::tgaload));
    const double stb =
        reporter.medianSeconds(loadBenchmarkName(image, Contender::stbImage));
    const double limit =
        reporter.medianSeconds(loadBenchmarkName(image, Contender::limit));
    std::string name = image.name;
    name = name.substr(0, name.rfind('.'));
    if (ours < 0 || stb < 0 || limit < 0) {
      std::printf("%-16s (not run)\n", name.c_str());
      continue;
    }
    std::printf("%-16s %10.3f %10.3f %10.3f %10.3f %12.3f\n", name.c_str(),
                ours * 1e3, stb * 1e3, limit * 1e3, ours / stb, ours / limit);
  }
}
