#pragma once

// Fixtures for tests that draw with real OpenGL on a hidden 640 x 480 context
// and read the pixels back, with or without a directory for their files.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl_context.h"
#include "support/temp_dir.h"

namespace kelpa::test {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

class GlTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  void SetUp() override {
    context_ = std::make_unique<platform::HiddenGLContext>(kWidth, kHeight);
    ASSERT_TRUE(context_->valid()) << context_->error();
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  void TearDown() override { context_.reset(); }

  // Pixel at column x, row y counted from the top of the screen.
  Rgb pixel(int x, int y) const {
    std::array<std::uint8_t, 4> p{};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return {p[0], p[1], p[2]};
  }

  // The whole screen, RGB, top row first.
  std::vector<std::uint8_t> screen() const {
    std::vector<std::uint8_t> rows(static_cast<size_t>(kWidth) * kHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    std::vector<std::uint8_t> flipped(rows.size());
    const size_t stride = static_cast<size_t>(kWidth) * 3;
    for (int y = 0; y < kHeight; ++y) {
      std::copy_n(rows.begin() + static_cast<long>((kHeight - 1 - y) * stride), stride,
                  flipped.begin() + static_cast<long>(y * stride));
    }
    return flipped;
  }

  std::unique_ptr<platform::HiddenGLContext> context_;
};

// GlTest with a fresh directory for the pictures a test writes, removed after
// the test.
class GlFileTest : public GlTest {
 protected:
  const std::filesystem::path& dir() const { return dir_.path(); }
  // The file `name` in the directory.
  std::string path(const std::string& name) const { return (dir_.path() / name).string(); }

  TempDir dir_;
};

}  // namespace kelpa::test
