#pragma once

// Renders the demo in the current directory offline: the player's start-up
// (script, effects, textures) on a hidden GL context of any size, then any
// demo time drawn through DemoApp::render into an RGB buffer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/demo_app.h"
#include "platform/gl_context.h"

namespace kelpa::capture {

class FrameSource {
 public:
  // Opens the hidden context; check valid() before start().
  FrameSource(int width, int height);

  bool valid() const { return context_.valid(); }
  const std::string& error() const { return context_.error(); }
  int width() const { return context_.width(); }
  int height() const { return context_.height(); }

  // Runs DemoApp::init: reads "iDemo.dat", initialises the effects and tries
  // to start the music (no device is open here, so none plays).
  void start();
  // The root's window in seconds; only meaningful when hasRoot().
  bool hasRoot() const { return app_.root() != nullptr; }
  float rootStart() const;
  float rootEnd() const;

  // Draws demo time t and reads it back, 3 bytes per pixel, top row first.
  // Returns what DemoApp::render returned: false outside the root's window
  // (the frame is then the cleared screen).
  bool render(float t, std::vector<std::uint8_t>& rgb);

 private:
  platform::HiddenGLContext context_;
  DemoApp app_;
  std::vector<std::uint8_t> rows_;  // bottom row first, as GL reads them
};

}  // namespace kelpa::capture
