/*
 * Runs the frame loop. Time is measured in clock ticks from an origin taken after the
 * application's init. Each iteration drains pending events through windowProc, renders one frame
 * at the elapsed seconds and swaps it. In windowed mode the title is updated with the frame rate
 * averaged since its last update.
 */
#include "app/demo_runner.h"

#include <cstdint>
#include <cstdio>

#include "app/window.h"
#include "framework/demo_app.h"
#include "platform/window.h"

namespace kelpa {

void DemoRunner::openWindow(int width, int height, int bits, bool fullScreen) {
  createGLWindow(width, height, bits, fullScreen);
}

void DemoRunner::run() {
  const std::int64_t frequency = platform::clockFrequency();
  if (app_ != nullptr) app_->init();
  // Loading and the music's start-up are not demo time.
  const std::int64_t origin = platform::clockTicks();
  std::int64_t periodStart = origin;
  std::int32_t frameCount = 0;
  bool done = false;
  for (;;) {
    platform::Event event;
    while (platform::pollEvent(event)) {
      if (event.type == platform::Event::Type::Quit) return;
      windowProc(event);
    }
    const std::int64_t now = platform::clockTicks();
    // Ticks since the origin are divided by ticks per second; e.g. 3,000,000 ticks at a frequency
    // of 1,000,000 gives 3.0 s. The subtraction stays in 64-bit integers before the conversion to
    // double.
    const float time =
        static_cast<float>(static_cast<double>(now - origin) / static_cast<double>(frequency));
    if (app_ == nullptr) {
      std::printf("rnd was null!\n");
    } else if (!app_->render(time)) {
      done = true;
    }
    platform::swapWindow(deviceContext());
    ++frameCount;
    // The title is refreshed once more than eight frames have been counted since the last refresh,
    // so each rate is an average over at least nine frames.
    if (!fullScreenRequested && frameCount > 8) {
      const double seconds =
          static_cast<double>(now - periodStart) / static_cast<double>(frequency);
      const double rate = static_cast<double>(frameCount) / seconds;
      // At most 31 characters; a longer text is cut.
      char title[32];
      std::snprintf(title, sizeof title, "FPS: %0.3f  Time: %0.3f", rate,
                    static_cast<double>(time));
      platform::setWindowTitle(windowHandle(), title);
      periodStart = platform::clockTicks();
      frameCount = 0;
    }
    // Checked only after the swap, so the frame whose render returned false is still shown.
    if (done) return;
  }
}

void DemoRunner::restoreDisplay() { kelpa::restoreDisplay(); }

}  // namespace kelpa
