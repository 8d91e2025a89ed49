// The end-of-process steps: in their order whatever order they were installed in, each once,
// however the process ends.
#include "core/process_end.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "core/terminate.h"

namespace {

// Each step says it ran; the INI write-back ends fatally and the channels lose bytes when told.
// Another thread may end the process while the INI write-back runs, which then gives it half a
// second to close the channels under it.
bool gIniEndsFatally = false;
bool gChannelsLoseBytes = false;
bool gAnotherThreadEnds = false;
std::atomic<bool> gIniRuns{false}, gChannelsClosed{false};
bool WriteBackIni() {
  gIniRuns = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (gAnotherThreadEnds && !gChannelsClosed && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  if (std::fputs("ini\n", stderr) >= 0 && gIniEndsFatally) FatalTerminate(7);
  return true;
}
bool WriteBackTextLines() { return std::fputs("text lines\n", stderr) >= 0; }
bool CloseChannels() {
  gChannelsClosed = true;
  return std::fputs("channels\n", stderr) >= 0 && !gChannelsLoseBytes;
}

void LeaveMain() { std::exit(0); }
void EndFromAnotherThreadWhileTheStepsRun() {
  gAnotherThreadEnds = true;
  std::thread([] {
    while (!gIniRuns) std::this_thread::yield();
    FatalTerminate(7);
  }).detach();
  LeaveMain();
}
// As the script runner or a quit request of the system ends a run inside its quit sequence.
void EndInsideTheQuitSequence() {
  InstallQuitHandler([](int) { EndNowIfQuitting(); });
  TerminateProgram();
}

TEST(EndOfProcess, TheStepsRunOnceInTheirOrderHoweverTheProcessEnds) {
  const struct Case {
    void (*end)();
    bool iniEndsFatally, channelsLoseBytes;
    int status;
  } cases[] = {{LeaveMain, false, false, 0},
               {LeaveMain, false, true, 1},
               {LeaveMain, true, false, 1},
               {EndInsideTheQuitSequence, false, false, 1},
               {EndInsideTheQuitSequence, true, false, 1},
               {EndFromAnotherThreadWhileTheStepsRun, false, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    EXPECT_EXIT(
        {
          InstallEndOfProcessStep(EndOfProcessStep::ChannelClose, CloseChannels);
          InstallEndOfProcessStep(EndOfProcessStep::TextLineWriteBack, WriteBackTextLines);
          InstallEndOfProcessStep(EndOfProcessStep::IniWriteBack, WriteBackIni);
          gIniEndsFatally = c.iniEndsFatally;
          gChannelsLoseBytes = c.channelsLoseBytes;
          c.end();
        },
        testing::ExitedWithCode(c.status), "^ini\ntext lines\nchannels\n$");
  }
}

}  // namespace
