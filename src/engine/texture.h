#pragma once

// Pictures as OpenGL textures: the JPEG reader, the list of image readers
// chosen by file-name extension, and loadTexture with its table of at most 64
// loaded textures.

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelpa {

// Larger pictures are refused before anything of their size is allocated.
constexpr int kMaxPictureSide = 16384;

// Pixel words, not zeroed when allocated: the decoder writes every one.
class PixelBuffer {
 public:
  PixelBuffer() = default;
  // Empty when the memory cannot be had.
  static PixelBuffer allocate(std::size_t count) {
    PixelBuffer buffer;
    buffer.words_.reset(new (std::nothrow) std::uint32_t[count]);
    if (buffer.words_) buffer.size_ = count;
    return buffer;
  }

  std::uint32_t* data() { return words_.get(); }
  const std::uint32_t* data() const { return words_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::uint32_t& operator[](std::size_t i) { return words_[i]; }
  std::uint32_t operator[](std::size_t i) const { return words_[i]; }
  std::uint32_t* begin() { return data(); }
  std::uint32_t* end() { return data() + size_; }

 private:
  std::unique_ptr<std::uint32_t[]> words_;
  std::size_t size_ = 0;
};

// A decoded picture. Each word holds 255 in its top byte, then red, green and
// blue, so in memory a pixel reads B, G, R, 255.
struct Image {
  PixelBuffer pixels;  // width * height words, top row first
  int width = 0;       // pixels per row
  int height = 0;      // rows
};

// What loadTexture returns; effects keep the pointer and bind `texture`.
struct TextureInfo {
  GLuint texture = 0;       // GL texture name; 0 when the picture gave no image
  char fileName[128] = {};  // at most 126 characters, NUL-terminated
};

// Every record loadTexture entered, in load order. Nothing reads it back.
struct TextureTable {
  static constexpr int kCapacity = 64;
  std::array<TextureInfo*, kCapacity> entries{};
  int count = 0;
};
extern TextureTable textureTable;

class ImageLoader {
 public:
  virtual ~ImageLoader() = default;
  // A new image, or null when the file does not decode.
  virtual std::unique_ptr<Image> load(std::string fileName) = 0;
  // The file-name extension this reader handles, without the dot.
  virtual std::string extension() const = 0;
  // Always 0; nothing calls it.
  virtual int reserved(int) const { return 0; }
};

// Reads JPEG files. A file that cannot be opened stops the run (fatalExit).
class JpegImageLoader : public ImageLoader {
 public:
  std::unique_ptr<Image> load(std::string fileName) override;
  std::string extension() const override { return "jpg"; }
};

// Built for each load; holds exactly one JpegImageLoader.
class ImageLoaderList {
 public:
  ImageLoaderList();
  // Picks readers by the text after the first '.'; prints "h\xE4r d\xE5?\n"
  // and tries every reader when none matched or the matching one failed.
  std::unique_ptr<Image> load(const std::string& fileName);

 private:
  std::vector<std::unique_ptr<ImageLoader>> loaders_;
};

// 8-bit samples as libjpeg gives them, rows top first.
struct DecodedJpeg {
  PixelBuffer storage;  // holds width * height * components bytes
  const std::uint8_t* samples() const {
    return reinterpret_cast<const std::uint8_t*>(storage.data());
  }
  int width = 0;
  int height = 0;
  int components = 0;       // 1 grey, 3 RGB, 4 CMYK; other counts are possible
  bool isCmyk = false;      // four components in CMYK order
  bool adobeCmyk = false;   // CMYK stored inverted, as Adobe writes it
  bool pixelWords = false;  // four components forming Image pixel words already
};

// Decodes an open JPEG file and closes it whatever the outcome. On bad data
// libjpeg's message goes to standard error and the result is empty. Pictures
// with a side above maxSide are refused with a message naming `name`.
std::optional<DecodedJpeg> decodeJpeg(std::FILE* file, std::string_view name = {},
                                      int maxSide = kMaxPictureSide);

// Converts decoded samples (grey, RGB or CMYK) to 32-bit pixels; samples
// that already are pixel words become the image's own.
std::unique_ptr<Image> imageFromJpeg(DecodedJpeg&& decoded);

// Swaps bytes 0 and 2 of each pixel word: B, G, R, A in memory becomes
// R, G, B, A, the byte order of GL_RGBA with GL_UNSIGNED_BYTE.
void swapRedBlue(std::uint32_t* pixels, std::size_t count);

// Loads the picture, uploads it as a GL_RGB8 2D texture with linear filters
// and repeat wrapping, prints "loading texture %s\n", and enters the record in
// textureTable while it has room. width and height are the size the caller
// expects; a picture of another size is uploaded at its own size with a
// warning. The record lives until the process ends.
TextureInfo* loadTexture(const char* fileName, int width, int height, GLint envMode);

}  // namespace kelpa
