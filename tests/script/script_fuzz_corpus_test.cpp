// Runs the fuzzer's regression corpus and a few hostile scripts through the
// same code as the libFuzzer target, in the normal build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "../fuzz/script/script_input.h"

namespace kelpa {
namespace {

// Script messages are captured and thrown away: the run only has to return, not produce any
// particular output.
void runBytes(const std::string& bytes) {
  testing::internal::CaptureStderr();
  fuzz::runScriptBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  testing::internal::GetCapturedStderr();
}

TEST(ScriptFuzzCorpus, EveryInputRunsToItsEnd) {
  int files = 0;
  for (const char* folder : {"corpus", "seeds"}) {
    const std::filesystem::path dir = std::filesystem::path(KELPA_SOURCE_DIR) / "fuzz" / "script" / folder;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      SCOPED_TRACE(entry.path().string());
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      // Reading through rdbuf keeps every byte, NULs and line ends included.
      bytes << in.rdbuf();
      runBytes(bytes.str());
      ++files;
    }
  }
  // At least eleven inputs must have run, so an emptied corpus cannot pass unnoticed.
  EXPECT_GT(files, 10);
}

TEST(ScriptFuzzCorpus, HostileScripts) {
  // 130 instances, each chained under the previous one, then a link closing the chain into a loop
  // and one linking a node to itself.
  std::string deep = "defineEffect e as Effect\nend\n";
  for (int i = 0; i < 130; ++i) {
    deep += "createInstance of e as n" + std::to_string(i) + " at 0 1e30\n";
  }
  for (int i = 1; i < 130; ++i) {
    deep += "addChild n" + std::to_string(i) + " to n" + std::to_string(i - 1) + "\n";
  }
  deep += "addChild n0 to n127\naddChild n5 to n5\n";

  // 64 KiB of random bytes from a fixed seed, so a failure repeats.
  std::string noise(1 << 16, '\0');
  std::mt19937 random(7);
  for (char& c : noise) c = static_cast<char>(random() % 256);

  std::string words;
  const char* pieces[] = {"defineEffect ",
                          "as ",
                          "end",
                          "\n",
                          "createInstance ",
                          "of ",
                          "at ",
                          "addChild ",
                          "to ",
                          ": ",
                          "a ",
                          "b ",
                          "Effect ",
                          "1 ",
                          "%2 ",
                          "\r",
                          " "};
  // 20000 keyword fragments in random order, giving many lines that almost parse.
  for (int i = 0; i < 20000; ++i) words += pieces[random() % std::size(pieces)];

  // Also a 100000-character line, a block holding a 100000-space line, and 5000 empty lines.
  for (const std::string& script :
       {deep, noise, words, std::string(100000, 'x') + "\nbah\n",
        "defineEffect a as Effect\n" + std::string(100000, ' ') + "\n", std::string(5000, '\n')}) {
    runBytes(script);
  }
}

}  // namespace
}  // namespace kelpa
