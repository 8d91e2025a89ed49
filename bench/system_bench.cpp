// Cost of the calls the frame cycle and start-up make often: a timer reading, an uncontended
// mutex lock and unlock, and one debug-log append (open, write, close); and of a save of a small
// file over an old one, whole (AtomicRewrite) and through a channel's replacing open.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "system/debug_log.h"
#include "system/threads.h"
#include "system/timers.h"

static void BM_GetTimerAll(benchmark::State& state) {
  TimerInit();
  for (auto _ : state) benchmark::DoNotOptimize(GetTimerAll());
}
BENCHMARK(BM_GetTimerAll);

static void BM_MutexLockUnlock(benchmark::State& state) {
  Mutex m = nullptr;
  MutexInit(&m);
  for (auto _ : state) {
    MutexLock(&m);
    MutexUnlock(&m);
  }
  MutexDestroy(&m);
}
BENCHMARK(BM_MutexLockUnlock);

// The log goes to a folder of its own, never to the user's temporary folder.
static void BM_ErrorLogWrite(benchmark::State& state) {
  static const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "qrn-bench-log";
  std::filesystem::create_directories(folder);
  setenv("TMPDIR", folder.c_str(), 1);
  for (auto _ : state) ErrorLogWrite("flip - 1st call\n");
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ErrorLogWrite);

// In a folder of its own beside the log's, in an ordinary folder of the temporary one.
static std::string SaveBenchFile() {
  static const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "qrn-bench-save";
  std::filesystem::create_directories(folder);
  return (folder / "small.bin").string();
}

static void BM_AtomicRewriteSmallFile(benchmark::State& state) {
  const std::string file = SaveBenchFile(), bytes(1024, 's');
  for (auto _ : state) {
    if (!platform::AtomicRewrite(file, bytes)) std::abort();
  }
  std::filesystem::remove_all(std::filesystem::path(file).parent_path());
}
BENCHMARK(BM_AtomicRewriteSmallFile);

static void BM_ReplaceForWriteSmallFile(benchmark::State& state) {
  const std::string file = SaveBenchFile(), bytes(1024, 'r');
  for (auto _ : state) {
    const int fd = platform::ReplaceForWrite(file);
    if (!platform::WriteFull(fd, bytes.data(), bytes.size()) || !platform::CloseChecked(fd)) {
      std::abort();
    }
  }
  std::filesystem::remove_all(std::filesystem::path(file).parent_path());
}
BENCHMARK(BM_ReplaceForWriteSmallFile);
