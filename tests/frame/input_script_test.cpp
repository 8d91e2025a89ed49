#include "frame/input_script.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/str_value.h"
#include "frame/music_loop.h"
#include "frame/text_input.h"
#include "frame/waits.h"
#include "system/timers.h"
#include "tests/support/address_space.h"
#include "tests/support/fake_clock.h"
#include "tests/support/frame_cycle_fixture.h"
#include "tests/support/program_end.h"
#include "tests/support/temp_dir.h"

namespace {

// Which frame each snapshot was taken on, counted by the test's loop.
int gFrame = 0;
std::vector<std::pair<std::string, int>> gSnapshotFrames;
int RecordSnapshotFrame(const char* path, SnapshotPicture) {
  gSnapshotFrames.emplace_back(path, gFrame);
  return 1;
}

class InputScript : public FrameCycleFixture {
 protected:
  void SetUp() override {
    FrameCycleFixture::SetUp();
    gSnapshotFrames.clear();
    InstallSnapshotWriter(RecordSnapshotFrame);
  }
  void TearDown() override {
    InstallSnapshotWriter(nullptr);
    ResetInputScriptForTests();
    FrameCycleFixture::TearDown();
  }

  bool Load(const std::string& text) {
    const std::string file = folder_.Child("answers.txt");
    TempDir::WriteBytes(file, text);
    return LoadInputScript(file);
  }

  TempDir folder_;
};

}  // namespace

TEST_F(InputScript, DrivesAProgramsWaitsToItsEnd) {
  FakeClockScope clock(kFakeStartMs, 0.0);
  StartInput();
  ASSERT_TRUE(Load("# a session\nsnapshot title.png\ntext yes\n\nkey a\r\nkey escape\n"));
  int waitsPassed = 0;
  const int status = EndStatusOf([&] {
    for (;;) {
      WaitForKey();
      ++waitsPassed;
    }
  });
  EXPECT_EQ(status, 0);  // Escape ended it inside the third wait
  EXPECT_EQ(waitsPassed, 2);
  ASSERT_EQ(gSnapshotFrames.size(), 1u);
  EXPECT_EQ(gSnapshotFrames[0].first, "title.png");
  EXPECT_EQ(PopTypedChar(InputObject->typedChars), 0);  // the rest of "yes" was dropped
}

TEST_F(InputScript, AProgramWaitingPastTheScriptsEndIsEnded) {
  FakeClockScope clock(kFakeStartMs, 0.0);
  StartInput();
  EscapeEndsFlag = 0;
  InstallSnapshotWriter(nullptr);
  ASSERT_TRUE(Load("snapshot refused.png\nkey enter\n"));
  int waitsPassed = 0;
  testing::internal::CaptureStderr();
  const int status = EndStatusOf([&] {
    for (;;) {
      WaitForKey();
      ++waitsPassed;
    }
  });
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1) << "the run did not reach its end";
  EXPECT_EQ(waitsPassed, 1);
  EXPECT_NE(errors.find("line 1: snapshot refused"), std::string::npos) << errors;
  EXPECT_NE(errors.find("input script used up"), std::string::npos) << errors;
}

TEST_F(InputScript, BadScriptsAreRefusedWithTheLine) {
  const std::string longest = "text " + std::string(kLongestScriptLine - 5, 'x');
  std::string tooMuch;
  while (tooMuch.size() <= kLongestScript) tooMuch += "#" + longest.substr(1) + "\n";
  const struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {"text a\n" + longest + "y\r\nkey a\n", "line 2: longer than 4096 bytes"},
      {"text a\n" + longest + "\r\nkey\n", "line 3: not a step: key"},
      {"text a\njump 3\n", "line 2: not a step: jump 3"},
      {"key ab\n", "line 1: not a step: key ab"},
      {"key\n", "line 1: not a step: key"},
      {"snapshot\n", "line 1: not a step: snapshot"},
      {"frames 0\n", "line 1: not a step: frames 0"},
      {"frames -3\n", "line 1: not a step: frames -3"},
      {"frames many\n", "line 1: not a step: frames many"},
      {"key 1 sideways\n", "line 1: not a step: key 1 sideways"},
      {"key 256 down\n", "line 1: not a step: key 256 down"},
      {tooMuch, "\" is longer than 16 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    EXPECT_FALSE(Load(c.text));
    EXPECT_FALSE(InputScriptActive());
    EXPECT_NE(ScriptError().find(c.error), std::string::npos) << ScriptError();
  }
  for (const std::string& path : {std::string("/nonexistent/answers.txt"), folder_.path.string()}) {
    EXPECT_FALSE(LoadInputScript(path));
    EXPECT_NE(ScriptError().find("cannot read"), std::string::npos) << path;
  }
}

