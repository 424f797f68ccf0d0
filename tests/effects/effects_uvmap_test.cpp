#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "effects/uvmap.h"
#include "engine/gl_extensions.h"
#include "support/counting_new.h"
#include "support/gl_test.h"
#include "support/jpeg_fixture.h"

namespace kelpa {
namespace {

class UVMapTest : public test::GlFileTest {
 protected:
  void SetUp() override {
    GlFileTest::SetUp();
    loadGLExtensions();
  }

  std::string picture(const std::string& name, const test::PixelFunction& fn) {
    const std::string file = path(name);
    EXPECT_TRUE(test::writeJpeg(file, 256, 256, fn));
    return file;
  }

  // An effect initialised with the picture, shown at time t.
  std::unique_ptr<FxGLUVMap> effect(const std::string& path, float t) {
    auto fx = std::make_unique<FxGLUVMap>();
    fx->setStringParameter("textureFilename", path);
    fx->init();
    fx->setTime(t);
    return fx;
  }

  static bool near(const test::Rgb& a, const test::Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
  }
};

// The mesh spans x from -0.984375 to 0.984375: 5 pixel columns stay untouched
// at each side of a 640-wide screen, every other pixel is textured.
TEST_F(UVMapTest, CoversAllButTheEdgeStrips) {
  const std::string path = picture("flat.jpg", [](int, int) { return test::Rgb8{200, 120, 40}; });
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  effect(path, 2.5f)->render();

  const test::Rgb clear{0, 0, 255};
  const test::Rgb flat{200, 120, 40};
  for (int y : {0, 1, 100, 239, 240, 400, 478, 479}) {
    for (int x = 0; x < kWidth; ++x) {
      const bool strip = x < 5 || x >= kWidth - 5;
      const test::Rgb got = pixel(x, y);
      if (strip) {
        ASSERT_EQ(got, clear) << "x " << x << " y " << y;
      } else {
        ASSERT_TRUE(near(got, flat, 3)) << "x " << x << " y " << y << " got " << got;
      }
    }
  }
}

TEST_F(UVMapTest, GridHoldsTheWarpOfEverySampleOfTheFrame) {
  const std::string path = picture("flat.jpg", [](int, int) { return test::Rgb8{9, 9, 9}; });
  auto fx = effect(path, 3.75f);
  ASSERT_EQ(fx->grid().size(), 64u * 49u);
  for (const UVWarp::UV& uv : fx->grid()) {
    ASSERT_EQ(uv.u, 0.0f);
    ASSERT_EQ(uv.v, 0.0f);
  }
  fx->render();
  const UVWarp warp;
  for (int r = 0; r < 49; ++r) {
    for (int x = 0; x < 64; ++x) {
      const UVWarp::UV want = warp.warp(x, -r, 3.75f);
      const UVWarp::UV got = fx->grid()[static_cast<size_t>(64 * r + x)];
      ASSERT_EQ(got.u, want.u) << x << ", " << r;
      ASSERT_EQ(got.v, want.v) << x << ", " << r;
    }
  }
}

// At the middle of a cell (the midpoint of its shared diagonal) the texture
// coordinate is the mean of grid[j + 1] and grid[j + 64]. With a picture whose
// red is its column and green its row, the pixel there tells which samples the
// cell used and where the cell sits on the screen.
TEST_F(UVMapTest, CellsTakeTheirCornersFromTheGrid) {
  const std::string path = picture("ramp.jpg", [](int x, int y) {
    return test::Rgb8{uint8_t(x), uint8_t(y), 128};
  });
  auto fx = effect(path, 0.6f);
  fx->render();
  int checked = 0;
  for (int r : {0, 5, 24, 40, 47}) {
    for (int q : {0, 7, 31, 50, 62}) {
      const int j = 64 * r + q;
      const float u = (fx->grid()[j + 1].u + fx->grid()[j + 64].u) / 2;
      const float v = (fx->grid()[j + 1].v + fx->grid()[j + 64].v) / 2;
      const float fu = u - std::floor(u), fv = v - std::floor(v);
      // Away from the wrap of the picture, where linear filtering blends both ends.
      if (fu < 0.05f || fu > 0.95f || fv < 0.05f || fv > 0.95f) continue;
      const double cx = (q - 32) * 0.03125 + 0.015625 + 0.015625;
      const double cy = (r - 24) / 24.0 + 1.0 / 48.0;
      const int px = static_cast<int>((cx + 1) / 2 * kWidth);
      const int py = kHeight - 1 - static_cast<int>((cy + 1) / 2 * kHeight);
      const test::Rgb got = pixel(px, py);
      EXPECT_NEAR(got.r, fu * 256 - 0.5, 8) << "cell " << r << ", " << q;
      EXPECT_NEAR(got.g, fv * 256 - 0.5, 8) << "cell " << r << ", " << q;
      ++checked;
    }
  }
  EXPECT_GE(checked, 8);
}

// Drawing every cell inside one glBegin/glEnd pair gives the same picture as a
// pair per cell: the same triangles in the same order.
TEST_F(UVMapTest, OnePairForAllCellsDrawsTheSamePixelsAsOnePairPerCell) {
  const std::string path = picture("pattern.jpg", [](int x, int y) {
    return test::Rgb8{uint8_t(x * 7), uint8_t(y * 3 + x), uint8_t((x ^ y) * 5)};
  });
  for (float t : {0.0f, 1.3f, 17.0f}) {
    auto fx = effect(path, t);
    glClear(GL_COLOR_BUFFER_BIT);
    fx->setOnePairPerCell(true);
    fx->render();
    const std::vector<std::uint8_t> reference = screen();
    glClear(GL_COLOR_BUFFER_BIT);
    fx->setOnePairPerCell(false);
    fx->render();
    EXPECT_TRUE(screen() == reference) << "t " << t;
  }
}

// Blending stays as earlier drawing left it; the flat-pass state stays set.
TEST_F(UVMapTest, DrawsWithTheBlendingLeftBeforeAndLeavesItsStateSet) {
  const std::string path = picture("flat.jpg", [](int, int) { return test::Rgb8{100, 50, 0}; });
  auto fx = effect(path, 1.0f);
  glClearColor(0.0f, 0.0f, 100.0f / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glEnable(GL_LIGHTING);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  fx->render();
  EXPECT_TRUE(near(pixel(320, 240), {100, 50, 100}, 3)) << pixel(320, 240);
  EXPECT_EQ(pixel(2, 240), (test::Rgb{0, 0, 100}));

  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  GLint mode = 0, bound = 0, active = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
  EXPECT_EQ(mode, GL_REPLACE);
  EXPECT_EQ(static_cast<GLuint>(bound), fx->texture()->getHandle());
  EXPECT_EQ(active, GL_TEXTURE0_ARB);
  glDisable(GL_BLEND);
}

// Without textureFilename the lookup reports it; render sets the flat-pass
// state and draws nothing.
TEST_F(UVMapTest, MissingPictureIsReportedAndDrawsNothing) {
  FxGLUVMap fx;
  testing::internal::CaptureStderr();
  fx.init();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Could not find value for parameter textureFilename\n\n");
  EXPECT_EQ(fx.texture(), nullptr);
  glEnable(GL_DEPTH_TEST);
  glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  const std::vector<std::uint8_t> before = screen();
  fx.setTime(1.0f);
  fx.render();
  EXPECT_TRUE(screen() == before);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  GLfloat projection[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  // glOrtho(-1, 1, -1, 1, 0, -2): z is scaled by +1 and shifted by -1.
  EXPECT_FLOAT_EQ(projection[0], 1.0f);
  EXPECT_FLOAT_EQ(projection[10], 1.0f);
  EXPECT_FLOAT_EQ(projection[14], -1.0f);
}

TEST_F(UVMapTest, FramesAllocateNothing) {
  const std::string path = picture("flat.jpg", [](int, int) { return test::Rgb8{9, 9, 9}; });
  auto fx = effect(path, 0.0f);
  // The first pass lets the driver build its drawing code for what these
  // frames show; the second pass, frame for frame the same, is counted.
  long counted = -1;
  for (int pass = 0; pass < 2; ++pass) {
    test::startCountingAllocations();
    for (int frame = 1; frame <= 20; ++frame) {
      fx->setTime(frame * 0.02f);
      fx->render();
      glFinish();
    }
    counted = test::stopCountingAllocations();
  }
  EXPECT_EQ(counted, 0);
}

TEST(FxGLUVMap, ClonesToAFreshInstanceWithItsTypeName) {
  FxGLUVMap fx;
  fx.setStringParameter("textureFilename", "a.jpg");
  std::unique_ptr<Effect> copy = fx.clone();
  ASSERT_NE(dynamic_cast<FxGLUVMap*>(copy.get()), nullptr);
  EXPECT_EQ(copy->typeName(), "FxGLUVMap");
  EXPECT_EQ(copy->stringParameters().count(), 0);
}

}  // namespace
}  // namespace kelpa
