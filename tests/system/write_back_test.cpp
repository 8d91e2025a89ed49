// INI and text-line write-backs over a file that changed after the cache took it up: whoever
// changed it and however, what reached the file stays and only the program's own changes are
// made over it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "core/str_value.h"
#include "system/file_commands.h"
#include "system/filesystem_commands.h"
#include "system/ini_commands.h"
#include "system/text_line_commands.h"
#include "tests/support/temp_dir.h"

namespace {

enum Kind { kAppended, kCutShort, kReplaced, kRemoved };
enum WriteBack { kRelease, kFlush, kProcessEnd };
const char* const kNames[][4] = {{"appended", "cut short", "replaced", "removed"},
                                 {"no change", "change before", "change after"},
                                 {"release", "flush", "process end"}};
const char* const kAbsent = "(no file)";

// How the program uses a cache, and a file as the cache takes it up, after each kind of other
// write (kAbsent: removed), and after the write-back of the program's change over each.
struct CacheCase {
  const char* name;
  void (*takeUp)(const Str& file);
  void (*change)(const Str& file);
  void (*writeBack[2])();  // at release, at a flush (another file taken up, the exit routine)
  const char* original;
  const char* now[4];
  const char* written[4];
};

void NoLine(const Str& file) {
  StrValue line;
  GetTextLine(file, 0, line.str());
}

const CacheCase kCaches[] = {
    {"text lines",
     NoLine,
     [](const Str& file) {
       PutTextLine(file, 1, StrValue("TWO"));
       PutTextLine(file, 4, StrValue("FIVE"));
     },
     {TextLineCacheRelease, [] { NoLine(StrValue("/no/such/file")); }},
     "one\ntwo\nthree\n",
     {"one\ntwo\nthree\nfour\n", "one\n", "uno\r\ndos\r\ntres\r\ncuatro\r\ncinco\r\nseis", kAbsent},
     {"one\r\nTWO\r\nthree\r\nfour\r\nFIVE\r\n", "one\r\nTWO\r\n\r\n\r\nFIVE\r\n",
      "uno\r\nTWO\r\ntres\r\ncuatro\r\nFIVE\r\nseis\r\n", "\r\nTWO\r\n\r\n\r\nFIVE\r\n"}},
    // The key deleted moves its section's last key into its place, in the file as it is then.
    {"INI",
     IniOpen,
     [](const Str&) {
       IniPut(StrValue("game"), StrValue("level"), StrValue("2"));
       // Set and cleared in turn, as a program may every frame: one change stays for it.
       for (int i = 0; i < 100; ++i) {
         IniPut(StrValue("game"), StrValue("lives"), StrValue(i % 2 ? "" : "4"));
       }
       EXPECT_EQ(GetIniObject().changes.size(), 2u);
     },
     {[] { IniOpen(StrValue("")); }, IniFlush},
     "\xEF\xBB\xBF[game]\nlevel=1\nlives=3\n[audio]\nvolume=5\n",
     {"\xEF\xBB\xBF[game]\nlevel=1\nlives=3\n[audio]\nvolume=5\n[scores]\nbest=9999\n",
      "\xEF\xBB\xBF[game]\nlevel=1\nlives=3\n", "[other]\nx=1\n[game]\nlives=5\nspeed=7\n",
      kAbsent},
     {"\xEF\xBB\xBF[game]\r\nlevel=2\r\n[audio]\r\nvolume=5\r\n[scores]\r\nbest=9999\r\n",
      "\xEF\xBB\xBF[game]\r\nlevel=2\r\n", "[other]\r\nx=1\r\n[game]\r\nlevel=2\r\nspeed=7\r\n",
      "[game]\r\nlevel=2\r\n"}},
};

// Through a channel (appending or replacing) or the program's delete; or as another process
// would: appending, cutting short in place, renaming a new file over it, deleting it.
void WriteOver(bool channel, Kind kind, const CacheCase& cache, const std::string& file) {
  const std::string now = cache.now[kind];
  const std::string appended = kind == kAppended ? now.substr(std::strlen(cache.original)) : "";
  if (channel && kind != kRemoved) {
    OpenFile(0, StrValue(file.c_str()), kind == kAppended ? -1 : 0);
    WriteString(0, StrValue((kind == kAppended ? appended : now).c_str()));
    CloseFile(0);
  } else if (kind == kRemoved && channel) {
    DeletePath(StrValue(file.c_str()));
  } else if (kind == kRemoved) {
    unlink(file.c_str());
  } else if (kind == kAppended) {
    std::ofstream(file, std::ios::binary | std::ios::app) << appended;
  } else if (kind == kCutShort) {
    EXPECT_EQ(truncate(file.c_str(), off_t(now.size())), 0);
  } else {
    TempDir::WriteBytes(file + ".new", now);
    EXPECT_EQ(rename((file + ".new").c_str(), file.c_str()), 0);
  }
}

// The change is made before the other write (1), after it (2) or not at all (0). The end of
// the process comes in a plain fork, so the child works in this test's folder; it ends within
// 10 s.
void RunRow(const CacheCase& cache, bool channel, Kind kind, int change, WriteBack at,
            const std::string& file) {
  const auto upToTheWriteBack = [&] {
    cache.takeUp(StrValue(file.c_str()));
    if (change == 1) cache.change(StrValue(file.c_str()));
    WriteOver(channel, kind, cache, file);
    if (change == 2) cache.change(StrValue(file.c_str()));
  };
  if (at != kProcessEnd) {
    upToTheWriteBack();
    return cache.writeBack[at]();
  }
  const pid_t child = fork();
  if (child == 0) {
    alarm(10);
    upToTheWriteBack();
    std::exit(0);
  }
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_EQ(status, 0);
}

std::string FileOrAbsent(const std::string& file) {
  return access(file.c_str(), F_OK) == 0 ? TempDir::ReadBytes(file) : kAbsent;
}

}  // namespace

TEST(WriteBacks, KeepWhatReachedTheFileAndMakeOnlyTheProgramsChanges) {
  TempDir tmp;
  int number = 0;
  for (const CacheCase& cache : kCaches) {
    for (bool channel : {true, false}) {
      for (Kind kind : {kAppended, kCutShort, kReplaced, kRemoved}) {
        for (int change : {0, 1, 2}) {
          for (WriteBack at : {kRelease, kFlush, kProcessEnd}) {
            SCOPED_TRACE(testing::Message()
                         << cache.name << (channel ? ", channel, " : ", other, ") << kNames[0][kind]
                         << ", " << kNames[1][change] << ", " << kNames[2][at]);
            const std::string file = tmp.Child("file" + std::to_string(++number));
            TempDir::WriteBytes(file, cache.original);
            RunRow(cache, channel, kind, change, at, file);
            EXPECT_EQ(FileOrAbsent(file), change ? cache.written[kind] : cache.now[kind]);
          }
        }
      }
    }
  }
}
