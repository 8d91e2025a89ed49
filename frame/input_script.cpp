#include "frame/input_script.h"

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <string_view>
#include <utility>

#include "core/allocation_failure.h"
#include "core/terminate.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/input.h"
#include "system/timers.h"

namespace {

using namespace std::string_view_literals;

enum class StepKind { Text, Key, KeyState, Snapshot, Frames, WaitFile };

struct Step {
  StepKind kind;
  std::string argument;      // the answer, the file name, or the text a key types
  int keyNumber = 0;         // a named or numbered key; 0 for a key given as its character
  bool down = false;         // a key state step: pressed or released
  long frames = 0;           // frames still to pass
  bool afterFrames = false;  // a snapshot that follows a frames step rather than an answer
  int line = 0;
};

// The program's states of input_script.h. The waits and the key commands set them; the end of
// each frame leaves the program showing frames until it is heard from again.
enum class ProgramState {
  ShowingFrames, Polling, WaitingForAKey, TypingText, WaitingForAMouseButton, Paused, Quitting
};

struct Runner {
  bool active = false;
  std::deque<Step> steps;
  ProgramState state = ProgramState::ShowingFrames;
  int heldKey = 0;  // the key the last key step pressed, released at the next frame or wait
  std::bitset<256> keysHeldDown;  // by key number steps, until their up
  long keyReadsWithoutAFrame = 0;  // since the last frame or wait
  // The watchdog's counts.
  bool stepTaken = false;  // or a character of a text answer, since the last frame counted
  long framesWithoutAStep = 0;
  long framesWatchedPastTheEnd = 0;
  double fileDueSinceMs = std::numeric_limits<double>::quiet_NaN();
  double fileMissingSinceMs = std::numeric_limits<double>::quiet_NaN();  // without progress
  std::string error;
};

Runner gRunner;

struct PictureWriters {
  SnapshotWriter writer = nullptr;
  ShownPictureKeeper keeper = nullptr;
} gPictureWriters;

constexpr int kKeyEnter = 28;

// Each named key goes over as a keyboard sends it: pressed, and the printable character it
// types (a control character comes with the key press itself).
struct NamedKey {
  const char* name;
  int keyNumber;
  const char* typed;
};
constexpr NamedKey kNamedKeys[] = {{"enter", kKeyEnter, ""}, {"escape", 1, ""},
                                   {"space", 57, " "},       {"tab", 15, ""},
                                   {"backspace", 14, ""}};

// The characters of a US keyboard's main block, unshifted and shifted, at their key numbers.
constexpr std::string_view kKeyCharacters[] = {
    "\0\0" "1234567890-=" "\0\0" "qwertyuiop[]" "\0\0" "asdfghjkl;'`" "\0\\" "zxcvbnm,./"sv,
    "\0\0" "!@#$%^&*()_+" "\0\0" "QWERTYUIOP{}" "\0\0" "ASDFGHJKL:\"~" "\0|" "ZXCVBNM<>?"sv};
static_assert(kKeyCharacters[0].size() == 54 && kKeyCharacters[1].size() == 54, "up to the slash");

// The key that types the character, so a program watching the keys sees it; 0 for none.
int KeyOfCharacter(char c) {
  for (std::string_view keys : kKeyCharacters) {
    const size_t at = c ? keys.find(c) : std::string_view::npos;
    if (at != std::string_view::npos) return int(at);
  }
  return 0;
}

bool ParseKey(Step& step) {
  for (const NamedKey& named : kNamedKeys) {
    if (step.argument == named.name) {
      step.keyNumber = named.keyNumber;
      step.argument = named.typed;
      return true;
    }
  }
  if (step.argument.size() != 1) return false;
  step.keyNumber = KeyOfCharacter(step.argument[0]);
  return true;
}

// A count of at most maxDigits decimal digits, nothing else.
bool ParseCount(const std::string& text, size_t maxDigits, long& count) {
  if (text.empty() || text.size() > maxDigits) return false;
  if (text.find_first_not_of("0123456789") != std::string::npos) return false;
  count = std::stol(text);
  return true;
}

// "<key number> down" or "<key number> up": the key's state alone, for a program that watches
// keys held rather than characters typed.
bool ParseKeyState(Step& step) {
  const size_t space = step.argument.find(' ');
  const std::string state = step.argument.substr(space + 1);
  long number = 0;
  if (!ParseCount(step.argument.substr(0, space), 3, number)) return false;
  if (state != "down" && state != "up") return false;
  step.keyNumber = int(number);
  step.down = state == "down";
  step.kind = StepKind::KeyState;
  return step.keyNumber >= 1 && step.keyNumber <= 255;
}

bool ParseLine(const std::string& line, int lineNumber, Step& step) {
  const size_t space = line.find(' ');
  const std::string word = line.substr(0, space);
  step.argument = space == std::string::npos ? "" : line.substr(space + 1);
  step.line = lineNumber;
  if (word == "text") {
    step.kind = StepKind::Text;
    return true;
  }
  if (word == "key") {
    step.kind = StepKind::Key;
    return step.argument.find(' ') != std::string::npos ? ParseKeyState(step) : ParseKey(step);
  }
  if (word == "frames") {
    step.kind = StepKind::Frames;
    return ParseCount(step.argument, 9, step.frames) && step.frames > 0;
  }
  step.kind = word == "snapshot" ? StepKind::Snapshot : StepKind::WaitFile;
  return (word == "snapshot" || word == "wait-file") && !step.argument.empty();
}

// Whether the step due is of this kind.
bool Due(StepKind kind) {
  return !gRunner.steps.empty() && gRunner.steps.front().kind == kind;
}

bool WaitsForFrames(const Step& step) {
  return step.kind == StepKind::Frames || step.kind == StepKind::WaitFile;
}

std::string LineText(const Step& step) {
  return "input script line " + std::to_string(step.line) + ": ";
}

// The script and the program cannot go on together: the run ends, as a failure, said once.
void EndRun(const std::string& reason) {
  if (gRunner.state != ProgramState::Quitting) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    gRunner.state = ProgramState::Quitting;
    MarkRunFailed();
  }
  EndNowIfQuitting();
  TerminateProgram();
}

