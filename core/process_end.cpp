// The end-of-process steps and the one exit handler that runs them.
#include "core/process_end.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <type_traits>

namespace {

EndOfProcessWork gSteps[size_t(EndOfProcessStep::Count)] = {};
std::atomic<size_t> gNextStep{0};
bool gAllWritten = true;
// Held by the thread that runs the steps. A step that ends fatally comes back on that thread and
// goes on with the steps after it; any other thread that ends the process waits for them all.
constinit std::recursive_mutex gRunning;
static_assert(std::is_trivially_destructible_v<std::recursive_mutex>, "used after destructors");

// Once exit is under way, ending here is the only way left to make lost bytes fail the run.
void EndOfProcess() {
  if (RunEndOfProcessSteps()) return;
  std::fflush(nullptr);
  std::_Exit(1);
}

// Before anything of the program's own is registered, so the handler runs after all of it: the
// program's exit handlers and destructors have run (and may have used the files) by the time a
// lost byte ends the process here.
__attribute__((constructor(101))) void RegisterEndOfProcess() {
  std::atexit(EndOfProcess);
}

}  // namespace

void InstallEndOfProcessStep(EndOfProcessStep step, EndOfProcessWork work) {
  gSteps[size_t(step)] = work;
}

bool RunEndOfProcessSteps() {
  const std::lock_guard<std::recursive_mutex> running(gRunning);
  while (gNextStep < size_t(EndOfProcessStep::Count)) {
    const EndOfProcessWork work = gSteps[gNextStep++];
    if (work && !work()) gAllWritten = false;
  }
  return gAllWritten;
}

bool EndOfProcessUnderWay() {
  return gNextStep > 0;
}
