// The file helpers under the cases that lose data or hang when they go wrong: folders and links in
// the way, over-long names, pipes, inherited descriptors, failed rewrites, protected files.
#include "platform/files.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/last_error.h"
#include "gfx2d/png_file.h"
#include "net/http_get.h"
#include "system/file_commands.h"
#include "system/ini_commands.h"
#include "system/text_line_commands.h"
#include "tests/support/model_files.h"
#include "tests/support/net_test_util.h"
#include "tests/support/program_end.h"
#include "tests/support/temp_dir.h"
#include "tool/output_file.h"

namespace fs = std::filesystem;
using platform::CloseDescriptor;

namespace {

bool CloseOnExec(int fd) { return (fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

std::string ReadAll(int fd) {
  std::string bytes(4096, '\0');
  int64_t n = platform::ReadFull(fd, bytes.data(), bytes.size());
  bytes.resize(n < 0 ? 0 : size_t(n));
  return bytes;
}

using Names = std::vector<std::string>;

Names SortedEntries(const std::string& folder) {
  Names names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const std::string& name) {
  struct stat info {};
  return lstat(name.c_str(), &info) == 0 ? info.st_mode : 0;
}

// The exit status of body run in a child process (128 + n for signal n); it ends within 10 s.
int StatusOfChild(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) _exit((alarm(10), body()));
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Root without capabilities is held to a folder's mode as any owner is.
bool DropCapabilities() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct none[2]{};
  return geteuid() != 0 || syscall(SYS_capset, &header, none) == 0;
}

// What comes through the pipe until its last writer has closed it, 10 s at most for each piece.
std::string Drain(int pipe) {
  std::string received;
  char buffer[4096];
  for (pollfd ready{pipe, POLLIN, 0}; poll(&ready, 1, 10000) > 0;) {
    const ssize_t n = read(pipe, buffer, sizeof buffer);
    if (n <= 0 && (ready.revents & POLLHUP)) break;
    if (n > 0) received.append(buffer, size_t(n));
  }
  return received;
}

}  // namespace

TEST(OsPath, TurnsBackslashesAndKeepsTheNameLimit) {
  struct Case {
    std::string name;
    bool accepted;
    std::string osPath;
  };
  const Case cases[] = {
      {"a\\b/c\\", true, "a/b/c/"},
      {std::string("ab\0cd", 5), true, "ab"},
      {std::string(1023, 'x'), true, std::string(1023, 'x')},
      {std::string(1024, 'x'), false, ""},
  };
  for (const Case& c : cases) {
    std::string osPath;
    EXPECT_EQ(platform::ToOsPath(c.name, osPath), c.accepted) << c.name.size();
    if (c.accepted) {
      EXPECT_EQ(osPath, c.osPath);
    }
  }
}

TEST(OpenForRead, ReadsFilesAndRefusesEverythingElse) {
  TempDir dir;
  TempDir::WriteBytes(dir.Child("f"), "bytes");
  fs::create_directory(dir.Child("folder"));
  ASSERT_EQ(mkfifo(dir.Child("pipe").c_str(), 0600), 0);

  int fd = platform::OpenForRead(dir.Child("f").c_str());  // '/' form
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(CloseOnExec(fd));
  EXPECT_EQ(platform::DescriptorSize(fd), 5);
  EXPECT_EQ(ReadAll(fd), "bytes");
  CloseDescriptor(fd);

  struct Refused {
    std::string name;
    int error;
  };
  const Refused refused[] = {{dir.Child("folder"), EISDIR},
                             {dir.Child("missing"), ENOENT},
                             {dir.Child(std::string(1100, 'n')), ENAMETOOLONG}};
  for (const Refused& r : refused) {
    errno = 0;
    EXPECT_EQ(platform::OpenForRead(r.name), -1) << r.name;
    EXPECT_EQ(errno, r.error) << r.name;
  }

  // A pipe without a writer opens at once and reads as empty instead of blocking.
  fd = platform::OpenForRead(dir.Child("pipe"));
  ASSERT_GE(fd, 0);
  EXPECT_EQ(ReadAll(fd), "");
  CloseDescriptor(fd);
}

TEST(ReplaceForWrite, RemovesWhatHadTheNameButKeepsPipesAndNeverFollowsLinks) {
  TempDir dir;
  TempDir::WriteBytes(dir.Child("old"), "old content");
  fs::create_directory(dir.Child("empty-folder"));
  fs::create_directory(dir.Child("full-folder"));
  TempDir::WriteBytes(dir.Child("full-folder/inside"), "kept");
  TempDir::WriteBytes(dir.Child("target"), "target");
  fs::create_symlink(dir.Child("target"), dir.Child("link"));
  fs::create_directory_symlink(dir.Child("full-folder"), dir.Child("folder-link"));

  for (const char* name : {"old", "empty-folder", "link", "folder-link", "new"}) {
    int fd = platform::ReplaceForWrite(dir.Child(name));
    ASSERT_GE(fd, 0) << name;
    EXPECT_TRUE(CloseOnExec(fd));
    EXPECT_TRUE(platform::WriteFull(fd, "x", 1));
    CloseDescriptor(fd);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.Child(name)))) << name;
    EXPECT_EQ(TempDir::ReadBytes(dir.Child(name)), "x") << name;
  }
  EXPECT_EQ(TempDir::ReadBytes(dir.Child("target")), "target");

  EXPECT_EQ(platform::ReplaceForWrite(dir.Child("full-folder")), -1);
  EXPECT_EQ(TempDir::ReadBytes(dir.Child("full-folder/inside")), "kept");

  // A pipe stays a pipe and carries what is written to its reader.
  ASSERT_EQ(::mkfifo(dir.Child("pipe").c_str(), 0600), 0);
  const int reader = ::open(dir.Child("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  const int writer = platform::ReplaceForWrite(dir.Child("pipe"));
  ASSERT_GE(writer, 0);
  EXPECT_TRUE(platform::WriteFull(writer, "x", 1));
  CloseDescriptor(writer);
  EXPECT_TRUE(fs::is_fifo(dir.Child("pipe")));
  EXPECT_EQ(ReadAll(reader), "x");
  CloseDescriptor(reader);

  EXPECT_EQ(platform::ReplaceForWrite(std::string(1024, 'n')), -1);
  EXPECT_EQ(errno, ENAMETOOLONG);
}

TEST(OpenForAppend, WritesAtTheEndAndCanStillSeek) {
  TempDir dir;
  std::string file = dir.Child("log");
  TempDir::WriteBytes(file, "ab");
  int fd = platform::OpenForAppend(file);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(CloseOnExec(fd));
  EXPECT_TRUE(platform::WriteFull(fd, "cd", 2));
  EXPECT_EQ(platform::SeekDescriptor(fd, -3, platform::SeekFrom::End), 1);
  EXPECT_TRUE(platform::WriteFull(fd, "X", 1));
  EXPECT_EQ(platform::SeekDescriptor(fd, 1, platform::SeekFrom::Current), 3);
  CloseDescriptor(fd);
  EXPECT_EQ(TempDir::ReadBytes(file), "aXcd");
}

TEST(OpenPrivateLog, CreatesPrivateFilesAndRefusesLinks) {
  TempDir dir;
  std::string log = dir.Child("log");
  int fd = platform::OpenPrivateLog(log);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(CloseOnExec(fd));
  CloseDescriptor(fd);
  EXPECT_EQ(fs::status(log).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  TempDir::WriteBytes(dir.Child("target"), "t");
  fs::create_symlink(dir.Child("target"), dir.Child("link"));
  EXPECT_EQ(platform::OpenPrivateLog(dir.Child("link")), -1);
  EXPECT_EQ(TempDir::ReadBytes(dir.Child("target")), "t");
}

// A pipe hands data over in pieces: the loops must gather them all, and stop at the end.
TEST(ReadWriteFull, GatherPiecesUntilTheEnd) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string sent(300000, 'q');  // larger than a pipe's buffer
  std::thread writer([&] {
    EXPECT_TRUE(platform::WriteFull(ends[1], sent.data(), sent.size()));
    close(ends[1]);
  });
  std::string received(sent.size() + 10, '\0');
  EXPECT_EQ(platform::ReadFull(ends[0], received.data(), received.size()), int64_t(sent.size()));
  writer.join();
  close(ends[0]);
  received.resize(sent.size());
  EXPECT_EQ(received, sent);
  EXPECT_EQ(platform::ReadFull(-1, received.data(), 1), -1);
  EXPECT_FALSE(platform::WriteFull(-1, "x", 1));
}

TEST(AtomicRewrite, ReplacesWholeOrLeavesTheOldFile) {
  TempDir dir;
  std::string file = dir.Child("settings.ini");
  TempDir::WriteBytes(file, "old");
  EXPECT_TRUE(platform::AtomicRewrite(file, "new content"));
  EXPECT_EQ(TempDir::ReadBytes(file), "new content");

  fs::create_directory(dir.Child("was-folder"));
  EXPECT_TRUE(platform::AtomicRewrite(dir.Child("was-folder"), "file now"));
  EXPECT_EQ(TempDir::ReadBytes(dir.Child("was-folder")), "file now");

  fs::create_directory(dir.Child("full"));
  TempDir::WriteBytes(dir.Child("full/inside"), "kept");
  EXPECT_FALSE(platform::AtomicRewrite(dir.Child("full"), "lost"));
  EXPECT_FALSE(platform::AtomicRewrite(dir.Child("no-folder/x"), "lost"));
  EXPECT_FALSE(platform::AtomicRewrite(std::string(1024, 'n'), "lost"));
  EXPECT_EQ(TempDir::ReadBytes(dir.Child("full/inside")), "kept");

  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path)) ++entries;
  EXPECT_EQ(entries, 3) << "a temporary file was left behind";
}

