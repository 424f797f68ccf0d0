// kelpa-capture --frames writes on a second thread: every frame arrives in
// order, and a file that cannot be written still stops the run with its name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace kelpa {
namespace {

const std::string kCapture = std::string(KELPA_BIN_DIR) + "/kelpa-capture";
const std::string kScript =
    "defineEffect main as Effect\nend\ncreateInstance of main as iDemo at 0 2\nbah\n";

TEST(CaptureFrames, EveryFrameIsWrittenAndAFailedWriteStopsTheRun) {
  test::TempDir dir;
  dir.write("iDemo.dat", kScript);
  const test::RunResult run = test::runIn(dir, kCapture + " --size 16x12 --fps 50 --frames f");
  EXPECT_EQ(run.status, 0) << run.err;
  for (int i = 0; i <= 100; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%05d.png", i);
    EXPECT_GT(std::filesystem::file_size(dir.path() / "f" / name), 0u) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "f" / "00101.png"));

  // A directory where frame 7 should go: the write fails and is reported.
  std::filesystem::create_directories(dir.path() / "g" / "00007.png");
  const test::RunResult failed = test::runIn(dir, kCapture + " --size 16x12 --fps 50 --frames g");
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("00007.png"), std::string::npos) << failed.err;
}

}  // namespace
}  // namespace kelpa
