// The asset generator: the same bytes on every run, pictures at the sizes the
// effects ask for, and music that is long enough and loops without a seam.
#include <gtest/gtest.h>
#include <mpg123.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Picture {
  int width = 0, height = 0, components = 0;
  std::vector<unsigned char> rgb;
  unsigned char blue(int x, int y) const { return rgb[(size_t(y) * width + x) * 3 + 2]; }
};

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf recovery;
};

// Decodes with the library's defaults, as the player does.
bool decode(const fs::path& path, Picture& out) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = [](j_common_ptr c) {
    std::longjmp(reinterpret_cast<JpegError*>(c->err)->recovery, 1);
  };
  if (setjmp(error.recovery)) {
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  out.width = int(info.output_width);
  out.height = int(info.output_height);
  out.components = info.output_components;
  out.rgb.resize(size_t(out.width) * out.height * out.components);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = &out.rgb[size_t(info.output_scanline) * out.width * out.components];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return true;
}

int generate(const fs::path& dir) {
  std::string command = std::string(KELPA_BIN_DIR) + "/kelpa-assets " + dir.string() + " 2>&1";
  return std::system(command.c_str());
}

// Runs the generator into a fresh directory, once for the whole suite.
class AssetGenerator : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    base_ = std::make_unique<kelpa::test::TempDir>();
    status_["first"] = generate(base() / "first");
  }
  static void TearDownTestSuite() { base_.reset(); }
  static const fs::path& base() { return base_->path(); }
  static fs::path dir() { return base() / "first"; }

  static std::unique_ptr<kelpa::test::TempDir> base_;
  static std::map<std::string, int> status_;
};

std::unique_ptr<kelpa::test::TempDir> AssetGenerator::base_;
std::map<std::string, int> AssetGenerator::status_;

TEST_F(AssetGenerator, TwoRunsWriteTheSameFilesByteForByte) {
  ASSERT_EQ(status_["first"], 0);
  ASSERT_EQ(generate(base() / "second"), 0);
  std::set<std::string> first, second;
  for (const auto& e : fs::directory_iterator(base() / "first")) first.insert(e.path().filename());
  for (const auto& e : fs::directory_iterator(base() / "second"))
    second.insert(e.path().filename());
  EXPECT_EQ(first, second);
  EXPECT_GT(first.size(), 30u);
  for (const std::string& name : first) {
    EXPECT_EQ(name.find(".part"), std::string::npos) << "left-over temporary " << name;
    EXPECT_TRUE(readFile(base() / "first" / name) == readFile(base() / "second" / name))
        << name << " differs between runs";
  }
}

TEST_F(AssetGenerator, PicturesDecodeAsRgbAtTheSizesTheEffectsPass) {
  // The image effects upload at fixed sizes; engine textures and sprites are
  // free, but every picture is a power of two on each side.
  const std::map<std::string, std::pair<int, int>> fixed = {
      {"designBars.jpg", {256, 64}}, {"sunset.jpg", {512, 512}}, {"nebula.jpg", {512, 512}},
      {"vignette.jpg", {512, 512}},  {"flare.jpg", {512, 512}},  {"shade.jpg", {512, 512}},
      {"tile.jpg", {128, 128}},
  };
  for (const char* name :
       {"designBars.jpg", "env.jpg", "kul.jpg", "env3.jpg", "cube.jpg", "cylinder.jpg"})
    EXPECT_TRUE(fs::exists(dir() / name)) << name;
  int checked = 0;
  for (const auto& e : fs::directory_iterator(dir())) {
    if (e.path().extension() != ".jpg") continue;
    std::string name = e.path().filename();
    Picture p;
    ASSERT_TRUE(decode(e.path(), p)) << name;
    EXPECT_EQ(p.components, 3) << name;
    EXPECT_EQ(p.width & (p.width - 1), 0) << name << " width " << p.width;
    EXPECT_EQ(p.height & (p.height - 1), 0) << name << " height " << p.height;
    auto it = fixed.find(name);
    if (it != fixed.end()) {
      EXPECT_EQ(p.width, it->second.first) << name;
      EXPECT_EQ(p.height, it->second.second) << name;
    }
    ++checked;
  }
  EXPECT_GT(checked, 30);
}

