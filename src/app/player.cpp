/*
 * Runs one whole playback. The audio version must match before anything else starts. The device
 * and the music stream are then set up, and their failures are only printed. The application,
 * window and frame loop follow, and teardown runs in a fixed order ending with the window's close.
 * The shutdown hook covers the span from just after the version check to the start of teardown.
 */
#include "app/player.h"

#include <cinttypes>
#include <cstdio>

#include "app/demo_runner.h"
#include "app/window.h"
#include "framework/demo_app.h"
#include "framework/fatal.h"
#include "platform/audio.h"

namespace kelpa {

namespace {

// Also run by fatalExit when a run stops early.
void shutDown() {
  restoreDisplay();
  audio::free();
}

}  // namespace

void onMusicEnd(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}

int runPlayer(const PlayerSetup& setup) {
  const std::uint32_t version =
      setup.audioVersion != nullptr ? setup.audioVersion() : audio::getVersion();
  if (version != audio::kVersion) {
    std::printf("BASS version 1.8 was not loaded\n");
    std::fflush(stdout);
    return 1;
  }
  // From here until the hook is cleared, an early fatal exit also restores the display and frees
  // audio.
  setShutdownHook(shutDown);
  if (!audio::init(audio::kDefaultDevice, 44100, 0, nullptr)) {
    std::printf("Can't initialize device");
  }
  musicStream = audio::streamCreateFile(false, "teenage.mp3", 0, 0, 0);
  if (musicStream != 0) {
    audio::channelSetSync(musicStream, audio::kSyncEnd, 0, onMusicEnd, 0);
    const std::uint64_t length = audio::streamGetLength(musicStream);
    std::printf("streaming file [%" PRId64 " bytes]", static_cast<std::int64_t>(length));
  } else {
    std::printf("file could not be played\n");
  }
  std::unique_ptr<DemoApp> app = setup.makeApp ? setup.makeApp() : std::make_unique<DemoApp>();
  DemoRunner runner(app.get());
  runner.openWindow(640, 480, 32, true);
  // Without a window nothing can be shown; the reason is already out.
  if (windowHandle() != nullptr) runner.run();
  runner.restoreDisplay();
  audio::free();
  setShutdownHook(nullptr);
  // Read before closeGLWindow; the run counts as played only when the application built a root
  // node.
  const bool played = app != nullptr && app->root() != nullptr;
  closeGLWindow();
  musicStream = 0;
  std::fflush(stdout);
  return played ? 0 : 1;
}

}  // namespace kelpa
