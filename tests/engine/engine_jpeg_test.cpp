// The JPEG reader and the image loader list, without GL.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "engine/texture.h"
#include "support/capture.h"
#include "support/jpeg_fixture.h"
#include "support/temp_dir.h"

namespace kelpa::test {
namespace {

// Four flat quadrants: red, green / blue, white.
Rgb8 quadrants(int x, int y, int w, int h) {
  const bool right = x >= w / 2, bottom = y >= h / 2;
  if (!bottom) return right ? Rgb8{0, 255, 0} : Rgb8{255, 0, 0};
  return right ? Rgb8{255, 255, 255} : Rgb8{0, 0, 255};
}

struct Channels {
  int r, g, b, a;
};
Channels channels(std::uint32_t word) {
  return {static_cast<int>((word >> 16) & 0xFF), static_cast<int>((word >> 8) & 0xFF),
          static_cast<int>(word & 0xFF), static_cast<int>(word >> 24)};
}

class JpegReader : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir_.path() / name).string(); }
  TempDir dir_;
};

struct Variant {
  const char* label;
  JpegOptions options;
  bool grey;
};

// Every kind of JPEG a demo maker may hand in decodes to the same picture, in
// RGB, with the top row first.
TEST_F(JpegReader, DecodesEveryVariantToRgbTopRowFirst) {
  const Variant variants[] = {
      {"baseline", {.quality = 95}, false},
      {"progressive", {.quality = 95, .progressive = true}, false},
      {"restart", {.quality = 95, .restartInterval = 1}, false},
      {"subsampled", {.quality = 95, .fullChroma = false}, false},
      {"grey", {.quality = 95, .color = JpegColor::Grey}, true},
      {"cmyk", {.quality = 95, .color = JpegColor::Cmyk}, false},
  };
  const int w = 64, h = 48;
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.label);
    const std::string file = path(std::string(v.label) + ".jpg");
    ASSERT_TRUE(writeJpeg(
        file, w, h, [&](int x, int y) { return quadrants(x, y, w, h); }, v.options));
    CaptureStdout();
    std::unique_ptr<Image> image = ImageLoaderList().load(file);
    EXPECT_EQ(GetCapturedStdout(), "xsize: 64\nysize: 48\n");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, w);
    EXPECT_EQ(image->height, h);
    ASSERT_EQ(image->pixels.size(), static_cast<std::size_t>(w * h));
    const int probes[][2] = {{8, 8}, {56, 8}, {8, 40}, {56, 40}};
    for (const auto& p : probes) {
      const Rgb8 want = quadrants(p[0], p[1], w, h);
      const Channels got = channels(image->pixels[static_cast<std::size_t>(p[1] * w + p[0])]);
      const int wr = v.grey ? (want.r + want.g + want.b + 1) / 3 : want.r;
      const int wg = v.grey ? wr : want.g;
      const int wb = v.grey ? wr : want.b;
      EXPECT_NEAR(got.r, wr, 6) << p[0] << "," << p[1];
      EXPECT_NEAR(got.g, wg, 6) << p[0] << "," << p[1];
      EXPECT_NEAR(got.b, wb, 6) << p[0] << "," << p[1];
      EXPECT_EQ(got.a, 255);
    }
  }
}

