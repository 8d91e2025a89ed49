// Loading and writing back the text-line cache. A write-back reads the file again, so what
// reached it after the cache took it up, and what the program cannot see of it, is at hand.
#include "system/text_line_cache.h"

#include <cstring>

#include "core/allocation_failure.h"
#include "core/last_error.h"
#include "platform/files.h"
#include "system/file_channels.h"
#include "system/file_stream.h"
#include "system/memory_blocks.h"
#include "system/pack_archive.h"

namespace {

void SplitLines(TextLineCache& cache, std::string_view bytes) {
  size_t position = 0;
  for (int32_t i = 0; i < kTextLineCount && position < bytes.size(); ++i) {
    cache.lines[size_t(i)].assign(NextLine(bytes, position));
  }
}

bool WriteBack(const TextLineCache& cache) {
  const bool diskFile = !cache.name.empty() && !IsMemoryFileName(cache.name.c_str());
  if (cache.stored.none() || cache.keepFile || !diskFile) return true;
  // No path: the name was relative to a current folder that no longer existed.
  return !cache.path.empty() && WriteBackOver(cache.path, [&cache](std::string_view now) {
    return TextLineFileText(cache, now);
  });
}

void Clear(TextLineCache& cache) {
  for (std::string& line : cache.lines) line.clear();
  cache.stored.reset();
  cache.name.clear();
  cache.path.clear();
  cache.keepFile = false;
}

bool StoredFrom(const TextLineCache& cache, int32_t i) {
  return (cache.stored >> size_t(i)).any();
}

int32_t NotFound() {
  return SetLastErrorCode(3);
}

}  // namespace

int32_t TextLineCacheLoad(TextLineCache& cache, const char* name) {
  ClearLastError();
  if (name && cache.name == name) return 0;
  const bool writtenBack = WriteBack(cache);
  Clear(cache);
  if (!writtenBack) SetLastErrorCode(3);
  if (!name) return 0;
  if (std::strlen(name) >= platform::kMaxNameBytes) return NotFound();
  cache.name = name;
  if (!IsMemoryFileName(name)) cache.path = platform::AbsolutePath(name);
  std::string resolved;
  if (!ResolveFileName(MemoryArchive, name, resolved, true)) return NotFound();
  // A file that is there but cannot be read must not be replaced by what the cache holds.
  cache.keepFile = true;
  FileStream stream;
  std::string bytes;
  if (!FileStreamOpen(stream, resolved.c_str()) || !FileStreamReadWhole(stream, bytes)) return NotFound();
  cache.keepFile = IsMemoryFileName(resolved.c_str());
  FatalOnAllocationFailure([&] { SplitLines(cache, bytes); });
  return 0;
}

std::string_view TextLineText(const TextLineCache& cache, int32_t i) {
  if (uint32_t(i) >= uint32_t(kTextLineCount)) return {};
  const std::string& line = cache.lines[size_t(i)];
  return std::string_view(line.c_str(), strnlen(line.c_str(), size_t(kTextLineBytes)));
}

bool TextLineStorable(std::string_view text) {
  return text.size() <= size_t(kTextLineBytes) && text.find_first_of("\r\n") == text.npos;
}

void TextLineStore(TextLineCache& cache, int32_t i, std::string_view text) {
  if (uint32_t(i) >= uint32_t(kTextLineCount) || !TextLineStorable(text)) return;
  cache.lines[size_t(i)].assign(text);
  cache.stored.set(size_t(i));
}

std::string TextLineFileText(const TextLineCache& cache, std::string_view now) {
  std::string text;
  size_t position = 0;
  for (int32_t i = 0; i < kTextLineCount && (position < now.size() || StoredFrom(cache, i)); ++i) {
    const std::string_view line = NextLine(now, position);
    text.append(cache.stored[size_t(i)] ? cache.lines[size_t(i)] : line).append("\r\n");
  }
  return text.append(now.substr(position));
}
