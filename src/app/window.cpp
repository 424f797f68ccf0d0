/*
 * Keeps the window, its GL context and the requested formats as file-level state for one run.
 * createGLWindow starts video once, fixes the pixel format, tries a full-screen window and falls
 * back to a windowed one, then creates the context and sets the viewport. windowProc reacts to
 * events after that. closeGLWindow tears everything down and resets the format state, so a later
 * run starts from the defaults.
 */
#include "app/window.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <string>

namespace kelpa {

bool fullScreenRequested = false;

namespace {

constexpr const char* kTitle = "Kelpa 2";

struct PixelFormat {
  int colourBits;
  int depthBits;
};

// Defaults that createGLWindow passes to setupPixelFormat; createGLWindow ignores its own bits
// argument.
int colourBits = 32;
int depthBits = 16;
bool formatFilled = false;
PixelFormat pixelFormat{};  // filled on the first setupPixelFormat

bool videoStarted = false;
platform::Window* window = nullptr;
platform::GLContext glContext = nullptr;

}  // namespace

void setupPixelFormat(int colour, int depth) {
  colourBits = colour;
  depthBits = depth;
  // Only the first call after a close fills the stored format; later calls change colourBits and
  // depthBits but request the stored format again.
  if (!formatFilled) {
    pixelFormat = {colourBits, depthBits};
    formatFilled = true;
  }
  if (!platform::requestGLFormat(pixelFormat.colourBits, pixelFormat.depthBits)) {
    platform::showMessage("Error!", "Failed to choose pixel format");
  }
}

void createGLWindow(int width, int height, int, bool fullScreen) {
  fullScreenRequested = fullScreen;
  if (window != nullptr) return;  // one window per run
  std::string error;
  if (!videoStarted) {
    bool headless = false;
    if (!platform::startVideo(error, headless)) {
      std::fflush(stdout);
      std::fprintf(stderr, "Kelpa cannot open a window: %s\n", error.c_str());
      return;
    }
    if (headless) {
      std::fflush(stdout);
      std::fprintf(stderr, "Kelpa found no display: the demo runs without showing a picture\n");
    }
    videoStarted = true;
  }
  // The context's format is asked for before the window exists, as SDL needs.
  setupPixelFormat(colourBits, depthBits);
  bool modeChanged = false;
  // A failed full-screen window is reported, then control falls through to the windowed attempt
  // below.
  if (fullScreen) {
    window = platform::createWindow(kTitle, width, height, true);
    if (window == nullptr) {
      platform::showMessage("Error!", "Couldn't change display settings");
    } else {
      modeChanged = true;
      platform::setCursorVisible(false);
    }
  }
  if (!modeChanged) window = platform::createWindow(kTitle, width, height, false);
  if (window == nullptr) {
    std::fflush(stdout);
    std::fprintf(stderr, "Kelpa cannot open a window: %s\n", platform::lastError());
    return;
  }
  glContext = platform::createGLContext(window);
  if (glContext == nullptr) platform::showMessage("Error!", "Failed to set pixel format");
  // The size the window was given, as the first size change would report it.
  int drawableWidth = 0;
  int drawableHeight = 0;
  platform::drawableSize(window, drawableWidth, drawableHeight);
  resizeViewport(drawableWidth, drawableHeight);
}

void resizeViewport(std::int32_t width, std::int32_t height) {
  // Guards against a zero-height size change; the projection's top edge then sits at 1.
  if (height == 0) height = 1;
  glViewport(0, 0, width, height);
  glLoadIdentity();
  gluOrtho2D(0, width, 0, height);
}

void windowProc(const platform::Event& event) {
  using Type = platform::Event::Type;
  switch (event.type) {
    case Type::Resized:
      if (glContext != nullptr) resizeViewport(event.width, event.height);
      break;
    case Type::Key: {
      int code = event.key;
      // Lower-case letters are shifted to upper case before the compare; 27, the Escape code, is
      // unaffected by the shift.
      if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
      if (code == 27) platform::postQuit();
      break;
    }
    case Type::WindowClosed:
      // After this, deviceContext and windowHandle return null, so the frame loop swaps on a null
      // window until the posted quit arrives.
      platform::destroyWindow(window, glContext);
      window = nullptr;
      glContext = nullptr;
      platform::postQuit();
      break;
    case Type::Quit:
    case Type::Other:
      break;
  }
}

void restoreDisplay() {
  if (!fullScreenRequested) return;
  platform::leaveFullScreen(window);
  platform::setCursorVisible(true);
}

platform::Window* deviceContext() { return window; }
platform::Window* windowHandle() { return window; }

void closeGLWindow() {
  platform::destroyWindow(window, glContext);
  window = nullptr;
  glContext = nullptr;
  // Reset so that the next createGLWindow starts video again and refills the pixel format from the
  // 32/16 defaults.
  if (videoStarted) platform::stopVideo();
  videoStarted = false;
  formatFilled = false;
  colourBits = 32;
  depthBits = 16;
}

}  // namespace kelpa
