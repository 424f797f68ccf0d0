// loadTexture on a real GL context: output, upload, table and name limits.
#include <cstring>

#include "engine/texture.h"
#include "support/capture.h"
#include "support/gl_test.h"
#include "support/jpeg_fixture.h"

namespace kelpa::test {
namespace {

class LoadTexture : public GlFileTest {
 protected:
  // Level 0 of the bound texture as RGBA, rows from t = 0.
  std::vector<std::uint8_t> readBack(GLuint texture, int& w, int& h) const {
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }
};

// Red top rows, blue bottom rows.
Rgb8 redOverBlue(int, int y, int h) { return y < h / 2 ? Rgb8{255, 0, 0} : Rgb8{0, 0, 255}; }

TEST_F(LoadTexture, UploadsTopRowAtTZeroWithoutAlphaAndPrintsInOrder) {
  const std::string file = path("bars.jpg");
  ASSERT_TRUE(writeJpeg(file, 256, 64, [](int x, int y) { return redOverBlue(x, y, 64); }));
  CaptureStdout();
  TextureInfo* info = loadTexture(file.c_str(), 256, 64, GL_DECAL);
  EXPECT_EQ(GetCapturedStdout(), "xsize: 256\nysize: 64\nloading texture " + file + "\n");
  ASSERT_NE(info, nullptr);
  ASSERT_NE(info->texture, 0u);
  EXPECT_STREQ(info->fileName, file.c_str());

  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba = readBack(info->texture, w, h);
  ASSERT_EQ(w, 256);
  ASSERT_EQ(h, 64);
  EXPECT_GT(rgba[0], 240);  // t = 0 is the picture's top row: red
  EXPECT_LT(rgba[2], 15);
  const std::size_t last = (static_cast<std::size_t>(63) * 256) * 4;
  EXPECT_LT(rgba[last], 15);  // the bottom row: blue
  EXPECT_GT(rgba[last + 2], 240);

  GLint alphaBits = -1, param = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alphaBits);
  EXPECT_EQ(alphaBits, 0);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &param);
  EXPECT_EQ(param, GL_REPEAT);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &param);
  EXPECT_EQ(param, GL_LINEAR);
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &param);
  EXPECT_EQ(param, GL_DECAL);
}

// A picture of another size than the caller says goes up at its own size,
// with a warning naming the file and both sizes.
TEST_F(LoadTexture, WrongSizeUploadsAtOwnSizeWithWarning) {
  const std::string file = path("small.jpg");
  ASSERT_TRUE(writeJpeg(file, 32, 16, [](int x, int y) { return redOverBlue(x, y, 16); }));
  CaptureStdout();
  CaptureStderr();
  TextureInfo* info = loadTexture(file.c_str(), 512, 512, GL_DECAL);
  const std::string err = GetCapturedStderr();
  GetCapturedStdout();
  // The table may already be full when this runs; only the warning matters here.
  EXPECT_EQ(err.substr(0, err.find("Too many textures!\n")),
            "warning: " + file + " is 32 x 16 pixels, not 512 x 512; uploaded at its own size\n");
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba = readBack(info->texture, w, h);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 16);
  EXPECT_GT(rgba[0], 240);
}

// No image: the run goes on, the record has no texture and nothing is uploaded.
TEST_F(LoadTexture, UndecodablePictureGivesEmptyRecord) {
  const std::string file = path("broken.jpg");
  ASSERT_TRUE(writeFile(file, {0xFF, 0xD8, 0xFF, 0x00, 0x13}));
  CaptureStdout();
  CaptureStderr();
  TextureInfo* info = loadTexture(file.c_str(), 512, 512, GL_DECAL);
  GetCapturedStderr();
  EXPECT_EQ(GetCapturedStdout(), "h\xE4r d\xE5?\naaaaaa!!\nloading texture " + file + "\n");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->texture, 0u);
  EXPECT_STREQ(info->fileName, file.c_str());
}

// 126 characters are stored whole; 127 are not, and the texture is still made.
TEST_F(LoadTexture, FileNameLimit) {
  for (std::size_t length : {std::size_t{126}, std::size_t{127}}) {
    SCOPED_TRACE(length);
    std::string file = dir().string() + "/";
    file += std::string(length - file.size() - 4, 'n') + ".jpg";
    ASSERT_EQ(file.size(), length);
    ASSERT_TRUE(writeJpeg(file, 8, 8, [](int, int) { return Rgb8{1, 2, 3}; }));
    CaptureStdout();
    CaptureStderr();
    TextureInfo* info = loadTexture(file.c_str(), 8, 8, GL_DECAL);
    const std::string err = GetCapturedStderr();
    GetCapturedStdout();
    EXPECT_NE(info->texture, 0u);
    const bool reported = err.find("Texture filename too long!\n") != std::string::npos;
    if (length == 126) {
      EXPECT_FALSE(reported);
      EXPECT_STREQ(info->fileName, file.c_str());
    } else {
      EXPECT_TRUE(reported);
      EXPECT_STREQ(info->fileName, "");
    }
  }
}

// The table is process-wide: fill it from wherever it stands to 64, then one more.
TEST_F(LoadTexture, SixtyFourthEnteredSixtyFifthRefused) {
  const std::string file = path("tiny.jpg");
  ASSERT_TRUE(writeJpeg(file, 4, 4, [](int, int) { return Rgb8{200, 100, 50}; }));
  TextureInfo* last =
      textureTable.count == TextureTable::kCapacity ? textureTable.entries[63] : nullptr;
  CaptureStdout();
  CaptureStderr();
  while (textureTable.count < TextureTable::kCapacity) {
    last = loadTexture(file.c_str(), 4, 4, GL_DECAL);
  }
  const std::string before = GetCapturedStderr();
  GetCapturedStdout();
  EXPECT_EQ(before, "");
  EXPECT_EQ(textureTable.entries[63], last);

  CaptureStdout();
  CaptureStderr();
  TextureInfo* extra = loadTexture(file.c_str(), 4, 4, GL_DECAL);
  EXPECT_EQ(GetCapturedStderr(), "Too many textures!\n");
  EXPECT_EQ(GetCapturedStdout(), "xsize: 4\nysize: 4\nloading texture " + file + "\n");
  EXPECT_EQ(textureTable.count, 64);
  EXPECT_EQ(textureTable.entries[63], last);
  ASSERT_NE(extra, nullptr);
  EXPECT_NE(extra->texture, 0u);
  EXPECT_TRUE(glIsTexture(extra->texture));
}

}  // namespace
}  // namespace kelpa::test