// The program is heard from in a new state; false when no script runs. A program still heard
// from once the run is ending is inside its quit routine, which must not keep it.
bool Enter(ProgramState state) {
  if (!gRunner.active) return false;
  if (gRunner.state == ProgramState::Quitting) EndRun({});
  gRunner.state = state;
  return true;
}

// A key the script holds down stays down after a tap of it.
void PressKey(int keyNumber) {
  platform::test::InjectKey(keyNumber, true);
  if (!gRunner.keysHeldDown[size_t(keyNumber)]) gRunner.heldKey = keyNumber;
}

void ReleaseHeldKey() {
  if (!gRunner.heldKey) return;
  platform::test::InjectKey(gRunner.heldKey, false);
  gRunner.heldKey = 0;
}

// A wait-file's first clock starts when the step comes due, not at the next frame, which a
// long load may hold back.
void StartFileClock() {
  gRunner.fileDueSinceMs = Due(StepKind::WaitFile) ? GetTimerAll()
                                                    : std::numeric_limits<double>::quiet_NaN();
  gRunner.fileMissingSinceMs = std::numeric_limits<double>::quiet_NaN();
}

void TakeStep() {
  gRunner.steps.pop_front();
  gRunner.stepTaken = true;
  StartFileClock();
}

void TakeSnapshot(const Step& step, ProgramState state) {
  // At a key wait the screen shows the last frame, already replaced by the next one's start.
  const SnapshotPicture picture =
      state == ProgramState::WaitingForAKey ? SnapshotPicture::Shown : SnapshotPicture::Drawn;
  if (!gPictureWriters.writer) {
    std::fprintf(stderr, "%ssnapshot refused, no picture writer\n", LineText(step).c_str());
  } else if (!gPictureWriters.writer(step.argument.c_str(), picture)) {
    std::fprintf(stderr, "%ssnapshot \"%s\" not written\n", LineText(step).c_str(),
                 step.argument.c_str());
  }
}

// The steps that need nothing of the program in this state. A snapshot after an answer waits
// for the program to be heard from, so it shows what the answer did.
bool RunsAtOnce(const Step& step, ProgramState state) {
  switch (step.kind) {
    case StepKind::KeyState: return true;
    case StepKind::Snapshot: return state != ProgramState::ShowingFrames || step.afterFrames;
    case StepKind::WaitFile:
      return platform::KindOfPath(step.argument) != platform::PathKind::Missing;
    default: return false;
  }
}

