// Google Benchmark's console table, keeping each benchmark's time per pass
// (wall time, and the process's processor time) under its registered name
// (without the "/min_time..." suffix), so that a benchmark program can print
// ratios of its runs afterwards.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class TimingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) {
        const std::string name = r.benchmark_name();
        times[name.substr(0, name.find("/min_time"))] = r.GetAdjustedRealTime();
        cpu_times[name.substr(0, name.find("/min_time"))] = r.GetAdjustedCPUTime();
      }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times, cpu_times;
};
