// Buffered writing of the tool's files and the end of the run on a file it cannot write.
#include "tool/output_file.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "platform/files.h"
#include "tool/run_end.h"

namespace {

// The buffer is written out once it holds 1 MiB or more.
constexpr size_t kSpillBytes = size_t(1) << 20;
constexpr int32_t kUnwrittenFileError = 3;

}  // namespace

OutputFile::OutputFile(const Str& name) : name_(name.data ? name.data : "") {
  try {
    // The buffer gets a quarter more than the spill mark, so text appended before Spill runs can
    // carry it up to a quarter MiB past the mark without the string growing.
    bytes_.reserve(kSpillBytes + kSpillBytes / 4);
  } catch (const std::bad_alloc&) {
    EndOnExhaustedMemory(("writing " + name_).c_str());
  }
  fd_ = platform::ReplaceForWrite(name_);
  if (fd_ < 0) EndOnUnwrittenFile(name_, errno);
}

OutputFile::~OutputFile() {
  platform::CloseDescriptor(fd_);
}

void OutputFile::Spill() {
  if (bytes_.size() >= kSpillBytes) WriteOut();
}

void OutputFile::WriteOut() {
  if (!platform::WriteFull(fd_, bytes_.data(), bytes_.size())) EndOnUnwrittenFile(name_, errno);
  bytes_.clear();
}

void OutputFile::Close() {
  WriteOut();
  const int fd = fd_;
  // The descriptor is cleared before closing, so the destructor does not close it again.
  fd_ = -1;
  if (!platform::CloseChecked(fd)) EndOnUnwrittenFile(name_, errno);
}

void EndOnUnwrittenFile(std::string_view name, int error) {
  // An errno of 0 gives the general reason in place of the system's text.
  const std::string reason = error != 0 ? std::strerror(error) : "the file was not written";
  EndToolRun("Cannot write " + std::string(name) + ": " + reason, kUnwrittenFileError);
}
