// Writes the seed corpus for the JPEG fuzz target: real JPEG variants made
// with libjpeg's compressor, and damaged copies of them.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/jpeg_fixture.h"

using kelpa::test::encodeJpeg;
using kelpa::test::JpegColor;
using kelpa::test::JpegOptions;
using kelpa::test::Rgb8;

namespace {

Rgb8 pattern(int x, int y) {
  return {static_cast<std::uint8_t>(x * 5), static_cast<std::uint8_t>(y * 7),
          static_cast<std::uint8_t>((x ^ y) * 3)};
}

// Sets the frame header's height and width (the first SOFn marker).
void setFrameSize(std::vector<std::uint8_t>& jpeg, int width, int height) {
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] >= 0xC0 && jpeg[i + 1] <= 0xC2) {
      jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<std::uint8_t>(height);
      jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<std::uint8_t>(width);
      return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  std::filesystem::create_directories(dir);
  const int w = 48, h = 40;
  struct Variant {
    const char* name;
    JpegOptions options;
  };
  const Variant variants[] = {
      {"baseline", {.quality = 90}},
      {"baseline-420", {.quality = 75, .fullChroma = false}},
      {"progressive", {.quality = 85, .progressive = true}},
      {"grey", {.quality = 80, .color = JpegColor::Grey}},
      {"grey-progressive", {.quality = 80, .color = JpegColor::Grey, .progressive = true}},
      {"cmyk", {.quality = 85, .color = JpegColor::Cmyk}},
      {"cmyk-progressive", {.quality = 85, .color = JpegColor::Cmyk, .progressive = true}},
      {"restart", {.quality = 90, .restartInterval = 1}},
      {"restart-420", {.quality = 70, .restartInterval = 2, .fullChroma = false}},
  };
  int written = 0;
  auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
    if (kelpa::test::writeFile(dir + "/" + name, bytes)) ++written;
  };
  for (const Variant& v : variants) {
    const std::vector<std::uint8_t> jpeg = encodeJpeg(w, h, pattern, v.options);
    write(std::string(v.name) + ".jpg", jpeg);
    // Cut in the middle of the entropy-coded data.
    write(std::string(v.name) + "-truncated.jpg",
          std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() * 2 / 3));
    // Scrambled scan data, markers left in place.
    std::vector<std::uint8_t> corrupt = jpeg;
    for (std::size_t i = corrupt.size() / 2; i + 2 < corrupt.size(); i += 7) {
      if (corrupt[i] != 0xFF && corrupt[i + 1] != 0xFF) corrupt[i] ^= 0x5A;
    }
    write(std::string(v.name) + "-corrupt.jpg", corrupt);
  }
  // A header claiming more than the size limit, and one claiming a size the
  // data cannot fill.
  std::vector<std::uint8_t> huge = encodeJpeg(w, h, pattern, {.quality = 50});
  setFrameSize(huge, 60000, 16);
  write("oversized.jpg", huge);
  std::vector<std::uint8_t> stretched = encodeJpeg(w, h, pattern, {.quality = 50});
  setFrameSize(stretched, 1000, 900);
  write("stretched.jpg", stretched);
  write("header-only.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10});
  write("not-a-jpeg.jpg", {'G', 'I', 'F', '8', '9', 'a'});
  std::printf("%d corpus files in %s\n", written, dir.c_str());
  return written > 0 ? 0 : 1;
}
