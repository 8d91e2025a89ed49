// The end-of-process steps: in their order whatever order they were installed in, each once,
// however the process ends.
#include "core/process_end.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "core/terminate.h"

namespace {

// Each step says it ran; the INI write-back ends fatally and the channels lose bytes when told.
bool gIniEndsFatally = false;
bool gChannelsLoseBytes = false;

bool WriteBackIni() {
  std::fputs("ini\n", stderr);
  if (gIniEndsFatally) FatalTerminate(7);
  return true;
}
bool WriteBackTextLines() { return std::fputs("text lines\n", stderr) >= 0; }
bool CloseChannels() { return std::fputs("channels\n", stderr) >= 0 && !gChannelsLoseBytes; }

// An end from inside the quit sequence, as the script runner's or a system quit request's.
void EndInsideTheQuitSequence() {
  InstallQuitHandler([](int) { EndNowIfQuitting(); });
  TerminateProgram();
}

TEST(EndOfProcess, TheStepsRunOnceInTheirOrderHoweverTheProcessEnds) {
  const struct Case {
    const char* name;
    void (*end)();
    bool iniEndsFatally, channelsLoseBytes;
    int status;
  } cases[] = {
      {"exit", [] { std::exit(0); }, false, false, 0},
      {"exit, bytes lost", [] { std::exit(0); }, false, true, 1},
      {"exit, fatal write-back", [] { std::exit(0); }, true, false, 1},
      {"at once", EndInsideTheQuitSequence, false, false, 1},
      {"at once, fatal write-back", EndInsideTheQuitSequence, true, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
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