void SettleSteps(ProgramState state) {
  std::deque<Step>& steps = gRunner.steps;
  while (!steps.empty() && RunsAtOnce(steps.front(), state)) {
    const Step& step = steps.front();
    if (step.kind == StepKind::Snapshot) TakeSnapshot(step, state);
    if (step.kind == StepKind::KeyState) {
      platform::test::InjectKey(step.keyNumber, step.down);
      gRunner.keysHeldDown[size_t(step.keyNumber)] = step.down;
    }
    TakeStep();
  }
}

void HandOver(const Step& step) {
  if (step.kind == StepKind::Text) {
    platform::test::InjectText(step.argument);
    PressKey(kKeyEnter);
    return;
  }
  if (step.keyNumber) PressKey(step.keyNumber);
  platform::test::InjectText(step.argument);
}

// A line editor takes one character a frame from a queue of 16: a text answer goes over one
// character per wait, then its Enter.
void HandOverNextCharacter(Step& step) {
  if (step.argument.empty()) {
    PressKey(kKeyEnter);
    TakeStep();
    return;
  }
  gRunner.stepTaken = true;
  platform::test::InjectText(step.argument.substr(0, 1));
  step.argument.erase(0, 1);
}

// One frame boundary counts for one frames step only; the steps after it run on the same frame.
void CountFrame() {
  SettleSteps(ProgramState::ShowingFrames);
  if (!Due(StepKind::Frames) || --gRunner.steps.front().frames > 0) return;
  TakeStep();
  SettleSteps(ProgramState::ShowingFrames);
}

void AnswerPolling() {
  SettleSteps(ProgramState::Polling);
  if (!Due(StepKind::Key)) return;
  HandOver(gRunner.steps.front());
  TakeStep();
}

// What a frame does for the steps, after a program in this state.
void PassFrame(ProgramState state) {
  gRunner.keyReadsWithoutAFrame = 0;
  ReleaseHeldKey();
  CountFrame();
  if (state == ProgramState::Polling) AnswerPolling();
}

// A snapshot at a key wait saves the picture shown last, so each frame shown is kept while
// such a snapshot is to come.
void KeepShownPicture() {
  const std::deque<Step>& steps = gRunner.steps;
  const auto awaitsAWait = [](const Step& s) {
    return s.kind == StepKind::Snapshot && !s.afterFrames;
  };
  if (gPictureWriters.keeper && std::any_of(steps.begin(), steps.end(), awaitsAWait)) {
    gPictureWriters.keeper();
  }
}

// The watchdog of input_script.h, at a wait: the reason the run ends, or "" when it goes on.
std::string WaitVerdict(ProgramState state) {
  const std::deque<Step>& steps = gRunner.steps;
  if (steps.empty()) return "input script used up while the program waits for input";
  if (state == ProgramState::WaitingForAMouseButton) {
    return LineText(steps.front()) + "the program waits for a mouse button";
  }
  if (state == ProgramState::Paused) {
    return LineText(steps.front()) + "the program is paused until its window has the focus";
  }
  // The line editor shows a frame per character, so the script's frames pass; a key wait
  // shows none, and neither side could ever go on.
  if (state == ProgramState::WaitingForAKey && WaitsForFrames(steps.front())) {
    return LineText(steps.front()) + "the program waits for a key, not for frames";
  }
  return {};
}

// A wait-file has two clocks: one runs whatever the program shows, the other only while it
// shows no progress frame.
std::string MissingFileVerdict(ProgramState state) {
  const double now = GetTimerAll();
  double& due = gRunner.fileDueSinceMs;
  double& missing = gRunner.fileMissingSinceMs;
  if (std::isnan(due)) due = now;
  if (state == ProgramState::ShowingFrames) {
    missing = std::numeric_limits<double>::quiet_NaN();
  } else if (std::isnan(missing)) {
    missing = now;
  }
  const double seconds = now - due >= kWaitFileLimitSeconds * 1000 ? kWaitFileLimitSeconds
                         : now - missing >= kWaitFileSeconds * 1000 ? kWaitFileSeconds
                                                                     : 0;
  if (seconds == 0) return {};
  const Step& step = gRunner.steps.front();
  return LineText(step) + "\"" + step.argument + "\" did not appear within " +
         std::to_string(int(seconds)) + " seconds";
}

