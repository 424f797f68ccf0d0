#pragma once

// Drives one run of the demo: opens the window, then renders frames at the
// elapsed time until a quit event arrives or the application says the demo
// is over.

namespace kelpa {

class DemoApp;

class DemoRunner {
 public:
  // The application may be null: every frame then prints "rnd was null!\n".
  explicit DemoRunner(DemoApp* app) : app_(app) {}

  void openWindow(int width, int height, int bits, bool fullScreen);
  // Calls the application's init, takes the time origin, then alternates
  // between handling every pending event and drawing and swapping one frame.
  // Returns on a quit event (before the next frame) or after the swap of the
  // frame whose render returned false. Allocates nothing per frame.
  void run();
  void restoreDisplay();

 private:
  DemoApp* app_;
};

}  // namespace kelpa
