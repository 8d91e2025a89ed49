// faccessat, fchown, fchmod and the extended-attribute calls behind the access a replaced file
// passes on.
#include "platform/file_access.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

namespace platform {
namespace {

constexpr std::string_view kAccessList = "system.posix_acl_access";
// File capabilities would lend the writer's bytes the old file's privileges, as set-id bits would.
constexpr std::string_view kCapabilities = "security.capability";

// The whole answer of a call that tells the size it needs when given no room (listxattr,
// getxattr); false, errno set, when the call fails.
template <typename Call>
bool WholeAnswer(Call call, std::string& bytes) {
  for (;;) {
    const ssize_t size = call(nullptr, 0);
    if (size < 0) return false;
    bytes.resize(size_t(size));
    if (size == 0) return true;
    const ssize_t got = call(bytes.data(), bytes.size());
    if (got >= 0) {
      bytes.resize(size_t(got));
      return true;
    }
    if (errno != ERANGE) return false;  // else it grew meanwhile
  }
}

// The names of the file's extended attributes, each ended by a NUL; none where the file system
// keeps none.
bool AttributeNames(const std::string& path, std::string& names) {
  return WholeAnswer(
             [&path](char* into, size_t room) { return ::listxattr(path.c_str(), into, room); },
             names) ||
         errno == ENOTSUP;
}

bool HasName(const std::string& names, std::string_view name) {
  for (size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
    if (std::string_view(names.c_str() + at) == name) return true;
  }
  return false;
}

// Every attribute but the file capabilities goes over; one the file system or this user cannot
// set stays behind, unless it is the access list.
bool CopyAttributes(int fd, const std::string& path, const std::string& names) {
  std::string value;
  for (size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
    const char* name = names.c_str() + at;
    if (name == kCapabilities) continue;
    const bool copied =
        WholeAnswer(
            [&](char* into, size_t room) { return ::getxattr(path.c_str(), name, into, room); },
            value) &&
        ::fsetxattr(fd, name, value.data(), value.size(), 0) == 0;
    if (!copied && name == kAccessList) return false;
  }
  return true;
}

bool InGroup(gid_t group) {
  std::vector<gid_t> groups(size_t(std::max(::getgroups(0, nullptr), 0)));
  groups.resize(size_t(std::max(::getgroups(int(groups.size()), groups.data()), 0)));
  return group == ::getegid() || std::find(groups.begin(), groups.end(), group) != groups.end();
}

// The read, write and search bits of one class of the mode: 6 the owner, 3 the group, 0 others.
mode_t Rights(mode_t mode, int shift) { return (mode >> shift) & 07; }

// Where the new file cannot have the old one's owner or group (only root may give a file away,
// and others may give it only a group they are in), the saver's own stand in. Who may do what
// stays the same, so the save goes on, only where:
// - for a group of the saver's in place of the old one: the group's bits are the others' bits,
//   so that every user but the owner has the same rights in either group or outside it;
// - for the saver as the owner: the saver had the owner's rights, no more and no less, and the
//   old owner has them still, being root (its privileges give them) or through the group's bits
//   and the others' alike (its groups, which decide which of the two applies, are unknown here).
// An access list names further users and groups and turns the group's bits into its mask: with
// one, any change of owner or group is refused.
bool ChangesNoAccess(const struct stat& old, const struct stat& now, bool accessList) {
  const bool sameOwner = now.st_uid == old.st_uid, sameGroup = now.st_gid == old.st_gid;
  if (sameOwner && sameGroup) return true;
  if (accessList) return false;
  const mode_t owner = Rights(old.st_mode, 6), group = Rights(old.st_mode, 3),
               others = Rights(old.st_mode, 0);
  if (!sameGroup && group != others) return false;
  if (sameOwner) return true;
  const mode_t saverHad = InGroup(old.st_gid) ? group : others;
  return owner == saverHad && (old.st_uid == 0 || (owner == group && owner == others));
}

// Owner and group apart: a saver who may not give the file away may still give it the group.
bool TakeOverOwners(int fd, const struct stat& old, struct stat& now, bool accessList) {
  if (now.st_uid == old.st_uid && now.st_gid == old.st_gid) return true;
  if (::fchown(fd, old.st_uid, old.st_gid) == 0) return true;
  ::fchown(fd, uid_t(-1), old.st_gid);
  if (::fstat(fd, &now) != 0) return false;
  if (ChangesNoAccess(old, now, accessList)) return true;
  errno = EPERM;
  return false;
}

}  // namespace

bool MayChange(const std::string& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool TakeOverAccess(int fd, const std::string& path, const struct stat& old) {
  std::string names;
  if (!AttributeNames(path, names)) return false;
  const bool accessList = HasName(names, kAccessList);
  // The attributes go on while the new file is its maker's alone and writable by it, as
  // setting user attributes needs.
  if (!names.empty() &&
      (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || !CopyAttributes(fd, path, names))) {
    return false;
  }
  // The access list a folder lends its new files is not the old file's.
  if (!accessList && ::fgetxattr(fd, kAccessList.data(), nullptr, 0) >= 0) {
    ::fremovexattr(fd, kAccessList.data());
  }
  // Only what differs is set: each change is a write to the disk's journal.
  struct stat now {};
  const mode_t mode = old.st_mode & kModeKeptForNewContent;
  return ::fstat(fd, &now) == 0 && TakeOverOwners(fd, old, now, accessList) &&
         ((now.st_mode & 07777) == mode || ::fchmod(fd, mode) == 0);
}

}  // namespace platform
