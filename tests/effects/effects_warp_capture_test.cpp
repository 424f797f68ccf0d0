// Whole runs of kelpa-capture on small scripts that use the texture warp and
// the particle swarms.
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "support/jpeg_fixture.h"
#include "support/temp_dir.h"

namespace kelpa {
namespace {

// Same binary path as in the other capture tests; KELPA_BIN_DIR is defined at build time.
const std::string kCapture = std::string(KELPA_BIN_DIR) + "/kelpa-capture";

// Packed 8-bit RGB, three bytes per pixel; at() indexes (y * width + x) * 3 with no bounds check.
struct Picture {
  int width = 0, height = 0;
  std::vector<png_byte> rgb;
  test::Rgb8 at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// Yields an empty Picture (width 0) on an unreadable or undecodable file, so the width assertions
// fail instead of the pixel reads.
Picture readPng(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture picture;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  image.format = PNG_FORMAT_RGB;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return {};
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  return picture;
}

// Exact zero on every channel, so a dim but drawn pixel still counts as lit.
bool black(const test::Rgb8& c) { return c.r == 0 && c.g == 0 && c.b == 0; }

// An ASSERT inside this void helper ends only the helper when it fails; the calling test keeps
// running.
void writePictures(const test::TempDir& dir) {
  // Blue is fixed at 90, so every pixel of the picture stays away from black wherever the warp
  // samples it.
  ASSERT_TRUE(test::writeJpeg((dir.path() / "pic.jpg").string(), 128, 128, [](int x, int y) {
    return test::Rgb8{uint8_t(x * 2), uint8_t(255 - y), 90};
  }));
  ASSERT_TRUE(test::writeJpeg((dir.path() / "spark.jpg").string(), 16, 16, [](int, int) {
    return test::Rgb8{60, 60, 60};
  }));
}

TEST(WarpCapture, UVMapFillsTheScreenButItsEdgeStrips) {
  test::TempDir dir;
  writePictures(dir);
  dir.write("iDemo.dat",
            "defineEffect warp as FxGLUVMap\ntextureFilename : pic.jpg\nend\n"
            "createInstance of warp as iDemo at 0 10\nbah\n");
  const test::RunResult run = test::runIn(dir, kCapture + " --still 2.5 --out s.png");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // rfind with position 0 checks only the prefix, because the handle number that follows is not
  // pinned.
  EXPECT_EQ(run.out.rfind("loading texture pic.jpg\nthe handle is: ", 0), 0u) << run.out;
  const Picture still = readPng(dir.path() / "s.png");
  ASSERT_EQ(still.width, 640);
  ASSERT_EQ(still.height, 480);
  int lit = 0;
  // Rows 0, 4, …, 476 give 120 samples. Columns 0 and 4 fall in the left strip (0 to 4) and
  // columns 635 and 639 in the right strip (635 to 639). Interior columns 5, 9, …, 633 give 158
  // samples, so every sampled interior pixel must be lit.
  for (int y = 0; y < 480; y += 4) {
    for (int x : {0, 4, 635, 639}) EXPECT_TRUE(black(still.at(x, y))) << x << ", " << y;
    for (int x = 5; x < 635; x += 4) lit += black(still.at(x, y)) ? 0 : 1;
  }
  EXPECT_EQ(lit, 120 * 158);
}

// Instance s runs from time 1 to 2, so a still at 1.5 falls inside its window and one at 3 falls
// after it.
TEST(WarpCapture, ParticleSwarmDrawsInItsWindow) {
  test::TempDir dir;
  writePictures(dir);
  dir.write("iDemo.dat",
            "defineEffect swarm as FxRenderParticles\n"
            "textureFilename : spark.jpg\nfunction : ParticleFlum\nmaxParticles : %500\nend\n"
            "defineEffect main as Effect\nend\n"
            "createInstance of main as iDemo at 0 10\n"
            "createInstance of swarm as s at 1 2\n"
            "addChild s to iDemo\nbah\n");
  // Both runs write s.png in the same directory; each run's still is read before the next run
  // overwrites it.
  for (const char* time : {"1.5", "3"}) {
    const test::RunResult run = test::runIn(dir, kCapture + " --still " + time + " --out s.png");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const Picture still = readPng(dir.path() / "s.png");
    ASSERT_EQ(still.width, 640);
    int lit = 0;
    // Stepping by 3 visits one red byte per pixel; the grey spark lights red wherever it draws.
    for (size_t i = 0; i < still.rgb.size(); i += 3) lit += still.rgb[i] != 0 ? 1 : 0;
    if (std::string(time) == "1.5") {
      // More than a quarter of the 640 × 480 pixels, that is more than 76800.
      EXPECT_GT(lit, 640 * 480 / 4) << "inside the window the swarm shows";
    } else {
      EXPECT_EQ(lit, 0) << "outside the window nothing is drawn";
    }
  }
}

// The open cases: each lookup reports its missing name, the run goes on and the
// broken swarms and the warp without a picture draw nothing.
TEST(WarpCapture, BrokenDefinitionsAreReportedAndDrawNothing) {
  // a names a function other than the one b and c use. b lacks maxParticles, c lacks
  // textureFilename, and d lacks textureFilename.
  test::TempDir dir;
  writePictures(dir);
  dir.write("iDemo.dat",
            "defineEffect a as FxRenderParticles\n"
            "textureFilename : spark.jpg\nfunction : ParticleTunel\nmaxParticles : %50\nend\n"
            "defineEffect b as FxRenderParticles\ntextureFilename : spark.jpg\n"
            "function : ParticleTunnel\nend\n"
            "defineEffect c as FxRenderParticles\nfunction : ParticleTunnel\n"
            "maxParticles : %50\nend\n"
            "defineEffect d as FxGLUVMap\nend\n"
            "defineEffect main as Effect\nend\n"
            "createInstance of main as iDemo at 0 10\n"
            "createInstance of a as na at 0 10\ncreateInstance of b as nb at 0 10\n"
            "createInstance of c as nc at 0 10\ncreateInstance of d as nd at 0 10\n"
            "addChild na to iDemo\naddChild nb to iDemo\naddChild nc to iDemo\n"
            "addChild nd to iDemo\nbah\n");
  const test::RunResult run = test::runIn(dir, kCapture + " --still 1 --out s.png");
  ASSERT_EQ(run.status, 0) << run.err;
  // Exactly three reports, in instance order b, c, d; the function name in a adds no stderr line.
  EXPECT_EQ(run.err,
            "Could not find value for parameter maxParticles\n\n"
            "Could not find value for parameter textureFilename\n\n"
            "Could not find value for parameter textureFilename\n\n");
  const Picture still = readPng(dir.path() / "s.png");
  ASSERT_EQ(still.width, 640);
  // Every byte is zero: nothing is drawn over the black clear.
  for (png_byte b : still.rgb) ASSERT_EQ(b, 0);
}

}  // namespace
}  // namespace kelpa