TEST_F(AssetGenerator, AlphaPicturesMatchTheirPicturesAndCutOutTheLetters) {
  int pairs = 0;
  for (const auto& e : fs::directory_iterator(dir())) {
    std::string name = e.path().filename();
    if (name.size() < 6 || name.substr(name.size() - 6) != "_a.jpg") continue;
    fs::path picture = dir() / (name.substr(0, name.size() - 6) + ".jpg");
    Picture alpha, colour;
    ASSERT_TRUE(decode(e.path(), alpha)) << name;
    ASSERT_TRUE(decode(picture, colour)) << picture;
    EXPECT_EQ(alpha.width, colour.width) << name;
    EXPECT_EQ(alpha.height, colour.height) << name;
    // Blue is the alpha channel: the corner is clear, the letters are solid.
    EXPECT_LT(alpha.blue(0, 0), 8) << name;
    int solid = 0;
    for (int y = 0; y < alpha.height; ++y)
      for (int x = 0; x < alpha.width; ++x) solid += alpha.blue(x, y) > 240;
    if (name != "blank_a.jpg") {
      EXPECT_GT(solid, alpha.width * alpha.height / 50) << name;
    }
    ++pairs;
  }
  EXPECT_GE(pairs, 9);
}

TEST_F(AssetGenerator, MusicIsLongStereoAndLoopsWithoutASeam) {
  mpg123_init();
  int err = 0;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  ASSERT_NE(mh, nullptr);
  mpg123_param(mh, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
  ASSERT_EQ(mpg123_open(mh, (dir() / "teenage.mp3").c_str()), MPG123_OK);
  long rate = 0;
  int channels = 0, encoding = 0;
  ASSERT_EQ(mpg123_getformat(mh, &rate, &channels, &encoding), MPG123_OK);
  EXPECT_EQ(rate, 44100);
  EXPECT_EQ(channels, 2);
  mpg123_format_none(mh);
  mpg123_format(mh, rate, channels, MPG123_ENC_SIGNED_16);
  std::vector<short> pcm;
  std::vector<unsigned char> buffer(65536);
  size_t done = 0;
  while (true) {
    int r = mpg123_read(mh, buffer.data(), buffer.size(), &done);
    const short* s = reinterpret_cast<const short*>(buffer.data());
    pcm.insert(pcm.end(), s, s + done / 2);
    if (r != MPG123_OK && r != MPG123_NEW_FORMAT) break;
  }
  mpg123_close(mh);
  mpg123_delete(mh);
  size_t frames = pcm.size() / 2;
  EXPECT_GE(frames, size_t(90 * 44100));
  // Encoder delay and padding are trimmed: exactly 48 bars of 2 s, so the
  // loop point falls on a bar.
  EXPECT_EQ(frames, size_t(96 * 44100));
  ASSERT_GT(frames, 1000u);
  // The step from the last sample to the first is no bigger than the steps
  // the music itself makes around it.
  double typical = 0;
  for (size_t i = frames - 500; i < frames; ++i)
    typical = std::max(typical, std::abs(double(pcm[2 * i] - pcm[2 * (i - 1)])));
  for (size_t i = 1; i < 500; ++i)
    typical = std::max(typical, std::abs(double(pcm[2 * i] - pcm[2 * (i - 1)])));
  double seam = std::abs(double(pcm[0] - pcm[2 * (frames - 1)]));
  EXPECT_LE(seam, typical) << "jump at the loop point";
  // Not silence: the music has body from start to end.
  double energy = 0;
  for (short s : pcm) energy += double(s) * s;
  EXPECT_GT(std::sqrt(energy / pcm.size()), 1000.0);
}

// Every picture the bundled script names is among the generated files.
TEST_F(AssetGenerator, EveryPictureTheBundledScriptNamesIsGenerated) {
  std::istringstream script(readFile(fs::path(KELPA_SOURCE_DIR) / "demo" / "iDemo.dat"));
  std::string word;
  int named = 0;
  while (script >> word) {
    if (word.size() > 4 && word.substr(word.size() - 4) == ".jpg") {
      EXPECT_TRUE(fs::exists(dir() / word)) << word;
      ++named;
    }
  }
  EXPECT_GT(named, 10);
}

}  // namespace
