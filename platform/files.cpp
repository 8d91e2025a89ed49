// POSIX open, read, write, lseek, rename and readlink behind the runtime's file helpers.
#include "platform/files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/file_access.h"
#include "platform/file_system.h"

namespace platform {
namespace {

constexpr mode_t kSharedFileMode = 0666;  // narrowed by the umask, as the runtime's files are

int OpenOsPath(const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Opens a runtime name with the given flags; -1 with ENAMETOOLONG for a name over the limit.
int OpenName(std::string_view name, int flags, mode_t mode = 0) {
  std::string path;
  if (!ToOsPath(name, path)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  return OpenOsPath(path, flags, mode);
}

bool RemoveOsPath(const std::string& path) {
  struct stat info {};
  // A name that cannot be examined is treated as a folder: rmdir then fails harmlessly.
  bool folder = ::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode);
  return (folder ? ::rmdir(path.c_str()) : ::unlink(path.c_str())) == 0;
}

std::atomic<bool> unnamedReplacements{true};

// The test seam's faults, in the order they meet their steps.
std::mutex saveFaultsLock;
std::vector<test::SaveFault> saveFaults;

// How many of count bytes a step may write at offset before a test's fault stops it: all of
// them when none stops it there. A fault that stops it is used up and leaves its error in errno.
size_t BytesBeforeFault(test::SaveStep step, int64_t offset, size_t count) {
  std::lock_guard guard(saveFaultsLock);
  const auto fault = std::find_if(saveFaults.begin(), saveFaults.end(),
                                  [step](const test::SaveFault& f) { return f.step == step; });
  if (fault == saveFaults.end() || fault->at >= offset + int64_t(count)) return count;
  const int error = fault->error;
  const int64_t before = std::max<int64_t>(fault->at - offset, 0);
  saveFaults.erase(fault);
  if (error == 0) return count;
  errno = error;
  return size_t(before);
}

// Whether a test makes the step fail this time, errno telling why.
bool Fails(test::SaveStep step) { return BytesBeforeFault(step, 0, 1) == 0; }

// "" for a name without a folder, else the folder with its closing '/'.
std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

std::string OpenableFolder(const std::string& folder) { return folder.empty() ? "." : folder; }

// Tries short names of its own in folder until `take` takes one: the process id and a counter
// keep it apart from other writers, and a name another process left behind is passed over. False
// when `take` fails for another reason than a name in use, errno telling why.
template <typename Take>
bool TakeSiblingName(const std::string& folder, std::string& sibling, Take take) {
  constexpr int kMaxTries = 100;
  static std::atomic<uint32_t> counter{0};
  for (int tries = 0; tries < kMaxTries; ++tries) {
    sibling =
        folder + ".qrn" + std::to_string(::getpid()) + "." + std::to_string(++counter) + ".tmp";
    if (take(sibling)) return true;
    if (errno != EEXIST) break;
  }
  sibling.clear();
  return false;
}

// What O_TMPFILE answers where the file system or the kernel has no unnamed files.
bool NoUnnamedFiles(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == ENOENT || error == EINVAL;
}

// A new file in folder, for reading and writing, under a short name of its own, `name`.
int CreateSibling(const std::string& folder, mode_t mode, std::string& name) {
  int fd = -1;
  TakeSiblingName(folder, name, [&fd, mode](const std::string& candidate) {
    fd = Fails(test::SaveStep::Create)
             ? -1
             : OpenOsPath(candidate, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
    return fd >= 0;
  });
  return fd;
}

// The same without a name where the file system offers that and /proc can name it later.
int CreateInFolder(const std::string& folder, mode_t mode, std::string& name) {
  if (unnamedReplacements && ::access("/proc/self/fd", X_OK) == 0) {
    const int fd = Fails(test::SaveStep::Create)
                       ? -1
                       : OpenOsPath(OpenableFolder(folder), O_TMPFILE | O_RDWR, mode);
    if (fd >= 0 || !NoUnnamedFiles(errno)) return fd;
  }
  return CreateSibling(folder, mode, name);
}

// A file in the temporary folder that no other process reaches: it has no name, or loses it at
// once.
int CreateStaging() {
  std::string name;
  const int fd = CreateInFolder(TempFolder(), 0600, name);
  if (fd >= 0 && !name.empty()) ::unlink(name.c_str());
  return fd;
}

// The unnamed file gets a sibling's name only once it is written whole, for rename to move.
bool NameUnnamed(int fd, const std::string& target, std::string& sibling) {
  if (Fails(test::SaveStep::Name)) return false;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return TakeSiblingName(FolderOf(target), sibling, [&self](const std::string& name) {
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
  });
}

bool IsPipeDeviceOrSocket(const struct stat& info) {
  return !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode) && !S_ISLNK(info.st_mode);
}

// Failures of a new entry or a rename in the target's folder that leave the target itself
// writable: a folder the user may not change, a file bound over its name, a sticky folder's file
// of another owner.
bool RefusedByTheFolder(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == EBUSY || error == EXDEV;
}

// New content in a regular file drops the set-id bits before its first byte.
void DropSetIdBits(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 06000) != 0) {
    ::fchmod(fd, info.st_mode & kModeKeptForNewContent);
  }
}

// A pipe or a device has no old bytes to keep: it is written as the bytes come. A pipe nobody
// reads refuses the save at once (ENXIO) instead of holding the program until a reader comes;
// once open, the writes wait for room as any do.
bool BeginDirect(Replacement& replacement) {
  replacement.inPlace = true;
  replacement.fd = OpenOsPath(replacement.target, O_WRONLY | O_NOFOLLOW | O_NONBLOCK);
  if (replacement.fd < 0) return false;
  ::fcntl(replacement.fd, F_SETFL, ::fcntl(replacement.fd, F_GETFL) & ~O_NONBLOCK);
  return true;
}

// An existing file the folder will not replace: the new bytes wait in the temporary folder and
// are copied in at Commit. The target is opened now, so that a file this user may not change
// fails before any work. Without room in the temporary folder the save fails as the folder
// refused it.
bool BeginStaged(Replacement& replacement) {
  const int refusal = errno;
  replacement.stagedFor = OpenOsPath(replacement.target, O_RDWR | O_NOFOLLOW);
  replacement.fd = replacement.stagedFor >= 0 ? CreateStaging() : -1;
  if (replacement.fd >= 0) return true;
  CloseDescriptor(std::exchange(replacement.stagedFor, -1));
  errno = refusal;
  return false;
}

// Only a regular file has bytes to make durable: fsync refuses pipes and some devices.
bool CloseWritten(int fd) {
  struct stat info {};
  bool done = fd >= 0 && ::fstat(fd, &info) == 0;
  if (done && S_ISREG(info.st_mode)) done = ::fsync(fd) == 0;
  return ::close(fd) == 0 && done;
}

bool Sync(int fd) { return !Fails(test::SaveStep::Sync) && ::fsync(fd) == 0; }

// Writes all count bytes at offset; a test's fault (`step`, when given) may stop it part way.
bool WriteAt(int fd, const char* bytes, size_t count, int64_t offset,
             std::optional<test::SaveStep> step) {
  const size_t allowed = step ? BytesBeforeFault(*step, offset, count) : count;
  const int error = errno;
  for (size_t done = 0; done < allowed;) {
    const ssize_t n = ::pwrite(fd, bytes + done, allowed - done, off_t(offset) + off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;  // nothing taken: no room for it
    if (n <= 0) return false;
    done += size_t(n);
  }
  errno = error;
  return allowed == count;
}

// The first count bytes of `from` written over the start of `to`.
bool CopyStart(int from, int to, int64_t count, std::optional<test::SaveStep> step) {
  char buffer[64 * 1024];
  for (int64_t done = 0; done < count;) {
    const size_t piece = size_t(std::min<int64_t>(count - done, int64_t(sizeof buffer)));
    ssize_t n;
    do {
      n = ::pread(from, buffer, piece, off_t(done));
    } while (n < 0 && errno == EINTR);
    if (n == 0) errno = EIO;  // the file ended before its size
    if (n <= 0 || !WriteAt(to, buffer, size_t(n), done, step)) return false;
    done += n;
  }
  return true;
}

// Room for size bytes, taken before the first old byte is overwritten: a full disk stops the
// copy before it starts.
bool Reserve(int fd, int64_t size) {
  if (Fails(test::SaveStep::Reserve)) return false;
  int result = 0;
  while (size > 0 && (result = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(size))) != 0 &&
         errno == EINTR) {
  }
  return result == 0;
}

bool Truncate(int fd, int64_t size) {
  return !Fails(test::SaveStep::Truncate) && ::ftruncate(fd, off_t(size)) == 0;
}

// After a copy that failed: the set-aside bytes, the size and the mode go back, and errno keeps
// why the copy failed.
void PutBack(int target, int setAside, const struct stat& old) {
  const int error = errno;
  if (CopyStart(setAside, target, old.st_size, std::nullopt) &&
      ::ftruncate(target, old.st_size) == 0) {
    ::fsync(target);
  }
  ::fchmod(target, old.st_mode & 07777);
  errno = error;
}

// The new bytes, whole in `from`, copied over the target where it cannot be replaced. The old
// bytes are set aside first and the room the new ones need is reserved, so that a full disk
// stops the save before it touches the target and a copy that fails can put the old content
// back.
bool OverwriteInPlace(int target, int from) {
  struct stat old {};
  struct stat fresh {};
  if (::fstat(target, &old) != 0 || ::fstat(from, &fresh) != 0) return false;
  const int setAside = CreateStaging();
  if (setAside < 0) return false;
  bool done = CopyStart(target, setAside, old.st_size, test::SaveStep::SetAside) &&
              Reserve(target, fresh.st_size);
  if (done) {
    DropSetIdBits(target);
    done = CopyStart(from, target, fresh.st_size, test::SaveStep::Copy) &&
           Truncate(target, fresh.st_size) && Sync(target);
    if (!done) PutBack(target, setAside, old);
  }
  CloseDescriptor(setAside);
  return done;
}

// The target opened for the copy where its folder refused the rename.
bool CopyIntoTarget(const std::string& target, int from) {
  const int fd = OpenOsPath(target, O_RDWR | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool copied = OverwriteInPlace(fd, from);
  return ::close(fd) == 0 && copied;
}

// The file a path leads to: each symbolic link on the last step replaced by what it names (a
// relative target counts from the link's folder), as far as the system itself follows links.
std::string LinkTarget(std::string path) {
  constexpr int kMaxLinks = 40;
  for (int links = 0; links < kMaxLinks; ++links) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    if (n < 0 || size_t(n) >= sizeof target) return path;
    path = target[0] == '/' ? std::string(target, size_t(n))
                            : FolderOf(path) + std::string(target, size_t(n));
  }
  return path;
}

// The caller reports why the write failed: the clean-up must not change errno. An empty name
// (an unnamed file, or none at all) has nothing to remove.
void RemoveKeepingErrno(const std::string& temporary) {
  if (temporary.empty()) return;
  const int error = errno;
  ::unlink(temporary.c_str());
  errno = error;
}

// The new file, named, takes the target's place; a folder of the target's name goes first. The
// temporary name is cleared once the rename has taken it.
bool RenameOver(int fd, Replacement& replacement) {
  std::string& temporary = replacement.temporary;
  if (temporary.empty() && !NameUnnamed(fd, replacement.target, temporary)) return false;
  const char* target = replacement.target.c_str();
  struct stat info {};
  if (::lstat(target, &info) == 0 && S_ISDIR(info.st_mode)) ::rmdir(target);
  if (Fails(test::SaveStep::Rename) || ::rename(temporary.c_str(), target) != 0) return false;
  temporary.clear();
  return true;
}

// The new file, made durable, takes the target's place: renamed over it, or copied into it
// where the folder refuses the rename.
bool PutInPlace(int fd, Replacement& replacement) {
  return Sync(fd) && (RenameOver(fd, replacement) ||
                      (RefusedByTheFolder(errno) && CopyIntoTarget(replacement.target, fd)));
}

// The file itself emptied where its folder refuses a new one in its place: it keeps all but its
// bytes and its set-id bits.
int EmptyInPlace(const std::string& path) {
  const int fd = OpenOsPath(path, O_RDWR | O_TRUNC | O_NOFOLLOW);
  if (fd >= 0) DropSetIdBits(fd);
  return fd;
}

// Whether a sticky folder keeps the target from being renamed over: it lets only the file's
// owner, its own owner and root do that.
bool StickyFolderKeeps(const std::string& target, const struct stat& old) {
  const int error = errno;
  const uid_t self = ::geteuid();
  struct stat folder {};
  const bool keeps = self != 0 && old.st_uid != self &&
                     ::stat(OpenableFolder(FolderOf(target)).c_str(), &folder) == 0 &&
                     (folder.st_mode & S_ISVTX) != 0 && folder.st_uid != self;
  errno = error;
  return keeps;
}

// The new file beside the target (`create` makes it), made only where this user may change the
// regular file it replaces (`old`, null for none) and given that file's access before its first
// byte. A folder that refuses it leaves fd at -1, errno telling why; false where the file may not
// be replaced. A file whose access cannot go over to a new one is written in place where its
// folder would refuse the new one its name anyway: in place it keeps its access.
bool CreateSuccessor(Replacement& replacement, const struct stat* old,
                     int (*create)(const std::string& folder, mode_t mode, std::string& name)) {
  if (old && !MayChange(replacement.target)) return false;
  // Until it has the old file's group, a new file with a name (a named sibling) could be opened
  // by the saver's own group or by users a folder's default access list names: it is the
  // owner's alone until TakeOverAccess gives it the old mode.
  const mode_t mode = old ? old->st_mode & 0700 : kSharedFileMode;
  replacement.fd = create(FolderOf(replacement.target), mode, replacement.temporary);
  if (replacement.fd < 0 || !old || TakeOverAccess(replacement.fd, replacement.target, *old)) {
    return true;
  }
  AbandonReplacement(replacement);
  if (!StickyFolderKeeps(replacement.target, *old)) return false;
  errno = EPERM;  // as the rename would fail
  return true;
}

// An existing file: a new empty one with its access takes its name at once. It has a name from
// the start, which costs less than naming an unnamed one: a process killed before the rename
// leaves an empty file behind.
int ReplaceFile(const std::string& path, const struct stat& old) {
  Replacement replacement;
  replacement.target = path;
  if (!CreateSuccessor(replacement, &old, CreateSibling)) return -1;
  if (replacement.fd >= 0 && RenameOver(replacement.fd, replacement)) {
    return std::exchange(replacement.fd, -1);
  }
  const bool refused = RefusedByTheFolder(errno);
  AbandonReplacement(replacement);
  return refused ? EmptyInPlace(path) : -1;
}

}  // namespace

