// Read streams over the platform's file helpers and the registry of memory blocks.
#include "system/file_stream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "platform/files.h"

namespace {

// Disk lines are read in pieces this long, so no more than one piece is read past a line.
constexpr int32_t kLinePiece = 64;
// Whole files are read in pieces this long.
constexpr int32_t kWholeReadPiece = 1 << 20;

// The position moves by n before the read, so a short or failed disk read still advances it by n;
// only a read that fills all n bytes answers true.
bool ReadDisk(FileStream& stream, void* buffer, int32_t n) {
  stream.position += n;
  return platform::ReadFull(stream.descriptor, buffer, size_t(n)) == n;
}

// The bytes a memory read may take at the position, or -1 when the position lies outside.
int64_t MemoryRemaining(const FileStream& stream) {
  // A position equal to the size is inside and leaves 0 bytes: with size 10, position 10 gives 0
  // and position 11 gives -1.
  if (stream.position < 0 || stream.position > stream.size) return -1;
  return stream.size - stream.position;
}

// Callers must first get a non-negative answer from MemoryRemaining, which also means a block is
// held.
const uint8_t* MemoryAtPosition(const FileStream& stream) {
  return stream.memory->data() + stream.position;
}

// Puts the line's end where a '\n' (or a '\r' just before it) stood in the buffer.
void EndLineAt(char* buffer, int64_t end) {
  buffer[end] = 0;
  if (end > 0 && buffer[end - 1] == '\r') buffer[end - 1] = 0;
}

// Reads pieces of at most 64 bytes and looks for '\n' only in the piece just read, so at most one
// piece is read past the line before the pointer is put back.
bool ReadDiskLine(FileStream& stream, char* buffer, int32_t n) {
  int32_t taken = 0;
  while (taken < n) {
    const int32_t asked = std::min(kLinePiece, n - taken);
    const int64_t got = platform::ReadFull(stream.descriptor, buffer + taken, size_t(asked));
    if (got < 0) return false;
    stream.position += got;
    // The end of the file ends a line that has begun as a '\n' would, whatever piece it falls in.
    if (got == 0 && taken == 0) return false;
    // A short piece means the end of the file, so a '\n' is planted after its bytes and memchr
    // scans one extra byte to find it; it lands at most at buffer[n], inside the n + 1 bytes.
    if (got < asked) buffer[taken + got] = '\n';
    const void* mark = std::memchr(buffer + taken, '\n', size_t(got < asked ? got + 1 : got));
    if (mark) {
      const int64_t offset = static_cast<const char*>(mark) - (buffer + taken);
      // The position already moved by got; this pulls it back to just past the '\n'. Example: a
      // full piece of 64 with '\n' at offset 10 moves it back 53. For a planted '\n', offset
      // equals got and the position ends one past the file's end.
      stream.position += offset - got + 1;
      platform::SeekDescriptor(stream.descriptor, stream.position, platform::SeekFrom::Start);
      EndLineAt(buffer, taken + offset);
      return true;
    }
    taken += int32_t(got);
  }
  buffer[n] = 0;
  // After n bytes without '\n', up to two more bytes are read to see whether they end the line.
  uint8_t next[2];
  const int64_t got = platform::ReadFull(stream.descriptor, next, sizeof next);
  const int32_t end = LineEndAfterLimit(buffer, n, next, got);
  stream.position += end;
  // Bytes read but not part of the line end are given back. Example: next bytes "ab" give end 0,
  // so the pointer returns 2 bytes; "\r\n" gives end 2 and needs no seek.
  if (got != end) {
    platform::SeekDescriptor(stream.descriptor, stream.position, platform::SeekFrom::Start);
  }
  return true;
}

bool ReadMemoryLine(FileStream& stream, char* buffer, int32_t n, LastLineEnd memoryEnd) {
  const int64_t remaining = MemoryRemaining(stream);
  // Zero or negative means the block is used up or the position lies outside it; both answer
  // false.
  if (remaining <= 0) return false;
  const int64_t limit = std::min<int64_t>(remaining, n);
  const uint8_t* from = MemoryAtPosition(stream);
  const void* mark = std::memchr(from, '\n', size_t(limit));
  const int64_t length = mark ? static_cast<const uint8_t*>(mark) - from : limit;
  std::memcpy(buffer, from, size_t(length));
  buffer[length] = 0;
  stream.position += length;
  if (mark) {
    EndLineAt(buffer, length);
    stream.position += 1;
  } else if (length < remaining) {
    stream.position += LineEndAfterLimit(buffer, n, from + n, remaining - n);
  } else if (memoryEnd == LastLineEnd::PastEnd) {
    stream.position += 1;  // the end of the block ends the line; a '\r' before it stays
  }
  return true;
}

}  // namespace

