/*
 * Tests the demo window on a real GL context: createGLWindow's title, context and viewport, the
 * recorded full-screen request, how windowProc handles resize, key and close events, and
 * showMessage's fallback to standard error. drainQuits empties the event queue as the frame loop
 * does: it counts quit events and passes every other event to windowProc. TearDown closes the
 * window after each test.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>

#include "app/window.h"
#include "platform/window.h"

namespace kelpa::test {
namespace {

class DemoWindow : public ::testing::Test {
 protected:
  void TearDown() override { closeGLWindow(); }

  // Handles every pending event as the frame loop would; returns the quits.
  static int drainQuits() {
    int quits = 0;
    platform::Event event;
    while (platform::pollEvent(event)) {
      // Quit events are counted here and never passed to windowProc.
      if (event.type == platform::Event::Type::Quit) {
        ++quits;
      } else {
        windowProc(event);
      }
    }
    return quits;
  }

  static std::array<GLint, 4> viewport() {
    std::array<GLint, 4> v{};
    glGetIntegerv(GL_VIEWPORT, v.data());
    return v;
  }
};

TEST_F(DemoWindow, OpensTitledWithItsContextAndViewport) {
  createGLWindow(640, 480, 32, false);
  ASSERT_NE(windowHandle(), nullptr);
  // The device context is the window handle itself.
  EXPECT_EQ(deviceContext(), windowHandle());
  EXPECT_FALSE(fullScreenRequested);
  EXPECT_STREQ(platform::windowTitle(windowHandle()), "Kelpa 2");
  EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 640, 480}));
  EXPECT_EQ(drainQuits(), 0);
}

TEST_F(DemoWindow, FullScreenRequestIsRecorded) {
  createGLWindow(640, 480, 32, true);
  ASSERT_NE(windowHandle(), nullptr);
  EXPECT_TRUE(fullScreenRequested);
  int width = 0;
  int height = 0;
  platform::drawableSize(windowHandle(), width, height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  // Restoring the display leaves the window open.
  restoreDisplay();
  EXPECT_NE(windowHandle(), nullptr) << "restoring the display keeps the window";
}

// One unit per pixel with the origin at the bottom left; a zero height
// counts as one.
TEST_F(DemoWindow, ViewportFollowsTheDrawableSize) {
  createGLWindow(640, 480, 32, false);
  ASSERT_NE(windowHandle(), nullptr);
  struct Case {
    int width, height;
    std::array<GLint, 4> viewport;
    float xScale, yScale;
  };
  // The modelview matrix maps pixels onto -1..1. For 320 wide, x = 320 gives 320 * 2/320 - 1 = 1.
  // A height of 0 becomes a viewport height of 1, which gives a y scale of 2.
  const Case cases[] = {
      {320, 200, {0, 0, 320, 200}, 2.0f / 320, 2.0f / 200},
      {300, 0, {0, 0, 300, 1}, 2.0f / 300, 2.0f},
  };
  for (const Case& c : cases) {
    platform::Event resized;
    resized.type = platform::Event::Type::Resized;
    resized.width = c.width;
    resized.height = c.height;
    windowProc(resized);
    EXPECT_EQ(viewport(), c.viewport) << c.width << "x" << c.height;
    std::array<GLfloat, 16> m{};
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    // OpenGL matrices are column-major: m[0] and m[5] hold the x and y scales, and m[12] and m[13]
    // hold the translation.
    EXPECT_FLOAT_EQ(m[0], c.xScale);
    EXPECT_FLOAT_EQ(m[5], c.yScale);
    EXPECT_FLOAT_EQ(m[12], -1.0f);
    EXPECT_FLOAT_EQ(m[13], -1.0f);
  }
}

TEST_F(DemoWindow, EscapeQuitsOtherKeysAreSwallowed) {
  createGLWindow(640, 480, 32, false);
  // Drains the events from creating the window, so only the keys sent below are counted.
  drainQuits();
  platform::Event key;
  key.type = platform::Event::Type::Key;
  // None of these codes posts a quit. Only 27, Escape, does.
  for (int code : {97, 81, 13, 28, 26}) {
    key.key = code;
    windowProc(key);
  }
  EXPECT_EQ(drainQuits(), 0);
  key.key = 27;
  windowProc(key);
  EXPECT_EQ(drainQuits(), 1);
}

TEST_F(DemoWindow, ClosingTheWindowDestroysItAndPostsOneQuit) {
  createGLWindow(640, 480, 32, false);
  drainQuits();
  platform::Event closed;
  closed.type = platform::Event::Type::WindowClosed;
  // A single close event both destroys the window and posts exactly one quit.
  windowProc(closed);
  EXPECT_EQ(windowHandle(), nullptr);
  EXPECT_EQ(drainQuits(), 1);
  restoreDisplay();  // safe with the window gone
}

TEST_F(DemoWindow, MessagesWithoutABoxGoToStandardError) {
  testing::internal::CaptureStderr();
  // Tests show no message box, so the title and the text go to standard error, separated by a
  // blank and ending in a newline.
  platform::showMessage("Error!", "Couldn't change display settings");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error! Couldn't change display settings\n");
}

}  // namespace
}  // namespace kelpa::test
