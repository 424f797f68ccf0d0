// The 2D picture effects drawn on a real GL context and read back.
#include <unistd.h>

#include <cmath>

#include "effects/image_effects.h"
#include "effects/layers.h"
#include "support/capture.h"
#include "support/counting_new.h"
#include "support/gl_test.h"
#include "support/jpeg_fixture.h"

namespace kelpa::test {
namespace {

void expectNear(Rgb got, Rgb want, int tolerance, const char* where) {
  EXPECT_NEAR(got.r, want.r, tolerance) << where << " got " << got << " want " << want;
  EXPECT_NEAR(got.g, want.g, tolerance) << where << " got " << got << " want " << want;
  EXPECT_NEAR(got.b, want.b, tolerance) << where << " got " << got << " want " << want;
}

class ImageEffects : public GlFileTest {
 protected:
  // Runs init with its console output captured; returns standard output.
  static std::string initQuietly(Effect& effect) {
    CaptureStdout();
    CaptureStderr();
    effect.init();
    GetCapturedStderr();
    return GetCapturedStdout();
  }
  static void renderAt(Effect& effect, float t) {
    effect.setTime(t);
    effect.render();
  }
  static void clearTo(float r, float g, float b) {
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
};

// Quadrants red, green / blue, white: top row first.
Rgb8 quadrant(int x, int y, int size) {
  const bool right = x >= size / 2, bottom = y >= size / 2;
  if (!bottom) return right ? Rgb8{0, 255, 0} : Rgb8{255, 0, 0};
  return right ? Rgb8{255, 255, 255} : Rgb8{0, 0, 255};
}

TEST_F(ImageEffects, DisplayImageShowsWholePictureOnceTopRowAtTop) {
  const std::string file = path("still.jpg");
  ASSERT_TRUE(writeJpeg(file, 512, 512, [](int x, int y) { return quadrant(x, y, 512); },
                        {.quality = 100}));
  FxGLDisplayImage effect;
  effect.setStringParameter("textureFilename", file);
  EXPECT_EQ(initQuietly(effect), "xsize: 512\nysize: 512\nloading texture " + file + "\n");
  glEnable(GL_CULL_FACE);  // the effect turns culling off itself
  renderAt(effect, 0);
  expectNear(pixel(2, 2), {255, 0, 0}, 8, "top-left");
  expectNear(pixel(160, 120), {255, 0, 0}, 8, "top-left quadrant");
  expectNear(pixel(480, 120), {0, 255, 0}, 8, "top-right quadrant");
  expectNear(pixel(160, 360), {0, 0, 255}, 8, "bottom-left quadrant");
  expectNear(pixel(480, 360), {255, 255, 255}, 8, "bottom-right quadrant");
  expectNear(pixel(637, 477), {255, 255, 255}, 8, "bottom-right");
  // One boundary each way: no tiling.
  expectNear(pixel(315, 120), {255, 0, 0}, 8, "left of the middle");
  expectNear(pixel(325, 120), {0, 255, 0}, 8, "right of the middle");
  EXPECT_EQ(effect.typeName(), "FxGLDisplayImage");
  EXPECT_EQ(effect.clone()->typeName(), "FxGLDisplayImage");
}

// No picture to show: the screen keeps what was drawn before.
TEST_F(ImageEffects, MissingOrBrokenPictureDrawsNothing) {
  const std::string broken = path("broken.jpg");
  ASSERT_TRUE(writeFile(broken, {'j', 'u', 'n', 'k'}));
  FxGLDisplayImage unnamed;
  CaptureStderr();
  CaptureStdout();
  unnamed.init();
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_EQ(GetCapturedStderr(), "Could not find value for parameter textureFilename\n\n");
  FxGLOverlay brokenOverlay;
  brokenOverlay.setStringParameter("textureFilename", broken);
  brokenOverlay.setIntParameter("blending", 2);
  initQuietly(brokenOverlay);
  FxGLRotozoomer brokenRoto;
  brokenRoto.setStringParameter("textureFilename", broken);
  initQuietly(brokenRoto);
  clearTo(0.2f, 0.4f, 0.6f);
  const std::vector<std::uint8_t> before = screen();
  for (Effect* e : std::initializer_list<Effect*>{&unnamed, &brokenOverlay, &brokenRoto}) {
    renderAt(*e, 1);
  }
  EXPECT_EQ(screen(), before);
}

// 2 multiplies what is on screen, 1 adds; any other value keeps the blend
// function last set; blending is off afterwards.
TEST_F(ImageEffects, OverlayMultipliesWithTwoAddsWithOne) {
  const std::string file = path("overlay.jpg");
  ASSERT_TRUE(writeJpeg(file, 512, 512,
                        [](int, int) {
                          return Rgb8{128, 64, 255};
                        },
                        {.quality = 100}));
  FxGLOverlay effect;
  effect.setStringParameter("textureFilename", file);
  initQuietly(effect);
  const Rgb background{100, 200, 40};
  const struct {
    int blending;
    Rgb want;
  } cases[] = {
      {2, {50, 50, 40}},                        // 100 * 128 / 255, 200 * 64 / 255, 40 * 255 / 255
      {1, {228, 255, 255}},                     // 100 + 128, 200 + 64 (clamped), 40 + 255 (clamped)
      {0, {228, 255, 255}},                     // keeps the add set just before
      {2, {50, 50, 40}},    {7, {50, 50, 40}},  // keeps the multiply
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blending);
    clearTo(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f);
    effect.setIntParameter("blending", c.blending);
    renderAt(effect, 0);
    expectNear(pixel(320, 240), c.want, 4, "centre");
    expectNear(pixel(1, 478), c.want, 4, "corner");
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
  }
}

// Without a blending value both lookups report it, every frame, and the last
// blend function stays.
TEST_F(ImageEffects, OverlayWithoutBlendingReportsAndKeepsLastFunction) {
  const std::string file = path("overlay.jpg");
  ASSERT_TRUE(writeJpeg(file, 512, 512,
                        [](int, int) {
                          return Rgb8{128, 64, 255};
                        },
                        {.quality = 100}));
  FxGLOverlay effect;
  effect.setStringParameter("textureFilename", file);
  initQuietly(effect);
  clearTo(100 / 255.0f, 200 / 255.0f, 40 / 255.0f);
  glBlendFunc(GL_DST_COLOR, GL_ZERO);
  CaptureStderr();
  renderAt(effect, 0);
  const std::string message = "Could not find value for parameter blending\n\n";
  EXPECT_EQ(GetCapturedStderr(), message + message);
  expectNear(pixel(320, 240), {50, 50, 40}, 4, "centre");
}

// Red ramps along u and green along v, so a screen pixel names its texture
// coordinate modulo 1.
Rgb8 uvRamp(int x, int y) {
  return {static_cast<std::uint8_t>(x * 2 + 1), static_cast<std::uint8_t>(y * 2 + 1), 0};
}
int rampValue(double coordinate) {
  const double f = coordinate - std::floor(coordinate);
  return static_cast<int>(std::lround(f * 255));
}

TEST_F(ImageEffects, RotozoomerCornersAtTimeZero) {
  const std::string file = path("roto.jpg");
  ASSERT_TRUE(writeJpeg(file, 128, 128, uvRamp, {.quality = 100}));
  FxGLRotozoomer effect;
  effect.setStringParameter("textureFilename", file);
  EXPECT_EQ(initQuietly(effect), "xsize: 128\nysize: 128\nloading texture " + file + "\n");
  renderAt(effect, 0);
  // Radius 1.3, no turn: top-left (-0.28, -0.54), top-right (-0.28, 1.54),
  // bottom-left (1.28, -0.54), bottom-right (1.28, 1.54).
  const struct {
    int x, y;
    double u, v;
    const char* where;
  } corners[] = {
      {0, 0, -0.28, -0.54, "top-left"},
      {639, 0, -0.28, 1.54, "top-right"},
      {0, 479, 1.28, -0.54, "bottom-left"},
      {639, 479, 1.28, 1.54, "bottom-right"},
  };
  for (const auto& c : corners) {
    expectNear(pixel(c.x, c.y), {rampValue(c.u), rampValue(c.v), 0}, 8, c.where);
  }
}

// designBars.jpg: red left half, green right half; its top rows dim.
Rgb8 barsPicture(int x, int y) {
  const std::uint8_t level = y < 32 ? 100 : 255;
  return x < 128 ? Rgb8{level, 0, 0} : Rgb8{0, level, 0};
}

TEST_F(ImageEffects, DesignBarsCoverTwoBandsAndScrollOppositeWays) {
  ASSERT_TRUE(writeJpeg(path("designBars.jpg"), 256, 64, barsPicture, {.quality = 100}));
  char* previous = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir().c_str()), 0);
  FxDesignBars effect;
  const std::string out = initQuietly(effect);
  ASSERT_EQ(chdir(previous), 0);
  std::free(previous);
  EXPECT_EQ(out, "xsize: 256\nysize: 64\nloading texture designBars.jpg\n");