// A line that never ends is read no further than the limit, far below a cap on memory.
TEST(InputScriptFile, AnEndlessLineIsRefusedAtOnce) {
  QRN_SKIP_UNDER_ASAN();
  EXPECT_EXIT((CapAddressSpace(), LoadInputScript("/dev/zero"),
               std::fputs(ScriptError().c_str(), stderr), std::_Exit(1)),
              testing::ExitedWithCode(1), "input script line 1: longer than 4096 bytes");
}

// A script from a FIFO or a pipe is read to its end before the run starts, whether its writer
// opens it late or sends it in pieces, as the same bytes are from a file; one whose writer holds
// it open past the limit is refused, as is one no writer ever opens. A runner that hangs is
// ended by the alarm.
TEST_F(InputScript, AScriptFromAPipeIsReadToItsEndOrRefusedWhenItDoesNotEnd) {
  // Lines longer than a read of the runner's, so a pipe's pieces end inside lines, and in all
  // less than a pipe holds, so the test can write it whole before the runner reads. The last
  // line, without an end, is no step: the refusal quotes it whole.
  std::string text = "key a\r\n";
  for (int i = 0; i < 12; ++i) text += "#" + std::string(kLongestScriptLine - 1, 'x') + "\n";
  std::string last = "jump";
  for (int i = 0; last.size() < kLongestScriptLine - 8; ++i) last += " " + std::to_string(i);
  text += "\nkey b\n" + last;
  EXPECT_FALSE(Load(text));
  const std::string fromAFile = ScriptError();
  EXPECT_EQ(fromAFile, "input script line 16: not a step: " + last);
  const std::string fifo = folder_.Child("fifo");
  enum Writer { ClosesAtTheEnd, StaysOpen, None };
  const struct Case {
    const char* name;
    std::string path;
    Writer writer;
  } cases[] = {
      {"a FIFO whose writer pauses in a line", fifo + "1", ClosesAtTheEnd},
      {"a FIFO whose writer stays", fifo + "2", StaysOpen},
      {"a FIFO no writer opens", fifo + "3", None},
      {"standard input written whole and closed", "/dev/stdin", ClosesAtTheEnd},
      {"standard input whose writer stays", "/dev/stdin", StaysOpen},
  };
  // A FIFO's writer that opens it after the runner (the open waits for that), stops in a line
  // until the runner has read what came, and then sends the rest and closes.
  const auto writeInTwoPieces = [&text](const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const size_t half = text.size() / 2;
    EXPECT_EQ(write(fd, text.data(), half), ssize_t(half));
    for (int unread = 1; unread > 0;) ioctl(fd, FIONREAD, &unread);
    EXPECT_EQ(write(fd, text.data() + half, text.size() - half), ssize_t(text.size() - half));
    close(fd);
  };
  const int savedInput = dup(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool isFifo = c.path != "/dev/stdin";
    int ends[2] = {-1, -1};  // the test's own writer at 1
    if (isFifo) mkfifo(c.path.c_str(), 0600);
    if (isFifo && c.writer == StaysOpen) ends[1] = open(c.path.c_str(), O_RDWR | O_CLOEXEC);
    if (!isFifo) pipe2(ends, O_CLOEXEC), dup2(ends[0], 0), close(ends[0]);
    if (ends[1] >= 0) {
      EXPECT_EQ(write(ends[1], text.data(), text.size()), ssize_t(text.size()));
    }
    if (!isFifo && c.writer == ClosesAtTheEnd) close(std::exchange(ends[1], -1));
    std::thread writer;
    if (isFifo && c.writer == ClosesAtTheEnd) {
      writer = std::thread(writeInTwoPieces, c.path);
    }
    alarm(10);
    const auto start = std::chrono::steady_clock::now();
    LoadInputScript(c.path, 1);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    if (writer.joinable()) writer.join();
    alarm(0);
    close(ends[1]);
    EXPECT_FALSE(InputScriptActive());
    if (c.writer == ClosesAtTheEnd) {
      EXPECT_EQ(ScriptError(), fromAFile);
      continue;
    }
    EXPECT_TRUE(seconds.count() >= 1 && seconds.count() < 5) << seconds.count() << " s";
    EXPECT_EQ(ScriptError(), "input script \"" + c.path + "\" did not end within 1 seconds");
  }
  dup2(savedInput, 0), close(savedInput);
}

