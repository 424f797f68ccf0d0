#pragma once

// The demo window and its OpenGL context: the full-screen mode change, the
// pixel format, the viewport rule, the handling of window events and the
// restoring of the display at exit. Process-wide, like the window itself.

#include <cstdint>

#include "platform/window.h"

namespace kelpa {

// The full-screen request given to createGLWindow; it stays set when the mode
// change fails. While set, the frame loop never changes the title.
extern bool fullScreenRequested;

// Records the request, changes the display mode when full screen is asked for
// ("Couldn't change display settings" and a window otherwise), opens the
// window titled "Kelpa 2" with its GL context current, and sets the viewport.
// Without a display there is no window; the reason goes to standard error.
void createGLWindow(int width, int height, int bits, bool fullScreen);

// Stores the colour and depth bits and asks for that format; the first call
// fixes the format used for the rest of the run.
void setupPixelFormat(int colourBits, int depthBits);

// Viewport over the whole drawable and a pixel-exact 2D projection with the
// origin at the bottom left, into whichever matrix is current. A height of 0
// counts as 1.
void resizeViewport(std::int32_t width, std::int32_t height);

// Handles one window event that is not a quit: size changes, keys (Escape
// quits, every other key is swallowed) and the closing of the window (its GL
// context and the window go, then one quit is posted).
void windowProc(const platform::Event& event);

// Undoes the full-screen mode change and shows the cursor, whenever full
// screen was requested, even if the change had failed.
void restoreDisplay();

// The window frames are swapped on, and the one whose title changes. Null when
// there is none or it was closed.
platform::Window* deviceContext();
platform::Window* windowHandle();

// Releases the window and its context if still open, and SDL video; the last
// step of a run, after restoreDisplay.
void closeGLWindow();

}  // namespace kelpa
