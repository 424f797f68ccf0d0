#pragma once

// The player's window on SDL2: video start-up, the GL window and context, the
// event poll, the window title, the buffer swap, the cursor, message boxes and
// the high-resolution clock. The only place the player's window touches SDL.

#include <cstdint>
#include <string>

struct SDL_Window;

namespace kelpa::platform {

using Window = SDL_Window;
using GLContext = void*;

// Starts SDL video and events. False, with the reason, when it cannot start.
// With no display to show on and no driver chosen (SDL_VIDEODRIVER unset) it
// starts the offscreen driver and sets `headless`, so the caller can say so.
bool startVideo(std::string& error, bool& headless);
void stopVideo();
// The last failure SDL reported.
const char* lastError();
// The running video driver ("x11", "wayland", "offscreen", ...), or "".
const char* videoDriver();

// Asks for a double-buffered RGBA context: colourBits split as 8/8/8 for 24
// or more, depthBits of depth, no stencil, no accumulation. False if SDL
// refused an attribute.
bool requestGLFormat(int colourBits, int depthBits);

// Full screen at width x height (the mode change, borderless) or an ordinary
// resizable window whose outer size is width x height. Null on failure.
Window* createWindow(const char* title, int width, int height, bool fullScreen);
// Creates the GL context on the window and makes it current. Null on failure.
GLContext createGLContext(Window* window);
// Releases the context (if any) and the window.
void destroyWindow(Window* window, GLContext context);
// Leaves full screen; the window stays.
void leaveFullScreen(Window* window);
void setCursorVisible(bool visible);

// The size of the window's drawable area in pixels.
void drawableSize(Window* window, int& width, int& height);
void setWindowTitle(Window* window, const char* title);
const char* windowTitle(Window* window);
// Shows the frame. On the offscreen driver it also waits until the frame is
// drawn, since there a swap never waits and frames would queue without bound.
void swapWindow(Window* window);
// Swaps since the process started; for tests.
std::uint64_t swapCount();

// A warning box with the caption and the text, waiting for the user. Where no
// box can be shown (no display, offscreen or dummy driver) the caption and
// text go to standard error instead, so a failure is never silent and a run
// without a display never blocks.
void showMessage(const char* caption, const char* text);

struct Event {
  enum class Type {
    Other,
    Quit,          // the loop ends before the next frame
    Key,           // a key was pressed; `key` is its character code (Escape 27)
    Resized,       // the drawable is now width x height pixels
    WindowClosed,  // the user closed the window
  };
  Type type = Type::Other;
  int key = 0;
  int width = 0;
  int height = 0;
};

// Takes the next pending event; false when none is pending. Never waits.
bool pollEvent(Event& event);
// Queues a quit event.
void postQuit();

// Monotonic high-resolution clock: ticks and ticks per second.
std::int64_t clockTicks();
std::int64_t clockFrequency();

}  // namespace kelpa::platform
