#pragma once

// Writes real JPEG files for tests and benchmarks with libjpeg's compressor:
// RGB, grey or CMYK, baseline or progressive, with or without restart markers.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kelpa::test {

struct Rgb8 {
  std::uint8_t r = 0, g = 0, b = 0;
};

enum class JpegColor {
  Rgb,   // three components, YCbCr in the file
  Grey,  // one component: the mean of r, g and b
  Cmyk,  // four components, stored inverted with an Adobe marker, as Photoshop does
};

struct JpegOptions {
  int quality = 95;  // 1..100
  JpegColor color = JpegColor::Rgb;
  bool progressive = false;
  int restartInterval = 0;  // MCUs between restart markers; 0 = none
  bool fullChroma = true;   // 4:4:4 sampling (false: the library's 4:2:0)
};

using PixelFunction = std::function<Rgb8(int x, int y)>;

// Encodes width x height pixels given by pixel(x, y), top row first.
std::vector<std::uint8_t> encodeJpeg(int width, int height, const PixelFunction& pixel,
                                     const JpegOptions& options = {});

// Encodes and writes the file; false when it cannot be written.
bool writeJpeg(const std::string& path, int width, int height, const PixelFunction& pixel,
               const JpegOptions& options = {});

// The same from packed RGB bytes (width * height * 3, top row first).
bool writeJpeg(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb,
               const JpegOptions& options = {});

// Writes bytes to a file; false when it cannot be written.
bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace kelpa::test
