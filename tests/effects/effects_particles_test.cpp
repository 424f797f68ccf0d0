/*
 * Renders FxRenderParticles into the test window and checks the pixels and GL state it leaves
 * behind. It covers additive sprite blending, the projection and the 20-unit move into the screen,
 * what happens when a parameter is missing, what init loads, and that frames allocate no heap
 * memory. The fixture loads GL extensions before each test and switches blending off after it.
 * sprite writes a one-grey JPEG to use as the particle picture, and sprite boxes are projected by
 * hand from ParticleTunnel positions.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "effects/particles.h"
#include "engine/gl_extensions.h"
#include "support/counting_new.h"
#include "support/gl_test.h"
#include "support/jpeg_fixture.h"

namespace kelpa {
namespace {

class ParticlesTest : public test::GlFileTest {
 protected:
  void SetUp() override {
    GlFileTest::SetUp();
    // Extension entry points are loaded before any effect uses them.
    loadGLExtensions();
  }
  void TearDown() override {
    // Blending is switched off so it does not carry into the next test.
    glDisable(GL_BLEND);
    GlFileTest::TearDown();
  }

  // Writes a 32 × 32 JPEG of one grey level and returns its path; the grey is in the name, so
  // different levels get different files.
  std::string sprite(std::uint8_t grey) {
    const std::string file = path("sprite" + std::to_string(grey) + ".jpg");
    EXPECT_TRUE(test::writeJpeg(file, 32, 32, [grey](int, int) {
      return test::Rgb8{grey, grey, grey};
    }));
    return file;
  }
};

// Window-space corners of a sprite centred on p, through gluPerspective(45,
// 4/3, 0.1, 100) and the move of 20 into the screen; y counts from the bottom.
struct Box {
  double x0, x1, y0, y1;
};
Box project(const Vec3& p) {
  // f is the focal factor for a 45° field of view, and x is divided by the 4/3 aspect. Depth is 20
  // − z, and each sprite spans ±4 units around its centre.
  const double f = 1.0 / std::tan(22.5 * 3.14159265358979323846 / 180.0);
  const double depth = -(static_cast<double>(p.z) - 20.0);
  // Normalised −1 to +1 maps onto 0 to 640 in x and 0 to 480 in y.
  const auto sx = [&](double x) { return (f / (4.0 / 3.0) * x / depth + 1.0) * 320.0; };
  const auto sy = [&](double y) { return (f * y / depth + 1.0) * 240.0; };
  return {sx(p.x - 4.0), sx(p.x + 4.0), sy(p.y - 4.0), sy(p.y + 4.0)};
}

// Every pixel shows the sprite's grey times the number of sprites covering its
// centre (clamped at 255): the swarm is summed by additive blending.
TEST_F(ParticlesTest, OverlappingSpritesAddUp) {
  constexpr int kGrey = 40;
  constexpr int kCount = 300;
  constexpr float kTime = 0.5f;
  FxRenderParticles fx;
  fx.setStringParameter("textureFilename", sprite(kGrey));
  fx.setStringParameter("function", "ParticleTunnel");
  fx.setIntParameter("maxParticles", kCount);
  fx.init();
  fx.setTime(kTime);
  fx.render();

  std::vector<Box> boxes;
  const ParticleTunnel tunnel;
  for (int i = 0; i < kCount; ++i) boxes.push_back(project(tunnel.position(kTime, i, kCount)));

  int seen[4] = {0, 0, 0, 0};  // pixels checked with 0, 1, 2 and 3 or more sprites
  // Every third pixel in each direction is sampled.
  for (int y = 0; y < kHeight; y += 3) {
    for (int x = 0; x < kWidth; x += 3) {
      // Pixel centre in window space; readback rows count from the top, so y is flipped.
      const double cx = x + 0.5, cy = kHeight - 1 - y + 0.5;
      int k = 0;
      bool onEdge = false;
      for (const Box& b : boxes) {
        // Pixels within one pixel of a sprite's border are left out.
        const bool nearBox = cx > b.x0 - 1 && cx < b.x1 + 1 && cy > b.y0 - 1 && cy < b.y1 + 1;
        const bool wellInside = cx > b.x0 + 1 && cx < b.x1 - 1 && cy > b.y0 + 1 && cy < b.y1 - 1;
        if (nearBox && !wellInside) onEdge = true;
        if (wellInside) ++k;
      }
      if (onEdge) continue;
      // Each covering sprite adds 40, clamped at 255, so 7 sprites already give 255.
      const int want = std::min(255, k * kGrey);
      const test::Rgb got = pixel(x, y);
      // The tolerance grows with the overlap count: 1, plus 2 per sprite.
      ASSERT_NEAR(got.r, want, 2 * k + 1) << "x " << x << " y " << y << " sprites " << k;
      ASSERT_EQ(got.r, got.g);
      ASSERT_EQ(got.r, got.b);
      // The buckets prove that each overlap level from 0 to 3 or more was actually met, not just
      // passed vacuously.
      ++seen[std::min(k, 3)];
    }
  }
  EXPECT_GT(seen[0], 100);
  EXPECT_GT(seen[1], 100);
  EXPECT_GT(seen[2], 20);
  EXPECT_GT(seen[3], 20);
}

// Whatever is missing or empty, render sets the projection, the texture unit,
// additive blending and the move into the screen, and draws no sprite.
TEST_F(ParticlesTest, SwarmsThatDrawNothingStillSetTheirState) {
  struct Case {
    const char* what;
    std::optional<int> maxParticles;
    std::optional<std::string> function;
    bool picture;
    const char* stderrText;
  };
  const Case cases[] = {
      {"zero particles", 0, "ParticleTunnel", true, ""},
      {"negative count", -5, "ParticleFlum", true, ""},
      {"no maxParticles", std::nullopt, "ParticleFlum", true,
       "Could not find value for parameter maxParticles\n\n"},
      {"unknown function", 100, "ParticleTunel", true, ""},
      {"no function", 100, std::nullopt, true, "Could not find value for parameter function\n\n"},
      {"no picture", 100, "ParticleTunnel", false,
       "Could not find value for parameter textureFilename\n\n"},
  };
  // One white sprite file is shared by every case.
  const std::string path = sprite(255);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FxRenderParticles fx;
    if (c.picture) fx.setStringParameter("textureFilename", path);
    if (c.function) fx.setStringParameter("function", *c.function);
    if (c.maxParticles) fx.setIntParameter("maxParticles", *c.maxParticles);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    fx.init();
    // Init output on standard output is discarded; only standard error is compared.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.stderrText);

    // Blending and texturing are turned off and a known colour is cleared first, so render must
    // enable them itself and any drawing would show.
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const std::vector<std::uint8_t> before = screen();
    fx.setTime(0.5f);
    fx.render();
    EXPECT_TRUE(screen() == before);

    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint src = 0, dst = 0, mode = 0, bound = -1, matrixMode = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(dst, GL_ONE);
    EXPECT_EQ(mode, GL_REPLACE);
    EXPECT_EQ(matrixMode, GL_MODELVIEW);
    const Texture* texture = fx.system()->texture();
    // With no picture, the bound texture is 0.
    EXPECT_EQ(static_cast<GLuint>(bound), texture ? texture->getHandle() : 0u);
    EXPECT_EQ(texture != nullptr, c.picture);

    GLfloat projection[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    const double f = 1.0 / std::tan(22.5 * 3.14159265358979323846 / 180.0);
    // Entries of gluPerspective(45, 4/3, 0.1, 100): x scale f/aspect, y scale f, and z term −(far
    // + near)/(far − near).
    EXPECT_NEAR(projection[0], f * 0.75, 1e-5);
    EXPECT_NEAR(projection[5], f, 1e-5);
    EXPECT_NEAR(projection[10], -(100.0 + 0.1) / (100.0 - 0.1), 1e-5);
    // The modelview carries the move of 20 into the screen and no sideways move.
    EXPECT_NEAR(modelview[14], -20.0f, 1e-6);
    EXPECT_EQ(modelview[12], 0.0f);
  }
}

TEST_F(ParticlesTest, InitReadsCountFunctionAndSprite) {
  FxRenderParticles fx;
  fx.setStringParameter("textureFilename", sprite(255));
  fx.setStringParameter("function", "ParticleFlum");
  fx.setIntParameter("maxParticles", 2000);
  testing::internal::CaptureStdout();
  fx.init();
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_NE(fx.system(), nullptr);
  EXPECT_EQ(fx.system()->count(), 2000);
  ASSERT_NE(fx.system()->function(), nullptr);
  EXPECT_EQ(fx.system()->function()->name(), "ParticleFlum");
  ASSERT_NE(fx.system()->texture(), nullptr);
  EXPECT_NE(fx.system()->texture()->getHandle(), 0u);
  // The output starts with the loading line for the sprite file.
  EXPECT_EQ(out.rfind("loading texture " + path("sprite255.jpg") + "\n", 0), 0u) << out;
}

TEST_F(ParticlesTest, FramesAllocateNothing) {
  FxRenderParticles fx;
  fx.setStringParameter("textureFilename", sprite(255));
  fx.setStringParameter("function", "ParticleTunnel");
  fx.setIntParameter("maxParticles", 500);
  testing::internal::CaptureStdout();
  fx.init();
  testing::internal::GetCapturedStdout();
  // The first pass lets the driver build its drawing code for what these
  // frames show; the second pass, frame for frame the same, is counted.
  long counted = -1;
  // The first pass's count is overwritten; only the second pass's count is checked.
  for (int pass = 0; pass < 2; ++pass) {
    test::startCountingAllocations();
    for (int frame = 1; frame <= 20; ++frame) {
      fx.setTime(frame * 0.02f);
      fx.render();
      glFinish();
    }
    counted = test::stopCountingAllocations();
  }
  EXPECT_EQ(counted, 0);
}

TEST(FxRenderParticles, ClonesToAFreshInstanceWithItsTypeName) {
  FxRenderParticles fx;
  fx.setIntParameter("maxParticles", 3);
  std::unique_ptr<Effect> copy = fx.clone();
  ASSERT_NE(dynamic_cast<FxRenderParticles*>(copy.get()), nullptr);
  EXPECT_EQ(copy->typeName(), "FxRenderParticles");
  // The clone starts with no int parameters: the 3 set on the original is not carried over.
  EXPECT_EQ(copy->intParameters().count(), 0);
  copy->render();  // before init: nothing to draw, nothing to crash
}

}  // namespace
}  // namespace kelpa