// A name as long as a folder entry may be, of a file only its owner may read: the new copy has
// a name that fits beside it, and it is private before the first byte goes in.
TEST(AtomicRewrite, ThePrivateFileOfTheLongestNameStaysPrivateWhileWritten) {
  platform::UseUnnamedReplacements(false);  // a file with a name is the one others could open
  TempDir dir;
  const std::string file = dir.Child(std::string(255, 'p'));
  TempDir::WriteBytes(file, "old");
  const auto privateMode = fs::perms::owner_read | fs::perms::owner_write;
  fs::permissions(file, privateMode);
  mode_t modeWhileWritten = 0;
  EXPECT_TRUE(platform::AtomicRewriteWith(file, [&modeWhileWritten](int fd) {
    struct stat info {};
    fstat(fd, &info);
    modeWhileWritten = info.st_mode & 0777;
    return platform::WriteFull(fd, "new", 3);
  }));
  EXPECT_EQ(modeWhileWritten, 0600u);
  EXPECT_EQ(TempDir::ReadBytes(file), "new");
  EXPECT_EQ(fs::status(file).permissions(), privateMode);
  platform::UseUnnamedReplacements(true);
}

// The pipe's reader and the device get the bytes; a socket refuses them as it refuses any open.
TEST(AtomicRewrite, PipesDevicesAndSocketsAreWrittenInPlaceAndStayWhatTheyAre) {
  TempDir dir;
  const std::string pipe = dir.Child("pipe"), device = dir.Child("null"), bound = dir.Child("so");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  std::string received;
  std::thread drain([&received, reader] { received = Drain(reader); });
  const std::string sent(300000, 'f');  // more than the pipe holds at once
  EXPECT_TRUE(platform::AtomicRewrite(pipe, sent));
  // A writer that comes and goes ends the drain, also when the save wrote elsewhere.
  close(open(("/proc/self/fd/" + std::to_string(reader)).c_str(), O_WRONLY | O_NONBLOCK));
  drain.join();
  close(reader);
  EXPECT_TRUE(received == sent) << received.size();
  EXPECT_TRUE(S_ISFIFO(ModeOf(pipe)));

  // A pipe nobody reads refuses the save at once; a reader that comes late frees a save that
  // waited for one, so a broken refusal fails here instead of hanging.
  const std::string lonely = dir.Child("lonely");
  ASSERT_EQ(mkfifo(lonely.c_str(), 0600), 0);
  std::atomic<bool> ended{false};
  bool saved = true;
  int error = 0;
  std::thread save([&] {
    saved = platform::AtomicRewrite(lonely, "x");
    error = errno;
    ended = true;
  });
  for (int waited = 0; waited < 200 && !ended; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(ended) << "the save waited for a reader";
  const int late = ended ? -1 : open(lonely.c_str(), O_RDONLY | O_NONBLOCK);
  save.join();
  if (late >= 0) close(late);
  EXPECT_FALSE(saved);
  EXPECT_EQ(error, ENXIO);
  EXPECT_TRUE(S_ISFIFO(ModeOf(lonely)));

  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {  // as root only
    EXPECT_TRUE(platform::AtomicRewrite(device, "gone"));
    EXPECT_TRUE(S_ISCHR(ModeOf(device)));
  }

  sockaddr_un address{AF_UNIX, {}};
  bound.copy(address.sun_path, sizeof address.sun_path - 1);
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_FALSE(platform::AtomicRewrite(bound, "refused"));
  EXPECT_EQ(errno, ENXIO);
  EXPECT_TRUE(S_ISSOCK(ModeOf(bound)));
  close(listener);
}

// A save killed mid-write leaves nothing where files have no name until they are linked in, and
// a named sibling elsewhere; a later save removes nothing it did not make, whatever its name (the
// writer of such a name may run in another PID namespace or on another machine).
TEST(AtomicRewrite, AKilledSaveLeavesAtMostItsOwnSiblingAndALaterSaveRemovesNothing) {
  TempDir dir;
  const std::string target = dir.Child("picture.png");
  TempDir::WriteBytes(target, "old");
  for (const bool unnamed : {true, false}) {
    platform::UseUnnamedReplacements(unnamed);
    EXPECT_EQ(StatusOfChild([&target] {
                platform::Replacement replacement;
                platform::BeginReplacement(target, replacement);
                return platform::WriteFull(replacement.fd, "half", 4) ? raise(SIGKILL) : 1;
              }),
              128 + SIGKILL);
    EXPECT_EQ(SortedEntries(dir.path).size(), unnamed ? 1u : 2u);
  }
  platform::UseUnnamedReplacements(true);
  const Names before = SortedEntries(dir.path);
  ASSERT_EQ(chmod(target.c_str(), 06755), 0);
  EXPECT_TRUE(platform::AtomicRewrite(target, "new"));
  EXPECT_EQ(ModeOf(target) & 07777, 0755u);  // new content never keeps a set-id bit
  EXPECT_EQ(SortedEntries(dir.path), before);
}

// A folder that takes no new entry, and a file a mount binds to its name (no rename over it).
// A save that fails there, also for a full disk, keeps the old file.
TEST(AtomicRewrite, FilesTheFolderWillNotReplaceAreWrittenInPlace) {
  TempDir dir;
  const std::string folder = dir.Child("read-only"), file = folder + "/settings.ini";
  fs::create_directory(folder);
  TempDir::WriteBytes(file, "old");
  ASSERT_EQ(chmod(file.c_str(), 04644) | chmod(folder.c_str(), 0555), 0);
  const auto failingSave = [](int fd) { return platform::WriteFull(fd, "par", 3) && false; };
  EXPECT_EQ(StatusOfChild([&] {
              if (!DropCapabilities() || platform::AtomicRewriteWith(file, failingSave)) return 1;
              if (TempDir::ReadBytes(file) != "old") return 2;
              return platform::AtomicRewrite(file, "new") ? 0 : 3;
            }),
            0);
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(TempDir::ReadBytes(file), "new");
  EXPECT_EQ(ModeOf(file) & 07777, 0644u);

  const std::string bound = dir.Child("bound"), source = dir.Child("source");
  TempDir::WriteBytes(bound, "old");
  TempDir::WriteBytes(source, "old");
  ASSERT_EQ(chmod(source.c_str(), 06755), 0);  // a root writer would keep it where written
  const std::string small = dir.Child("small"), full = small + "/bound", old(1 << 20, 'o');
  fs::create_directory(small);
  const int status = StatusOfChild([&] {
    if (unshare(CLONE_NEWNS) || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
        mount(source.c_str(), bound.c_str(), nullptr, MS_BIND, nullptr)) {
      return 77;
    }
    if (!platform::AtomicRewrite(bound, "new")) return 1;
    // A disk with room for the new bytes beside the old ones but not for both in the file: the
    // save fails before the file is touched.
    if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=4m")) return 77;
    TempDir::WriteBytes(full, old);
    if (mount(full.c_str(), full.c_str(), nullptr, MS_BIND, nullptr)) return 77;
    if (platform::AtomicRewrite(full, std::string(5 << 19, 'n'))) return 2;
    return TempDir::ReadBytes(full) == old ? 0 : 3;
  });
  EXPECT_EQ(SortedEntries(dir.path), (Names{"bound", "read-only", "small", "source"}));
  if (status == 77) GTEST_SKIP() << "no mount namespace of its own here";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(TempDir::ReadBytes(source), "new");
  EXPECT_EQ(ModeOf(source) & 07777, 0755u);
}

// Every step of a save made to fail in turn, on every way a save goes: the target holds its old
// bytes or its new ones, whole, the answer says which and errno why, and nothing is left in its
// folder or the temporary folder. Faults of a way come before a row's: they choose the way.
TEST(AtomicRewrite, EveryStepThatFailsLeavesTheOldBytesOrTheNewWhole) {
  using Faults = std::vector<platform::test::SaveFault>;
  using Step = platform::test::SaveStep;
  enum Kind { kRenamed = 1, kCopied = 2, kUnnamed = 4 };
  struct Way {
    const char* name;
    int kind;
    Faults faults;
    int refusal = 0;  // errno without a usable temporary folder; negative: refused at the start
  };
  const Faults renameRefused = {{Step::Create, 0}, {Step::Sync, 0}, {Step::Rename, EBUSY}};
  const Faults folderRefused = {{Step::Create, EACCES}, {Step::Create, 0}};
  const Way ways[] = {
      {"renamed over, unnamed", kRenamed | kUnnamed, {}},
      {"renamed over, named", kRenamed, {}},
      {"copied in, rename refused, unnamed", kCopied | kUnnamed, renameRefused},
      {"copied in, rename refused, named", kCopied, renameRefused},
      {"copied in, staged, unnamed", kCopied | kUnnamed, folderRefused},
      {"copied in, staged, named", kCopied, folderRefused},
      {"rename refused, no temporary folder", 0, renameRefused, ENOTDIR},
      {"staged, no temporary folder", 0, {{Step::Create, EACCES}}, -EACCES},
  };
  struct Row {
    const char* name;
    int onWays;  // the kinds a way must have
    Faults faults;
    int64_t writerFailsAt = -1;
  };
  const Row rows[] = {
      {"nothing fails", 0, {}},
      {"writer at 0", 0, {}, 0},
      {"writer at 66000", 0, {}, 66000},
      {"create", kRenamed, {{Step::Create, ENOSPC}}},
      {"sync", kRenamed, {{Step::Sync, EIO}}},
      {"name", kRenamed | kUnnamed, {{Step::Name, ENOSPC}}},
      {"rename", kRenamed, {{Step::Rename, EIO}}},
      {"create the set-aside file", kCopied, {{Step::Create, ENOSPC}}},
      {"set aside at 0", kCopied, {{Step::SetAside, ENOSPC, 0}}},
      {"set aside at 66000", kCopied, {{Step::SetAside, ENOSPC, 66000}}},
      {"reserve", kCopied, {{Step::Reserve, ENOSPC}}},
      {"copy at 0", kCopied, {{Step::Copy, EIO, 0}}},
      {"disk full at 66000 of the copy", kCopied, {{Step::Copy, ENOSPC, 66000}}},
      {"truncate", kCopied, {{Step::Truncate, EIO}}},
      {"sync the target", kCopied, {{Step::Sync, EIO}}},
  };
  TempDir dir, temporaryFolder(true);
  const std::string target = dir.Child("model.kmo"), notAFolder = dir.Child("not-a-folder");
  TempDir::WriteBytes(notAFolder, "");
  const auto pattern = [](size_t size, char first, int period) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = char(first + int(i % size_t(period)));
    return bytes;
  };
  const std::string old = pattern(100000, 'a', 23);
  for (const Way& way : ways) {
    setenv("TMPDIR", way.kind != 0 ? temporaryFolder.path.c_str() : notAFolder.c_str(), 1);
    platform::UseUnnamedReplacements((way.kind & kUnnamed) != 0);
    for (const Row& row : rows) {
      if ((row.onWays & way.kind) != row.onWays) continue;
      for (const size_t size : {140000, 70000}) {
        SCOPED_TRACE(std::string(way.name) + ", " + row.name + ", " + std::to_string(size));
        const std::string fresh = pattern(size, 'A', 29);
        TempDir::WriteBytes(target, old);
        Faults faults = way.faults;
        faults.insert(faults.end(), row.faults.begin(), row.faults.end());
        platform::test::FailSaveSteps(faults);
        const bool saved = platform::AtomicRewriteWith(target, [&](int fd) {
          const size_t written = row.writerFailsAt < 0 ? size : size_t(row.writerFailsAt);
          return platform::WriteFull(fd, fresh.data(), written) &&
                 (written == size || (errno = ENOSPC, false));
        });
        const int error = errno;
        int expected = row.writerFailsAt >= 0 ? ENOSPC
                       : row.faults.empty()   ? 0
                                              : row.faults[0].error;
        if (way.refusal < 0 || expected == 0) expected = std::abs(way.refusal);
        EXPECT_TRUE(TempDir::ReadBytes(target) == (saved ? fresh : old));
        EXPECT_EQ(saved ? 0 : error, expected);
        if (row.writerFailsAt < 0) {
          EXPECT_EQ(platform::test::UnusedSaveFaults(), 0u);
        }
        EXPECT_EQ(SortedEntries(dir.path), (Names{"model.kmo", "not-a-folder"}));
        EXPECT_EQ(SortedEntries(temporaryFolder.path), Names{});
      }
    }
  }
  platform::test::FailSaveSteps({});
  platform::UseUnnamedReplacements(true);
}

