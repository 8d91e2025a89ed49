// Read-ahead for a file channel on a disk file or a pipe. Reads and line reads are served from a
// window of the file's bytes and give the same bytes, positions and answers as reading the
// descriptor directly, while the descriptor's own offset runs ahead of where a direct reader
// would have left it. On a file that can seek, the window is dropped and the offset put back
// before anything else uses the descriptor (a write, a seek, a close). On a pipe (or a terminal)
// the window is the only way to read: it never seeks, and the bytes it read ahead stay in it
// until the reader takes them, whatever else the channel does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "system/file_stream.h"

// Bytes one read of the file brings into the window.
inline constexpr size_t kReadWindowBytes = 64 * 1024;

struct ChannelReadWindow {
  std::vector<uint8_t> bytes;
  int64_t start = 0;    // file offset of bytes[0]
  size_t filled = 0;    // bytes of the file held from start on
  int64_t offset = 0;   // where a direct reader would have left the descriptor
  bool active = false;
  bool pipe = false;    // the descriptor cannot seek; offsets count from the recorded position
};

// False when the stream has no descriptor, or one that cannot seek on a window not marked as a
// pipe's: such a channel reads directly.
bool WindowOpen(ChannelReadWindow& window, const FileStream& stream);

// As FileStreamRead and FileStreamReadLine (disk files) on an open window.
bool WindowRead(ChannelReadWindow& window, FileStream& stream, void* buffer, int32_t n);
bool WindowReadLine(ChannelReadWindow& window, FileStream& stream, char* buffer, int32_t n);

// True when no byte follows the offset of an open window: on a pipe only once its writer has
// closed and every byte was taken, which may wait for the next byte to tell.
bool WindowAtEnd(ChannelReadWindow& window, const FileStream& stream);

// Puts the descriptor's offset back where a direct reader would have left it and closes the
// window. A pipe's window stays open with what it holds and moves to the recorded position.
void WindowDrop(ChannelReadWindow& window, const FileStream& stream);