// A viewer asks for no input: counted frames, a file it writes, snapshots and held keys pace it.
// A tap of a key the script holds leaves it held.
TEST_F(InputScript, FramesStepsPaceAProgramThatShowsFrames) {
  FakeClockScope clock(kFakeStartMs, 0.25);
  StartInput();
  EscapeEndsFlag = 0;
  const std::string ready = folder_.Child("ready.txt");
  ASSERT_TRUE(Load("wait-file " + ready + "\nframes 3\nsnapshot a\nframes 2\nsnapshot b\n" +
                   "key 12 down\nkey -\nframes 4\nkey 12 up\n"));
  std::vector<int> heldOn;
  for (gFrame = 1; gFrame <= 20; ++gFrame) {
    if (gFrame == 4) TempDir::WriteBytes(ready, "x");
    ShowScreen(1);
    if (KeyDown(12)) heldOn.push_back(gFrame);
  }
  // The file appears before frame 4, the first of the three counted; the key goes down on the
  // frame of the second snapshot and up on the fourth frame after it.
  const std::vector<std::pair<std::string, int>> expected{{"a", 6}, {"b", 8}};
  EXPECT_EQ(gSnapshotFrames, expected);
  EXPECT_EQ(heldOn, (std::vector<int>{9, 10, 11, 12}));
}

TEST_F(InputScript, AKeyWaitWhileTheScriptCountsFramesEndsTheProgram) {
  FakeClockScope clock(kFakeStartMs, 0.0);
  StartInput();
  ASSERT_TRUE(Load("frames 5\ntext never\n"));
  testing::internal::CaptureStderr();
  const int status = EndStatusOf([] { WaitForKey(); });
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_NE(errors.find("line 1: the program waits for a key"), std::string::npos) << errors;
}

TEST_F(InputScript, AnAnswerFollowsOnceTheFileItWaitsForExists) {
  FakeClockScope clock(kFakeStartMs, 0.0);
  StartInput();
  const std::string there = folder_.Child("there.txt");
  TempDir::WriteBytes(there, "x");
  ASSERT_TRUE(Load("wait-file " + there + "\nkey q\n"));
  const int status = EndStatusOf([] { WaitForKey(); });
  EXPECT_EQ(status, -1) << "the key reached the wait";
}

namespace {

// Stands in for the end a broken runner would never bring: the program is cut off at a frame.
int gFramesLeft = 0;
void EndAfterFrames(Rainbows3D*, int32_t) {
  if (--gFramesLeft < 0) throw ProgramEnded{-2};
}

class ScriptedRunEnd : public InputScript {
 protected:
  void SetUp() override {
    InputScript::SetUp();
    CycleServices cut = CycleStandIns();
    cut.setShadowPass = EndAfterFrames;
    InstallCycleServices(cut);
    StartInput();
    EscapeEndsFlag = 0;
  }

  // The status the run ends with, the frames it showed and what it said on standard error.
  template <class Program>
  int Run(int frameLimit, Program&& program) {
    gFramesLeft = frameLimit;
    testing::internal::CaptureStderr();
    const int status = EndStatusOf(program);
    errors_ = testing::internal::GetCapturedStderr();
    framesShown_ = frameLimit - gFramesLeft;
    return status;
  }

  std::string errors_;
  int framesShown_ = 0;
};

}  // namespace

// A program that polls rather than waits gets each key held for one frame, and once the script
// is used up it is ended soon after, as one waiting for input would be.
TEST_F(ScriptedRunEnd, KeyStepsReachAProgramThatPollsTheKeys) {
  FakeClockScope clock(kFakeStartMs, 0.25);
  ASSERT_TRUE(Load("frames 2\nkey escape\nkey q\n"));
  std::vector<int> escapeOn;
  std::string typed;
  const int status = Run(200, [&] {
    for (gFrame = 1;; ++gFrame) {
      if (KeyDown(1)) escapeOn.push_back(gFrame);
      Str c = GetTypedChar();
      typed.append(c.data, c.length);
      StrRelease(c);
      ShowScreen(1);
    }
  });
  EXPECT_EQ(escapeOn, std::vector<int>{4});
  EXPECT_NE(typed.find('q'), std::string::npos) << typed;
  EXPECT_EQ(status, 1);
  EXPECT_EQ(framesShown_, 3 + kFramesWatchedPastTheEnd) << "the last step went over on frame 3";
  EXPECT_NE(errors_.find("used up: the program read the keys"), std::string::npos) << errors_;
}

