// One text file held in memory for reading and writing single lines by number: the first 256
// lines, of which a program sees at most 1023 bytes each. Reads answer from the copy taken up. A
// changed file is written back when another file is taken up: it is read again and the lines the
// program stored take the place of its lines of those numbers (empty lines lead up to a stored
// line the file does not reach). Every other byte it holds then stays (whatever reached it after
// the cache took it up, the rest of a longer line, the lines after the 256th); only the ends of
// its first 256 lines become CR LF.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int32_t kTextLineCount = 256;
inline constexpr int32_t kTextLineBytes = 1023;  // what one line shows and may be given

struct TextLineCache {
  std::string name;  // as the caller gave it (not resolved); empty = no file
  std::string path;  // the file that name meant when it was taken up, from the root
  std::array<std::string, kTextLineCount> lines;  // each line whole, without its line end
  std::bitset<kTextLineCount> stored;             // the lines the program stored
  bool keepFile = false;  // from packed media, or there but unreadable: never written back
};

// Takes up the named file (null: none). The same name (bytes compared) changes nothing. Any
// other name first writes back a changed file to the file it was read from (a write refused
// because a channel writes to that file, the file cannot be read whole or the name was relative
// to a current folder that no longer existed, or failed, leaves the file as it is and sets the
// error code 3), then empties the cache and reads the new file. 3 (also set as the error code)
// when it cannot be found or opened, or its name is 1024 bytes or longer; the cache then keeps
// the name, if it fits, and is empty, so lines stored go to a new file of that name.
int32_t TextLineCacheLoad(TextLineCache& cache, const char* name);

// The text line i shows: at most kTextLineBytes bytes, ending at a NUL byte.
std::string_view TextLineText(const TextLineCache& cache, int32_t i);

// Whether a line can hold the text and give it back from the file: at most kTextLineBytes bytes,
// and no CR or LF, which would end the line there when the file is read again.
bool TextLineStorable(std::string_view text);

// Replaces line i (0..255) with a storable text; any other text or line number stores nothing.
void TextLineStore(TextLineCache& cache, int32_t i, std::string_view text);

// The bytes a write-back puts in a file that holds `now`: its lines up to the 256th with each
// stored line in place of the file's (empty lines before a stored line the file does not reach),
// each followed by "\r\n", then its bytes after the 256th line unchanged.
std::string TextLineFileText(const TextLineCache& cache, std::string_view now);
