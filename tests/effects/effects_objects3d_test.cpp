/*
 * Runs the five mesh effects through init, update and render, and through the script interpreter
 * and DemoApp. Each test runs in a fresh directory holding five generated JPEG textures. Standard
 * output is the main probe: each mesh object built prints one greeting line, and each texture load
 * prints a "loading texture" line. Counting those lines shows how many meshes and textures an
 * effect makes. Screen reads then check that each effect draws over an existing frame and leaves
 * blending off.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>

#include "effects/objects3d.h"
#include "framework/demo_app.h"
#include "script/interpreter.h"
#include "support/gl_test.h"
#include "support/jpeg_fixture.h"

namespace kelpa {
namespace {

using test::Rgb;

// The line each created mesh object prints; it is only counted, never compared as text.
constexpr const char* kHello = "hej hej, jag \xE4r h\xE4r! ho ho ha ha\n";

// Counts occurrences of what in text, overlapping ones included, because each search restarts one
// character after the last hit.
int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

// Runs in a fresh directory holding the effects' fixed pictures, each a
// different pattern.
class Objects3dTest : public test::GlFileTest {
 protected:
  void SetUp() override {
    test::GlFileTest::SetUp();
    // The old directory is kept so TearDown can return to it. The effects open their textures by
    // bare file name, so the test moves into the fixture directory.
    char* cwd = getcwd(nullptr, 0);
    oldDir_ = cwd;
    free(cwd);
    ASSERT_EQ(chdir(dir().c_str()), 0);
    // Seeds 1 to 5 give each picture its own red ramp and blue level, so two layers using
    // different files show different pixels.
    int seed = 0;
    for (const char* name : {"env.jpg", "kul.jpg", "env3.jpg", "cube.jpg", "cylinder.jpg"}) {
      ++seed;
      ASSERT_TRUE(test::writeJpeg(name, 64, 64, [seed](int x, int y) {
        return test::Rgb8{static_cast<std::uint8_t>(x * 4 * seed), static_cast<std::uint8_t>(y * 4),
                          static_cast<std::uint8_t>(255 - 40 * seed)};
      }));
    }
  }
  void TearDown() override {
    EXPECT_EQ(chdir(oldDir_.c_str()), 0);
    test::GlFileTest::TearDown();
  }

  // init with standard output captured.
  static std::string initQuietly(Effect& effect) {
    testing::internal::CaptureStdout();
    effect.init();
    return testing::internal::GetCapturedStdout();
  }

  // Fills the screen with grey, draws one frame at t and counts changed pixels.
  int drawnPixels(Effect& effect, float t) {
    // A clear to grey 0.25 reads back as 64 in each 8-bit channel, so any pixel that differs was
    // drawn by the effect.
    glClearColor(0.25f, 0.25f, 0.25f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    effect.setTime(t);
    effect.render();
    const auto rgb = screen();
    int changed = 0;
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
      changed += rgb[i] != 64 || rgb[i + 1] != 64 || rgb[i + 2] != 64;
    }
    return changed;
  }

  std::string oldDir_;
};

TEST_F(Objects3dTest, EachMeshSaysHelloOnceAndTexturesLoadInOrder) {
  FxTestObject test;
  FxCylinderTest cylinder;
  FxMuppi muppi;
  FxCubes cubes;
  FxSineCubes sine;
  // FxTestObject builds its mesh without printing the greeting.
  EXPECT_EQ(initQuietly(test), "");
  const std::string c = initQuietly(cylinder);
  EXPECT_EQ(count(c, kHello), 1);
  // env.jpg is loaded before kul.jpg.
  EXPECT_LT(c.find("loading texture env.jpg\n"), c.find("loading texture kul.jpg\n"));
  EXPECT_EQ(count(initQuietly(muppi), kHello), 1);
  // 101 greetings for the cubes, 100 children plus the root; 81 for the sine bars, 80 plus the
  // root.
  EXPECT_EQ(count(initQuietly(cubes), kHello), 101);
  EXPECT_EQ(count(initQuietly(sine), kHello), 81);

  // These sizes match the 16 × 4, 64 × 64 and 32 × 32 tubes of the mesh generator test.
  EXPECT_EQ(test.generator().vertices().size(), 258u);
  EXPECT_EQ(test.generator().triangles().size(), 160u);
  EXPECT_EQ(cylinder.root()->getVertexCount(), 16386);
  EXPECT_EQ(cylinder.root()->getPolygonCount(), 8320);
  EXPECT_EQ(muppi.root()->getVertexCount(), 4098);
  ASSERT_EQ(cubes.root()->getChildCount(), 100u);
  ASSERT_EQ(sine.root()->getChildCount(), 80u);
  // The prisms are welded: column 3's B side uses column 0's A side.
  EXPECT_EQ(cubes.root()->getChild(7)->getPolygons()[12], (Polygon{9, 0, 11}));
  // The sine bars are not welded, so this triangle keeps its own indices (12, 13, 14).
  EXPECT_EQ(sine.root()->getChild(0)->getPolygons()[12], (Polygon{12, 13, 14}));
}

TEST_F(Objects3dTest, LayersAndFlagsFollowEachEffectsSetUp) {
  FxCylinderTest cylinder;
  FxMuppi muppi;
  FxCubes cubes;
  FxSineCubes sine;
  for (Effect* e : std::initializer_list<Effect*>{&cylinder, &muppi, &cubes, &sine}) {
    initQuietly(*e);
  }
  const TextureLayerList& c = *cylinder.root()->getTextureLayers();
  ASSERT_EQ(c.size(), 2u);
  // Layer 0 is decal with texture generation mode 1 and layer 1 is modulate with mode 3, each on
  // its own texture.
  EXPECT_EQ(c[0].envMode, GL_DECAL);
  EXPECT_EQ(c[0].texGen, 1);
  EXPECT_EQ(c[1].envMode, GL_MODULATE);
  EXPECT_EQ(c[1].texGen, 3);
  EXPECT_NE(c[0].texture->getHandle(), c[1].texture->getHandle());
  EXPECT_EQ(c.flags, 0);

  // Muppi's root has flags 1 and draws through its wave as vertex override, and its scene's root
  // is that same object.
  EXPECT_EQ(muppi.root()->getTextureLayers()->flags, 1);
  EXPECT_EQ(muppi.root()->getVertexOverride(), muppi.wave());
  EXPECT_EQ(muppi.scene()->getRoot(), muppi.root());

  // One shared texture; the sine bars alone are additive.
  const Texture* cube = (*cubes.root()->getTextureLayers())[0].texture;
  // Every one of the 100 cube children points at the root's texture rather than loading its own.
  for (unsigned i = 0; i < 100; ++i) {
    const TextureLayerList& l = *cubes.root()->getChild(i)->getTextureLayers();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].texture, cube);
    EXPECT_EQ(l.flags, 0);
  }
  EXPECT_EQ(sine.root()->getTextureLayers()->flags, 0);
  EXPECT_EQ(sine.root()->getChild(79)->getTextureLayers()->flags, 1);
}

TEST_F(Objects3dTest, TransformsOfTheWorkedCases) {
  FxCylinderTest cylinder;
  FxMuppi muppi;
  FxCubes cubes;
  FxSineCubes sine;
  for (Effect* e : std::initializer_list<Effect*>{&cylinder, &muppi, &cubes, &sine}) {
    initQuietly(*e);
  }

  // update(0) gives the start pose; at t = 2 the rotation is (100, 160, 240) and the position has
  // moved by (1.2, 1.0, -1.8).
  cylinder.update(0);
  EXPECT_EQ(cylinder.root()->rotation, Vec3(0, 0, 0));
  EXPECT_EQ(cylinder.root()->position, Vec3(-6, -2.8f, 18));
  cylinder.update(2);
  EXPECT_EQ(cylinder.root()->rotation, Vec3(100, 160, 240));
  // The expected values are summed in double and then rounded to float so they compare exactly.
  EXPECT_EQ(cylinder.root()->position,
            Vec3(static_cast<float>(1.2 - 6), static_cast<float>(1.0 - 2.8),
                 static_cast<float>(18 - 1.8)));

  // Grid point (45, 45) is child 99.
  cubes.update(0);
  // Child 99 is the last of the 100 grid children.
  const OBject& corner = *cubes.root()->getChild(99);
  EXPECT_NEAR(corner.position.x, 34.0509, 1e-3);
  EXPECT_NEAR(corner.position.y, 61.4252, 1e-3);
  EXPECT_NEAR(corner.position.z, -214.0339, 1e-3);
  EXPECT_NEAR(corner.scale.x, 0.57353, 1e-5);
  // The x and z scales are equal.
  EXPECT_EQ(corner.scale.x, corner.scale.z);
  EXPECT_EQ(corner.rotation, Vec3(0, 0, 45));
  EXPECT_EQ(cubes.root()->position, Vec3(0, 0, -1000));

  sine.update(0);
  const OBject& bar = *sine.root()->getChild(0);
  EXPECT_NEAR(bar.position.x, 0, 1e-6);
  EXPECT_NEAR(bar.position.y, 82, 1e-5);
  EXPECT_NEAR(bar.position.z, 0, 1e-6);
  EXPECT_EQ(bar.scale, Vec3(1.3f, 1.3f, 1));
  // Bar 20 is a quarter turn on: on the x axis.
  EXPECT_NEAR(sine.root()->getChild(20)->position.y, 0, 1e-4);

  muppi.update(0);
  EXPECT_EQ(muppi.root()->rotation, Vec3(90, 0, 0));
  muppi.update(1.5f);
  EXPECT_EQ(muppi.root()->rotation, Vec3(90, 0, 45));
  // Back to t = 0 so the wave output is compared at its start.
  muppi.update(0);
  // Column 0, cell 16 starts at z = 0 on the +x axis: it goes onto +y at 6.2.
  const Vec3 source = muppi.root()->getVertices()[64];
  ASSERT_EQ(source, Vec3(0.4f, 0, 0));
  const Vec3 moved = muppi.wave()->outputVertices()[64];
  EXPECT_NEAR(moved.x, 0, 1e-5);
  EXPECT_NEAR(moved.y, 6.2, 1e-5);
  EXPECT_EQ(moved.z, 0);
  // Stretched four times along the axis.
  EXPECT_EQ(muppi.wave()->outputVertices()[0].z, 12.0f);
}

TEST_F(Objects3dTest, EveryEffectDrawsOverTheFrameWithoutClearingIt) {
  FxTestObject test;
  FxCylinderTest cylinder;
  FxMuppi muppi;
  FxCubes cubes;
  FxSineCubes sine;
  // The cylinder starts left of the view and drifts in.
  const std::pair<Effect*, float> shots[] = {
      {&test, 1.0f}, {&cylinder, 8.0f}, {&muppi, 1.0f}, {&cubes, 1.0f}, {&sine, 1.0f}};
  for (auto [e, t] : shots) {
    initQuietly(*e);
    const int changed = drawnPixels(*e, t);
    // More than 2000 changed pixels, but not the whole 640 × 480 screen: the effect drew without
    // clearing the grey frame.
    EXPECT_GT(changed, 2000) << e->typeName();
    EXPECT_LT(changed, 640 * 480) << e->typeName();
    // Blending is off again after each effect renders.
    EXPECT_FALSE(glIsEnabled(GL_BLEND)) << e->typeName();
  }
}

TEST_F(Objects3dTest, ScriptCreatesTheFiveTypesButNotTheirBase) {
  ScriptInterpreter script;
  registerPrototypes(script);
  for (const char* name : {"FxTestObject", "FxCylinderTest", "FxMuppi", "FxCubes", "FxSineCubes"}) {
    const auto made = script.registry().create(name);
    ASSERT_NE(made, nullptr) << name;
    EXPECT_EQ(made->typeName(), name);
    // clone keeps the concrete type.
    EXPECT_EQ(made->clone()->typeName(), name);
  }
  testing::internal::CaptureStderr();
  // FxRenderKelpa is refused; its error text on standard error is captured and dropped.
  EXPECT_EQ(script.registry().create("FxRenderKelpa"), nullptr);
  testing::internal::GetCapturedStderr();
}

TEST_F(Objects3dTest, ScriptOfAllFiveBuildsTheirMeshesOnceAndDrawsEachInItsWindow) {
  {
    // The script is written in its own scope so the file is closed and flushed before the app
    // reads it.
    std::ofstream script("iDemo.dat");
    // A group effect spans 0 to 50, and each child gets one ten-second window within it.
    script << "defineEffect test as FxTestObject\nend\n"
              "defineEffect cylinder as FxCylinderTest\nend\n"
              "defineEffect muppi as FxMuppi\nend\n"
              "defineEffect cubes as FxCubes\nend\n"
              "defineEffect sine as FxSineCubes\nend\n"
              "defineEffect group as Effect\nend\n"
              "createInstance of group as iDemo at 0 50\n"
              "createInstance of test as t at 0 10\n"
              "createInstance of cylinder as c at 10 20\n"
              "createInstance of muppi as m at 20 30\n"
              "createInstance of cubes as k at 30 40\n"
              "createInstance of sine as s at 40 50\n"
              "addChild t to iDemo\naddChild c to iDemo\naddChild m to iDemo\n"
              "addChild k to iDemo\naddChild s to iDemo\n";
  }
  DemoApp app;
  testing::internal::CaptureStdout();
  app.initFromScript("iDemo.dat");
  const std::string out = testing::internal::GetCapturedStdout();
  // Prototypes build no meshes: 1 + 1 + 101 + 81 objects, five textures.
  EXPECT_EQ(count(out, kHello), 184);
  EXPECT_EQ(count(out, "loading texture "), 5);
  EXPECT_EQ(count(out, "bajs"), 0);
  ASSERT_NE(app.root(), nullptr);
  // One time falls in each child's window; 18 is late in the cylinder's 10 to 20 window because it
  // drifts in from the left.
  for (float t : {1.0f, 18.0f, 21.0f, 31.0f, 41.0f}) {
    EXPECT_TRUE(app.render(t));
    const auto rgb = screen();
    int lit = 0;
    // Counts pixels with any non-zero channel.
    for (std::size_t i = 0; i < rgb.size(); i += 3) lit += rgb[i] + rgb[i + 1] + rgb[i + 2] > 0;
    EXPECT_GT(lit, 2000) << t;
  }
}

}  // namespace
}  // namespace kelpa