  const Rgb red{255, 0, 0}, green{0, 255, 0}, dimRed{100, 0, 0}, dimGreen{0, 100, 0};
  const Rgb black{0, 0, 0};
  // Upper band rows 84..119 (y 0.65..0.5), lower band rows 360..395; the
  // picture's top rows lie on the outer edges. s = 0.4 t texture widths.
  const struct {
    float t;
    Rgb upperLeft, upperMid, lowerLeft, lowerMid;  // columns 80 and 240
  } frames[] = {
      {0.0f, red, red, red, red},
      {2.5f, red, red, red, red},
      {0.625f, red, green, green, red},  // s = 0.25: upper moved one way, lower the other
  };
  for (const auto& f : frames) {
    SCOPED_TRACE(f.t);
    clearTo(0, 0, 0);
    renderAt(effect, f.t);
    expectNear(pixel(80, 115), f.upperLeft, 10, "upper band, inner edge, column 80");
    expectNear(pixel(240, 115), f.upperMid, 10, "upper band, inner edge, column 240");
    expectNear(pixel(80, 364), f.lowerLeft, 10, "lower band, inner edge, column 80");
    expectNear(pixel(240, 364), f.lowerMid, 10, "lower band, inner edge, column 240");
    const Rgb outerUpper = f.upperLeft == red ? dimRed : dimGreen;
    const Rgb outerLower = f.lowerLeft == red ? dimRed : dimGreen;
    expectNear(pixel(80, 88), outerUpper, 10, "upper band, outer edge");
    expectNear(pixel(80, 391), outerLower, 10, "lower band, outer edge");
    for (int row : {0, 82, 122, 240, 357, 398, 479}) {
      EXPECT_EQ(pixel(80, row), black) << "row " << row;
    }
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
  }
  // Added to what is there.
  clearTo(0, 0, 1);
  renderAt(effect, 0);
  expectNear(pixel(80, 115), {255, 0, 255}, 10, "added over blue");
}

