/*
 * Draws OBject trees through SceneRenderer into a GL framebuffer and checks single pixels. The
 * fixture builds a fresh renderer for each test, which must print nothing. quad makes a 2 x 2
 * square scaled to 6 x 6 units with a chosen winding, solid makes a one-texel texture wrapped in a
 * Texture, and drawAlone clears to black, renders and samples the screen centre. Off-centre
 * positions are turned into pixels with screenX, so a non-black sample means the mesh covered that
 * spot.
 */
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/engine_texture.h"
#include "engine/gl_extensions.h"
#include "engine/mesh.h"
#include "support/gl_test.h"

namespace kelpa {
namespace {

using test::Rgb;

// The scene sits 20 units away with a 45 degree field of view: one unit
// there is 240 / (20 tan 22.5 deg) = 28.97 pixels.
constexpr double kPixelsPerUnit = 240.0 / (20.0 * 0.41421356237309503);

// Truncates toward zero: screenX(5) = 320 + int(144.85) = 464, and screenX(1.5) = 363.
int screenX(double x) { return 320 + static_cast<int>(x * kPixelsPerUnit); }

class SceneRendererTest : public test::GlTest {
 protected:
  void SetUp() override {
    test::GlTest::SetUp();
    testing::internal::CaptureStdout();
    renderer_ = std::make_unique<SceneRenderer>();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }

  // A 2 x 2 square facing the eye; clockwise on screen is the front.
  static std::unique_ptr<OBject> quad(bool clockwise) {
    testing::internal::CaptureStdout();
    auto o = std::make_unique<OBject>(4, 2, 0);
    testing::internal::GetCapturedStdout();
    o->setVertex(0, -1, -1, 0);
    o->setVertex(1, -1, 1, 0);
    o->setVertex(2, 1, 1, 0);
    o->setVertex(3, 1, -1, 0);
    // Seen from the eye, 0 -> 1 -> 2 runs from the bottom left up and then right, which is
    // clockwise.
    if (clockwise) {
      o->setPolygon(0, 0, 1, 2);
      o->setPolygon(1, 0, 2, 3);
    } else {
      o->setPolygon(0, 0, 2, 1);
      o->setPolygon(1, 0, 3, 2);
    }
    o->computeNormals();
    o->scale = Vec3(3, 3, 3);
    return o;
  }

  // A one-texel texture of one colour.
  std::unique_ptr<Texture> solid(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const std::array<std::uint8_t, 4> texel{r, g, b, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel.data());
    auto t = std::make_unique<Texture>(GL_LINEAR, GL_LINEAR, 0);
    t->setHandle(name);
    return t;
  }

  // Clearing to black first means any non-black centre pixel was drawn by the mesh.
  Rgb drawAlone(OBject* root) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Scene scene(root);
    renderer_->render(&scene);
    return pixel(320, 240);
  }

