// Whole runs of the player on small scripts, headless.
#include <gtest/gtest.h>

#include <chrono>

#include "support/temp_dir.h"

namespace kelpa {
namespace {

// KELPA_BIN_DIR is given at build time and locates the player binary.
const std::string kPlayer = std::string(KELPA_BIN_DIR) + "/kelpa";

TEST(PlayerRun, RootWindowEndsTheRunAndMissingMusicOnlyMutesIt) {
  test::TempDir dir;
  // The root is the instance named iDemo. An unknown effect type and a looping addChild are
  // reported on standard error, while the final line adds nothing there, and the run still ends
  // with status 0.
  dir.write("iDemo.dat",
            "defineEffect main as Effect\nend\n"
            "defineEffect odd as FxRenderKelpa\nend\n"
            "createInstance of main as iDemo at 0 0.5\n"
            "createInstance of main as inner at 0.1 0.2\n"
            "addChild inner to iDemo\n"
            "addChild iDemo to inner\n"
            "bah\n");
  const auto started = std::chrono::steady_clock::now();
  const test::RunResult run = test::runIn(dir, kPlayer);
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(run.status, 0);
  // No music file is present, so the player only reports it on standard output and keeps running.
  EXPECT_EQ(run.out, "file could not be played\nerror, stream is null!\n");
  EXPECT_EQ(run.err,
            "Effect FxRenderKelpa could not be created!\n"
            "addChild iDemo to inner refused, the tree would loop!\n");
  // iDemo is created at 0 0.5, and the run lasts at least 500 ms, so the player keeps playing the
  // root rather than quitting at once.
  EXPECT_GE(took, std::chrono::milliseconds(500));
}

TEST(PlayerRun, NoScriptOrNoRootEndsWithStatus1) {
  test::TempDir dir;
  test::RunResult run = test::runIn(dir, kPlayer);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "file could not be played\nerror, stream is null!\n");
  // Without a root instance, the player prints the failed lookup of iDemo and exits with status 1.
  EXPECT_EQ(run.err, "Could not find value for parameter iDemo\n\n");

  dir.write("iDemo.dat",
            "defineEffect main as Effect\nend\ncreateInstance of main as demo at 0 1\n");
  run = test::runIn(dir, kPlayer);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Could not find value for parameter iDemo\n\n");
}

TEST(PlayerRun, ARootThatStartsLaterEndsOnTheFirstFrame) {
  test::TempDir dir;
  dir.write("iDemo.dat",
            "defineEffect main as Effect\nend\ncreateInstance of main as iDemo at 5 9\n");
  const test::RunResult run = test::runIn(dir, kPlayer);
  // A root whose start lies later ends the run on the first frame with status 0 and nothing on
  // standard error.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace kelpa
