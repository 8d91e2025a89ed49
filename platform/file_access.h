// Who may change an existing file, and who may read and write the new file that replaces it: the
// checks every replacing write makes before its first byte (BeginReplacement, ReplaceForWrite).
//
// What Linux cannot do: another user's groups are not known to this process, so where the new
// file cannot keep the old one's owner, the rule below assumes the least of them.
//
// Test seams: none.
#pragma once

#include <sys/stat.h>

#include <string>

namespace platform {

// What new content keeps of a file's mode: all but the set-user-id and set-group-id bits, which
// would lend the writer's bytes the owner's rights.
inline constexpr mode_t kModeKeptForNewContent = 01777;

// Whether this user may change the existing file itself: the permission a plain open for writing
// needs (mode, access list, a read-only mount, an immutable file; root's privileges as the
// system counts them). errno tells why not.
bool MayChange(const std::string& path);

// Gives fd, a new file made to replace the regular file at path (`old` its status), what decides
// who may read and write the old one: its extended attributes with its access list, its owner
// and group where this user may set them, its mode less the set-id bits. False, and errno set,
// where the new file would let other users in or keep them out: the access list that cannot go
// over, or an owner or group that cannot and makes a difference (see ChangesNoAccess in the
// .cpp).
bool TakeOverAccess(int fd, const std::string& path, const struct stat& old);

}  // namespace platform
