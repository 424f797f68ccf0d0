// FxLayers: building the layers with their output, placing and blending them.
#include <cstdio>
#include <cstdlib>

#include "effects/layers.h"
#include "engine/gl_extensions.h"
#include "support/capture.h"
#include "support/gl_test.h"
#include "support/jpeg_fixture.h"

namespace kelpa::test {
namespace {

// The order in which init announces its motions, and also the order in which it compares a layer's
// motion name.
const char* const kMotionOrder[] = {"velmora", "love",     "know",    "bitch", "exploding",
                                    "teenage", "emotions", "parents", "creds", "looking"};

// Builds the lines init prints while looking up a motion. It compares the name with each motion in
// order and stops after the match, so "love" gives two lines and an unknown name gives all ten.
std::string comparisons(const std::string& sought) {
  std::string lines;
  for (const char* name : kMotionOrder) {
    lines += std::string("comparing ") + name + " to " + sought + "\n";
    if (sought == name) break;
  }
  return lines;
}

// JPEG colours come back within a few levels.
::testing::AssertionResult close(Rgb got, Rgb want) {
  // A tolerance of 4 per channel covers the small colour shift that JPEG compression leaves.
  if (std::abs(got.r - want.r) <= 4 && std::abs(got.g - want.g) <= 4 &&
      std::abs(got.b - want.b) <= 4) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got " << got << ", want " << want;
}

class Layers : public GlFileTest {
 protected:
  void SetUp() override {
    GlFileTest::SetUp();
    // The GL extensions are loaded before any test builds layers.
    loadGLExtensions();
  }
  std::string picture(const std::string& name, Rgb8 colour) {
    const std::string file = path(name);
    // A 16 x 16 picture of one colour at quality 100, so the colour read back stays close.
    EXPECT_TRUE(writeJpeg(file, 16, 16, [=](int, int) { return colour; }, {.quality = 100}));
    return file;
  }
  // Left half black, right half white.
  std::string halfMask(const std::string& name) {
    const std::string file = path(name);
    EXPECT_TRUE(writeJpeg(file, 16, 16,
                          [](int x, int) {
                            // Columns 0 to 7 are black and columns 8 to 15 are white.
                            return x < 8 ? Rgb8{0, 0, 0} : Rgb8{255, 255, 255};
                          },
                          {.quality = 100}));
    return file;
  }
  static void initQuietly(Effect& effect) {
    CaptureStdout();
    CaptureStderr();
    effect.init();
    GetCapturedStderr();
    GetCapturedStdout();
  }
  static void layer(Effect& e, int n, const std::string& file, const char* transparency,
                    const char* motion) {
    // Each layer's parameters end in its number, as in "motion2".
    const std::string suffix = std::to_string(n);
    e.setStringParameter("textureFilename" + suffix, file);
    e.setStringParameter("transparency" + suffix, transparency);
    e.setStringParameter("motion" + suffix, motion);
  }
  static void clearTo(float r, float g, float b) {
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  static void renderAt(Effect& effect, float t) {
    effect.setTime(t);
    effect.render();
  }
};

// Standard output of init, in order: the motion list, then per layer the
// motion comparisons, "md2 motion" for layer 2, and the texture loading.
TEST_F(Layers, InitPrintsInOrder) {
  const std::string one = picture("one.jpg", {255, 0, 0});
  const std::string two = picture("two.jpg", {0, 255, 0});
  const std::string mask = halfMask("twoAlpha.jpg");
  FxLayers effect;
  layer(effect, 1, one, "solid", "teenage");
  layer(effect, 2, two, "Additive", "creds");
  // Only layer 2 has an alpha picture, which is why standard error reports textureFilenameAlpha1
  // as missing.
  effect.setStringParameter("textureFilenameAlpha2", mask);
  CaptureStdout();
  CaptureStderr();
  effect.init();
  const std::string err = GetCapturedStderr();
  const std::string out = GetCapturedStdout();

  ASSERT_EQ(effect.layers().size(), 2u);
  const Layer& first = *effect.layers()[0];
  const Layer& second = *effect.layers()[1];
  char md2[64];
  // Formatted with %p, the same way as init's own line, so the pointer text matches.
  std::snprintf(md2, sizeof md2, "md2 motion: %p\n", static_cast<const void*>(second.motion));
  std::string expected;
  for (const char* name : kMotionOrder)
    expected += std::string("added motion called ") + name + "\n";
  expected += comparisons("teenage");
  expected += "loading texture " + one +
              "\nthe handle is: " + std::to_string(first.texture->getHandle()) +
              " \nxsize: 16\nysize: 16\n";
  expected += comparisons("creds") + md2;
  // Layer 2 ends with two size pairs where layer 1 has one, and only layer 2 has an alpha picture
  // set.
  expected += "loading texture " + two +
              "\nthe handle is: " + std::to_string(second.texture->getHandle()) +
              " \nxsize: 16\nysize: 16\nxsize: 16\nysize: 16\n";
  EXPECT_EQ(out, expected);
  // The missing textureFilename3 is what ends the chain after two layers.
  EXPECT_EQ(err,
            "Could not find value for parameter textureFilenameAlpha1\n\n"
            "Could not find value for parameter textureFilename3\n\n");
  EXPECT_EQ(first.mode, Layer::kSolid);
  EXPECT_EQ(second.mode, Layer::kAdditive);
  EXPECT_NE(second.motion, nullptr);
}

TEST_F(Layers, TransparencyWordsAndTheChainOfLayers) {
  const std::string file = picture("p.jpg", {9, 9, 9});
  FxLayers four;
  layer(four, 1, file, "SOLID", "love");
  layer(four, 2, file, "aDDitive", "love");
  layer(four, 3, file, "alpha", "love");
  four.setStringParameter("textureFilename4", file);
  four.setStringParameter("motion4", "love");
  initQuietly(four);
  ASSERT_EQ(four.layers().size(), 4u);
  // Transparency words are matched without regard to case. Both "alpha" and layer 4's missing
  // transparency give kAlphaBlended.
  const int modes[] = {Layer::kSolid, Layer::kAdditive, Layer::kAlphaBlended, Layer::kAlphaBlended};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(four.layers()[i]->mode, modes[i]) << i;

  // A gap ends the chain: layers 1, 2 and 4 give two layers.
  FxLayers gap;
  layer(gap, 1, file, "solid", "love");
  layer(gap, 2, file, "solid", "love");
  // Layer 3 is missing, so layer 4 is never looked at.
  layer(gap, 4, file, "solid", "love");
  initQuietly(gap);
  EXPECT_EQ(gap.layers().size(), 2u);

  // "md2 motion" only with a layer 2.
  FxLayers single;
  layer(single, 1, file, "solid", "love");
  CaptureStdout();
  CaptureStderr();
  single.init();
  GetCapturedStderr();
  EXPECT_EQ(GetCapturedStdout().find("md2 motion"), std::string::npos);
}

// "teenage" at t = 3: centre (0, -0.1), size 1.8 x 0.9, so columns 32..607
// and rows 156..371 of the 640 x 480 screen.
TEST_F(Layers, PlacesEachLayerByItsMotion) {
  FxLayers effect;
  layer(effect, 1, picture("red.jpg", {255, 0, 0}), "solid", "teenage");
  initQuietly(effect);
  clearTo(0, 0, 0);
  renderAt(effect, 3.0f);
  const Rgb red{255, 0, 0}, black{0, 0, 0};
  // The probes sit two or three pixels inside or outside each edge of the rectangle at columns 32
  // to 607 and rows 156 to 371.
  EXPECT_TRUE(close(pixel(320, 264), red));
  EXPECT_TRUE(close(pixel(34, 264), red));
  EXPECT_TRUE(close(pixel(605, 264), red));
  EXPECT_TRUE(close(pixel(29, 264), black));
  EXPECT_TRUE(close(pixel(610, 264), black));
  EXPECT_TRUE(close(pixel(320, 158), red));
  EXPECT_TRUE(close(pixel(320, 369), red));
  EXPECT_TRUE(close(pixel(320, 153), black));
  EXPECT_TRUE(close(pixel(320, 374), black));

  // At t = 0 the picture is 12 units below: nothing on screen.
  clearTo(0, 0, 0);
  renderAt(effect, 0.0f);
  // The bottom row stays black, since the picture is entirely off screen at this time.
  EXPECT_TRUE(close(pixel(320, 479), black));

  // "bitch" covers more than the whole screen.
  FxLayers big;
  layer(big, 1, picture("green.jpg", {0, 255, 0}), "solid", "bitch");
  initQuietly(big);
  renderAt(big, 1.0f);
  for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {0, 479}, {639, 479}}) {
    EXPECT_TRUE(close(pixel(x, y), (Rgb{0, 255, 0}))) << x << "," << y;
  }
}

// Mode 2 uses the alpha picture's black as transparency and is opaque
// without one; an additive layer adds only when blending is already on.
TEST_F(Layers, BlendsByMode) {
  const std::string red = picture("red.jpg", {255, 0, 0});
  const std::string green = picture("green.jpg", {0, 255, 0});
  const std::string mask = halfMask("mask.jpg");

  FxLayers masked;
  layer(masked, 1, red, "alpha", "bitch");
  masked.setStringParameter("textureFilenameAlpha1", mask);
  initQuietly(masked);
  clearTo(0, 0, 1);
  renderAt(masked, 1.0f);
  // "bitch" stretches the picture over the whole screen, so the mask's black left half lets the
  // blue show through at x = 100 and its white right half shows red at x = 540.
  EXPECT_TRUE(close(pixel(100, 240), (Rgb{0, 0, 255})));
  EXPECT_TRUE(close(pixel(540, 240), (Rgb{255, 0, 0})));

  FxLayers opaque;
  // An unrecognised word with no alpha picture draws the layer opaque over the blue.
  layer(opaque, 1, red, "anything", "bitch");
  initQuietly(opaque);
  clearTo(0, 0, 1);
  renderAt(opaque, 1.0f);
  EXPECT_TRUE(close(pixel(100, 240), (Rgb{255, 0, 0})));

  // Green everywhere, then red added over the "teenage" rectangle.
  const struct {
    const char* firstMode;
    Rgb overlap;
  } cases[] = {{"alpha", {255, 255, 0}}, {"solid", {255, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.firstMode);
    FxLayers pair;
    layer(pair, 1, green, c.firstMode, "bitch");
    layer(pair, 2, red, "additive", "teenage");
    initQuietly(pair);
    clearTo(0, 0, 0);
    renderAt(pair, 3.0f);
    EXPECT_TRUE(close(pixel(320, 264), c.overlap));
    // Row 20 lies outside the "teenage" rows 156 to 371, so only the first layer's green is there.
    EXPECT_TRUE(close(pixel(320, 20), (Rgb{0, 255, 0})));
  }
}

// No picture name for layer 1, or a motion nobody knows: that layer draws
// nothing and the others still do.
TEST_F(Layers, LayerWithoutPictureOrMotionDrawsNothing) {
  const std::string green = picture("green.jpg", {0, 255, 0});
  FxLayers effect;
  // Layer 1 has a motion but no picture. Layer 2's "Love" matches no motion, since motion names
  // are compared with case, unlike transparency words.
  effect.setStringParameter("motion1", "bitch");
  layer(effect, 2, green, "solid", "Love");
  layer(effect, 3, green, "solid", "looking");
  CaptureStdout();
  CaptureStderr();
  effect.init();
  const std::string err = GetCapturedStderr();
  const std::string out = GetCapturedStdout();
  EXPECT_EQ(err.find("Could not find value for parameter textureFilename1\n\n"), 0u) << err;
  // "bad textureFilename1" comes right after the motion list and before layer 1's comparisons.
  EXPECT_NE(out.find("added motion called looking\nbad textureFilename1\ncomparing velmora"),
            std::string::npos)
      << out;
  // Layer 2's motion is null, which glibc's %p prints as "(nil)".
  EXPECT_NE(out.find("md2 motion: (nil)\n"), std::string::npos) << out;
  // Layers that lack a picture or a motion are still created, with a null texture or a null
  // motion.
  ASSERT_EQ(effect.layers().size(), 3u);
  EXPECT_EQ(effect.layers()[0]->texture, nullptr);
  EXPECT_EQ(effect.layers()[1]->motion, nullptr);

  // Layer 3, "looking" at t = 2: (1.8 x 0.684) around (0, 0.2), so the
  // screen's corners stay clear and its centre is green.
  clearTo(0, 0, 0);
  renderAt(effect, 2.0f);
  // The layer spans rows from about 110 to 274 and columns 32 to 608. Row 192 is inside it, while
  // (2, 2) and row 470 are outside.
  EXPECT_TRUE(close(pixel(320, 192), (Rgb{0, 255, 0})));
  EXPECT_TRUE(close(pixel(2, 2), (Rgb{0, 0, 0})));
  EXPECT_TRUE(close(pixel(320, 470), (Rgb{0, 0, 0})));
}

}  // namespace
}  // namespace kelpa::test