// At a frame. The frame a step was taken on is not one without a step.
std::string FrameVerdict(ProgramState state) {
  if (Due(StepKind::WaitFile)) return MissingFileVerdict(state);
  if (Due(StepKind::Frames)) return {};
  const bool moved = std::exchange(gRunner.stepTaken, false);
  gRunner.framesWithoutAStep = moved ? 0 : gRunner.framesWithoutAStep + 1;
  if (gRunner.steps.empty() && state == ProgramState::Polling && !moved) {
    ++gRunner.framesWatchedPastTheEnd;
  }
  if (gRunner.framesWatchedPastTheEnd >= kFramesWatchedPastTheEnd) {
    return "input script used up: the program read the keys on " +
           std::to_string(kFramesWatchedPastTheEnd) + " frames after the last step";
  }
  if (gRunner.framesWithoutAStep < kFramesWithoutAStep) return {};
  const std::string frames = std::to_string(kFramesWithoutAStep) + " frames";
  return gRunner.steps.empty()
             ? "input script used up: the program showed " + frames + " after the last step"
             : LineText(gRunner.steps.front()) + "the program showed " + frames +
                   " without taking this step";
}

// The script's bytes as its writer sends them: a file's at once, a pipe's as they come until the
// writer closes it. The run starts only once the whole script is read, so a script that has not
// ended by the limit is given up rather than waited for.
class ScriptBytes {
 public:
  // On the platform's clock: the runtime's timer would take its origin from this first reading.
  ScriptBytes(const std::string& path, double limitSeconds)
      : fd_(platform::OpenForRead(path)), endByMs_(platform::MonotonicMs() + limitSeconds * 1000) {}
  ~ScriptBytes() { platform::CloseDescriptor(fd_); }
  ScriptBytes(const ScriptBytes&) = delete;
  ScriptBytes& operator=(const ScriptBytes&) = delete;

  bool Opened() const { return fd_ >= 0; }
  // EOF at the end, on an error, once the time is up and past the longest script; then Error()
  // says which.
  int Get() {
    if (next_ == filled_ && !Refill()) return EOF;
    return static_cast<unsigned char>(buffer_[next_++]);
  }
  // 0 at the end, ETIMEDOUT when the time is up, EFBIG past the longest script
  int Error() const { return error_; }

 private:
  // The end is kept: a terminal would wait for a second end of input.
  bool Refill() {
    if (over_) return false;
    const double leftMs = endByMs_ - platform::MonotonicMs();
    if (leftMs <= 0) return Stop(ETIMEDOUT);
    const int64_t count = platform::ReadWithin(fd_, buffer_, sizeof buffer_, leftMs);
    if (count <= 0) return Stop(count < 0 ? errno : 0);
    total_ += size_t(count);
    if (total_ > kLongestScript) return Stop(EFBIG);
    next_ = 0;
    filled_ = size_t(count);
    return true;
  }
  bool Stop(int error) {
    over_ = true;
    error_ = error;
    return false;
  }

  int fd_;
  double endByMs_;
  size_t total_ = 0;
  char buffer_[4096];
  size_t next_ = 0;
  size_t filled_ = 0;
  bool over_ = false;
  int error_ = 0;
};

enum class ScriptLine { Read, End, TooLong };

// The next line without its end (LF, or CR LF). An endless line is read no further than the
// byte that makes it too long; one cut off by a failed read or by the time limit is not taken.
ScriptLine ReadScriptLine(ScriptBytes& bytes, std::string& line) {
  line.clear();
  int c = bytes.Get();
  for (; c != '\n' && c != EOF; c = bytes.Get()) {
    if (line.size() > kLongestScriptLine) return ScriptLine::TooLong;
    line.push_back(char(c));
  }
  if (c == EOF && (line.empty() || bytes.Error())) return ScriptLine::End;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line.size() > kLongestScriptLine ? ScriptLine::TooLong : ScriptLine::Read;
}

bool RefuseScript(const std::string& reason) {
  gRunner = Runner{};
  gRunner.error = reason;
  return false;
}

}  // namespace