TEST(TempFolder, FollowsTmpdirAndEndsInASlash) {
  struct Case {
    const char* tmpdir;  // null: unset
    const char* folder;
  };
  const Case cases[] = {{nullptr, "/tmp/"}, {"", "/tmp/"}, {"/x", "/x/"}, {"/x/", "/x/"}};
  TempDir restoresTmpdir(true);
  for (const Case& c : cases) {
    if (c.tmpdir)
      setenv("TMPDIR", c.tmpdir, 1);
    else
      unsetenv("TMPDIR");
    EXPECT_EQ(platform::TempFolder(), c.folder);
  }
}

TEST(ExecutablePath, NamesThisTestProgram) {
  std::string path = platform::ExecutablePath();
  EXPECT_EQ(path, fs::read_symlink("/proc/self/exe").string());
  EXPECT_EQ(fs::path(path).filename(), "test_platform");
}

namespace {

// Made-up ids, each a user and its group; the saver is also in "disk".
constexpr uid_t kRoot = 0, kSaver = 4242, kOther = 4444, kDisk = 4343;
constexpr const char* kAccessList = "system.posix_acl_access";
using Attributes = std::map<std::string, std::string>;

Attributes AttributesOf(const std::string& file) {
  Attributes attributes;
  char names[4096], value[4096];
  const ssize_t size = listxattr(file.c_str(), names, sizeof names);
  for (ssize_t at = 0, got; at < size; at += ssize_t(strlen(names + at)) + 1)
    if ((got = getxattr(file.c_str(), names + at, value, sizeof value)) >= 0)
      attributes[names + at].assign(value, size_t(got));
  return attributes;
}

// The access list of a file of that mode that gives one more user rights of its own.
std::string AccessList(mode_t mode, uint32_t user, uint16_t rights) {
  struct Entry { uint16_t kind, rights; uint32_t id; };
  const uint16_t group = (mode >> 3) & 7;
  const Entry list[] = {{1, uint16_t(mode >> 6 & 7), ~0u}, {2, rights, user}, {4, group, ~0u},
                        {0x10, group, ~0u}, {0x20, uint16_t(mode & 7), ~0u}};
  return std::string("\2\0\0\0", 4) + std::string(reinterpret_cast<const char*>(list), sizeof list);
}

// A writer of each kind over "f", answering whether it did; the tool's "no" names the file.
const StrValue kF = "f", kNone = "", kSource = "source";
bool Rewritten() { return TempDir::ReadBytes("f") != "old"; }
bool ReachedByItsPath() { return access(platform::AbsolutePath(".").c_str(), W_OK) == 0; }
const std::pair<const char*, bool (*)()> kWriters[] = {
    {"PngSave", [] { return PngSave("f", reinterpret_cast<const uint8_t*>("pixl"), 1, 1); }},
    {"SaveKmoModel", [] { return SaveKmoModel(modeltest::QuadMesh(), "f") == 1; }},
    {"INI", [] { return IniOpen(kF), IniPut(kF, kF, kF), IniOpen(kNone), LastErrorCode == 0; }},
    {"text lines", [] { return PutTextLine(kF, 0, kF), TextLineCacheRelease(), Rewritten(); }},
    {"OpenFile", [] { return OpenFile(0, kF, 0) && (CloseFile(0), true); }},
    {"FileCopy", [] { return FileCopy(kSource, kF), LastErrorCode == 0; }},
    {"HttpGet", [] {
       static LoopbackHttpServer server;
       server.SetScript({{"HTTP/1.0 200 OK\r\n\r\nnew", 0}});
       return HttpGet("127.0.0.1", "/", server.Port(), "f", nullptr, 0, 2000) == 1;
     }},
    {"the tool's files", [] {
       testing::internal::CaptureStderr();  // left on where the file is written: the child ends
       return EndStatusOf([] { OutputFile(kF).Close(); }) == -1 ||
              testing::internal::GetCapturedStderr().rfind("Cannot write f: ", 0);
     }},
};

enum Path { kUnnamed = 1, kNamed = 2, kInPlace = 4, kAll = 7 };

struct Row {  // the old file, the paths that save it, the owner and group of a new file for it
  const char* name;
  uid_t saver, owner, group, mode;
  Attributes attributes;
  int savedOn;
  uid_t newOwner = kRoot, newGroup = kRoot;
};

// 0 where the saver saved in the folder on that path, 1 where not, 77 where it is out of reach.
int StatusAs(uid_t saver, const std::string& folder, bool (*save)(), Path path) {
  return StatusOfChild([&] {
    const gid_t groups[] = {saver, kDisk};
    // Dumpable again, so that /proc/self/fd still names the unnamed files.
    if (chdir(folder.c_str()) || (saver != kRoot && (setgroups(2, groups) || setgid(saver) ||
                                                     setuid(saver) || prctl(PR_SET_DUMPABLE, 1)))) {
      return 77;
    }
    setenv("TMPDIR", folder.c_str(), 1);  // where the in-place path sets the old bytes aside
    platform::UseUnnamedReplacements(path == kUnnamed);
    const platform::test::SaveFault folderRefuses = {platform::test::SaveStep::Create, EACCES};
    if (path == kInPlace) platform::test::FailSaveSteps({folderRefuses});
    return save() ? 0 : 1;
  });
}

// In a folder open to all (sticky where asked), which lends new files an access list.
void RunTable(const std::vector<Row>& rows, mode_t folderMode = 0777) {
  chmod(getenv("QRN_TEST_RUN_FOLDER"), 0711);  // for the saver to pass through
  TempDir dir;
  const std::string folder = dir.path, file = dir.Child("f"), lent = AccessList(0777, kOther, 7);
  TempDir::WriteBytes(dir.Child("source"), "new");
  if (chmod(folder.c_str(), folderMode) || StatusAs(kSaver, folder, ReachedByItsPath, kNamed) ||
      setxattr(folder.c_str(), "system.posix_acl_default", lent.data(), lent.size(), 0)) {
    GTEST_SKIP() << "no other user (as root only) that can reach " << folder << ", or no ACLs";
  }
  for (const Row& row : rows) {
    for (const auto& [writer, save] : kWriters) {
      for (const Path path : {kUnnamed, kNamed, kInPlace}) {
        SCOPED_TRACE(std::string(row.name) + ", " + writer + ", path " + std::to_string(path));
        unlink(file.c_str());
        TempDir::WriteBytes(file, "old");
        removexattr(file.c_str(), kAccessList);
        for (const auto& [name, value] : row.attributes)
          setxattr(file.c_str(), name.c_str(), value.data(), value.size(), 0);
        ASSERT_EQ(chown(file.c_str(), row.owner, row.group) | chmod(file.c_str(), row.mode), 0);
        const int status = StatusAs(row.saver, folder, save, path);
        EXPECT_EQ(status, (row.savedOn & path) != 0 ? 0 : 1);
        const bool renamed = status == 0 && path != kInPlace;
        EXPECT_EQ(TempDir::ReadBytes(file) == "old", status != 0);
        struct stat now {};
        stat(file.c_str(), &now);
        EXPECT_EQ(now.st_uid, renamed ? row.newOwner : row.owner);
        EXPECT_EQ(now.st_gid, renamed ? row.newGroup : row.group);
        EXPECT_EQ(now.st_mode & 07777, row.mode & (status == 0 ? 01777 : 07777));  // no set-id
        EXPECT_EQ(AttributesOf(file), row.attributes);
      }
    }
  }
}

}  // namespace

