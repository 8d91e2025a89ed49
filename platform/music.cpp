// The one music stream of SDL2_mixer, and the spy that replaces it in tests.
#include "platform/music.h"

#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/audio.h"
#include "platform/files.h"

namespace platform {

namespace {

test::MusicSpy* installedSpy = nullptr;

bool NamedAsMidi(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = char(std::tolower(uint8_t(c)));
  return extension == "mid" || extension == "midi" || extension == "kar";
}

uint32_t BigEndian32(const uint8_t* bytes) {
  return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

bool ReadAt(int fd, int64_t at, uint8_t* bytes, size_t count) {
  return SeekDescriptor(fd, at, SeekFrom::Start) == at &&
         ReadFull(fd, bytes, count) == int64_t(count);
}

// A header chunk at `at` that announces tracks, then chunks up to a track chunk.
bool MidiHasTrack(int fd, int64_t at) {
  uint8_t header[14];
  if (!ReadAt(fd, at, header, sizeof header) || std::memcmp(header, "MThd", 4) != 0 ||
      BigEndian32(header + 4) < 6 || (header[10] | header[11]) == 0) {
    return false;
  }
  uint8_t chunk[8];
  for (at += 8 + int64_t(BigEndian32(header + 4)); ReadAt(fd, at, chunk, sizeof chunk);
       at += 8 + int64_t(BigEndian32(chunk + 4))) {
    if (std::memcmp(chunk, "MTrk", 4) == 0) return true;
  }
  return false;
}

// The mixer takes any file named as MIDI, or starting as one, for a song, and from one without
// a track it plays nothing, and never ends. A song may come wrapped in a RIFF "RMID" file.
bool UndecodableMidi(const std::string& path) {
  const int fd = OpenForRead(path);
  if (fd < 0) return false;
  uint8_t start[12] = {};
  ReadAt(fd, 0, start, sizeof start);
  const bool wrapped = std::memcmp(start, "RIFF", 4) == 0 && std::memcmp(start + 8, "RMID", 4) == 0;
  const bool midi = NamedAsMidi(path) || std::memcmp(start, "MThd", 4) == 0;
  const bool undecodable = midi && !MidiHasTrack(fd, wrapped ? 20 : 0);
  CloseDescriptor(fd);
  return undecodable;
}

class MixerTrack : public MusicTrack {
 public:
  explicit MixerTrack(Mix_Music* music) : music_(music) {}
  ~MixerTrack() override {
    // Freeing the music halts it first when it is the one playing.
    Mix_FreeMusic(music_);
  }

  double LengthMs() const override {
    const double seconds = Mix_MusicDuration(music_);
    return seconds < 0.0 ? -1.0 : seconds * 1000.0;
  }
  bool Play() override {
    started_ = Mix_PlayMusic(music_, 0) == 0;
    return started_;
  }
  void Pause() override {
    if (started_) Mix_PauseMusic();
  }
  void Resume() override {
    if (started_) Mix_ResumeMusic();
  }
  bool Playing() const override { return started_ && Mix_PlayingMusic() != 0; }

 private:
  Mix_Music* music_;
  bool started_ = false;  // the mixer's state belongs to this track only once it played it
};

class SpiedTrack : public MusicTrack {
 public:
  SpiedTrack(test::MusicSpy& spy, double lengthMs) : spy_(spy), lengthMs_(lengthMs) {}
  ~SpiedTrack() override { spy_.playing = spy_.paused = false; }

  double LengthMs() const override { return lengthMs_; }
  bool Play() override {
    ++spy_.plays;
    spy_.playing = true;
    spy_.paused = false;
    return true;
  }
  void Pause() override { spy_.paused = true; }
  void Resume() override { spy_.paused = false; }
  bool Playing() const override { return spy_.playing; }

 private:
  test::MusicSpy& spy_;
  double lengthMs_;
};

}  // namespace

std::unique_ptr<MusicTrack> LoadMusicTrack(const std::string& path) {
  if (installedSpy) {
    ++installedSpy->loads;
    installedSpy->lastPath = path;
    if (installedSpy->refuseLoads) return nullptr;
    return std::make_unique<SpiedTrack>(*installedSpy, installedSpy->lengthMs);
  }
  if (!AudioIsOpen() || UndecodableMidi(path)) return nullptr;
  Mix_Music* music = Mix_LoadMUS(path.c_str());
  if (!music) return nullptr;
  return std::make_unique<MixerTrack>(music);
}

int MusicMixerVolume(int32_t perMille) {
  return int(int64_t(std::clamp(perMille, 0, 1000)) * MIX_MAX_VOLUME / 1000);
}

void SetMusicVolumePerMille(int32_t perMille) {
  if (installedSpy) {
    ++installedSpy->volumeSends;
    installedSpy->lastVolume = perMille;
    return;
  }
  if (AudioIsOpen()) Mix_VolumeMusic(MusicMixerVolume(perMille));
}

namespace test {

void InstallMusicSpy(MusicSpy* spy) {
  installedSpy = spy;
}

}  // namespace test

}  // namespace platform