// A loop of the program's own on the keys shows no frame: a tap is still let go, the next key
// still goes over, and the loop is ended once the script is used up.
TEST_F(ScriptedRunEnd, ALoopOnTheKeysWithoutFramesIsAnsweredAndEnded) {
  FakeClockScope clock(kFakeStartMs, 0.25);
  ASSERT_TRUE(Load("key enter\nkey space\n"));
  std::string seen;
  const int status = Run(0, [&] {
    const auto pollUntil = [&](int key, bool down, const char* said) {
      for (long polls = 0; KeyDown(key) != down;) {
        if (++polls > 1000 * kKeyReadsLikeAFrame) throw ProgramEnded{-2};
      }
      seen += said;
    };
    WaitForKey();
    pollUntil(28, false, "enter let go\n");
    pollUntil(57, true, "space pressed\n");
    pollUntil(1, true, "");
  });
  EXPECT_EQ(seen, "enter let go\nspace pressed\n");
  EXPECT_EQ(status, 1);
  EXPECT_NE(errors_.find("used up: the program read the keys"), std::string::npos) << errors_;
}

TEST_F(ScriptedRunEnd, FramesWithoutTheStepDueOrPastTheEndAreBounded) {
  FakeClockScope clock(kFakeStartMs, 0.0);
  for (const char* script : {"frames 3\n", "frames 3\ntext never\n"}) {
    ASSERT_TRUE(Load(script));
    const int status = Run(kFramesWithoutAStep + 10, [] {
      for (;;) EndAfterFrames(nullptr, 0), AdvanceInputScriptFrame();
    });
    EXPECT_EQ(status, 1) << script;
    EXPECT_EQ(framesShown_, 3 + kFramesWithoutAStep) << script;
  }
  EXPECT_NE(errors_.find("line 2: the program showed 3600 frames"), std::string::npos) << errors_;
}

// The line editor shows frames while it waits for text; a file that never comes ends the wait.
TEST_F(ScriptedRunEnd, AWaitForAFileThatNeverComesGivesUp) {
  FakeClockScope clock(kFakeStartMs, 50.0);
  ASSERT_TRUE(Load("wait-file " + folder_.Child("never.txt") + "\ntext late\n"));
  const int status = Run(5000, [] {
    Str answer;
    StrInitEmpty(answer);
    InputString(answer, 0, 0, 0);
  });
  EXPECT_EQ(status, 1);
  EXPECT_NE(errors_.find("never.txt\" did not appear within 60 seconds"), std::string::npos)
      << errors_;
}

// A program still working on the file shows progress frames; one that polls the keys instead
// would never make it, and one that shows frames for ever need not. The time counts from when
// the step came due, a long load before the first frame included.
TEST_F(ScriptedRunEnd, AWaitForAFileOutlastsProgressFramesForALimitedTimeButNotAPollingProgram) {
  FakeClockScope clock(kFakeStartMs, 50.0);
  const struct Case {
    std::string file;
    bool polls;
    double madeAfterSeconds;  // 0: never
    int status;               // -1: the program went on past the wait
    std::string error;
    double loadSeconds = 0;  // before the first frame
  } cases[] = {
      {"late.txt", false, 3 * kWaitFileSeconds, -1, ""},
      {"polled.txt", true, 0, 1, "polled.txt\" did not appear within 60 seconds\n"},
      {"endless.txt", false, 0, 1,
       "endless.txt\" did not appear within " + std::to_string(int(kWaitFileLimitSeconds)) + " s"},
      {"loaded.txt", false, 0, 1, "loaded.txt\" did not appear within 240 s",
       kWaitFileLimitSeconds},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = folder_.Child(c.file);
    ASSERT_TRUE(Load("wait-file " + file + "\nsnapshot made.png\n"));
    gSnapshotFrames.clear();
    const double start = GetTimerAll();
    const int status = Run(20000, [&] {
      clock.Advance(c.loadSeconds * 1000);
      while (gSnapshotFrames.empty()) {
        if (c.madeAfterSeconds && GetTimerAll() - start > c.madeAfterSeconds * 1000) {
          TempDir::WriteBytes(file, "x");
        }
        if (c.polls) KeyDown(1);
        ShowScreen(1);
      }
    });
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(errors_.empty(), c.error.empty());
    EXPECT_NE(errors_.find(c.error), std::string::npos) << errors_;
    EXPECT_LT(GetTimerAll() - start, (kWaitFileLimitSeconds + 1) * 1000);
  }
}

// The runtime's own key wait reads the keys too, and is no program polling them: the key after
// it goes to the next wait, not to the frame shown between.
TEST_F(InputScript, AKeyWaitIsNoProgramPollingTheKeys) {
  FakeClockScope clock(kFakeStartMs, 0.25);
  StartInput();
  ASSERT_TRUE(Load("key a\nkey b\n"));
  const int status = EndStatusOf([] {
    WaitForKey();
    ShowScreen(1);
    WaitForKey();
  });
  EXPECT_EQ(status, -1) << "the second key went to the frame";
}

