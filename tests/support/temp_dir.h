#pragma once

// A fresh directory under the system's temporary directory, removed again when
// the test is done, and a way to run a program inside it.

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace kelpa::test {

class TempDir {
 public:
  // mkdtemp picks a name no other process holds, however the test programs are
  // spread over processes and whatever pids come round again.
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelpa_test_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    path_ = pattern;
  }
  // Only the process that made the directory removes it: a child forked by a
  // death test shares it and must leave it to its parent.
  ~TempDir() {
    if (getpid() != owner_) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

 private:
  std::filesystem::path path_;
  pid_t owner_ = getpid();
};

struct RunResult {
  int status = -1;  // exit status, or -1 when killed
  std::string out;
  std::string err;
};

// Runs the command line inside the directory with headless drivers and a hard
// time limit; standard output and error are kept apart.
inline RunResult runIn(const TempDir& dir, const std::string& command, int seconds = 60) {
  const std::string line = "cd '" + dir.path().string() +
                           "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout -s KILL " +
                           std::to_string(seconds) + " " + command +
                           " > .run_out 2> .run_err < /dev/null";
  const int raw = std::system(line.c_str());
  RunResult result;
  if (raw != -1 && WIFEXITED(raw)) {
    result.status = WEXITSTATUS(raw);
    if (result.status == 137) result.status = -1;  // timeout's kill
  }
  result.out = dir.read(".run_out");
  result.err = dir.read(".run_err");
  return result;
}

}  // namespace kelpa::test