bool ToOsPath(std::string_view name, std::string& osPath) {
  name = name.substr(0, name.find('\0'));
  if (name.size() >= kMaxNameBytes) return false;
  osPath.assign(name);
  for (char& c : osPath) {
    if (c == '\\') c = '/';
  }
  return true;
}

int OpenForRead(std::string_view name) {
  // Non-blocking only for the open itself: a named pipe without a writer would wait forever.
  int fd = OpenName(name, O_RDONLY | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

int ReplaceForWrite(std::string_view name) {
  std::string path;
  if (!ToOsPath(name, path)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  // A pipe or a device is opened as it is (a socket refuses): removing it would take it from
  // everyone else, and as root that could be the system's own /dev/null.
  struct stat info {};
  const bool exists = ::lstat(path.c_str(), &info) == 0;
  if (exists && IsPipeDeviceOrSocket(info)) return OpenOsPath(path, O_RDWR | O_NOFOLLOW);
  if (exists && S_ISREG(info.st_mode)) return ReplaceFile(path, info);
  RemoveOsPath(path);
  return OpenOsPath(path, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW, kSharedFileMode);
}

int OpenForAppend(std::string_view name) {
  int fd = OpenName(name, O_WRONLY | O_CREAT, kSharedFileMode);
  if (fd >= 0 && ::lseek(fd, 0, SEEK_END) < 0) {
    int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

int OpenPrivateLog(std::string_view name) {
  return OpenName(name, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, 0600);
}

bool RemoveFileOrFolder(std::string_view name) {
  std::string path;
  return ToOsPath(name, path) && RemoveOsPath(path);
}

int64_t ReadSome(int fd, void* buffer, size_t count) {
  ssize_t n;
  do {
    n = ::read(fd, buffer, count);
  } while (n < 0 && errno == EINTR);
  return n;
}

int64_t ReadFull(int fd, void* buffer, size_t count) {
  char* into = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    const int64_t n = ReadSome(fd, into + done, count - done);
    if (n < 0) return -1;
    if (n == 0) break;
    done += size_t(n);
  }
  return int64_t(done);
}

int64_t ReadWithin(int fd, void* buffer, size_t count, double timeoutMs) {
  pollfd wait{fd, POLLIN, 0};
  const int waitMs = int(std::clamp(std::ceil(timeoutMs), 0.0, double(INT_MAX)));
  int ready;
  do {
    ready = ::poll(&wait, 1, waitMs);
  } while (ready < 0 && errno == EINTR);
  if (ready == 0) errno = ETIMEDOUT;
  if (ready <= 0) return -1;
  return ReadSome(fd, buffer, count);
}

bool WriteFull(int fd, const void* bytes, size_t count) {
  const char* from = static_cast<const char*>(bytes);
  while (count > 0) {
    ssize_t n = ::write(fd, from, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    from += n;
    count -= size_t(n);
  }
  return true;
}

int64_t SeekDescriptor(int fd, int64_t offset, SeekFrom from) {
  int whence = from == SeekFrom::Start ? SEEK_SET : from == SeekFrom::Current ? SEEK_CUR : SEEK_END;
  return ::lseek(fd, off_t(offset), whence);
}

int64_t DescriptorSize(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 ? int64_t(info.st_size) : -1;
}

int64_t RegularFileSize(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? int64_t(info.st_size) : -1;
}

int64_t ReadOffset(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_WRONLY) return -1;
  return ::lseek(fd, 0, SEEK_CUR);
}

void CloseDescriptor(int fd) {
  if (fd >= 0) ::close(fd);
}

bool CloseChecked(int fd) { return fd >= 0 && ::close(fd) == 0; }

bool BeginReplacement(std::string_view name, Replacement& replacement) {
  std::string path;
  if (!ToOsPath(name, path)) {
    errno = ENAMETOOLONG;
    return false;
  }
  replacement = Replacement{};
  replacement.target = LinkTarget(path);
  struct stat old {};
  const bool exists = ::stat(replacement.target.c_str(), &old) == 0;
  if (exists && IsPipeDeviceOrSocket(old)) return BeginDirect(replacement);
  if (!CreateSuccessor(replacement, exists && S_ISREG(old.st_mode) ? &old : nullptr,
                       CreateInFolder)) {
    return false;
  }
  return replacement.fd >= 0 || (RefusedByTheFolder(errno) && BeginStaged(replacement));
}

bool CommitReplacement(Replacement& replacement) {
  const int fd = std::exchange(replacement.fd, -1);
  if (replacement.inPlace) return CloseWritten(fd);
  const int staged = std::exchange(replacement.stagedFor, -1);
  bool done = staged >= 0 ? OverwriteInPlace(staged, fd) : PutInPlace(fd, replacement);
  if (staged >= 0) done = ::close(staged) == 0 && done;
  done = ::close(fd) == 0 && done;
  RemoveKeepingErrno(replacement.temporary);
  return done;
}

void AbandonReplacement(Replacement& replacement) {
  const int error = errno;
  CloseDescriptor(std::exchange(replacement.fd, -1));
  CloseDescriptor(std::exchange(replacement.stagedFor, -1));
  errno = error;
  RemoveKeepingErrno(replacement.temporary);
}

void UseUnnamedReplacements(bool use) { unnamedReplacements = use; }

bool AtomicRewrite(std::string_view name, std::string_view bytes) {
  return AtomicRewriteWith(name,
                           [bytes](int fd) { return WriteFull(fd, bytes.data(), bytes.size()); });
}

bool AtomicRewriteWith(std::string_view name, const std::function<bool(int fd)>& write) {
  Replacement replacement;
  if (!BeginReplacement(name, replacement)) return false;
  if (write(replacement.fd)) return CommitReplacement(replacement);
  AbandonReplacement(replacement);
  return false;
}

int CreatePrivateFile(std::string_view name) {
  return OpenName(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
}

std::string AbsolutePath(std::string_view name) {
  std::string path;
  if (!ToOsPath(name, path) || path.empty() || path[0] == '/') return path;
  std::string folder = CurrentFolder();
  if (folder.empty()) return {};
  if (folder.back() != '/') folder += '/';
  return folder + path;
}

std::string TempFolder() {
  const char* variable = std::getenv("TMPDIR");
  std::string folder = variable && *variable ? variable : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

namespace test {

void FailSaveSteps(std::vector<SaveFault> faults) {
  std::lock_guard guard(saveFaultsLock);
  saveFaults = std::move(faults);
}

size_t UnusedSaveFaults() {
  std::lock_guard guard(saveFaultsLock);
  return saveFaults.size();
}

}  // namespace test

std::string ExecutablePath() {
  std::string path(256, '\0');
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return {};
    if (size_t(n) < path.size()) {
      path.resize(size_t(n));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace platform
