// Who may change a file, and who may read and write it after a save: every kind of writer on
// every way a save goes, run as root and as another user (a child process with that user's ids).
#include "platform/file_access.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "core/last_error.h"
#include "core/str_value.h"
#include "gfx2d/png_file.h"
#include "net/http_get.h"
#include "platform/files.h"
#include "system/file_commands.h"
#include "system/ini_commands.h"
#include "system/text_line_commands.h"
#include "tests/support/model_files.h"
#include "tests/support/net_test_util.h"
#include "tests/support/program_end.h"
#include "tests/support/temp_dir.h"
#include "tool/output_file.h"

namespace {

// Made-up ids: the saver is in its own group and in "disk"; "other" is a user and a group apart.
constexpr uid_t kRoot = 0, kSaver = 4242, kOther = 4444;
constexpr gid_t kSaverGroup = 4242, kDisk = 4343, kOtherGroup = 4444;
constexpr const char* kAccessList = "system.posix_acl_access";
const std::string kOld = "old";

using Attributes = std::map<std::string, std::string>;

Attributes AttributesOf(const std::string& file) {
  Attributes attributes;
  char names[4096], value[4096];
  const ssize_t size = listxattr(file.c_str(), names, sizeof names);
  for (ssize_t at = 0; at < size; at += ssize_t(std::strlen(names + at)) + 1) {
    const ssize_t got = getxattr(file.c_str(), names + at, value, sizeof value);
    attributes[names + at].assign(value, size_t(std::max<ssize_t>(got, 0)));
  }
  return attributes;
}

// The access list of a file of that mode that gives one more user rights of its own.
std::string AccessList(mode_t mode, uint32_t user, uint16_t rights) {
  std::string bytes;
  const auto put = [&bytes](uint32_t value, size_t size) {
    bytes.append(reinterpret_cast<const char*>(&value), size);  // little-endian
  };
  put(2, 4);
  const uint32_t none = ~0u, group = (mode >> 3) & 7;
  const uint32_t entries[][3] = {{0x01, (mode >> 6) & 7, none},
                                 {0x02, rights, user},
                                 {0x04, group, none},
                                 {0x10, group, none},
                                 {0x20, mode & 7, none}};
  for (const auto& [tag, perm, id] : entries) {
    put(tag, 2);
    put(perm, 2);
    put(id, 4);
  }
  return bytes;
}

// Each writes "new" or bytes of its own over the file and answers whether it did.
using Writer = std::function<bool(const std::string&)>;
const std::map<std::string, Writer> kWriters = {
    {"PngSave",
     [](const std::string& f) {
       static const uint8_t pixel[4] = {};
       return PngSave(f.c_str(), pixel, 1, 1);
     }},
    {"SaveKmoModel",
     [](const std::string& f) { return SaveKmoModel(modeltest::QuadMesh(), f.c_str()) == 1; }},
    {"INI write-back",
     [](const std::string& f) {
       IniOpen(StrValue(f.c_str()));
       IniPut(StrValue("s"), StrValue("k"), StrValue("v"));
       IniOpen(StrValue(""));
       return LastErrorCode == 0;
     }},
    {"text-line write-back",
     [](const std::string& f) {
       PutTextLine(StrValue(f.c_str()), 0, StrValue("new"));
       TextLineCacheRelease();
       return TempDir::ReadBytes(f) != kOld;
     }},
    {"OpenFile",
     [](const std::string& f) {
       return OpenFile(0, StrValue(f.c_str()), 0) && (CloseFile(0), true);
     }},
    {"FileCopy",
     [](const std::string& f) {
       FileCopy(StrValue("source"), StrValue(f.c_str()));
       return LastErrorCode == 0;
     }},
    {"HttpGet",
     [](const std::string& f) {
       static LoopbackHttpServer server;
       server.SetScript({{"HTTP/1.0 200 OK\r\n\r\nnew", 0}});
       return HttpGet("127.0.0.1", "/", server.Port(), f.c_str(), nullptr, 0, 2000) == 1;
     }},
    // A refusal counts only where the tool's message names the file.
    {"the tool's files",
     [](const std::string& f) {
       testing::internal::CaptureStderr();
       const int status = EndStatusOf([&f] {
         OutputFile file(StrValue(f.c_str()));
         file.Line("new");
         file.Close();
       });
       const std::string said = testing::internal::GetCapturedStderr();
       return status == -1 || said.rfind("Cannot write " + f + ": ", 0) != 0;
     }},
};

enum Path { kUnnamed = 1, kNamed = 2, kInPlace = 4, kEveryPath = 7 };

struct Row {
  const char* name;
  uid_t saver;  // another than root is in kSaverGroup and kDisk
  uid_t owner;
  gid_t group;
  mode_t mode;
  Attributes attributes;
  int savedOn;             // the paths that save; the others keep the old file whole
  uid_t newOwner = kRoot;  // of the new file that takes the name
  gid_t newGroup = kRoot;
};

// The saver's exit status from the child: 0 saved, 1 not, 77 when it could not become the saver.
int StatusAs(uid_t saver, const std::string& folder, const std::function<bool()>& save) {
  const pid_t child = fork();
  if (child == 0) {
    alarm(10);
    const gid_t groups[] = {kSaverGroup, kDisk};
    if (chdir(folder.c_str()) != 0 ||
        (saver != kRoot && (setgroups(2, groups) || setgid(kSaverGroup) || setuid(saver) ||
                            prctl(PR_SET_DUMPABLE, 1)))) {  // /proc/self/fd names unnamed files
      _exit(77);
    }
    setenv("TMPDIR", folder.c_str(), 1);  // where the in-place path sets the old bytes aside
    _exit(save() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The folder is open to every user, without the sticky bit, and lends new files an access list
// of its own, which a new file must not keep.
void RunTable(const std::vector<Row>& rows) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can run a writer as another user";
  if (const char* run = std::getenv("QRN_TEST_RUN_FOLDER")) chmod(run, 0711);
  TempDir dir;
  const std::string folder = dir.path.string(), file = dir.Child("f");
  chmod(folder.c_str(), 0777);
  TempDir::WriteBytes(dir.Child("source"), "new");
  if (setxattr(folder.c_str(), "system.posix_acl_default", AccessList(0777, kOther, 7).data(),
               AccessList(0777, kOther, 7).size(), 0) != 0) {
    GTEST_SKIP() << "no access lists on this file system";
  }
  if (StatusAs(kSaver, folder, [&] { return access(folder.c_str(), W_OK) == 0; }) != 0) {
    GTEST_SKIP() << "another user cannot reach " << folder;
  }
  for (const Row& row : rows) {
    for (const auto& [writer, save] : kWriters) {
      for (const Path path : {kUnnamed, kNamed, kInPlace}) {
        SCOPED_TRACE(std::string(row.name) + ", " + writer + ", path " + std::to_string(path));
        unlink(file.c_str());
        TempDir::WriteBytes(file, kOld);
        removexattr(file.c_str(), kAccessList);
        for (const auto& [name, value] : row.attributes) {
          setxattr(file.c_str(), name.c_str(), value.data(), value.size(), 0);
        }
        ASSERT_EQ(chown(file.c_str(), row.owner, row.group) | chmod(file.c_str(), row.mode), 0);
        const int status = StatusAs(row.saver, folder, [&, &save = save] {
          platform::UseUnnamedReplacements(path == kUnnamed);
          if (path == kInPlace)
            platform::test::FailSaveSteps({{platform::test::SaveStep::Create, EACCES}});
          return save("f");
        });
        const bool saved = status == 0, renamed = saved && path != kInPlace;
        EXPECT_EQ(status, (row.savedOn & path) != 0 ? 0 : 1);
        EXPECT_EQ(TempDir::ReadBytes(file) == kOld, !saved);
        struct stat now {};
        stat(file.c_str(), &now);
        EXPECT_EQ(now.st_uid, renamed ? row.newOwner : row.owner);
        EXPECT_EQ(now.st_gid, renamed ? row.newGroup : row.group);
        EXPECT_EQ(now.st_mode & 07777, row.mode);
        EXPECT_EQ(AttributesOf(file), row.attributes);
      }
    }
  }
}

}  // namespace

// A file is replaced or changed only where its saver may write it itself, as a plain open for
// writing needs; root keeps its privileges.
TEST(ReplacedFiles, OnlyAFileTheSaverMayWriteIsSavedOver) {
  RunTable({
      {"own file made read-only", kSaver, kSaver, kSaverGroup, 0444, {}, 0},
      {"root's file, only read by others", kSaver, kRoot, kRoot, 0644, {}, 0},
      {"an access list that lets the saver read only",
       kSaver,
       kRoot,
       kRoot,
       0666,
       {{kAccessList, AccessList(0666, kSaver, 4)}},
       0},
      {"own file", kSaver, kSaver, kSaverGroup, 0644, {}, kEveryPath, kSaver, kSaverGroup},
      {"root's read-only file, as root", kRoot, kRoot, kRoot, 0444, {}, kEveryPath},
  });
}

// The same users may read and write the file after a save: the new file has the old one's
// access list, attributes and group, or the save is refused (the in-place path keeps the file).
TEST(ReplacedFiles, TheSameUsersMayReadAndWriteTheSavedFile) {
  const Attributes keepOtherOut = {{kAccessList, AccessList(0644, kOther, 0)},
                                   {"user.note", "kept"}};
  RunTable({
      {"access list and attributes, as root", kRoot, kRoot, kRoot, 0644, keepOtherOut, kEveryPath},
      {"access list and attributes, own file", kSaver, kSaver, kSaverGroup, 0644, keepOtherOut,
       kEveryPath, kSaver, kSaverGroup},
      {"root's 0660 file of the saver's group",
       kSaver,
       kRoot,
       kDisk,
       0660,
       {},
       kEveryPath,
       kSaver,
       kDisk},
      {"root's 0666 file of another group",
       kSaver,
       kRoot,
       kOtherGroup,
       0666,
       {},
       kEveryPath,
       kSaver,
       kSaverGroup},
      {"root's 0646 file of another group", kSaver, kRoot, kOtherGroup, 0646, {}, kInPlace},
      {"another user's 0660 file of the saver's group", kSaver, kOther, kDisk, 0660, {}, kInPlace},
  });
}