  std::unique_ptr<SceneRenderer> renderer_;
};

TEST_F(SceneRendererTest, FacesAreCulledByTheirWinding) {
  auto front = quad(true);
  auto back = quad(false);
  const Rgb shown = drawAlone(front.get());
  EXPECT_NE(shown, (Rgb{0, 0, 0}));
  // Lit in the mesh colour (135, 80, 150), by ambient light alone: the face
  // normal points away from the light.
  EXPECT_GT(shown.b, shown.g);
  EXPECT_EQ(drawAlone(back.get()), (Rgb{0, 0, 0}));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(SceneRendererTest, AdditiveFlagAddsToTheScreenAndTurnsBlendingOffAfterwards) {
  auto mesh = quad(true);
  const Rgb alone = drawAlone(mesh.get());

  glClearColor(60 / 255.0f, 60 / 255.0f, 60 / 255.0f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  Scene scene(mesh.get());
  renderer_->render(&scene);
  EXPECT_EQ(pixel(320, 240), alone);  // opaque without the flag

  glClear(GL_COLOR_BUFFER_BIT);
  // Setting flags to 1 on the layer list switches on additive drawing: each channel becomes the
  // mesh colour plus the background's 60, capped at 255.
  mesh->getTextureLayers()->flags = 1;
  renderer_->render(&scene);
  const Rgb added = pixel(320, 240);
  EXPECT_NEAR(added.r, std::min(255, alone.r + 60), 1);
  EXPECT_NEAR(added.g, std::min(255, alone.g + 60), 1);
  EXPECT_NEAR(added.b, std::min(255, alone.b + 60), 1);
  // (5,5) lies well outside the quad, which spans about 320 ± 87 pixels, so the background there
  // is untouched.
  EXPECT_EQ(pixel(5, 5), (Rgb{60, 60, 60}));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(SceneRendererTest, ChildrenIgnoreTheirParentsTransform) {
  auto parent = quad(true);
  parent->rotation = Vec3(0, 90, 0);
  parent->position = Vec3(0, 6, 0);
  // If the child took on this 0.1 scale it would shrink to a speck, and the 90 degree turn would
  // leave it edge-on.
  parent->scale = Vec3(0.1f, 0.1f, 0.1f);
  auto child = quad(true);
  child->position = Vec3(5, 0, 0);
  parent->addChild(std::move(child));
  drawAlone(parent.get());
  // Whole, unrotated and unscaled, 5 units right of the centre.
  EXPECT_NE(pixel(screenX(5), 240), (Rgb{0, 0, 0}));
  // The child keeps its own scale of 3, so it spans x = 2 to 8. x = 2.5 at 70 pixels (about 2.4
  // units) down is inside it, while x = 1.5 lies left of its edge.
  EXPECT_NE(pixel(screenX(5 - 2.5), 240 + 70), (Rgb{0, 0, 0}));
  EXPECT_EQ(pixel(screenX(5 - 3.5), 240), (Rgb{0, 0, 0}));
}

TEST_F(SceneRendererTest, ColourBufferIsClearedOnlyWhenAsked) {
  OBject empty(1, 0, 0);
  Scene scene(&empty);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(0, 0, 1, 1);
  renderer_->render(&scene);
  EXPECT_EQ(pixel(100, 100), (Rgb{255, 0, 0}));
  // After setClearColour(1), render clears using the clear colour already set in GL, here blue.
  renderer_->setClearColour(1);
  renderer_->render(&scene);
  EXPECT_EQ(pixel(100, 100), (Rgb{0, 0, 255}));
}

TEST_F(SceneRendererTest, LayersTakeTheFirstTwoUnitsAndLaterOnesShareUnitOne) {
  auto green = solid(0, 255, 0);
  auto red = solid(255, 0, 0);
  auto blue = solid(0, 0, 255);
  auto mesh = quad(true);
  mesh->getTextureLayers()->add({green.get(), GL_DECAL, 1});
  EXPECT_EQ(drawAlone(mesh.get()), (Rgb{0, 255, 0}));

  mesh->getTextureLayers()->add({red.get(), GL_MODULATE, 3});
  // The third layer goes to unit 1 as well, so blue, not red, is what stays bound there.
  mesh->getTextureLayers()->add({blue.get(), GL_MODULATE, 4});
  drawAlone(mesh.get());
  GLint bound = 0;
  activeTexture(GL_TEXTURE1_ARB);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), blue->getHandle());
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));  // unit 1's generation is left on
  GLint mode = 0;
  glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &mode);
  EXPECT_EQ(mode, GL_OBJECT_LINEAR);
  activeTexture(GL_TEXTURE0_ARB);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), green->getHandle());
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
  GLint filter = 0;
  glBindTexture(GL_TEXTURE_2D, red->getHandle());
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_EQ(filter, GL_LINEAR);
}

class ShiftedSource : public VertexSource {
 public:
  // Repeats the mesh's first four vertices cyclically, moved dx along x, giving count outputs.
  ShiftedSource(OBject& o, int count, float dx) {
    for (int i = 0; i < count; ++i) out_.push_back(o.getVertices()[i % 4] + Vec3(dx, 0, 0));
  }
  const Vec3* outputVertices() const override { return out_.data(); }
  int outputCount() const override { return static_cast<int>(out_.size()); }

 private:
  std::vector<Vec3> out_;
};

TEST_F(SceneRendererTest, VertexOverrideReplacesPositionsOnlyWhenItCoversTheMesh) {
  auto mesh = quad(true);
  mesh->scale = Vec3(1, 1, 1);
  ShiftedSource shifted(*mesh, 4, 5);
  mesh->setVertexOverride(&shifted);
  drawAlone(mesh.get());
  EXPECT_NE(pixel(screenX(5), 240), (Rgb{0, 0, 0}));
  EXPECT_EQ(pixel(320, 240), (Rgb{0, 0, 0}));

  // Three outputs for a four-vertex mesh: the override is ignored and the quad is drawn at the
  // centre from its own vertices.
  ShiftedSource tooShort(*mesh, 3, 5);
  mesh->setVertexOverride(&tooShort);
  drawAlone(mesh.get());
  EXPECT_NE(pixel(320, 240), (Rgb{0, 0, 0}));
}

TEST_F(SceneRendererTest, MissingSceneRootOrVerticesDrawNothingAndSaySo) {
  // A null scene warns on standard error, while a scene with no root warns on standard output.
  testing::internal::CaptureStderr();
  renderer_->render(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING: scene is null\n");

  Scene rootless(nullptr);
  testing::internal::CaptureStdout();
  renderer_->render(&rootless);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING: scene's root object is null!\n");

  // A triangle naming vertex 4 of a four-vertex mesh: the mesh is skipped,
  // warned about once, and its child still drawn.
  auto broken = quad(true);
  broken->setPolygon(1, 0, 2, 4);
  auto child = quad(true);
  child->position = Vec3(5, 0, 0);
  broken->addChild(std::move(child));
  testing::internal::CaptureStderr();
  EXPECT_EQ(drawAlone(broken.get()), (Rgb{0, 0, 0}));
  drawAlone(broken.get());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err, "");
  // There is one newline, at the very end: two renders of the broken mesh produce a single warning
  // line.
  EXPECT_EQ(err.find('\n'), err.size() - 1);
  EXPECT_NE(pixel(screenX(5), 240), (Rgb{0, 0, 0}));
}

}  // namespace
}  // namespace kelpa
