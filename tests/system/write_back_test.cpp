// INI and text-line write-backs over a file that changed after the cache took it up: whoever
// changed it and however, what reached the file stays and only the program's own changes are
// made over it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "core/str_value.h"
#include "system/file_commands.h"
#include "system/filesystem_commands.h"
#include "system/ini_commands.h"
#include "system/text_line_commands.h"
#include "tests/support/temp_dir.h"

namespace {

enum Cache { kTextLines, kIni };
enum Writer { kChannel, kOtherProcess };
enum Kind { kAppended, kCutShort, kReplaced, kRemoved };
enum Change { kNoChange, kBeforeTheWrite, kAfterTheWrite };
enum WriteBack { kRelease, kFlush, kProcessEnd };

const char* const kNames[][4] = {{"text lines", "INI"},
                                 {"channel", "other process"},
                                 {"appended", "cut short", "replaced", "removed"},
                                 {"no change", "change before", "change after"},
                                 {"release", "flush", "process end"}};

// A file as the cache takes it up, after each kind of other write (null: removed), and after
// the write-back of the program's changes (ChangeFile) over each.
struct Contents {
  const char* original;
  const char* now[4];
  const char* written[4];
};

const Contents kContents[] = {
    {"one\ntwo\nthree\n",
     {"one\ntwo\nthree\nfour\n", "one\n", "uno\r\ndos\r\ntres\r\ncuatro\r\ncinco\r\nseis", nullptr},
     {"one\r\nTWO\r\nthree\r\nfour\r\nFIVE\r\n", "one\r\nTWO\r\n\r\n\r\nFIVE\r\n",
      "uno\r\nTWO\r\ntres\r\ncuatro\r\nFIVE\r\nseis\r\n", "\r\nTWO\r\n\r\n\r\nFIVE\r\n"}},
    // The key deleted moves its section's last key into its place, in the file as it is then.
    {"\xEF\xBB\xBF[game]\nlevel=1\nlives=3\n[audio]\nvolume=5\n",
     {"\xEF\xBB\xBF[game]\nlevel=1\nlives=3\n[audio]\nvolume=5\n[scores]\nbest=9999\n",
      "\xEF\xBB\xBF[game]\nlevel=1\nlives=3\n", "[other]\nx=1\n[game]\nlives=5\nspeed=7\n",
      nullptr},
     {"\xEF\xBB\xBF[game]\r\nlevel=2\r\n[audio]\r\nvolume=5\r\n[scores]\r\nbest=9999\r\n",
      "\xEF\xBB\xBF[game]\r\nlevel=2\r\n", "[other]\r\nx=1\r\n[game]\r\nlevel=2\r\nspeed=7\r\n",
      "[game]\r\nlevel=2\r\n"}},
};

struct Row {
  Cache cache;
  Writer writer;
  Kind kind;
  Change change;
  WriteBack writeBack;
};

StrValue S(const std::string& text) {
  return StrValue(text.c_str());
}

void TakeUp(Cache cache, const std::string& file) {
  StrValue line;
  if (cache == kTextLines) GetTextLine(S(file), 0, line.str());
  if (cache == kIni) IniOpen(S(file));
}

void ChangeFile(Cache cache, const std::string& file) {
  if (cache == kTextLines) {
    PutTextLine(S(file), 1, S("TWO"));
    PutTextLine(S(file), 4, S("FIVE"));
  } else {
    IniPut(S("game"), S("level"), S("2"));
    IniPut(S("game"), S("lives"), S(""));
  }
}

void WriteBytes(const std::string& file, int flags, const std::string& bytes) {
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | flags, 0644);
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  close(fd);
}

