// The bundled demo as built into build/demo: it plays from start to end
// without a single message on standard error, and no frame between the fades
// is black.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace kelpa {
namespace {

// Mean of all channels of an RGB PNG, 0..255; -1 when it cannot be read.
double meanBrightness(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return -1;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) || rgb.empty()) return -1;
  double sum = 0;
  for (png_byte b : rgb) sum += b;
  return sum / double(rgb.size());
}

TEST(BundledDemo, PlaysToTheEndWithAnEmptyStandardErrorAndNoBlackFrames) {
  const std::string demo = std::string(KELPA_BIN_DIR) + "/../demo";
  ASSERT_TRUE(std::filesystem::exists(demo + "/iDemo.dat"));
  ASSERT_TRUE(std::filesystem::exists(demo + "/teenage.mp3"));
  test::TempDir dir;
  // One frame a second, from 0 to the root's end (inclusive).
  const test::RunResult run =
      test::runIn(dir,
                  std::string(KELPA_BIN_DIR) + "/kelpa-capture -C " + demo +
                      " --fps 1 --size 160x120 --frames " + dir.path().string() + "/f",
                  240);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  int frames = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path() / "f")) {
    (void)e;
    ++frames;
  }
  EXPECT_EQ(frames, 97) << "the demo lasts 96 s";
  // The first two seconds fade in and the last two fade out; everything between
  // shows something.
  for (int i = 2; i <= 93; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%05d.png", i);
    EXPECT_GT(meanBrightness(dir.path() / "f" / name), 20.0) << "dark frame at " << i << " s";
  }
}

}  // namespace
}  // namespace kelpa
