#pragma once

// MP3 files made on the spot with libmp3lame, from PCM the test knows, and
// small helpers for tests that run in a temporary directory.

#include <gtest/gtest.h>
#include <lame/lame.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace kelpa::test {

// Interleaved 16-bit PCM: a tone whose pitch rises, so no two stretches of it
// are alike and a wrong join or offset shows.
inline std::vector<std::int16_t> sweep(int rate, int channels, int frames) {
  std::vector<std::int16_t> pcm(static_cast<size_t>(frames) * channels);
  double phase = 0.0;
  for (int i = 0; i < frames; ++i) {
    const double hz = 300.0 + 1500.0 * i / frames;
    phase += 2.0 * M_PI * hz / rate;
    for (int c = 0; c < channels; ++c) {
      pcm[static_cast<size_t>(i) * channels + c] =
          static_cast<std::int16_t>(12000.0 * std::sin(phase + c * 0.5));
    }
  }
  return pcm;
}

// Encodes PCM to MP3. With `infoTag` the file starts with the LAME info frame
// that records the encoder delay and padding, as every LAME-made file does.
inline std::vector<std::uint8_t> encodeMp3(const std::vector<std::int16_t>& pcm, int rate,
                                           int channels, bool infoTag = true) {
  lame_global_flags* lame = lame_init();
  lame_set_in_samplerate(lame, rate);
  lame_set_out_samplerate(lame, rate);
  lame_set_num_channels(lame, channels);
  lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
  lame_set_brate(lame, 128);
  lame_set_quality(lame, 5);
  lame_set_bWriteVbrTag(lame, infoTag ? 1 : 0);
  EXPECT_GE(lame_init_params(lame), 0);
  const int frames = static_cast<int>(pcm.size()) / channels;
  std::vector<std::uint8_t> out(static_cast<size_t>(frames) * 5 / 4 + 7200 + 16384);
  int written = 0;
  if (channels == 1) {
    std::vector<short> mono(pcm.begin(), pcm.end());
    written = lame_encode_buffer(lame, mono.data(), mono.data(), frames, out.data(),
                                 static_cast<int>(out.size()));
  } else {
    std::vector<short> interleaved(pcm.begin(), pcm.end());
    written = lame_encode_buffer_interleaved(lame, interleaved.data(), frames, out.data(),
                                             static_cast<int>(out.size()));
  }
  EXPECT_GE(written, 0);
  const int flushed =
      lame_encode_flush(lame, out.data() + written, static_cast<int>(out.size()) - written);
  EXPECT_GE(flushed, 0);
  out.resize(static_cast<size_t>(written + flushed));
  if (infoTag) {
    // The first frame was a placeholder for the tag, of the same size.
    std::vector<std::uint8_t> tag(2880);
    const size_t size = lame_get_lametag_frame(lame, tag.data(), tag.size());
    EXPECT_GT(size, 0u);
    std::copy_n(tag.begin(), size, out.begin());
  }
  lame_close(lame);
  return out;
}

inline void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
  writeFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

inline std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Runs the test body with the working directory changed, as the player expects.
class ChangeDir {
 public:
  explicit ChangeDir(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~ChangeDir() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_.c_str(), old_.c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::string old_;
  bool had_ = false;
};

}  // namespace kelpa::test
