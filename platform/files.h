// File helpers every reader and writer of the runtime opens files through. They stand in for
// the Windows file calls: CreateFileA with its read, replace, append and open-always modes,
// ReadFile/WriteFile, SetFilePointer, GetFileSize, DeleteFileA/RemoveDirectoryA, GetTempPathA
// and GetModuleFileNameA.
//
// Names: the runtime accepts '\' and '/' alike; here every '\' becomes '/', and the runtime's
// limit of 1023 bytes per name stays (a longer name fails with ENAMETOOLONG, as a missing file
// would for the caller). Names are case-sensitive, as Linux gives them.
//
// What Linux cannot do: Windows opens files with share mode 0 (exclusive); Linux has no such
// mode, so another process may open a file the runtime holds. Linux opens a folder for reading,
// which Windows refuses: OpenForRead refuses it too. Every descriptor is close-on-exec, so
// started programs inherit none.
//
// Test seams: UseUnnamedReplacements and test::FailSaveSteps; tests point TMPDIR at a folder of
// their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A name must fit a 1024-byte buffer with its terminator.
inline constexpr size_t kMaxNameBytes = 1024;

// The operating system's form of a runtime name: it ends at its first NUL, and '\' becomes '/'.
// False for a name of kMaxNameBytes bytes or more.
bool ToOsPath(std::string_view name, std::string& osPath);

// Each open answers a descriptor, or -1 with errno set.

// An existing file, read only. A folder is refused (EISDIR). Never waits for a pipe's writer.
int OpenForRead(std::string_view name);

// A new empty file, read and write. A folder or a symbolic link of that name goes first
// (RemoveFileOrFolder); a symbolic link that appears in its place meanwhile is not followed. A
// pipe or a device under the name is opened as it is and stays; a socket is refused (ENXIO). A
// regular file is replaced as BeginReplacement replaces one, by a new empty file that takes its
// name at once (with a hidden name of its own until then, which a process killed meanwhile
// leaves), or is emptied where its folder refuses that.
int ReplaceForWrite(std::string_view name);

// Write only, created when missing, the write point at the end. Not in append mode: a later
// seek moves the write point.
int OpenForAppend(std::string_view name);

// For a log in a folder other users may share: created private (0600), every write lands whole
// at the end, and a symbolic link of that name is never followed (the open fails instead).
int OpenPrivateLog(std::string_view name);

// A folder is removed when it is empty; anything else (a symbolic link included, never its
// target) is deleted. True when the name is gone by this call.
bool RemoveFileOrFolder(std::string_view name);

// Reads until count bytes came or the file ended; answers the bytes read, -1 on an error.
int64_t ReadFull(int fd, void* buffer, size_t count);
// One read of at most count bytes: what the file has at hand, at least one byte unless it ended
// (a pipe waits for its next byte or its writer's close); 0 at the end, -1 on an error.
int64_t ReadSome(int fd, void* buffer, size_t count);

// Reads what has come, up to count bytes, waiting no longer than timeoutMs for a pipe's or a
// device's first byte (a file's are at hand): the bytes read, 0 at the end (a pipe's writer
// closed it), -1 on an error, with ETIMEDOUT when nothing came in time. A named pipe opened by
// OpenForRead before any writer opened it is waited for as one whose writer is quiet.
int64_t ReadWithin(int fd, void* buffer, size_t count, double timeoutMs);

// Writes all count bytes; false on an error (some bytes may have been written).
bool WriteFull(int fd, const void* bytes, size_t count);

enum class SeekFrom { Start, Current, End };
// Answers the new offset from the start, -1 on an error.
int64_t SeekDescriptor(int fd, int64_t offset, SeekFrom from);

// The file's size in bytes, -1 on an error.
int64_t DescriptorSize(int fd);
// The same for a regular file only: -1 for a pipe, a device or a socket, whose size says nothing
// of what a read can get.
int64_t RegularFileSize(int fd);
// Where the descriptor's next read starts; -1 when it was opened for writing only, or on an error.
int64_t ReadOffset(int fd);

// Closes the descriptor; -1 is ignored.
void CloseDescriptor(int fd);

// Closes a descriptor that was written to; false when the system reports that written data were
// lost (some file systems report a full disk only here).
bool CloseChecked(int fd);

