// How much more memory the process may take before an allocation fails or the system runs short:
// for work that can say beforehand what it will need and refuse instead of failing half-way.
//
// What Linux cannot do: say what overcommitted memory the system will really give; the
// available figure is the kernel's estimate of what can be had without swapping.
//
// Test seams: none; tests cap the address space of a child process.
#pragma once

#include <cstdint>

namespace platform {

// The smallest of what the address-space limit leaves above what the process has mapped, what
// the data limit leaves above the data it holds and the memory the system has available;
// INT64_MAX when none is known.
int64_t MemoryLeftForProcess();

}  // namespace platform
