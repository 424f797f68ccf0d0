/*
 * Builds pictures from numbers alone: value noise that wraps at a chosen period gives textures
 * that tile, masks are single-channel float grids that can be box-blurred or have text rasterised
 * into them with FreeType, and a Canvas of float RGB takes masks by adding or by blending before
 * it is written as a JPEG. Nothing here reads a clock or a random source, so the same calls give
 * the same pixels on every run. A save goes to the path plus ".part" and is renamed only once it
 * is complete, so a failed save never leaves a file under the final name.
 */
#include "canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>

extern "C" {
#include <jpeglib.h>
}

namespace kelpa::assets {

// >>noise

namespace {

// Hashes a lattice point and seed to a float in [0, 1]: the low 24 bits are scaled so that
// 0xFFFFFF maps to exactly 1.
float latticeValue(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFFFF) * (1.0f / 16777215.0f);
}

// Smoothstep, 3t² − 2t³: 0 and 1 map to themselves with zero slope, so the interpolation shows no
// creases along lattice lines; 0.5 stays 0.5.
float smooth(float t) { return t * t * (3 - 2 * t); }

// A modulo that is never negative: in C++ -1 % 4 is -1, and (-1 + 4) % 4 gives 3. period must not
// be 0.
int wrap(int i, int period) { return ((i % period) + period) % period; }

}  // namespace

// Bilinear blend of the four corner values. Corner indices wrap at period, so the noise at x and
// at x + period is identical and a picture spanning one period tiles seamlessly.
float tiledNoise(float x, float y, int period, uint32_t seed) {
  float fx = std::floor(x), fy = std::floor(y);
  int ix = int(fx), iy = int(fy);
  float tx = smooth(x - fx), ty = smooth(y - fy);
  int x0 = wrap(ix, period), x1 = wrap(ix + 1, period);
  int y0 = wrap(iy, period), y1 = wrap(iy + 1, period);
  float a = latticeValue(x0, y0, seed), b = latticeValue(x1, y0, seed);
  float c = latticeValue(x0, y1, seed), d = latticeValue(x1, y1, seed);
  return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

// Each octave doubles both frequency and period, so every octave still repeats over the same span
// as the first; amplitudes of 0.5, 0.25 and so on are divided by their sum, keeping the result in
// [0, 1]. The seed is offset by o * 101, so octaves differ.
float tiledFbm(float x, float y, int period, int octaves, uint32_t seed) {
  float sum = 0, amplitude = 0.5f, total = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amplitude * tiledNoise(x, y, period, seed + o * 101);
    total += amplitude;
    x *= 2;
    y *= 2;
    period *= 2;
    amplitude *= 0.5f;
  }
  return sum / total;
}

// >>masks

Mask blurred(const Mask& m, int radius, int passes) {
  // Separable box blur: a horizontal pass into b, then a vertical pass back into a. Reads at the
  // edges are clamped, which repeats the border pixels; radius 0 returns a copy.
  Mask a = m, b(m.width, m.height);
  // The window holds 2 * radius + 1 samples; a radius of 2 gives 1/5.
  float norm = 1.0f / (2 * radius + 1);
  for (int p = 0; p < passes; ++p) {
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        float s = 0;
        for (int k = -radius; k <= radius; ++k) {
          int xx = std::clamp(x + k, 0, a.width - 1);
          s += a.at(xx, y);
        }
        b.at(x, y) = s * norm;
      }
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        float s = 0;
        for (int k = -radius; k <= radius; ++k) {
          int yy = std::clamp(y + k, 0, a.height - 1);
          s += b.at(x, yy);
        }
        a.at(x, y) = s * norm;
      }
  }
  return a;
}

