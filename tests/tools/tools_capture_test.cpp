// Whole runs of kelpa-capture on scripts of plain effects, headless.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "support/temp_dir.h"

namespace kelpa {
namespace {

const std::string kCapture = std::string(KELPA_BIN_DIR) + "/kelpa-capture";
// The root iDemo spans [0, 0.5] and holds one child spanning [0.1, 0.2]. The tests expect every
// frame of it to be black.
const std::string kScript =
    "defineEffect main as Effect\nend\n"
    "createInstance of main as iDemo at 0 0.5\n"
    "createInstance of main as part at 0.1 0.2\n"
    "addChild part to iDemo\n";

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<png_byte> rgb;
  // Empty pixels count as not black, so a file that failed to read cannot pass.
  bool allBlack() const {
    for (png_byte b : rgb) {
      if (b != 0) return false;
    }
    return !rgb.empty();
  }
};

// Reads an RGB PNG through libpng's simplified interface.
Picture readPng(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture picture;
  // On failure the Picture keeps width and height 0 with no pixels, so size checks and allBlack
  // both fail.
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  image.format = PNG_FORMAT_RGB;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
    picture.rgb.clear();
    return picture;
  }
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  return picture;
}

TEST(Capture, StillFrameOfTheChosenSize) {
  test::TempDir dir;
  dir.write("iDemo.dat", kScript);
  const test::RunResult run = test::runIn(dir, kCapture + " --size 64x48 --still 0.15 --out s.png");
  EXPECT_EQ(run.status, 0) << run.err;
  // The script names no music. The run is expected to print exactly this line on standard output
  // and nothing on standard error.
  EXPECT_EQ(run.out, "error, stream is null!\n");
  EXPECT_EQ(run.err, "");
  const Picture still = readPng(dir.path() / "s.png");
  EXPECT_EQ(still.width, 64);
  EXPECT_EQ(still.height, 48);
  EXPECT_TRUE(still.allBlack());
}

TEST(Capture, FrameSequenceAtARationalRateFromAnotherDirectory) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.path() / "demo");
  dir.write("demo/iDemo.dat", kScript);
  // Frame i at 0.1 + i * 1001/30000: the last one at or before 0.3 is i = 5.
  const test::RunResult run = test::runIn(
      dir, kCapture + " -C demo --size 32x24 --fps 30000/1001 --from 0.1 --to 0.3 --frames out");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  for (int i = 0; i < 6; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%05d.png", i);
    const Picture frame = readPng(dir.path() / "out" / name);
    EXPECT_EQ(frame.width, 32) << name;
    EXPECT_EQ(frame.height, 24) << name;
    EXPECT_TRUE(frame.allBlack()) << name;
  }
  // Frame 6 would fall at about 0.3002, just past --to.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "out" / "00006.png"));
}

TEST(Capture, FramesStopAtTheEndOfTheRootsWindow) {
  test::TempDir dir;
  dir.write("iDemo.dat", kScript);
  // With no --from or --to, frames run from 0 to the end of the root's window.
  const test::RunResult run = test::runIn(dir, kCapture + " --size 8x8 --fps 4 --frames f");
  EXPECT_EQ(run.status, 0) << run.err;
  // 0, 0.25 and 0.5 lie in [0, 0.5].
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "f"),
                          std::filesystem::directory_iterator()),
            3);
}

TEST(Capture, BadArgumentsGiveTheUsageAndStatus2) {
  test::TempDir dir;
  dir.write("iDemo.dat", kScript);
  // Each case must exit with status 2, print the usage and write nothing to standard output. The
  // cases cover missing or conflicting outputs, a zero or one-sided size, a zero denominator, a
  // negative rate, a NaN time, trailing text after a number and a missing directory.
  for (const char* arguments :
       {"", "--still 1", "--out a.png", "--still 1 --out a.png --frames f", "--frames",
        "--size 0x10 --frames f", "--size 640 --frames f", "--fps 1/0 --frames f",
        "--fps -3 --frames f", "--from nan --frames f", "--still 1x --out a.png", "--video",
        "-C nowhere --frames f"}) {
    SCOPED_TRACE(arguments);
    const test::RunResult run = test::runIn(dir, kCapture + " " + arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("usage: kelpa-capture"), std::string::npos);
    EXPECT_EQ(run.out, "");
  }
}

TEST(Capture, NamesAnUnknownOptionAndPrintsHelpOnRequest) {
  test::TempDir dir;
  const test::RunResult unknown = test::runIn(dir, kCapture + " --bogus");
  EXPECT_EQ(unknown.status, 2);
  // rfind(prefix, 0) == 0 checks that the output starts with the prefix.
  EXPECT_EQ(unknown.err.rfind("kelpa-capture: unknown option --bogus\nusage:", 0), 0u);
  const test::RunResult help = test::runIn(dir, kCapture + " --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: kelpa-capture", 0), 0u);
  EXPECT_EQ(help.err, "");
}

TEST(Capture, NoRootCapturesNothing) {
  test::TempDir dir;
  // There is no iDemo.dat here. The arguments are valid, so the status is 1 rather than 2, and no
  // still is written.
  const test::RunResult run = test::runIn(dir, kCapture + " --still 0 --out s.png");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Could not find value for parameter iDemo\n\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "s.png"));
}

}  // namespace
}  // namespace kelpa
