// libFuzzer entry over the JPEG loading path: decode, refuse oversized
// pictures, convert grey, RGB and CMYK to pixel words, swap for upload.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/texture.h"

namespace {
// Smaller than the player's limit so that one input stays cheap; the refusal
// path is the same.
constexpr int kFuzzMaxSide = 2048;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (file == nullptr) return 0;
  std::optional<kelpa::DecodedJpeg> decoded = kelpa::decodeJpeg(file, "fuzz input", kFuzzMaxSide);
  if (!decoded) return 0;
  const std::size_t count = static_cast<std::size_t>(decoded->width) * decoded->height;
  std::unique_ptr<kelpa::Image> image = kelpa::imageFromJpeg(std::move(*decoded));
  if (!image || image->pixels.size() != count) __builtin_trap();
  kelpa::swapRedBlue(image->pixels.data(), image->pixels.size());
  // Every word must have been written: the alpha byte is always 255.
  for (std::uint32_t p : image->pixels) {
    if ((p >> 24) != 0xFF) __builtin_trap();
  }
  return 0;
}
