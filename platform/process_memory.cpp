// The address-space and data limits, the process's mapped size and data, and the system's
// available memory, read from getrlimit, /proc/self/statm, /proc/self/status and /proc/meminfo.
#include "platform/process_memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace platform {

namespace {

constexpr int64_t kUnknown = INT64_MAX;

int64_t MappedBytes() {
  long long pages = -1;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%lld", &pages) != 1) pages = -1;
    std::fclose(statm);
  }
  return pages < 0 ? -1 : int64_t(pages) * int64_t(sysconf(_SC_PAGESIZE));
}

// The data the process holds (private writable mappings and the heap), which RLIMIT_DATA limits.
int64_t DataBytes() {
  long long kilobytes = -1;
  if (FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (kilobytes < 0 && std::fgets(line, sizeof line, status)) {
      if (std::sscanf(line, "VmData: %lld kB", &kilobytes) != 1) kilobytes = -1;
    }
    std::fclose(status);
  }
  return kilobytes < 0 ? -1 : int64_t(kilobytes) * 1024;
}

// What the limit leaves above what the process uses of it.
int64_t LimitLeft(int resource, int64_t (*used)()) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnknown;
  const int64_t bytes = used();
  if (bytes < 0) return kUnknown;
  return std::max<int64_t>(int64_t(limit.rlim_cur) - bytes, 0);
}

int64_t SystemMemoryAvailable() {
  FILE* meminfo = std::fopen("/proc/meminfo", "r");
  if (!meminfo) return kUnknown;
  char line[256];
  long long kilobytes = -1;
  while (kilobytes < 0 && std::fgets(line, sizeof line, meminfo)) {
    if (std::sscanf(line, "MemAvailable: %lld kB", &kilobytes) != 1) kilobytes = -1;
  }
  std::fclose(meminfo);
  return kilobytes < 0 ? kUnknown : int64_t(kilobytes) * 1024;
}

}  // namespace

int64_t MemoryLeftForProcess() {
  return std::min({LimitLeft(RLIMIT_AS, MappedBytes), LimitLeft(RLIMIT_DATA, DataBytes),
                   SystemMemoryAvailable()});
}

}  // namespace platform
