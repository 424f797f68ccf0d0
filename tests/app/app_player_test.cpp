#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/player.h"
#include "app/window.h"
#include "framework/demo_app.h"
#include "framework/fatal.h"
#include "platform/audio.h"
#include "platform/window.h"
#include "support/mp3_fixture.h"
#include "support/test_app.h"

namespace kelpa::test {
namespace {

constexpr int kMusicFrames = 22050;  // half a second of stereo at 44100 Hz

struct PlayerRun {
  int status = -1;
  std::string out;
  int appsMade = 0;
  int initCalls = 0;
  std::uint64_t swaps = 0;
  // Seen from inside init: the stream and the window are ready by then.
  audio::Handle streamInInit = 0;
  std::uint64_t lengthInInit = 0;
  bool windowInInit = false;
  audio::Handle streamAfter = 0;
  bool windowAfter = true;
};

std::uint32_t wrongVersion() { return 0x80000; }

// Runs the player's sequence in `dir` with an application that draws three
// frames and has (or lacks) a root.
PlayerRun runPlayerIn(const TempDir& dir, bool withRoot, std::uint32_t (*version)() = nullptr) {
  PlayerRun run;
  audio::Handle stream = 0;
  PlayerSetup setup;
  setup.audioVersion = version;
  setup.makeApp = [&]() -> std::unique_ptr<DemoApp> {
    ++run.appsMade;
    auto app = std::make_unique<RecordingApp>(3);
    if (withRoot) app->pretendRoot();
    app->onInit = [&run, &stream, raw = app.get()] {
      run.initCalls = raw->initCalls;
      stream = musicStream;
      run.streamInInit = musicStream;
      run.lengthInInit = audio::streamGetLength(musicStream);
      run.windowInInit = windowHandle() != nullptr;
    };
    return app;
  };
  ChangeDir cd(dir.path());
  const std::uint64_t swaps = platform::swapCount();
  testing::internal::CaptureStdout();
  run.status = runPlayer(setup);
  std::fflush(stdout);
  run.out = testing::internal::GetCapturedStdout();
  run.swaps = platform::swapCount() - swaps;
  run.streamAfter = stream;
  run.windowAfter = windowHandle() != nullptr;
  return run;
}

TEST(Player, WrongAudioVersionStopsBeforeAnything) {
  TempDir dir;
  const PlayerRun run = runPlayerIn(dir, true, wrongVersion);
  EXPECT_EQ(run.out, "BASS version 1.8 was not loaded\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.appsMade, 0);
  EXPECT_EQ(run.swaps, 0u);
}

TEST(Player, RunsTheSequenceWithMusic) {
  TempDir dir;
  writeFile(dir.path() / "teenage.mp3", encodeMp3(sweep(44100, 2, kMusicFrames), 44100, 2));
  const PlayerRun run = runPlayerIn(dir, true);
  EXPECT_EQ(run.out, "streaming file [88200 bytes]");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.appsMade, 1);
  EXPECT_EQ(run.initCalls, 1);
  EXPECT_NE(run.streamInInit, 0u);
  EXPECT_EQ(run.lengthInInit, 88200u);
  EXPECT_TRUE(run.windowInInit);
  EXPECT_EQ(run.swaps, 3u);
  // Afterwards the audio is released and the window is gone.
  EXPECT_EQ(audio::streamGetLength(run.streamAfter), 0u);
  EXPECT_FALSE(run.windowAfter);
}

struct MusicCase {
  const char* name;
  enum { None, Garbage, Directory, Empty } music;
  bool withRoot;
  const char* audioDriver;
  const char* out;
  int status;
};

TEST(Player, GoesOnWithoutMusic) {
  const MusicCase cases[] = {
      {"missing", MusicCase::None, true, "dummy", "file could not be played\n", 0},
      {"garbage", MusicCase::Garbage, true, "dummy", "file could not be played\n", 0},
      {"a directory", MusicCase::Directory, true, "dummy", "file could not be played\n", 0},
      {"empty", MusicCase::Empty, true, "dummy", "file could not be played\n", 0},
      {"no sound device", MusicCase::None, true, "no-such-driver",
       "Can't initialize devicefile could not be played\n", 0},
      {"nothing to play", MusicCase::None, false, "dummy", "file could not be played\n", 1},
  };
  for (const MusicCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.music == MusicCase::Garbage)
      writeFile(dir.path() / "teenage.mp3", std::string(5000, 'x'));
    if (c.music == MusicCase::Empty) writeFile(dir.path() / "teenage.mp3", std::string());
    if (c.music == MusicCase::Directory)
      std::filesystem::create_directory(dir.path() / "teenage.mp3");
    ScopedEnv driver("SDL_AUDIODRIVER", c.audioDriver);
    const PlayerRun run = runPlayerIn(dir, c.withRoot);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.streamInInit, 0u);
    EXPECT_EQ(run.initCalls, 1);
    EXPECT_EQ(run.swaps, 3u);
  }
}

// A run stopped early (a picture that cannot be opened) still puts the
// display back and releases the audio, then exits with status 1.
TEST(PlayerDeathTest, EarlyStopExitsWithStatusOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  writeFile(dir.path() / "teenage.mp3", encodeMp3(sweep(44100, 2, kMusicFrames), 44100, 2));
  ChangeDir cd(dir.path());
  PlayerSetup setup;
  setup.makeApp = [path = dir.path()] {
    auto app = std::make_unique<RecordingApp>(10);
    app->onInit = [path] {
      // The exit skips every destructor, the directory's too.
      std::filesystem::remove_all(path);
      fatalExit("cannot open kul.jpg");
    };
    return std::unique_ptr<DemoApp>(std::move(app));
  };
  EXPECT_EXIT(runPlayer(setup), testing::ExitedWithCode(1), "cannot open kul.jpg\n");
}

// The player itself, run headless as a user would, without a script.
TEST(PlayerProgram, RunsHeadlessAndEnds) {
  TempDir dir;
  writeFile(dir.path() / "teenage.mp3", encodeMp3(sweep(44100, 2, kMusicFrames), 44100, 2));
  const RunResult run = runIn(dir, "'" KELPA_BIN_DIR "/kelpa'");
  ASSERT_NE(run.status, -1) << "killed: the player did not end";
  // No script means no root: nothing could be played.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out.rfind("streaming file [88200 bytes]", 0), 0u) << run.out;
}

}  // namespace
}  // namespace kelpa::test
