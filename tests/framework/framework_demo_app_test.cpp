/*
 * Runs DemoApp from a script written to a temporary directory and checks what render returns and
 * that it clears the screen. initWith switches the working directory so initFromScript finds
 * iDemo.dat by its relative name, captures both output streams, and restores the directory
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "framework/demo_app.h"
#include "framework/effect_node.h"
#include "support/gl_test.h"

namespace kelpa {
namespace {

class DemoAppTest : public test::GlFileTest {
 protected:
  // Runs init on the script and returns what it printed on standard output.
  std::string initWith(DemoApp& app, const std::string& script) {
    dir_.write("iDemo.dat", script);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    app.initFromScript("iDemo.dat");
    std::filesystem::current_path(previous);
    err_ = testing::internal::GetCapturedStderr();
    return testing::internal::GetCapturedStdout();
  }
  void paintRed() {
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }

  std::string err_;
};

TEST_F(DemoAppTest, RendersWhileTheTimeIsInsideTheRootsWindow) {
  DemoApp app;
  const std::string out = initWith(app,
                                   "defineEffect main as Effect\nend\n"
                                   "createInstance of main as iDemo at 0 0.5\n");
  EXPECT_EQ(out, "error, stream is null!\n");
  ASSERT_EQ(err_, "");
  ASSERT_NE(app.root(), nullptr);
  struct Case {
    float time;
    bool goesOn;
  };
  // The root's window from 0 to 0.5 is closed at both ends; times just outside it, and NaN, end
  // the run.
  for (const Case& c : {Case{0, true}, Case{0.25f, true}, Case{0.5f, true}, Case{0.5001f, false},
                        Case{-0.001f, false}, Case{std::nanf(""), false}}) {
    SCOPED_TRACE(c.time);
    paintRed();
    EXPECT_EQ(app.render(c.time), c.goesOn);
    // paintRed fills the screen first, so black proves render cleared it whether or not the run
    // goes on.
    EXPECT_EQ(pixel(320, 240), (test::Rgb{0, 0, 0}));  // cleared in every case
  }
}

TEST_F(DemoAppTest, WithoutARootTheFirstFrameEndsTheRun) {
  DemoApp app;
  const std::string out = initWith(app, "defineEffect main as FxRenderKelpa\nend\n");
  EXPECT_EQ(out, "error, stream is null!\n");
  EXPECT_EQ(err_,
            "Effect FxRenderKelpa could not be created!\n"
            "Could not find value for parameter iDemo\n\n");
  EXPECT_EQ(app.root(), nullptr);
  paintRed();
  // With no root even time 0 returns false, yet the screen is still cleared.
  EXPECT_FALSE(app.render(0));
  EXPECT_EQ(pixel(0, 0), (test::Rgb{0, 0, 0}));
}

}  // namespace
}  // namespace kelpa
