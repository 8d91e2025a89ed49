// Caps the process's address space a little above what it maps, for tests of allocation
// failures: for good in a death test's child, or for a while in the test itself (the soft limit
// only, which the process may raise again). AddressSanitizer reserves its shadow up front and
// ends the process itself when an allocation fails, so such tests skip under it
// (QRN_SKIP_UNDER_ASAN, kUnderAsan).
#pragma once

#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// What the process maps plus 64 MiB, or the headroom given; with RLIMIT_DATA, its data.
inline rlim_t CappedAddressSpace(rlim_t headroom = 64 << 20, int resource = RLIMIT_AS) {
  std::ifstream status("/proc/self/status");
  std::string field;
  uint64_t kb = 0;
  while (status >> field && field != (resource == RLIMIT_DATA ? "VmData:" : "VmSize:")) {}
  status >> kb;
  return kb * 1024 + headroom;
}

// The address space capped 64 MiB above what the process maps.
inline void CapAddressSpace() {
  const rlim_t capped = CappedAddressSpace();
  const rlimit cap{capped, capped};
  setrlimit(RLIMIT_AS, &cap);
}

// The same cap for the scope's lifetime.
struct AddressSpaceCap {
  int resource;
  rlimit saved{};
  explicit AddressSpaceCap(rlim_t headroom = 64 << 20, int limited = RLIMIT_AS)
      : resource(limited) {
    getrlimit(resource, &saved);
    const rlimit cap{CappedAddressSpace(headroom, resource), saved.rlim_max};
    setrlimit(resource, &cap);
  }
  ~AddressSpaceCap() { setrlimit(resource, &saved); }
};

// Every block of `bytes` the allocator can still give, held while it lives: under a cap, the
// next allocation of that size fails even where freed memory would have served it.
struct HeldBlocks {
  std::vector<void*> blocks;
  explicit HeldBlocks(size_t bytes) {
    blocks.reserve(4096);
    while (blocks.size() < blocks.capacity()) {
      void* block = std::malloc(bytes);
      if (!block) break;
      blocks.push_back(block);
    }
  }
  ~HeldBlocks() {
    for (void* block : blocks) std::free(block);
  }
};

#if defined(__SANITIZE_ADDRESS__)
#define QRN_SKIP_UNDER_ASAN() GTEST_SKIP()
inline constexpr bool kUnderAsan = true;
#else
#define QRN_SKIP_UNDER_ASAN() (void)0
inline constexpr bool kUnderAsan = false;
#endif
