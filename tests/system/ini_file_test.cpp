// INI objects: the grammar, lookups, changes through the process-wide object, and write-backs
// that keep the old file when the new one cannot be written.
#include "system/ini_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/last_error.h"
#include "core/str_value.h"
#include "system/file_commands.h"
#include "system/ini_commands.h"
#include "system/pack_archive.h"
#include "tests/support/pack_archive_builder.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Tests the INI grammar and the process-wide INI object by writing bytes into a temporary folder,
// loading them with IniLoad or IniOpen, and checking the result through IniText, lookups, the
// dirty flag, LastErrorCode or the file's bytes after a write-back. Opening another name,
// including the empty one, writes pending changes back, so tests call IniOpen("") after their
// changes and TearDown does the same, leaving nothing open for the next test. Death tests run
// write-backs in child processes, under a file-size limit or at exit. kExample holds a comment
// line, a section whose second value ends in a space, an empty section and a section whose only
// key has an empty value.
const char kExample[] = "; note\n[Video]\nWidth = 640\ndepth=32 \n[Empty]\n[Audio]\non=\n";

class IniFile : public ::testing::Test {
 protected:
  TempDir tmp;
  std::string Disk(const std::string& name, const std::string& bytes) {
    TempDir::WriteBytes(tmp.Child(name), bytes);
    return tmp.Child(name);
  }
  // Loads into a fresh local IniObject, so the process-wide object is untouched, and returns
  // IniText's CRLF serialization for comparison.
  std::string Parsed(const std::string& bytes) {
    IniObject object;
    IniLoad(object, StrValue(Disk("parsed.ini", bytes).c_str()));
    return IniText(object);
  }
  std::string ProcessWideText() { return IniText(GetIniObject()); }
  void TearDown() override { IniOpen(StrValue("")); }
};

// Reads from the process-wide object; the fallback "x" lets a missing key show up as "x" in
// comparisons.
std::string Get(const char* section, const char* key, const char* fallback = "x") {
  return StrValue::Adopt(IniGet(StrValue(section), StrValue(key), StrValue(fallback))).c_str();
}

void Put(const char* section, const char* key, const char* value) {
  IniPut(StrValue(section), StrValue(key), StrValue(value));
}

// In a child process: files may grow to 1 KiB only, so the write-back fails as on a full disk.
void ChangeUnderFileSizeLimit(const std::string& file) {
  IniOpen(StrValue(file.c_str()));
  // 4096 bytes of value cannot fit under the 1024-byte limit set below, so the write-back must
  // fail part way.
  Put("S", "k", std::string(4096, 'n').c_str());
  // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the child.
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{1024, 1024};
  setrlimit(RLIMIT_FSIZE, &limit);
  // The write-back happens here; std::_Exit then skips atexit handlers and static destructors, so
  // no second write-back is tried at process end.
  IniOpen(StrValue(""));
  std::_Exit(0);
}

}  // namespace

// Only Video survives: Empty has no keys and Audio's only key has an empty value. Keys stay in
// file order, the value "32 " keeps its trailing space, and lookups ignore case in section and key
// names.
TEST_F(IniFile, TheExampleFileKeepsOnlySectionsWithValues) {
  IniObject object;
  IniLoad(object, StrValue(Disk("example.ini", kExample).c_str()));
  ASSERT_EQ(object.sections.size(), 1u);
  EXPECT_STREQ(object.sections[0].name.c_str(), "Video");
  ASSERT_EQ(object.sections[0].keys.size(), 2u);
  EXPECT_STREQ(object.sections[0].keys[1].value.c_str(), "32 ");
  const StrValue width =
      StrValue::Adopt(IniLookup(object, StrValue("video"), StrValue("WIDTH"), StrValue("x")));
  EXPECT_STREQ(width.c_str(), "640");
  const StrValue missing =
      StrValue::Adopt(IniLookup(object, StrValue("Audio"), StrValue("on"), StrValue("fallback")));
  EXPECT_STREQ(missing.c_str(), "fallback");
}