// Returns false, leaving the mask untouched, when FreeType or the font cannot be loaded. Otherwise
// it centres the text's advance width on cx and the ink's vertical extent on cy.
bool letter(Mask& m, const std::string& fontFile, int pixelSize, const std::string& text, float cx,
            float cy, float tracking, float maxWidth) {
  FT_Library library;
  if (FT_Init_FreeType(&library)) return false;
  FT_Face face;
  if (FT_New_Face(library, fontFile.c_str(), 0, &face)) {
    FT_Done_FreeType(library);
    return false;
  }
  // First pass measures the advance and the ink's vertical extent; text wider
  // than maxWidth is measured again at a smaller size.
  float width = 0;
  int top = -100000, bottom = 100000;
  // At most two measurements are made. An overly wide text is scaled down once, for example 100 px
  // measuring 400 with maxWidth 300 becomes 75 px, and the second size is kept whatever it
  // measures.
  for (int attempt = 0; attempt < 2; ++attempt) {
    FT_Set_Pixel_Sizes(face, 0, pixelSize);
    width = 0;
    top = -100000;
    bottom = 100000;
    for (unsigned char c : text) {
      // A character that fails to load is skipped and adds no advance, both here and when drawing.
      if (FT_Load_Char(face, c, FT_LOAD_RENDER)) continue;
      // Advances are in 26.6 fixed point; dividing by 64 gives pixels.
      width += face->glyph->advance.x / 64.0f + tracking;
      if (face->glyph->bitmap.rows > 0) {
        top = std::max(top, face->glyph->bitmap_top);
        bottom = std::min(bottom, face->glyph->bitmap_top - int(face->glyph->bitmap.rows));
      }
    }
    // Tracking was added after every glyph, but n glyphs have only n − 1 gaps.
    width -= tracking;
    if (maxWidth <= 0 || width <= maxWidth) break;
    pixelSize = std::max(1, int(pixelSize * maxWidth / width));
  }
  // With no inked glyph, for example text of spaces, the sentinels remain; zeroing them places the
  // baseline at cy.
  if (top < bottom) top = bottom = 0;
  float penX = cx - width / 2;
  // top and bottom are heights above the baseline, and image rows grow downward. With top 30 and
  // bottom -10, the ink's middle is 10 above the baseline, so the baseline goes at cy + 10.
  float baseline = cy + (top + bottom) / 2.0f;
  for (unsigned char c : text) {
    if (FT_Load_Char(face, c, FT_LOAD_RENDER)) continue;
    const FT_Bitmap& bm = face->glyph->bitmap;
    int ox = int(std::lround(penX)) + face->glyph->bitmap_left;
    int oy = int(std::lround(baseline)) - face->glyph->bitmap_top;
    for (unsigned r = 0; r < bm.rows; ++r)
      for (unsigned col = 0; col < bm.width; ++col) {
        int x = ox + int(col), y = oy + int(r);
        // Glyph pixels outside the mask are dropped rather than wrapped.
        if (x < 0 || y < 0 || x >= m.width || y >= m.height) continue;
        float k = bm.buffer[r * bm.pitch + col] / 255.0f;
        // The maximum is taken, not the sum, so overlapping glyphs never push coverage past their
        // own strongest value.
        m.at(x, y) = std::max(m.at(x, y), k);
      }
    penX += face->glyph->advance.x / 64.0f + tracking;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return true;
}

// >>canvas

void Canvas::addMask(const Mask& m, Rgb colour) {
  // Additive, so values can exceed 1; toByte clamps them only when the picture is saved.
  for (size_t i = 0; i < px.size(); ++i) px[i] = px[i] + colour * m.v[i];
}

void Canvas::paintMask(const Mask& m, Rgb colour) {
  // The mask weight, capped at 1, is the blend factor towards colour.
  for (size_t i = 0; i < px.size(); ++i) px[i] = mix(px[i], colour, std::min(m.v[i], 1.0f));
}

// A grey picture of the mask, each value clamped to [0, 1].
Canvas maskPicture(const Mask& m) {
  Canvas c(m.width, m.height);
  for (size_t i = 0; i < c.px.size(); ++i) {
    float k = std::clamp(m.v[i], 0.0f, 1.0f);
    c.px[i] = {k, k, k};
  }
  return c;
}

namespace {

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf recovery;
};

// Prints the library's message, then jumps back to saveJpeg's setjmp instead of letting the
// library end the process. The cast holds because manager is JpegError's first member.
void jpegErrorExit(j_common_ptr info) {
  info->err->output_message(info);
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->recovery, 1);
}

// Clamps, then rounds to nearest: 0.5 gives 127.5, which becomes 128.
unsigned char toByte(float v) {
  return (unsigned char)std::lround(std::clamp(v, 0.0f, 1.0f) * 255);
}

}  // namespace

bool Canvas::saveJpeg(const std::string& path, int quality) const {
  std::string temporary = path + ".part";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return false;
  std::vector<unsigned char> row(size_t(width) * 3);
  jpeg_compress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpegErrorExit;
  // Non-zero only when jpegErrorExit jumps back here; the partial temporary is then destroyed and
  // removed.
  if (setjmp(error.recovery)) {
    jpeg_destroy_compress(&info);
    std::fclose(file);
    std::remove(temporary.c_str());
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  // Full-resolution colour: small lettering would bleed with 4:2:0.
  info.comp_info[0].h_samp_factor = 1;
  info.comp_info[0].v_samp_factor = 1;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const Rgb* src = &px[size_t(info.next_scanline) * width];
    for (int x = 0; x < width; ++x) {
      row[x * 3 + 0] = toByte(src[x].r);
      row[x * 3 + 1] = toByte(src[x].g);
      row[x * 3 + 2] = toByte(src[x].b);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  bool ok = std::fflush(file) == 0;
  // Both flush and close failures count, and close runs even when the flush has failed.
  ok = (std::fclose(file) == 0) && ok;
  // The temporary replaces path only after a successful close; on any failure it is deleted.
  if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace kelpa::assets