// A channel appends or replaces the file, or the program deletes it; another process appends,
// cuts it short in place, renames a new file over it or deletes it.
void WriteOver(Writer writer, Kind kind, const Contents& contents, const std::string& file) {
  const std::string now = contents.now[kind] ? contents.now[kind] : "";
  const std::string appended = kind == kAppended ? now.substr(std::strlen(contents.original)) : "";
  if (writer == kChannel && kind == kRemoved) {
    DeletePath(S(file));
  } else if (writer == kChannel) {
    OpenFile(0, S(file), kind == kAppended ? -1 : 0);
    WriteString(0, S(kind == kAppended ? appended : now));
    CloseFile(0);
  } else if (kind == kAppended) {
    WriteBytes(file, O_APPEND, appended);
  } else if (kind == kCutShort) {
    EXPECT_EQ(truncate(file.c_str(), off_t(now.size())), 0);
  } else if (kind == kReplaced) {
    WriteBytes(file + ".new", O_TRUNC, now);
    EXPECT_EQ(rename((file + ".new").c_str(), file.c_str()), 0);
  } else {
    EXPECT_EQ(unlink(file.c_str()), 0);
  }
}

void RunUpToTheWriteBack(const Row& row, const std::string& file) {
  TakeUp(row.cache, file);
  if (row.change == kBeforeTheWrite) ChangeFile(row.cache, file);
  WriteOver(row.writer, row.kind, kContents[row.cache], file);
  if (row.change == kAfterTheWrite) ChangeFile(row.cache, file);
}

// A plain fork, so the child works in this test's folder; it ends within 10 s.
void RunToTheEndOfAChild(const Row& row, const std::string& file) {
  const pid_t child = fork();
  if (child == 0) {
    alarm(10);
    RunUpToTheWriteBack(row, file);
    std::exit(0);
  }
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The flush: another file taken up, or the routine that the end of the process runs.
void RunRow(const Row& row, const std::string& file, const std::string& elsewhere) {
  if (row.writeBack == kProcessEnd) return RunToTheEndOfAChild(row, file);
  RunUpToTheWriteBack(row, file);
  StrValue line;
  if (row.cache == kTextLines && row.writeBack == kRelease) TextLineCacheRelease();
  if (row.cache == kTextLines && row.writeBack == kFlush) GetTextLine(S(elsewhere), 0, line.str());
  if (row.cache == kIni && row.writeBack == kRelease) IniOpen(S(""));
  if (row.cache == kIni && row.writeBack == kFlush) IniFlush();
}

std::optional<std::string> FileBytes(const std::string& file) {
  if (!std::filesystem::exists(file)) return std::nullopt;
  return TempDir::ReadBytes(file);
}

std::optional<std::string> Text(const char* bytes) {
  if (!bytes) return std::nullopt;
  return bytes;
}

class WriteBacks : public ::testing::Test {
 protected:
  TempDir tmp;
  void TearDown() override {
    TextLineCacheRelease();
    IniOpen(S(""));
  }
};

}  // namespace

TEST_F(WriteBacks, KeepWhatReachedTheFileAndMakeOnlyTheProgramsChanges) {
  int number = 0;
  for (Cache cache : {kTextLines, kIni}) {
    for (Writer writer : {kChannel, kOtherProcess}) {
      for (Kind kind : {kAppended, kCutShort, kReplaced, kRemoved}) {
        for (Change change : {kNoChange, kBeforeTheWrite, kAfterTheWrite}) {
          for (WriteBack at : {kRelease, kFlush, kProcessEnd}) {
            SCOPED_TRACE(std::string(kNames[0][cache]) + ", " + kNames[1][writer] + ", " +
                         kNames[2][kind] + ", " + kNames[3][change] + ", " + kNames[4][at]);
            const Contents& contents = kContents[cache];
            const std::string file = tmp.Child("file" + std::to_string(++number));
            TempDir::WriteBytes(file, contents.original);
            RunRow({cache, writer, kind, change, at}, file, tmp.Child("elsewhere"));
            const char* expected =
                change == kNoChange ? contents.now[kind] : contents.written[kind];
            EXPECT_EQ(FileBytes(file), Text(expected));
          }
        }
      }
    }
  }
}
