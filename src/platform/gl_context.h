#pragma once

// A hidden window with an OpenGL context, for drawing without showing
// anything: the capture tool and the GL tests. Works on SDL's "offscreen"
// video driver (Mesa's software rasteriser) without a display.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelpa::platform {

class HiddenGLContext {
 public:
  // Opens a width x height double-buffered RGBA context with a 16-bit depth
  // buffer and makes it current. On failure valid() is false and error() says why.
  HiddenGLContext(int width, int height);
  ~HiddenGLContext();
  HiddenGLContext(const HiddenGLContext&) = delete;
  HiddenGLContext& operator=(const HiddenGLContext&) = delete;

  bool valid() const { return context_ != nullptr; }
  const std::string& error() const { return error_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Finishes drawing and swaps.
  void swap();

 private:
  int width_;
  int height_;
  void* window_ = nullptr;   // SDL_Window*
  void* context_ = nullptr;  // SDL_GLContext
  std::string error_;
};

}  // namespace kelpa::platform