// Example: n = 4, buffer "abc\r" and next byte '\n' leave "abc" and answer 1.
int32_t LineEndAfterLimit(char* buffer, int32_t n, const uint8_t* next, int64_t count) {
  if (count >= 1 && next[0] == '\n') {
    if (buffer[n - 1] == '\r') buffer[n - 1] = 0;
    return 1;
  }
  return count >= 2 && next[0] == '\r' && next[1] == '\n' ? 2 : 0;
}

FileStream::~FileStream() {
  FileStreamClose(*this);
}

// Closing first means a failed open always leaves the stream closed.
bool FileStreamOpen(FileStream& stream, const char* name) {
  FileStreamClose(stream);
  if (!name || !*name) return false;
  if (IsMemoryFileName(name)) {
    stream.memory = OpenMemoryFileName(name);
    if (!stream.memory) return false;
    stream.size = int64_t(stream.memory->size());
    return true;
  }
  stream.descriptor = platform::OpenForRead(name);
  if (stream.descriptor < 0) return false;
  // A negative size from DescriptorSize is recorded as 0.
  stream.size = std::max<int64_t>(platform::DescriptorSize(stream.descriptor), 0);
  return true;
}

bool FileStreamRead(FileStream& stream, void* buffer, int32_t n) {
  if (n < 0 || stream.position < 0) return false;
  if (stream.descriptor >= 0) return ReadDisk(stream, buffer, n);
  if (!stream.memory) return false;
  const int64_t remaining = MemoryRemaining(stream);
  if (remaining < 0) return false;
  const int64_t count = std::min<int64_t>(remaining, n);
  if (count > 0) std::memcpy(buffer, MemoryAtPosition(stream), size_t(count));
  stream.position += count;
  return true;
}

bool FileStreamReadExact(FileStream& stream, void* buffer, int32_t n) {
  // A memory position outside the block gives -1, which is below any n of 0 or more, so the read
  // is refused.
  if (stream.memory && MemoryRemaining(stream) < n) return false;
  return FileStreamRead(stream, buffer, n);
}

bool FileStreamRead32(FileStream& stream, void* buffer) {
  const bool complete = FileStreamRead(stream, buffer, 4);
  // The bytes are reversed on big-endian hosts whether or not the read was complete.
  if constexpr (std::endian::native == std::endian::big) {
    std::reverse(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + 4);
  }
  return complete;
}

bool FileStreamReadLine(FileStream& stream, char* buffer, int32_t n, LastLineEnd memoryEnd) {
  // n of 0 gives an empty line and true without reading; a negative n touches nothing.
  if (n < 1) {
    if (n == 0) buffer[0] = 0;
    return true;
  }
  if (stream.position < 0) return false;
  if (stream.descriptor >= 0) return ReadDiskLine(stream, buffer, n);
  if (stream.memory) return ReadMemoryLine(stream, buffer, n, memoryEnd);
  return false;
}

bool FileStreamSeek(FileStream& stream, int64_t position) {
  // The size itself is a valid position, so a seek to the end succeeds.
  if (position < 0 || position > stream.size || (stream.descriptor < 0 && !stream.memory)) {
    return false;
  }
  if (stream.descriptor >= 0 && platform::SeekDescriptor(stream.descriptor, position,
                                                         platform::SeekFrom::Start) != position) {
    return false;
  }
  stream.position = position;
  return true;
}

void FileStreamClose(FileStream& stream) {
  platform::CloseDescriptor(stream.descriptor);
  stream.descriptor = -1;
  stream.memory.reset();
  // Size and position return to 0 so a reused stream starts fresh.
  stream.size = 0;
  stream.position = 0;
}

bool FileStreamReadWhole(FileStream& stream, std::string& bytes) {
  try {
    // A size the memory cannot hold answers false instead of throwing.
    bytes.resize(size_t(stream.size));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int64_t done = 0; done < stream.size;) {
    // Example: 2.5 MiB are read as 1 MiB, 1 MiB, then 0.5 MiB, each whole.
    const int32_t piece = int32_t(std::min<int64_t>(stream.size - done, kWholeReadPiece));
    if (!FileStreamReadExact(stream, bytes.data() + done, piece)) return false;
    done += piece;
  }
  return true;
}

// Example: "ab\r\ncd" from 0 gives "ab" and position 4, then "cd" and position 6; called again at
// the end it gives an empty line and keeps the position.
std::string_view NextLine(std::string_view bytes, size_t& position) {
  const size_t start = position;
  size_t end = bytes.find('\n', start);
  position = end == std::string_view::npos ? bytes.size() : end + 1;
  if (end == std::string_view::npos) end = bytes.size();
  if (end > start && bytes[end - 1] == '\r') --end;
  return bytes.substr(start, end - start);
}
