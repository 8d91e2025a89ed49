// The end of a run the tool cannot finish: the reason on standard error, in the debug log and on
// the screen, a key, and status 1.
#pragma once

#include <cstdint>
#include <string>

// Shows the message and writes it to standard error and the debug log, waits for a key when a
// screen is installed and ends the run with the error code and status 1, also when the wait ends
// it some other way.
[[noreturn]] void EndToolRun(const std::string& message, int32_t errorCode);

inline constexpr int32_t kOutOfMemoryError = 7;

// "Out of memory while " + doing, error 7.
[[noreturn]] void EndOnExhaustedMemory(const char* doing);
