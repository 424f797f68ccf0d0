/*
 * Encodes test images to JPEG bytes in memory with libjpeg and writes them to files. encodeJpeg
 * builds each scanline from the pixel callback, converts it to the chosen colour layout and
 * streams it into an in-memory FILE. The writeJpeg overloads pass the result to writeFile, and the
 * packed-RGB overload wraps a byte buffer as a pixel callback.
 */
#include "support/jpeg_fixture.h"

#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kelpa::test {

std::vector<std::uint8_t> encodeJpeg(int width, int height, const PixelFunction& pixel,
                                     const JpegOptions& options) {
  char* data = nullptr;
  std::size_t size = 0;
  // open_memstream grows a malloc'd buffer as libjpeg writes, and data and size are final only
  // after fclose.
  std::FILE* stream = open_memstream(&data, &size);
  // An empty vector signals that no stream could be opened.
  if (stream == nullptr) return {};

  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, stream);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  int components = 3;
  switch (options.color) {
    case JpegColor::Rgb:
      cinfo.input_components = 3;
      cinfo.in_color_space = JCS_RGB;
      break;
    case JpegColor::Grey:
      components = cinfo.input_components = 1;
      cinfo.in_color_space = JCS_GRAYSCALE;
      break;
    case JpegColor::Cmyk:
      components = cinfo.input_components = 4;
      cinfo.in_color_space = JCS_CMYK;
      break;
  }
  // jpeg_set_defaults reads in_color_space, so the component count and colour space must be set
  // before it.
  jpeg_set_defaults(&cinfo);
  // TRUE forces baseline quantisation tables, keeping every entry within 8 bits.
  jpeg_set_quality(&cinfo, options.quality, TRUE);
  // Sampling factors of 1 on all three components give 4:4:4; grey and CMYK keep the library's
  // defaults.
  if (options.fullChroma && options.color == JpegColor::Rgb) {
    for (int c = 0; c < 3; ++c) {
      cinfo.comp_info[c].h_samp_factor = 1;
      cinfo.comp_info[c].v_samp_factor = 1;
    }
  }
  if (options.progressive) jpeg_simple_progression(&cinfo);
  // An interval of 0 writes no restart markers.
  cinfo.restart_interval = static_cast<unsigned>(options.restartInterval);
  jpeg_start_compress(&cinfo, TRUE);

  std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * components);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb8 p = pixel(x, y);
      JSAMPLE* out = row.data() + static_cast<std::size_t>(x) * components;
      switch (options.color) {
        case JpegColor::Rgb:
          out[0] = p.r;
          out[1] = p.g;
          out[2] = p.b;
          break;
        case JpegColor::Grey:
          // Rounded mean: (10, 10, 11) gives 32 / 3 = 10.
          out[0] = static_cast<JSAMPLE>((p.r + p.g + p.b + 1) / 3);
          break;
        case JpegColor::Cmyk: {
          // Inverted CMYK: each sample is the light left, 255 = no ink; black
          // takes the common part so that c * k / 255 gives the colour back.
          const int k = std::max({p.r, p.g, p.b});
          // This is the rounded ratio to the brightest channel. For example, (100, 50, 0) gives k
          // = 100 and parts 255, 128 and 0, while pure black has k = 0 and parts of 255.
          auto part = [k](int v) { return k == 0 ? 255 : (v * 255 + k / 2) / k; };
          out[0] = static_cast<JSAMPLE>(part(p.r));
          out[1] = static_cast<JSAMPLE>(part(p.g));
          out[2] = static_cast<JSAMPLE>(part(p.b));
          out[3] = static_cast<JSAMPLE>(k);
          break;
        }
      }
    }
    JSAMPROW rowPointer = row.data();
    jpeg_write_scanlines(&cinfo, &rowPointer, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(stream);
  // The bytes are copied only after fclose has settled data and size, and then the stream's buffer
  // is freed.
  std::vector<std::uint8_t> bytes(data, data + size);
  std::free(data);
  return bytes;
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  // fwrite is skipped for empty data. A failing fclose also reports failure, since buffered bytes
  // may not have reached the file.
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

bool writeJpeg(const std::string& path, int width, int height, const PixelFunction& pixel,
               const JpegOptions& options) {
  return writeFile(path, encodeJpeg(width, height, pixel, options));
}

bool writeJpeg(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb,
               const JpegOptions& options) {
  // Too few bytes for width × height × 3 returns false before any encoding.
  if (rgb.size() < static_cast<std::size_t>(width) * height * 3) return false;
  return writeJpeg(
      path, width, height,
      [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return Rgb8{rgb[i], rgb[i + 1], rgb[i + 2]};
      },
      options);
}

}  // namespace kelpa::test
