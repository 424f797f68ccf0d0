/*
 * Wraps SDL video, events, windows, GL contexts and the high-resolution clock in small platform
 * functions. startVideo must run before the window calls; it picks the offscreen driver when no
 * driver or display is named. requestGLFormat sets the attributes SDL uses when the window and
 * context are made, so it goes before createWindow. swapWindow and swapCount share one atomic
 * frame counter, and pollEvent turns SDL events into the player's Event.
 */
#include "platform/window.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/keep_loaded.h"

namespace kelpa::platform {

namespace {

// Frames presented since start. Relaxed ordering is used because only the total is ever read.
std::atomic<std::uint64_t> swaps{0};

// A null name, meaning no video driver is running, counts as not headless.
bool isHeadlessDriver(const char* name) {
  return name != nullptr &&
         (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

}  // namespace

bool startVideo(std::string& error, bool& headless) {
  keepDriversLoaded();
  // Closing the window is handled by the player, which posts the one quit.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  const auto unset = [](const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr || *value == '\0';
  };
  // Headless only when none of the three variables holds a value, and an empty value counts as
  // unset. A named SDL_VIDEODRIVER therefore always wins over the offscreen hint.
  headless = unset("SDL_VIDEODRIVER") && unset("DISPLAY") && unset("WAYLAND_DISPLAY");
  if (headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = SDL_GetError();
    return false;
  }
  return true;
}

void stopVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); }

const char* lastError() { return SDL_GetError(); }

const char* videoDriver() {
  const char* name = SDL_GetCurrentVideoDriver();
  return name != nullptr ? name : "";
}

bool requestGLFormat(int colourBits, int depthBits) {
  // Maps the colour depth to bits per channel. 24 or 32 give 8, 15 or 16 give 5, and anything
  // below 15 gives 0, which sets no minimum.
  const int channelBits = colourBits >= 24 ? 8 : colourBits >= 15 ? 5 : 0;
  // Every attribute is set even after one fails. The result is true only if all of them succeeded.
  bool ok = true;
  ok &= SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1) == 0;
  ok &= SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channelBits) == 0;
  ok &= SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channelBits) == 0;
  ok &= SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channelBits) == 0;
  ok &= SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0) == 0;
  ok &= SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits) == 0;
  ok &= SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0) == 0;
  ok &= SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, 0) == 0;
  ok &= SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, 0) == 0;
  ok &= SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, 0) == 0;
  ok &= SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, 0) == 0;
  return ok;
}

Window* createWindow(const char* title, int width, int height, bool fullScreen) {
  // A display without a screen has no modes to change: its full screen is
  // simply a window of the asked size.
  if (isHeadlessDriver(SDL_GetCurrentVideoDriver())) {
    return SDL_CreateWindow(title, 0, 0, width, height,
                            SDL_WINDOW_OPENGL | (fullScreen ? SDL_WINDOW_BORDERLESS : 0));
  }
  const Uint32 flags = fullScreen
                           ? SDL_WINDOW_OPENGL | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_BORDERLESS
                           : SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
  if (!fullScreen) return SDL_CreateWindow(title, 0, 0, width, height, flags);
  // The window is created full screen first; the exact mode is then chosen below. wanted leaves
  // the refresh rate at 0, so any rate matches.
  SDL_Window* window = SDL_CreateWindow(title, 0, 0, width, height, flags);
  if (window == nullptr) return nullptr;
  // The mode change proper: exactly width x height, any refresh rate.
  SDL_DisplayMode wanted{};
  wanted.w = width;
  wanted.h = height;
  SDL_DisplayMode closest{};
  const int display = SDL_GetWindowDisplayIndex(window);
  // Any failure destroys the window and returns null. So does a closest mode of another size, for
  // example 800x600 offered for 640x480. The caller never gets a full-screen window at the wrong
  // resolution.
  if (display < 0 || SDL_GetClosestDisplayMode(display, &wanted, &closest) == nullptr ||
      closest.w != width || closest.h != height ||
      SDL_SetWindowDisplayMode(window, &closest) != 0 ||
      SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
    SDL_DestroyWindow(window);
    return nullptr;
  }
  return window;
}

GLContext createGLContext(Window* window) {
  if (window == nullptr) return nullptr;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  // The new context is made current at once, so GL calls work as soon as this returns.
  if (context != nullptr) SDL_GL_MakeCurrent(window, context);
  return context;
}

void destroyWindow(Window* window, GLContext context) {
  if (context != nullptr) {
    // The context is detached before it is deleted, and deleted before its window is destroyed.
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
  }
  if (window != nullptr) SDL_DestroyWindow(window);
}

void leaveFullScreen(Window* window) {
  if (window != nullptr) SDL_SetWindowFullscreen(window, 0);
}

void setCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void drawableSize(Window* window, int& width, int& height) {
  width = 0;
  height = 0;
  if (window != nullptr) SDL_GL_GetDrawableSize(window, &width, &height);
}

void setWindowTitle(Window* window, const char* title) {
  if (window != nullptr) SDL_SetWindowTitle(window, title);
}

const char* windowTitle(Window* window) {
  return window != nullptr ? SDL_GetWindowTitle(window) : "";
}

void swapWindow(Window* window) {
  if (window == nullptr) return;
  // On the headless drivers, glFinish makes sure the frame's drawing is complete before the swap.
  if (isHeadlessDriver(SDL_GetCurrentVideoDriver())) glFinish();
  SDL_GL_SwapWindow(window);
  swaps.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t swapCount() { return swaps.load(std::memory_order_relaxed); }

void showMessage(const char* caption, const char* text) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) driver = std::getenv("SDL_VIDEODRIVER");
  // A message box is tried only off the headless drivers, and only when video is running or a
  // display variable is set. Otherwise, or if the box fails, the text goes to stderr. stdout is
  // flushed first so the two streams stay in order.
  const bool canShow = !isHeadlessDriver(driver) && (SDL_GetCurrentVideoDriver() != nullptr ||
                                                     std::getenv("DISPLAY") != nullptr ||
                                                     std::getenv("WAYLAND_DISPLAY") != nullptr);
  if (canShow && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, caption, text, nullptr) == 0) {
    return;
  }
  std::fflush(stdout);
  std::fprintf(stderr, "%s %s\n", caption, text);
}

bool pollEvent(Event& event) {
  SDL_Event e;
  if (SDL_PollEvent(&e) == 0) return false;
  // The event is reset so that no field carries over from an earlier event. An unmapped SDL event
  // keeps the default type but still returns true, so callers should poll until false.
  event = Event{};
  switch (e.type) {
    case SDL_QUIT:
      event.type = Event::Type::Quit;
      break;
    case SDL_KEYDOWN:
      event.type = Event::Type::Key;
      event.key = static_cast<int>(e.key.keysym.sym);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        event.type = Event::Type::Resized;
        // The size is the drawable size in pixels, which can differ from the window size.
        drawableSize(SDL_GetWindowFromID(e.window.windowID), event.width, event.height);
      } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        event.type = Event::Type::WindowClosed;
      }
      break;
    default:
      break;
  }
  return true;
}

void postQuit() {
  // Pushed as an SDL event so that pollEvent later delivers it as Event::Type::Quit.
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

// Divide a difference of ticks by clockFrequency() to get seconds.
std::int64_t clockTicks() { return static_cast<std::int64_t>(SDL_GetPerformanceCounter()); }

std::int64_t clockFrequency() { return static_cast<std::int64_t>(SDL_GetPerformanceFrequency()); }

}  // namespace kelpa::platform
