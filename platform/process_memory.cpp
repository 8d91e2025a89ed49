// The address-space limit, the process's mapped size and the system's available memory, read
// from getrlimit, /proc/self/statm and /proc/meminfo.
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

int64_t AddressSpaceLeft() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnknown;
  const int64_t mapped = MappedBytes();
  if (mapped < 0) return kUnknown;
  return std::max<int64_t>(int64_t(limit.rlim_cur) - mapped, 0);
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
  return std::min(AddressSpaceLeft(), SystemMemoryAvailable());
}

}  // namespace platform
