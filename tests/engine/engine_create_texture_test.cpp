// createTexture on a real GL context: 2D with an alpha picture, cube maps.
#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/engine_texture.h"
#include "support/capture.h"
#include "support/gl_test.h"
#include "support/jpeg_fixture.h"

namespace kelpa::test {
namespace {

// Runs createTexture on the test GL context and reads back what it uploaded.
class CreateTexture : public GlFileTest {
 protected:
  // The caller binds the texture first. w and h receive the level-0 size, and a pack alignment of
  // 1 keeps the returned RGBA rows unpadded for any width.
  static std::vector<std::uint8_t> level0(GLenum face, int& w, int& h) {
    glGetTexLevelParameteriv(face, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(face, 0, GL_TEXTURE_HEIGHT, &h);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(face, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }
};

// Black in the alpha picture is transparent, white opaque; the printed handle
// is the one the texture binds.
TEST_F(CreateTexture, AlphaPictureBlueBecomesAlpha) {
  const std::string picture = path("layer.jpg"), mask = path("layerAlpha.jpg");
  ASSERT_TRUE(writeJpeg(picture, 32, 32, [](int, int) { return Rgb8{255, 128, 0}; }));
  // The left half is black and the right half white, with the edge at column 16.
  ASSERT_TRUE(writeJpeg(mask, 32, 32, [](int x, int) {
    return x < 16 ? Rgb8{0, 0, 0} : Rgb8{255, 255, 255};
  }));
  TextureRequest request;
  request.fileNames = {picture, mask};
  // With hasAlpha set, the second file supplies the alpha channel.
  request.hasAlpha = 1;
  CaptureStdout();
  std::unique_ptr<Texture> texture = createTexture(request);
  const std::string out = GetCapturedStdout();
  ASSERT_NE(texture->getHandle(), 0u);
  // One "loading texture" line names only the first file, then a size pair appears for each of the
  // two pictures.
  EXPECT_EQ(out, "loading texture " + picture +
                     "\nthe handle is: " + std::to_string(texture->getHandle()) +
                     " \nxsize: 32\nysize: 32\nxsize: 32\nysize: 32\n");
  EXPECT_EQ(texture->minFilter, GL_LINEAR);

  glBindTexture(GL_TEXTURE_2D, texture->getHandle());
  GLint alphaBits = 0;
  // Eight alpha bits show that the upload kept an alpha channel.
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alphaBits);
  EXPECT_EQ(alphaBits, 8);
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba = level0(GL_TEXTURE_2D, w, h);
  ASSERT_EQ(w, 32);
  // Row 10, column 4 gives (10 * 32 + 4) * 4 = 1296, and column 28 gives 1392. Both lie well away
  // from column 16, where JPEG blurs the edge.
  const std::size_t left = (10u * 32 + 4) * 4, right = (10u * 32 + 28) * 4;
  EXPECT_NEAR(rgba[left + 0], 255, 4);
  EXPECT_NEAR(rgba[left + 1], 128, 4);
  EXPECT_NEAR(rgba[left + 2], 0, 4);
  EXPECT_LT(rgba[left + 3], 5);
  EXPECT_GT(rgba[right + 3], 250);
}

// Without an alpha picture every pixel is opaque; a smaller alpha picture
// masks only where it reaches, with a warning.
TEST_F(CreateTexture, MissingOrSmallerAlphaPicture) {
  const std::string picture = path("p.jpg"), mask = path("m.jpg");
  ASSERT_TRUE(writeJpeg(picture, 32, 16, [](int, int) { return Rgb8{10, 200, 30}; }));
  // The 8 × 8 all-black mask is smaller than the 32 × 16 picture.
  ASSERT_TRUE(writeJpeg(mask, 8, 8, [](int, int) { return Rgb8{0, 0, 0}; }));
  for (bool withMask : {false, true}) {
    SCOPED_TRACE(withMask);
    TextureRequest request;
    request.fileNames = {picture};
    if (withMask) request.fileNames.push_back(mask);
    // hasAlpha is toggled together with the second file name.
    request.hasAlpha = withMask ? 1 : 0;
    CaptureStdout();
    CaptureStderr();
    std::unique_ptr<Texture> texture = createTexture(request);
    const std::string err = GetCapturedStderr();
    // Ends the stdout capture begun above; its text is not checked here.
    GetCapturedStdout();
    glBindTexture(GL_TEXTURE_2D, texture->getHandle());
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba = level0(GL_TEXTURE_2D, w, h);
    ASSERT_EQ(w, 32);
    ASSERT_EQ(h, 16);
    // The pixel at (2, 2) lies under the 8 × 8 mask; the pixel at (20, 12) lies beyond it in both
    // directions.
    const std::size_t inside = (2u * 32 + 2) * 4, outside = (12u * 32 + 20) * 4;
    EXPECT_EQ(rgba[outside + 3], 255);
    EXPECT_EQ(rgba[inside + 3], withMask ? 0 : 255);
    // Stderr is non-empty exactly when the smaller mask is given, which is the size warning.
    EXPECT_EQ(err.empty(), !withMask) << err;
  }
}

// Faces in picture order, +X first; one "loading texture" line with the first name.
TEST_F(CreateTexture, CubeMapFacesInPictureOrder) {
  const Rgb8 colours[6] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                           {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
  TextureRequest request;
  // Kind 1 builds a cube map; the texture is bound as GL_TEXTURE_CUBE_MAP_ARB below.
  request.kind = 1;
  for (int i = 0; i < 6; ++i) {
    request.fileNames.push_back(path("face" + std::to_string(i) + ".jpg"));
    // The lambda captures i by reference, which holds because writeJpeg calls it before the loop
    // moves on.
    ASSERT_TRUE(writeJpeg(request.fileNames.back(), 16, 16, [&](int, int) { return colours[i]; }));
  }
  CaptureStdout();
  std::unique_ptr<Texture> texture = createTexture(request);
  // Only the first face's name is printed, then six size pairs, one per face.
  std::string expected = "loading texture " + request.fileNames[0] + "\n";
  for (int i = 0; i < 6; ++i) expected += "xsize: 16\nysize: 16\n";
  EXPECT_EQ(GetCapturedStdout(), expected);
  ASSERT_NE(texture->getHandle(), 0u);
  glBindTexture(GL_TEXTURE_CUBE_MAP_ARB, texture->getHandle());
  for (int j = 0; j < 6; ++j) {
    SCOPED_TRACE(j);
    int w = 0, h = 0;
    // The cube face targets are consecutive GL enums in the order +X, −X, +Y, −Y, +Z, −Z, so face
    // j is picture j.
    std::vector<std::uint8_t> rgba = level0(GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB + j, w, h);
    ASSERT_EQ(w, 16);
    // Bytes 0 to 2 are the first pixel of the face; each picture is a single colour, so any pixel
    // would do.
    EXPECT_NEAR(rgba[0], colours[j].r, 4);
    EXPECT_NEAR(rgba[1], colours[j].g, 4);
    EXPECT_NEAR(rgba[2], colours[j].b, 4);
  }
}

// An unknown kind and a picture that does not decode both leave the handle 0.
TEST_F(CreateTexture, NoTextureReadsAsHandleZero) {
  const std::string broken = path("broken.jpg");
  // A one-byte file that no JPEG decoder accepts.
  ASSERT_TRUE(writeFile(broken, {'x'}));
  TextureRequest unknown;
  unknown.fileNames = {broken};
  unknown.kind = 2;
  CaptureStdout();
  EXPECT_EQ(createTexture(unknown)->getHandle(), 0u);
  // For the unknown kind, only the loading line is printed, with no handle or size lines.
  EXPECT_EQ(GetCapturedStdout(), "loading texture " + broken + "\n");

  TextureRequest bad;
  bad.fileNames = {broken};
  CaptureStdout();
  CaptureStderr();
  // A failed decode still yields a Texture object with handle 0; stderr is drained unchecked, and
  // the handle line is still printed.
  EXPECT_EQ(createTexture(bad)->getHandle(), 0u);
  GetCapturedStderr();
  EXPECT_NE(GetCapturedStdout().find("the handle is: "), std::string::npos);
}

}  // namespace
}  // namespace kelpa::test
