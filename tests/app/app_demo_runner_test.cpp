/*
 * Tests DemoRunner's frame loop on a real 640 x 480 window. Each test opens the window through the
 * runner, runs the loop with a recording application, and checks the init calls, frame times,
 * buffer swaps, titles, standard output, heap allocations and audio underruns. The loop can be
 * ended by a quit posted before or during the run, by an Escape key, or by render returning false.
 * TearDown closes the window after every test, so each test opens its own.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <regex>
#include <thread>

#include "app/demo_runner.h"
#include "app/window.h"
#include "platform/audio.h"
#include "platform/window.h"
#include "support/counting_new.h"
#include "support/mp3_fixture.h"
#include "support/test_app.h"

namespace kelpa::test {
namespace {

class FrameLoop : public ::testing::Test {
 protected:
  // Runs even after a failed assertion, so a window left open by one test never reaches the next
  // one's openWindow.
  void TearDown() override { closeGLWindow(); }

  // Opens the window as the entry does and drops the events of its creation.
  static void open(DemoRunner& runner, bool fullScreen) {
    runner.openWindow(640, 480, 32, fullScreen);
    ASSERT_NE(windowHandle(), nullptr);
  }
};

TEST_F(FrameLoop, QuitPendingBeforeTheFirstFrameEndsAfterInit) {
  RecordingApp app(100);
  DemoRunner runner(&app);
  open(runner, false);
  // The quit is already waiting when run starts. The test expects init to run once and then no
  // frame to be drawn and no buffer to be swapped.
  platform::postQuit();
  // Read after opening, so only the swaps made by run are counted.
  const std::uint64_t swaps = platform::swapCount();
  runner.run();
  EXPECT_EQ(app.initCalls, 1);
  EXPECT_TRUE(app.times.empty());
  EXPECT_EQ(platform::swapCount(), swaps);
}

TEST_F(FrameLoop, RenderFalseOnTheFirstFrameSwapsOnce) {
  RecordingApp app(1);
  DemoRunner runner(&app);
  open(runner, false);
  const std::uint64_t swaps = platform::swapCount();
  runner.run();
  EXPECT_EQ(app.times.size(), 1u);
  EXPECT_EQ(platform::swapCount(), swaps + 1);
}

TEST_F(FrameLoop, EscapeDuringTheDemoEndsBeforeTheNextFrame) {
  RecordingApp app(1000);
  // At frame 5 an Escape key (code 27) goes straight to windowProc. Five recorded times mean the
  // sixth render never happens.
  app.onFrame = [](int frame) {
    if (frame == 5) {
      platform::Event escape;
      escape.type = platform::Event::Type::Key;
      escape.key = 27;
      windowProc(escape);
    }
  };
  DemoRunner runner(&app);
  open(runner, false);
  runner.run();
  EXPECT_EQ(app.times.size(), 5u);
}

// The title shows the frame rate and the time every ninth frame, with three
// decimals and two blanks before "Time", at most 31 characters.
TEST_F(FrameLoop, WindowedTitleChangesEveryNinthFrame) {
  RecordingApp app(28);
  DemoRunner runner(&app);
  open(runner, false);
  runner.run();
  ASSERT_EQ(app.titles.size(), 28u);
  // Frames 1 to 9 keep the title the window was created with.
  for (int frame = 1; frame <= 9; ++frame) EXPECT_EQ(app.titles[frame - 1], "Kelpa 2") << frame;
  const std::regex format(R"(FPS: \d+\.\d{3}  Time: \d+\.\d{3})");
  for (int frame : {10, 19, 28}) {
    const std::string& title = app.titles[frame - 1];
    // A title of exactly 31 characters is accepted even when it doesn't match the format, because
    // the text may have been cut at that length.
    EXPECT_TRUE(std::regex_match(title, format) || title.size() == 31) << title;
    EXPECT_LE(title.size(), 31u);
    // The time shown is the time the ninth frame was drawn at.
    char time[32];
    // Index frame - 2 is the frame before the title change. For frame 10 that is index 8, the
    // ninth frame's time.
    std::snprintf(time, sizeof time, "Time: %0.3f", static_cast<double>(app.times[frame - 2]));
    // A title cut at 31 characters may have lost the time, so the time is looked for only in
    // shorter ones.
    if (title.size() < 31) {
      EXPECT_NE(title.find(time), std::string::npos) << title;
    }
  }
  // Index 9 is frame 10, so the title set there has to stay unchanged until frame 19 sets a new
  // one.
  for (int frame = 11; frame <= 18; ++frame) EXPECT_EQ(app.titles[frame - 1], app.titles[9]);
  EXPECT_NE(app.titles[18], app.titles[9]);
}

TEST_F(FrameLoop, FullScreenTitleNeverChanges) {
  RecordingApp app(30);
  DemoRunner runner(&app);
  open(runner, true);
  runner.run();
  ASSERT_EQ(app.titles.size(), 30u);
  for (const std::string& title : app.titles) EXPECT_EQ(title, "Kelpa 2");
  EXPECT_STREQ(platform::windowTitle(windowHandle()), "Kelpa 2");
}

TEST_F(FrameLoop, TimeStartsWhenInitHasReturned) {
  RecordingApp app(40);
  app.onInit = [] { std::this_thread::sleep_for(std::chrono::milliseconds(400)); };
  DemoRunner runner(&app);
  open(runner, false);
  runner.run();
  ASSERT_EQ(app.times.size(), 40u);
  EXPECT_GE(app.times[0], 0.0f);
  EXPECT_LT(app.times[0], 0.1f);
  for (size_t i = 1; i < app.times.size(); ++i) EXPECT_GE(app.times[i], app.times[i - 1]);
}

TEST_F(FrameLoop, WithoutAnApplicationEveryFrameSaysSo) {
  // With no application nothing can end the loop, so a second thread posts the quit after 150 ms.
  DemoRunner runner(nullptr);
  open(runner, true);
  const std::uint64_t swaps = platform::swapCount();
  std::thread quitter([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    platform::postQuit();
  });
  testing::internal::CaptureStdout();
  runner.run();
  // Flushed before the capture ends, so buffered output from run is part of the captured text.
  std::fflush(stdout);
  const std::string out = testing::internal::GetCapturedStdout();
  quitter.join();
  const std::uint64_t frames = platform::swapCount() - swaps;
  ASSERT_GT(frames, 0u);
  std::string expected;
  // One message is expected for each swapped frame, so the count of swaps gives the exact expected
  // text.
  for (std::uint64_t i = 0; i < frames; ++i) expected += "rnd was null!\n";
  EXPECT_EQ(out, expected);
}

TEST_F(FrameLoop, AllocatesNothingPerFrame) {
  RecordingApp app(300);
  app.recordTitles = false;
  long counted = -1;
  // Counting starts at frame 3 and stops at frame 300, which leaves out the allocations of the
  // first frames.
  app.onFrame = [&counted](int frame) {
    if (frame == 3) {
      startCountingAllocations();
    } else if (frame == 300) {
      counted = stopCountingAllocations();
    }
  };
  DemoRunner runner(&app);
  open(runner, false);  // windowed, so the title is set too
  runner.run();
  EXPECT_EQ(counted, 0) << "allocations in 297 frames";
}

// Decoding runs beside the loop: a loop that never waits starves nothing.
TEST_F(FrameLoop, MusicNeverRunsDryWhileTheLoopSpins) {
  class OneSecond : public DemoApp {
   public:
    void init() override {
      audio::start();
      // The music is started inside init. The test expects no underrun anywhere in the 1.2 seconds
      // of frames.
      audio::streamPlay(musicStream, false, audio::kSampleLoop);
    }
    bool render(float time) override {
      ++frames;
      // The loop never sleeps, so any frame pacing the decoding depended on would show up as an
      // underrun.
      return time < 1.2f;
    }
    int frames = 0;
  };
  TempDir dir;
  // A half-second mono sweep played with kSampleLoop, so it keeps playing through all 1.2 seconds.
  writeFile(dir.path() / "m.mp3", encodeMp3(sweep(22050, 1, 22050 / 2), 22050, 1));
  ASSERT_TRUE(audio::init(audio::kDefaultDevice, 44100, 0, nullptr));
  musicStream = audio::streamCreateFile(false, (dir.path() / "m.mp3").c_str(), 0, 0, 0);
  ASSERT_NE(musicStream, 0u);
  OneSecond app;
  DemoRunner runner(&app);
  open(runner, false);
  runner.run();
  EXPECT_GT(app.frames, 10);
  EXPECT_EQ(audio::underrunCount(), 0u);
  // The device is freed and the global stream reset, so later tests start without this music.
  audio::free();
  musicStream = 0;
}

}  // namespace
}  // namespace kelpa::test