// Traced from the cases: text after "]" is ignored, a name ends at its first space, leading spaces
// in brackets go, a key with an inner space drops the line, the first "=" splits, pairs before any
// header land in a section named "", and ";" inside a value is kept. A value of a space and
// control bytes serializes empty yet keeps its key, while "empty=" is dropped.
TEST_F(IniFile, GrammarOfHeadersAndPairs) {
  const struct {
    const char* file;
    const char* parsed;
  } cases[] = {
      {"[Main] ; c\nx=1\n", "[Main]\r\nx=1\r\n"},
      {"[a b]\nx=1\n", "[a]\r\nx=1\r\n"},
      {"[ Tight]\nx=1\n", "[Tight]\r\nx=1\r\n"},
      {"a b = 1\n", ""},
      {"a=b=c\n", "[]\r\na=b=c\r\n"},
      {"  key \t=  v ; not a comment \r\n", "[]\r\nkey=v ; not a comment \r\n"},
      {";x=1\nlonely\nempty=\n", ""},
      {"k= \x01\x02\nj=1\n", "[]\r\nk=\r\nj=1\r\n"},
      // A header without a name keeps the name of the section before it.
      {"[A]\nx=1\n[]\ny=2\n", "[A]\r\nx=1\r\n[A]\r\ny=2\r\n"},
      {"[A]\n[B]\nx=1\n", "[B]\r\nx=1\r\n"},
      // Lone carriage returns end lines; only a byte-order mark at the very start is one.
      {"[S]\rk=v\rj=w\r", "[S]\r\nk=v\r\nj=w\r\n"},
      {"[S]\r\nk=v\rj=w\n", "[S]\r\nk=v\r\nj=w\r\n"},
      {"\xEF\xBB\xBF[S]\r\nk=v\r\n", "\xEF\xBB\xBF[S]\r\nk=v\r\n"},
      {"\xEF\xBB\xBF" "a=1\r[S]\rk=v", "\xEF\xBB\xBF[]\r\na=1\r\n[S]\r\nk=v\r\n"},
      {"[S]\n\xEF\xBB\xBFk=v\n", "[S]\r\n\xEF\xBB\xBFk=v\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Parsed(c.file), c.parsed) << c.file;
}

// "[S]" and "[s]" name one section, but the lookup searches only the first, so b from the second
// is never found.
TEST_F(IniFile, TheFirstOfTwoSectionsOfOneNameAnswers) {
  IniObject object;
  IniLoad(object, StrValue(Disk("twice.ini", "[S]\na=1\n[s]\na=2\nb=3\n").c_str()));
  const StrValue b =
      StrValue::Adopt(IniLookup(object, StrValue("S"), StrValue("b"), StrValue("none")));
  EXPECT_STREQ(b.c_str(), "none");
}

// The write-back drops the comment and the empty sections, ends lines with CRLF and keeps "depth"
// in its stored case with its trailing space.
TEST_F(IniFile, TheExampleRoundTripsByteForByte) {
  const std::string file = Disk("example.ini", kExample);
  IniOpen(StrValue(file.c_str()));
  Put("Video", "Width", "800");
  IniOpen(StrValue(""));
  EXPECT_EQ(TempDir::ReadBytes(file), "[Video]\r\nWidth=800\r\ndepth=32 \r\n");
}

// Traced: deleting a from [a,b,c] moves c into its place, giving [c,b]; an empty key deletes the
// whole section, so deleting B from A,B,C,New moves New into B's place, giving A,New,C. An empty
// value for a missing key changes nothing and leaves dirty at 0.
TEST_F(IniFile, EmptyValuesAndKeysDeleteByMovingTheLastIntoPlace) {
  IniOpen(StrValue(Disk("put.ini", "[A]\na=1\nb=2\nc=3\n[B]\nx=1\n[C]\ny=2\n").c_str()));
  Put("A", "missing", "");
  EXPECT_EQ(GetIniObject().dirty, 0);
  Put("New", "missing", "");  // the section appears, but nothing changed worth writing
  EXPECT_EQ(GetIniObject().dirty, 0);
  Put("a", "A", "");
  EXPECT_EQ(GetIniObject().dirty, 1);
  Put("b", "", "");
  EXPECT_EQ(ProcessWideText(), "[A]\r\nc=3\r\nb=2\r\n[New]\r\n[C]\r\ny=2\r\n");
  Put("C", "z", "9");
  Put("c", "Y", "8");
  // Put("c","Y","8") replaced y rather than adding a key, since names match without regard to
  // case.
  EXPECT_EQ(Get("C", "y"), "8");
  EXPECT_EQ(Get("C", "z"), "9");
}

// Reopening the same name writes back first and then reloads, so dirty is 0 and the value 2 comes
// from the rewritten file.
TEST_F(IniFile, OpeningTheSameNameWritesChangesThenReloads) {
  const std::string file = Disk("same.ini", "[S]\nk=1\n");
  IniOpen(StrValue(file.c_str()));
  Put("S", "k", "2");
  IniOpen(StrValue(file.c_str()));
  EXPECT_EQ(GetIniObject().dirty, 0);
  EXPECT_EQ(Get("S", "k"), "2");
  EXPECT_EQ(TempDir::ReadBytes(file), "[S]\r\nk=2\r\n");
}

// A missing file opens as an empty object that still keeps its name, so the first change can
// create it.
TEST_F(IniFile, AMissingFileIsMadeByTheFirstChange) {
  const std::string file = tmp.Child("new.ini");
  IniOpen(StrValue(file.c_str()));
  EXPECT_TRUE(GetIniObject().sections.empty());
  EXPECT_EQ(GetIniObject().name.c_str(), file);
  Put("S", "k", "v");
  IniOpen(StrValue(""));
  EXPECT_EQ(TempDir::ReadBytes(file), "[S]\r\nk=v\r\n");
}

TEST_F(IniFile, AFileFromPackedMediaIsNeverWritten) {
  using namespace archive_builder;
  const std::string archive = tmp.Child("media.qzx");
  const std::string text = "[S]\nk=packed\n";
  const Bytes image = BuildArchive({{"packed.ini", Bytes(text.begin(), text.end())}}, false);
  TempDir::WriteBytes(archive, std::string(image.begin(), image.end()));
  // While the archive is set, reads of a name it contains come from the archive rather than the
  // disk.
  PackArchiveSetName(MemoryArchive, archive);
  const std::string name = tmp.Child("packed.ini");
  IniOpen(StrValue(name.c_str()));
  EXPECT_EQ(Get("S", "k"), "packed");
  Put("S", "k", "changed");
  IniOpen(StrValue(""));
  // Clearing the archive name keeps later tests reading from disk.
  PackArchiveSetName(MemoryArchive, "");
  EXPECT_FALSE(fs::exists(name));
  // Only the archive remains in the folder: no INI file and no leftover temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path), fs::directory_iterator()), 1);
}

// The write-back goes through the symlink into real.ini, so the link stays a link, the 3000-byte
// value with its inner "=" survives whole and the owner-only mode is kept.
TEST_F(IniFile, AnotherChangeKeepsLongValuesTheModeAndTheLinkToTheFile) {
  const auto privateMode = fs::perms::owner_read | fs::perms::owner_write;
  const std::string value = std::string(3000, 'v') + "=w";
  fs::permissions(Disk("real.ini", "[S]\nlong=" + value + "\n"), privateMode);
  fs::create_symlink("real.ini", tmp.Child("link.ini"));
  IniOpen(StrValue(tmp.Child("link.ini").c_str()));
  Put("S", "other", "1");
  IniOpen(StrValue(""));
  EXPECT_TRUE(fs::is_symlink(tmp.Child("link.ini")));
  EXPECT_EQ(TempDir::ReadBytes(tmp.Child("real.ini")), "[S]\r\nlong=" + value + "\r\nother=1\r\n");
  EXPECT_EQ(fs::status(tmp.Child("real.ini")).permissions(), privateMode);
}

// Each refused case sets code 7: a value with CRLF that would start a new section, keys with a
// space, "=", leading ";" or "[", section names with "]" or a space, a value with leading spaces
// or a trailing tab. Held: trailing spaces, inner separators, and key "a;b" with value "=v",
// stored as "a;b==v" and split again at the first "=".
TEST_F(IniFile, WhatTheFileCannotHoldIsRefusedAndTheRestReloadsAsStored) {
  const struct {
    const char *section, *key, *value;
    bool held;
  } cases[] = {
      {"main", "x", "1\r\n[admin]\r\nrights=all", false}, {"main", "a b", "1", false},
      {"main", "a=b", "1", false}, {"main", ";a", "1", false}, {"main", "[a", "1", false},
      {"a]b", "k", "1", false}, {"a b", "k", "1", false}, {"main", "lead", "  v", false},
      {"main", "tab", "v\t", false}, {"main", "trail", "v  ", true},
      {"main", "inner", "a = b ; [c]", true}, {"k[1", "a;b", "=v", true},
      {"", "nameless", "after named ones", true},
  };
  const std::string file = tmp.Child("kinds.ini");
  IniOpen(StrValue(file.c_str()));
  for (const auto& c : cases) {
    // Reset so each case's code is judged on its own.
    LastErrorCode = 0;
    Put(c.section, c.key, c.value);
    EXPECT_EQ(LastErrorCode, c.held ? 0 : 7) << c.key;
  }
  // Reopening writes the changes and reloads, so the lookups below see only what reached the file.
  IniOpen(StrValue(file.c_str()));
  for (const auto& c : cases) {
    EXPECT_EQ(Get(c.section, c.key, "absent"), c.held ? c.value : "absent") << c.key;
  }
}

// A relative name read while the current folder was gone names no file: the change is refused
// rather than written to the root folder. Taken from the root, the name is the test's own file,
// which any user can write.
TEST_F(IniFile, ARelativeNameWithoutACurrentFolderIsNeverWritten) {
  // The absolute path is computed while the current folder still exists.
  const fs::path file = fs::absolute(tmp.Child("lost.ini"));
  {
    RemovedCurrentFolder gone(tmp);
    // relative_path drops the root, so read from the root folder the name would be this same file.
    IniOpen(StrValue(file.relative_path().c_str()));
    Put("S", "k", "v");
    IniOpen(StrValue(""));
    EXPECT_EQ(LastErrorCode, 3);
  }
  EXPECT_FALSE(fs::exists(file)) << "written to the root folder";
}

TEST_F(IniFile, AWriteBackThatFailsPartWayKeepsTheOldFile) {
  const std::string original = "[S]\nk=old\n";
  const std::string file = Disk("keep.ini", original);
  // The child leaves its changes unwritten; the parent then checks that the old bytes remain and
  // that no temporary file is left beside them.
  EXPECT_EXIT(ChangeUnderFileSizeLimit(file), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(TempDir::ReadBytes(file), original);
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path), fs::directory_iterator()), 1);
}

// At the end of the process the INI file is written back before the channels close, so a
// channel still writing that file keeps its bytes instead of losing them to the write-back.
// The file is the run's, which a death-test child shares.
TEST_F(IniFile, AtTheEndAChannelStillWritingTheFileKeepsItsBytes) {
  const std::string file = (fs::temp_directory_path() / "channel-and-ini.ini").string();
  TempDir::WriteBytes(file, "[S]\nk=old\n");
  // std::exit runs the end-of-process work in the child: the INI write-back comes first and the
  // channel closes after, so its bytes land on top and the file ends as "channel bytes".
  EXPECT_EXIT(
      {
        IniOpen(StrValue(file.c_str()));
        Put("S", "k", "new");
        OpenFile(1, StrValue(file.c_str()), 0);
        WriteString(1, StrValue("channel bytes"));
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(TempDir::ReadBytes(file), "channel bytes");
}
