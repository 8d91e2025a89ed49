// The read-ahead window of a file channel over the platform's file helpers.
#include "system/channel_read_window.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"

namespace {

const uint8_t* AtOffset(const ChannelReadWindow& window) {
  return window.bytes.data() + (window.offset - window.start);
}

// Reads on behind the bytes the window holds from the offset on, which move to its front, until
// `wanted` bytes are ready there or the file ends. It seeks only to an offset outside the window,
// so a pipe loses nothing. The bytes ready; 0 at the end of the file, -1 on a failed read.
int64_t Refill(ChannelReadWindow& window, int descriptor, int64_t wanted) {
  const int64_t end = window.start + int64_t(window.filled);
  size_t kept = 0;
  if (window.offset >= window.start && window.offset <= end) {
    kept = size_t(end - window.offset);
    std::memmove(window.bytes.data(), AtOffset(window), kept);
  } else if (platform::SeekDescriptor(descriptor, window.offset, platform::SeekFrom::Start) < 0) {
    return -1;
  }
  window.start = window.offset;
  window.filled = kept;
  while (window.filled < size_t(wanted)) {
    const int64_t got = platform::ReadSome(descriptor, window.bytes.data() + window.filled,
                                           window.bytes.size() - window.filled);
    if (got < 0) return -1;
    if (got == 0) break;
    window.filled += size_t(got);
  }
  return int64_t(window.filled);
}

// Bytes ready at the offset, at least `wanted` unless the file ends first.
int64_t Ready(ChannelReadWindow& window, int descriptor, int64_t wanted = 1) {
  const int64_t end = window.start + int64_t(window.filled);
  if (window.offset >= window.start && end - window.offset >= wanted) return end - window.offset;
  return Refill(window, descriptor, wanted);
}

// Ends the line where its '\n' stood (or the end of the file), dropping a '\r' before it; the
// reader's descriptor would have been put just after that mark.
bool EndLine(ChannelReadWindow& window, FileStream& stream, char* buffer, int32_t length) {
  buffer[length] = 0;
  if (length > 0 && buffer[length - 1] == '\r') buffer[length - 1] = 0;
  stream.position += length + 1;
  window.offset = stream.position;
  return true;
}

}  // namespace

bool WindowOpen(ChannelReadWindow& window, const FileStream& stream) {
  if (window.active) return true;
  if (stream.descriptor < 0) return false;
  const int64_t at =
      window.pipe ? stream.position
                  : platform::SeekDescriptor(stream.descriptor, 0, platform::SeekFrom::Current);
  if (at < 0) return false;
  window.bytes.resize(kReadWindowBytes);
  window.start = window.offset = at;
  window.filled = 0;
  window.active = true;
  return true;
}

bool WindowRead(ChannelReadWindow& window, FileStream& stream, void* buffer, int32_t n) {
  if (n < 0 || stream.position < 0) return false;
  stream.position += n;
  auto* out = static_cast<uint8_t*>(buffer);
  for (int32_t taken = 0; taken < n;) {
    const int64_t ready = Ready(window, stream.descriptor);
    if (ready <= 0) return false;
    const int32_t count = int32_t(std::min<int64_t>(ready, n - taken));
    std::memcpy(out + taken, AtOffset(window), size_t(count));
    window.offset += count;
    taken += count;
  }
  return true;
}

bool WindowReadLine(ChannelReadWindow& window, FileStream& stream, char* buffer, int32_t n) {
  if (n < 1) {
    if (n == 0) buffer[0] = 0;
    return true;
  }
  if (stream.position < 0) return false;
  int32_t taken = 0;
  while (taken < n) {
    const int64_t ready = Ready(window, stream.descriptor);
    if (ready < 0) {
      stream.position += taken;
      return false;
    }
    if (ready == 0) {
      return taken > 0 && EndLine(window, stream, buffer, taken);
    }
    const uint8_t* from = AtOffset(window);
    const size_t looked = size_t(std::min<int64_t>(ready, n - taken));
    const void* mark = std::memchr(from, '\n', looked);
    const size_t count = mark ? size_t(static_cast<const uint8_t*>(mark) - from) : looked;
    std::memcpy(buffer + taken, from, count);
    taken += int32_t(count);
    if (mark) return EndLine(window, stream, buffer, taken);
    window.offset += int64_t(count);
  }
  buffer[n] = 0;
  const int64_t next = std::clamp<int64_t>(Ready(window, stream.descriptor, 2), 0, 2);
  stream.position += n + LineEndAfterLimit(buffer, n, AtOffset(window), next);
  window.offset = stream.position;
  return true;
}

bool WindowAtEnd(ChannelReadWindow& window, const FileStream& stream) {
  return Ready(window, stream.descriptor) <= 0;
}

void WindowDrop(ChannelReadWindow& window, const FileStream& stream) {
  if (!window.active) return;
  if (window.pipe) {
    // Wraps as the recorded position does.
    window.start =
        int64_t(uint64_t(window.start) + uint64_t(stream.position) - uint64_t(window.offset));
    window.offset = stream.position;
    return;
  }
  window.active = false;
  if (stream.descriptor >= 0) {
    platform::SeekDescriptor(stream.descriptor, window.offset, platform::SeekFrom::Start);
  }
}
