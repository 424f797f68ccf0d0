#pragma once

// The player's run sequence, as main runs it: audio version check, device,
// music stream, application, window, frame loop, display restored, audio
// released.

#include <cstdint>
#include <functional>
#include <memory>

namespace kelpa {

class DemoApp;

// Does nothing; the music loops, so its end ends nothing.
void onMusicEnd(std::uint32_t sync, std::uint32_t channel, std::uint32_t data, std::uint32_t user);

struct PlayerSetup {
  // Makes the application object; the real DemoApp by default.
  std::function<std::unique_ptr<DemoApp>()> makeApp;
  // The audio library's version query.
  std::uint32_t (*audioVersion)() = nullptr;
};

// Runs the demo in the current directory. Exit status: 0 when the run ends
// normally; 1 when the audio library has the wrong version or when nothing
// could be played (the application has no root after the loop).
int runPlayer(const PlayerSetup& setup = {});

}  // namespace kelpa