// A file that takes a name's place only once it is written whole: the bytes go to a new file
// beside the one the name leads to (a symbolic link is followed to its target, which is what
// gets replaced), and Commit renames it over that file. Only a file this user may change itself
// is replaced (MayChange), and only by a new file that the same users may read and write: it
// has the old one's access before anything is written to it, or nothing is replaced
// (TakeOverAccess, platform/file_access.h; another owner's file in a sticky folder, which no new
// file may replace anyway, is then written in place, as below). Where the file system offers
// files without a name (O_TMPFILE) the new file has none until Commit, so a process killed
// meanwhile leaves nothing behind; elsewhere it has a short hidden name of its own
// (".qrn<pid>.<n>.tmp"), so a target whose name is as long as a name may be is replaced too, and
// a process killed before Commit leaves that file behind. A folder of that name is removed
// first, as ReplaceForWrite does. Whatever fails, the target holds its old bytes or its new ones,
// whole.
//
// A name that leads to a pipe, a device or a socket is written in place: they keep what they
// are, and what was written to them. A file whose folder refuses the new file or the rename (a
// read-only folder, a file bound over its name by a mount, another owner's file in a sticky
// folder) gets its new bytes copied into it at Commit, once they are whole in a file of their
// own: beside it, or without a name in the temporary folder when the folder refuses even that
// (a save that cannot have one there fails). The bytes the copy overwrites are first set aside
// in the temporary folder and the room the new ones need is reserved (a save the file system
// cannot reserve room for fails); a copy that fails puts the old bytes back. Readers may see the
// copy half done, and a process killed during it leaves the file part new. Such a file must be
// readable as well as writable.
struct Replacement {
  int fd = -1;            // the new file, open for reading and writing
  std::string target;     // the file it will replace
  std::string temporary;  // the new file's own name beside the target, whatever the target's
                          // length; empty while it has none, and when it has no place there
  bool inPlace = false;   // the bytes go straight into the target, a pipe or a device
  int stagedFor = -1;     // the target, opened at the start and filled from fd at Commit
};
bool BeginReplacement(std::string_view name, Replacement& replacement);
// Makes the written bytes durable and puts the new file in place; false (the new file removed,
// the old one kept) when any step fails, errno telling why. The descriptors are closed either
// way.
bool CommitReplacement(Replacement& replacement);
// Removes the new file and keeps the old one (a pipe or device keeps what was written to it).
void AbandonReplacement(Replacement& replacement);

// Test seam: false makes every replacement take a named sibling, as on a file system without
// unnamed files. On unless a test turns it off.
void UseUnnamedReplacements(bool use);

// The whole replacement for bytes at hand: false when nothing was replaced.
bool AtomicRewrite(std::string_view name, std::string_view bytes);
// The same for bytes that `write` puts into the new file's descriptor a piece at a time; false
// from it keeps the old file.
bool AtomicRewriteWith(std::string_view name, const std::function<bool(int fd)>& write);

// A new file only this user may read or write, made by this call: a name that exists (also a
// symbolic link someone placed in a shared folder) makes the open fail.
int CreatePrivateFile(std::string_view name);

// The name as a path from the root, taken against the current folder, so it still names the
// same file after the current folder changes; empty when the name is too long, and for a
// relative name when the current folder no longer exists (nothing names it then).
std::string AbsolutePath(std::string_view name);

// $TMPDIR when set and not empty, else "/tmp"; always ending in '/'.
std::string TempFolder();

// The running program's file, read whole from /proc/self/exe; empty when it cannot be read.
std::string ExecutablePath();

namespace test {

// The steps of a save that a test can make fail, as a full disk, a failing device or a folder
// that refuses would: creating a new file (the one beside the target, the one in the temporary
// folder, the one the old bytes are set aside in, in that order), making written bytes durable,
// naming an unnamed file, the rename, setting the old bytes aside, reserving room in the target,
// copying into it, cutting it to its new size.
enum class SaveStep { Create, Sync, Name, Rename, SetAside, Reserve, Copy, Truncate };
struct SaveFault {
  SaveStep step;
  int error;       // what the step fails with; 0 lets it pass this once
  int64_t at = 0;  // for the steps that write: the byte the write stops at (those before it land)
};
// Each fault meets its step's next run, in the order given for that step, and is then used up.
// The list replaces what is left of an earlier one.
void FailSaveSteps(std::vector<SaveFault> faults);
size_t UnusedSaveFaults();

}  // namespace test

}  // namespace platform
