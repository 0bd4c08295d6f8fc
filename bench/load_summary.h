// The summary printed after the run: for every comparison file the median
// wall-clock time of each contender and the ratios between them, and the
// whole path to a texture for every grid side.

#ifndef TGALOAD_BENCH_LOAD_SUMMARY_H
#define TGALOAD_BENCH_LOAD_SUMMARY_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Prints like the console reporter and keeps every benchmark's times, so
// the summary can be printed once the run is over.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;

  // The median real time of a benchmark in seconds (the one run's time when
  // it was not repeated), or a negative value when it did not run.
  double medianSeconds(const std::string& name) const;

 private:
  std::map<std::string, std::vector<double>> iterations_;
  std::map<std::string, double> medians_;
};

// Prints the tables, leaving out the files and sides that did not run.
void printLoadSummary(const SummaryReporter& reporter);

#endif  // TGALOAD_BENCH_LOAD_SUMMARY_H
