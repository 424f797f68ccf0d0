/*
 * Clears the top ten rows of a hidden GL context to red with a scissor, then checks that pixel()
 * and screen() both put that top row first.
 */
#include "support/gl_test.h"

namespace kelpa::test {
namespace {

using HiddenContext = GlTest;

TEST_F(HiddenContext, DrawsAndReadsBackTopRowFirst) {
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, kHeight - 10, kWidth, 10);  // the top ten rows
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  EXPECT_EQ(pixel(0, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(pixel(639, 9), (Rgb{255, 0, 0}));
  EXPECT_EQ(pixel(0, 10), (Rgb{0, 0, 0}));
  std::vector<std::uint8_t> rows = screen();
  EXPECT_EQ(rows[0], 255);
  EXPECT_EQ(rows[static_cast<size_t>(10 * kWidth * 3)], 0);
}

}  // namespace
}  // namespace kelpa::test