namespace {

// Stands in for the end a broken runner would never bring, in every waiting loop alike: the
// looping-music check of the waits and frames cuts the program off after a while.
int gRestartsLeft = 0;
double CutOffInTheEnd() {
  if (--gRestartsLeft < 0) throw ProgramEnded{-2};
  return 0.0;
}

std::string gSeen;

// The keys a step can press that a program watching them sees down, once per frame.
void SeeKeysDown() {
  for (int key : {1, 14, 15, 17, 28, 30, 57}) {
    if (KeyDown(key)) gSeen += "down " + std::to_string(key) + "\n";
  }
}

// A program that waits again and again: for a key (0), polling (1) or for a line (2). What
// reached it: the key waits it passed and the keys it then sees down on the next three frames,
// the keys held and characters typed, the lines read.
void WaitAgainAndAgain(int wait) {
  for (;;) {
    if (wait == 0) {
      WaitForKey();
      gSeen += "key wait ended\n";
      for (int frame = 0; frame < 3; ++frame) SeeKeysDown(), ShowScreen(1);
    } else if (wait == 2) {
      StrValue answer("ab");  // a program's string, released when the run is cut off
      InputString(answer.str(), 0, 0, 0);
      gSeen += "answer [" + std::string(answer.view()) + "]\n";
    } else {
      SeeKeysDown();
      const StrValue typed = StrValue::Adopt(GetTypedChar());
      if (!typed.empty()) gSeen += "typed " + std::to_string(uint8_t(typed.c_str()[0])) + "\n";
      ShowScreen(1);
    }
  }
}

}  // namespace

// Every key a step can name, at every kind of wait: a key wait ends, a polling program sees the
// character typed and the key held, the line editor edits with it. A key handed over at a key
// wait is let go at the first frame after it: a program polling then sees it down until that
// frame's read. Escape ends the program while Escape-ends is on; with it off, a key wait goes on
// to the next step.
TEST_F(InputScript, EveryNamedKeyWorksAtEveryKindOfWait) {
  FakeClockScope clock(kFakeStartMs, 1.0);
  CycleServices cut = CycleStandIns();
  cut.restartLoopingMusic = CutOffInTheEnd;
  InstallCycleServices(cut);
  InputManager& input = StartInput();
  struct Case {
    const char* key;
    int32_t escapeEnds;
    const char* seen[3];  // at a key wait, polling, at the line editor
  } cases[] = {
      {"a", 1, {"key wait ended\ndown 30\ndown 30\n", "typed 97\ndown 30\n", "answer [aba]\n"}},
      {"W", 1, {"key wait ended\ndown 17\ndown 17\n", "typed 87\ndown 17\n", "answer [abW]\n"}},
      {"enter", 1,
       {"key wait ended\ndown 28\ndown 28\n", "typed 10\ndown 28\n", "answer [ab]\nanswer [ab]\n"}},
      {"space", 1, {"key wait ended\ndown 57\ndown 57\n", "typed 32\ndown 57\n", "answer [ab ]\n"}},
      {"tab", 1, {"key wait ended\ndown 15\ndown 15\n", "typed 9\ndown 15\n", "answer [ab\t]\n"}},
      {"backspace", 1,
       {"key wait ended\ndown 14\ndown 14\n", "typed 8\ndown 14\n", "answer [a]\n"}},
      {"escape", 1, {"", "", ""}},
      {"escape", 0, {"", "down 1\n", "answer [ab]\n"}},
  };
  for (const Case& c : cases) {
    for (int wait = 0; wait < 3; ++wait) {
      SCOPED_TRACE(std::string(c.key) + " at wait " + std::to_string(wait));
      ASSERT_TRUE(Load(std::string("key ") + c.key + (wait == 2 ? "\ntext\n" : "\n")));
      EscapeEndsFlag = c.escapeEnds;
      gSeen.clear();
      gRestartsLeft = 20;
      MusicLoopTime = 1.0;
      testing::internal::CaptureStderr();
      const int status = EndStatusOf([wait] { WaitAgainAndAgain(wait); });
      testing::internal::GetCapturedStderr();
      EXPECT_EQ(status, c.escapeEnds && std::string(c.key) == "escape" ? 0 : 1);
      EXPECT_EQ(gSeen, c.seen[wait]);
      platform::test::ResetInput();
      KeyboardRead(input);
      while (PopTypedChar(input.typedChars)) {
      }
    }
  }
  MusicLoopTime = 0.0;
}
