// The process's threads' time on a processor and time spent ready to run but
// waiting for one (the scheduler's run delay), summed over the threads alive
// at the call, from /proc/self/task/*/schedstat. Zero where the kernel does
// not report them (`available` false).
#pragma once

#include <dirent.h>

#include <cstdio>
#include <string>

struct ThreadTimes {
  double on_cpu_ms = 0, waiting_ms = 0;
  bool available = false;
};

inline ThreadTimes read_thread_times() {
  ThreadTimes t;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return t;
  while (const dirent* e = readdir(tasks)) {
    if (e->d_name[0] == '.') continue;
    const std::string path = std::string("/proc/self/task/") + e->d_name + "/schedstat";
    if (FILE* f = std::fopen(path.c_str(), "r")) {
      unsigned long long on_cpu = 0, waiting = 0;
      if (std::fscanf(f, "%llu %llu", &on_cpu, &waiting) == 2) {
        t.on_cpu_ms += static_cast<double>(on_cpu) * 1e-6;
        t.waiting_ms += static_cast<double>(waiting) * 1e-6;
        t.available = true;
      }
      std::fclose(f);
    }
  }
  closedir(tasks);
  return t;
}