// Drawing a frame makes no heap allocation, for each of the five picture effects.
TEST_F(ImageEffects, FramesAllocateNothing) {
  const std::string picture = path("p.jpg");
  ASSERT_TRUE(writeJpeg(picture, 64, 64, [](int x, int y) { return quadrant(x, y, 64); }));
  ASSERT_TRUE(writeJpeg(path("designBars.jpg"), 256, 64, barsPicture));
  std::vector<std::unique_ptr<Effect>> effects;
  effects.push_back(std::make_unique<FxGLDisplayImage>());
  effects.push_back(std::make_unique<FxGLOverlay>());
  effects.push_back(std::make_unique<FxGLRotozoomer>());
  for (auto& e : effects) e->setStringParameter("textureFilename", picture);
  effects[1]->setIntParameter("blending", 1);
  effects.push_back(std::make_unique<FxDesignBars>());
  auto layers = std::make_unique<FxLayers>();
  for (int n = 1; n <= 4; ++n) {
    const std::string k = std::to_string(n);
    layers->setStringParameter("textureFilename" + k, picture);
    layers->setStringParameter("textureFilenameAlpha" + k, picture);
    layers->setStringParameter("transparency" + k, n == 2 ? "additive" : "alpha");
    layers->setStringParameter("motion" + k, n == 1 ? "velmora" : "looking");
  }
  effects.push_back(std::move(layers));
  char* previous = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir().c_str()), 0);
  for (auto& e : effects) initQuietly(*e);
  ASSERT_EQ(chdir(previous), 0);
  std::free(previous);
  for (auto& e : effects) {
    SCOPED_TRACE(e->typeName());
    // The first pass lets the driver build its drawing code for these frames;
    // the second, frame for frame the same, is counted.
    long counted = -1;
    for (int pass = 0; pass < 2; ++pass) {
      startCountingAllocations();
      for (int frame = 0; frame < 10; ++frame) {
        renderAt(*e, 0.5f + 0.7f * frame);
        glFinish();
      }
      counted = stopCountingAllocations();
    }
    EXPECT_EQ(counted, 0);
  }
}

}  // namespace
}  // namespace kelpa::test
