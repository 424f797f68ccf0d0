// A whole script with pictures, rendered by kelpa-capture: the console output
// of loading, byte for byte, and the still it draws.
#include <gtest/gtest.h>
#include <png.h>

#include <vector>

#include "support/jpeg_fixture.h"
#include "support/temp_dir.h"

namespace kelpa::test {
namespace {

// Path of the capture binary under test; KELPA_BIN_DIR must be defined when the tests are built,
// and runIn starts the binary inside the temporary directory.
const std::string kCapture = std::string(KELPA_BIN_DIR) + "/kelpa-capture";

// A decoded PNG as packed 8-bit RGB rows, three bytes per pixel; width and height stay 0 when
// reading fails.
struct Still {
  int width = 0, height = 0;
  std::vector<png_byte> rgb;
  // Offset is (y * width + x) * 3; for example, (10, 100) on a 640-wide still is (100 * 640 + 10)
  // * 3 = 192030. There is no bounds check, so callers keep x and y inside the still.
  std::array<int, 3> at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// Returns an empty Still if the file cannot be opened or decoded, so the size assertions that
// follow catch a missing or broken output file.
Still readStill(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Still still;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return still;
  // The format is set after begin-read so libpng converts whatever the file holds into three
  // channels. PNG_IMAGE_SIZE is then taken for that format, and a row stride of 0 means rows with
  // no padding.
  image.format = PNG_FORMAT_RGB;
  still.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, still.rgb.data(), 0, nullptr)) return {};
  still.width = static_cast<int>(image.width);
  still.height = static_cast<int>(image.height);
  return still;
}

// A tolerance of 6 per channel absorbs JPEG rounding and texture filtering.
void expectNear(std::array<int, 3> got, std::array<int, 3> want, const char* where) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 6) << where << " channel " << c;
}

// Three effects, each shown from 0 to 10, become children of iDemo in the order bg, bars, lay. The
// expected console text follows that order. Layer 1 names a picture but no alpha picture and no
// second layer, which produces the two stderr lines.
const char* const kScript =
    "defineEffect bg as FxGLDisplayImage\n"
    "textureFilename : bg.jpg\n"
    "end\n"
    "defineEffect bars as FxDesignBars\n"
    "end\n"
    "defineEffect lay as FxLayers\n"
    "textureFilename1 : red.jpg\n"
    "transparency1 : solid\n"
    "motion1 : teenage\n"
    "end\n"
    "defineEffect main as Effect\n"
    "end\n"
    "createInstance of main as iDemo at 0 10\n"
    "createInstance of bg as bg1 at 0 10\n"
    "createInstance of bars as bars1 at 0 10\n"
    "createInstance of lay as lay1 at 0 10\n"
    "addChild bg1 to iDemo\n"
    "addChild bars1 to iDemo\n"
    "addChild lay1 to iDemo\n";

TEST(PictureScript, LoadsInDefinitionOrderAndDrawsTheLayersOverTheImage) {
  TempDir dir;
  dir.write("iDemo.dat", kScript);
  const std::string base = dir.path().string() + "/";
  ASSERT_TRUE(writeJpeg(base + "bg.jpg", 512, 512, [](int, int) { return Rgb8{0, 0, 128}; }));
  // The script never names designBars.jpg. The expected output shows that FxDesignBars loads this
  // file by a fixed name.
  ASSERT_TRUE(writeJpeg(base + "designBars.jpg", 256, 64, [](int, int) {
    return Rgb8{0, 200, 0};
  }));
  ASSERT_TRUE(writeJpeg(base + "red.jpg", 64, 32, [](int, int) { return Rgb8{255, 0, 0}; }));

  const RunResult run = runIn(dir, kCapture + " --still 3 --out s.png");
  ASSERT_EQ(run.status, 0) << run.err;
  // Standard output from loading: the background picture first, then the bars picture, then the
  // layer's motion table.
  std::string expected =
      "xsize: 512\nysize: 512\nloading texture bg.jpg\n"
      "xsize: 256\nysize: 64\nloading texture designBars.jpg\n";
  for (const char* name : {"velmora", "love", "know", "bitch", "exploding", "teenage", "emotions",
                           "parents", "creds", "looking"}) {
    expected += std::string("added motion called ") + name + "\n";
  }
  // The search stops at the first match, so six comparisons end at teenage.
  for (const char* name : {"velmora", "love", "know", "bitch", "exploding", "teenage"}) {
    expected += std::string("comparing ") + name + " to teenage\n";
  }
  // The handle is matched exactly, so any texture created earlier in the run would change this
  // line.
  expected += "loading texture red.jpg\nthe handle is: 3 \nxsize: 64\nysize: 32\n";
  expected += "error, stream is null!\n";
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.err,
            "Could not find value for parameter textureFilenameAlpha1\n\n"
            "Could not find value for parameter textureFilename2\n\n");

  const Still still = readStill(dir.path() / "s.png");
  ASSERT_EQ(still.width, 640);
  ASSERT_EQ(still.height, 480);
  expectNear(still.at(10, 10), {0, 0, 128}, "image");
  // The bar's green adds onto the image's blue instead of replacing it, so both channels show.
  expectNear(still.at(10, 100), {0, 200, 128}, "bar added over the image");
  expectNear(still.at(10, 380), {0, 200, 128}, "lower bar");
  // "teenage" at t = 3: rows 156..371, columns 32..607, solid.
  expectNear(still.at(320, 264), {255, 0, 0}, "layer");
  // Row 376 lies just below the layer's last row, 371, so only the bar and the image show there.
  expectNear(still.at(320, 376), {0, 200, 128}, "lower bar below the layer");
}

// A picture that cannot be opened stops the run: status 1 and the file named.
TEST(PictureScript, MissingPictureStopsWithStatusOne) {
  TempDir dir;
  dir.write("iDemo.dat",
            "defineEffect bg as FxGLDisplayImage\ntextureFilename : gone.jpg\nend\n"
            "createInstance of bg as iDemo at 0 10\n");
  const RunResult run = runIn(dir, kCapture + " --still 1 --out s.png");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "cannot open picture gone.jpg: No such file or directory\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "s.png"));
}

}  // namespace
}  // namespace kelpa::test