// The extension is everything after the first '.'; a name the JPEG reader does
// not claim prints "h\xE4r d\xE5?\n" and is still read by it.
TEST_F(JpegReader, ChoosesReaderByTextAfterFirstDot) {
  ASSERT_EQ(std::system(("mkdir -p " + path("old.dir")).c_str()), 0);
  const struct {
    const char* name;
    bool fallback;
  } cases[] = {
      {"designBars.jpg", false}, {"pic.jpeg", true}, {"old.dir/pic.jpg", true},
      {"noextension", true},     {"a.b.jpg", true},  {"upper.JPG", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A relative name, as scripts give them: the dot rule sees only the name.
    ASSERT_TRUE(writeJpeg(path(c.name), 8, 8, [](int, int) { return Rgb8{9, 9, 9}; }));
    char* previous = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    CaptureStdout();
    std::unique_ptr<Image> image = ImageLoaderList().load(c.name);
    const std::string out = GetCapturedStdout();
    ASSERT_EQ(chdir(previous), 0);
    std::free(previous);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(out, std::string(c.fallback ? "h\xE4r d\xE5?\n" : "") + "xsize: 8\nysize: 8\n");
  }
}

// Data libjpeg rejects gives no image, libjpeg's own message on standard
// error, and a second try through the fallback.
TEST_F(JpegReader, RejectedDataGivesNoImage) {
  const std::string file = path("garbage.jpg");
  ASSERT_TRUE(writeFile(file, {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'}));
  CaptureStdout();
  CaptureStderr();
  std::unique_ptr<Image> image = ImageLoaderList().load(file);
  const std::string err = GetCapturedStderr();
  EXPECT_EQ(GetCapturedStdout(), "h\xE4r d\xE5?\n");
  EXPECT_EQ(image, nullptr);
  EXPECT_NE(err.find("Not a JPEG file"), std::string::npos) << err;
}

// A cut-off file still gives a whole picture of its declared size (libjpeg
// fills the rest and warns); an empty one gives none.
TEST_F(JpegReader, TruncatedFileNeverReadsPastItsData) {
  std::vector<std::uint8_t> bytes = encodeJpeg(64, 64, [](int x, int y) {
    return Rgb8{uint8_t(x * 4), uint8_t(y * 4), 7};
  });
  bytes.resize(bytes.size() / 2);
  ASSERT_TRUE(writeFile(path("half.jpg"), bytes));
  ASSERT_TRUE(writeFile(path("empty.jpg"), {}));
  CaptureStdout();
  CaptureStderr();
  std::unique_ptr<Image> half = ImageLoaderList().load(path("half.jpg"));
  std::unique_ptr<Image> empty = ImageLoaderList().load(path("empty.jpg"));
  GetCapturedStderr();
  GetCapturedStdout();
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(half->pixels.size(), 64u * 64u);
  EXPECT_EQ(empty, nullptr);
}

// A side above 16384 is refused with a message naming the file and its size.
TEST_F(JpegReader, RefusesPicturesLargerThanTheLimit) {
  const std::string file = path("wide.jpg");
  ASSERT_TRUE(writeJpeg(file, kMaxPictureSide + 1, 8, [](int, int) { return Rgb8{}; },
                        {.quality = 10, .fullChroma = false}));
  CaptureStdout();
  CaptureStderr();
  std::unique_ptr<Image> image = ImageLoaderList().load(file);
  const std::string err = GetCapturedStderr();
  GetCapturedStdout();
  EXPECT_EQ(image, nullptr);
  EXPECT_NE(err.find(file + ": 16385 x 8 pixels is larger than 16384 a side"), std::string::npos)
      << err;

  // Exactly at the limit is fine.
  ASSERT_TRUE(writeJpeg(file, kMaxPictureSide, 2, [](int, int) { return Rgb8{}; },
                        {.quality = 10, .fullChroma = false}));
  std::FILE* f = std::fopen(file.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::optional<DecodedJpeg> atLimit = decodeJpeg(f, file);
  ASSERT_TRUE(atLimit.has_value());
  EXPECT_EQ(atLimit->width, kMaxPictureSide);
}

// A picture that cannot be opened stops the run with status 1 and a message
// naming the file and the reason.
TEST_F(JpegReader, UnopenablePictureStopsTheRun) {
  const std::string file = path("missing.jpg");
  EXPECT_EXIT(ImageLoaderList().load(file), ::testing::ExitedWithCode(1),
              "cannot open picture .*missing\\.jpg: No such file or directory");
}

}  // namespace
}  // namespace kelpa::test