bool LoadInputScript(const std::string& path, double limitSeconds) {
  gRunner = Runner{};
  ScriptBytes bytes(path, limitSeconds);
  const std::string named = "input script \"" + path + "\"";
  if (!bytes.Opened()) return RefuseScript("cannot read " + named);
  std::string line;
  bool afterFrames = false;
  for (int lineNumber = 1;; ++lineNumber) {
    const ScriptLine read = ReadScriptLine(bytes, line);
    if (read == ScriptLine::End) break;
    Step step;
    step.line = lineNumber;
    if (read == ScriptLine::TooLong) {
      return RefuseScript(LineText(step) + "longer than " + std::to_string(kLongestScriptLine) +
                          " bytes");
    }
    if (line.empty() || line[0] == '#') continue;
    if (!ParseLine(line, lineNumber, step)) {
      return RefuseScript(LineText(step) + "not a step: " + line);
    }
    if (WaitsForFrames(step)) afterFrames = true;
    if (step.kind == StepKind::Text || step.kind == StepKind::Key) afterFrames = false;
    step.afterFrames = afterFrames;
    gRunner.steps.push_back(step);
  }
  if (bytes.Error() == ETIMEDOUT) {
    return RefuseScript(named + " did not end within " + std::to_string(int(limitSeconds)) +
                        " seconds");
  }
  if (bytes.Error() == EFBIG) {
    return RefuseScript(named + " is longer than " + std::to_string(kLongestScript >> 20) + " MiB");
  }
  if (bytes.Error()) return RefuseScript("cannot read " + named);
  gRunner.active = true;
  StartFileClock();
  return true;
}

bool LoadInputScriptFromEnvironment() {
  const std::string path = platform::EnvironmentValue("QRN_INPUT_SCRIPT");
  if (path.empty()) return true;
  if (!FatalOnAllocationFailure([&] { return LoadInputScript(path); })) {
    std::fprintf(stderr, "%s\n", ScriptError().c_str());
    return false;
  }
  // No window to show, no sound to hear, and none of the drivers' complaints about the missing
  // display and sound card.
  for (const auto& [name, value] : {std::pair{"SDL_VIDEODRIVER", "offscreen"},
                                    {"SDL_AUDIODRIVER", "dummy"},
                                    {"QRN_HEADLESS", "1"}}) {
    if (platform::EnvironmentValue(name).empty()) platform::SetEnvironmentValue(name, value);
  }
  return true;
}

std::string ScriptError() {
  return gRunner.error;
}

bool InputScriptActive() {
  return gRunner.active;
}

void FeedInputScript(ScriptedWait wait) {
  using enum ProgramState;
  const ProgramState state = wait == ScriptedWait::Key          ? WaitingForAKey
                             : wait == ScriptedWait::Text        ? TypingText
                             : wait == ScriptedWait::MouseButton ? WaitingForAMouseButton
                                                                 : Paused;
  if (!Enter(state)) return;
  gRunner.keyReadsWithoutAFrame = 0;
  ReleaseHeldKey();
  SettleSteps(state);
  if (const std::string reason = WaitVerdict(state); !reason.empty()) return EndRun(reason);
  Step& step = gRunner.steps.front();
  if (WaitsForFrames(step)) return;
  // A key wait keeps the first character of a text answer.
  if (state == ProgramState::TypingText && step.kind == StepKind::Text) {
    HandOverNextCharacter(step);
  } else {
    HandOver(step);
    TakeStep();
  }
}

// A loop of the program's own that reads the keys and shows no frame would otherwise never be
// answered, nor see a tap let go: so many reads count as a frame for the steps.
void NoteKeysRead() {
  if (!Enter(ProgramState::Polling)) return;
  if (++gRunner.keyReadsWithoutAFrame < kKeyReadsLikeAFrame) return;
  PassFrame(ProgramState::Polling);
  if (const std::string reason = FrameVerdict(ProgramState::Polling); !reason.empty()) {
    EndRun(reason);
  }
}

void AdvanceInputScriptFrame() {
  const ProgramState state = gRunner.state;
  if (!Enter(ProgramState::ShowingFrames)) return;
  PassFrame(state);
  KeepShownPicture();
  if (const std::string reason = FrameVerdict(state); !reason.empty()) EndRun(reason);
}

void InstallSnapshotWriter(SnapshotWriter writer, ShownPictureKeeper keeper) {
  gPictureWriters = {writer, keeper};
}

void ResetInputScriptForTests() {
  gRunner = Runner{};
}
