// Failed runs: one message in three places, then the end with status 1.
#include "tool/run_end.h"

#include <cstdio>

#include "core/terminate.h"
#include "frame/waits.h"
#include "system/debug_log.h"
#include "tool/tool_screen.h"

void EndToolRun(const std::string& message, int32_t errorCode) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  ErrorLogWrite((message + "\n").c_str());
  // The key that leaves the message may end the run some other way: Escape, say.
  MarkRunFailed();
  PrintToolText(message.c_str(), 0, 0);
  if (CurrentToolScreen().showScreen) {
    CurrentToolScreen().showScreen();
    WaitForKey();
  }
  FatalTerminate(errorCode);
}

void EndOnExhaustedMemory(const char* doing) {
  EndToolRun(std::string("Out of memory while ") + doing, kOutOfMemoryError);
}