// Only a file its saver may write itself is saved over (root keeps its privileges), and the same
// users may read and write it after: a new file has the old one's access, or there is none.
TEST(ReplacedFiles, OnlyWritableOnesAreReplacedAndTheSameUsersMayUseThemAfter) {
  RunTable({
      {"own file made read-only", kSaver, kSaver, kSaver, 0444, {}, 0},
      {"root's file, only read by others", kSaver, kRoot, kRoot, 0644, {}, 0},
      {"ACL: r--", kSaver, kRoot, kRoot, 0666, {{kAccessList, AccessList(0666, kSaver, 4)}}, 0},
      {"own file", kSaver, kSaver, kSaver, 0644, {}, kAll, kSaver, kSaver},
      {"root's read-only set-id file, as root", kRoot, kRoot, kRoot, 06555, {}, kAll},
  });
  const Attributes keepOut = {{kAccessList, AccessList(0644, kOther, 0)}, {"user.note", "kept"}};
  RunTable({
      {"access list and attributes, as root", kRoot, kRoot, kRoot, 0644, keepOut, kAll},
      {"root's 0660 file, the saver's group", kSaver, kRoot, kDisk, 0660, {}, kAll, kSaver, kDisk},
      {"root's 0666 file of another group", kSaver, kRoot, kOther, 0666, {}, kAll, kSaver, kSaver},
      {"root's 0646 file of another group", kSaver, kRoot, kOther, 0646, {}, kInPlace},
      {"another user's 0660 file of the saver's group", kSaver, kOther, kDisk, 0660, {}, kInPlace},
      {"another user's 0066 file, closed to its owner", kSaver, kOther, kOther, 0066, {}, kInPlace},
  });
  // A sticky folder lets no new file take another user's name: such a file is written in place.
  RunTable({{"another user's 0660 file of the saver's group, sticky folder", kSaver, kOther, kDisk,
             0660, {}, kAll, kOther, kDisk}},
           01777);
}
