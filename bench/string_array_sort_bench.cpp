// The string-array sort on folder-sized lists: random names, names already in order (the
// listing's common case) and names in reverse order (the partition steps' slow case).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/str.h"
#include "system/name_match.h"
#include "system/string_array_sort.h"

namespace {

enum class Input { Random, Sorted, Reversed };

// Builds count names of the form "File" + seven-digit number + ".txt"; k = 42 gives
// "File0000042.txt", and the zero padding keeps text order equal to number order, so Sorted names
// already rise and Reversed is their mirror.
std::vector<std::string> Names(int count, Input input) {
  std::vector<std::string> names;
  // A fixed seed gives every run the same random names, so timings compare across runs.
  std::mt19937 random(1);
  for (int k = 0; k < count; ++k) {
    char name[24];
    std::snprintf(name, sizeof name, "File%07d.txt", input == Input::Random ? int(random()) : k);
    names.push_back(name);
  }
  if (input == Input::Reversed) std::reverse(names.begin(), names.end());
  return names;
}

// Each pass rebuilds the records from names with timing paused, so only the sort is measured and
// every pass starts from the same order.
void SortNames(benchmark::State& state, Input input) {
  const std::vector<std::string> names = Names(int(state.range(0)), input);
  std::vector<Str> records(names.size());
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t k = 0; k < names.size(); ++k) StrFromCString(records[k], names[k].c_str());
    state.ResumeTiming();
    // Pointers to the first and last records, so the range includes the last one.
    StringArraySort(&records.front(), &records.back(), CompareNoCase);
    state.PauseTiming();
    // Releases each record's text before the next pass fills it again.
    for (Str& r : records) StrRelease(r);
    state.ResumeTiming();
  }
}

void SortRandom(benchmark::State& state) {
  SortNames(state, Input::Random);
}
void SortSorted(benchmark::State& state) {
  SortNames(state, Input::Sorted);
}
void SortReversed(benchmark::State& state) {
  SortNames(state, Input::Reversed);
}

BENCHMARK(SortRandom)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SortSorted)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SortReversed)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMicrosecond);

}  // namespace
