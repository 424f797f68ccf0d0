// Pictures for the bundled demo: a float RGB raster, the drawing helpers the
// picture recipes share, FreeType lettering and JPEG output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelpa::assets {

struct Rgb {
  float r = 0, g = 0, b = 0;
};

inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator*(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgb mix(Rgb a, Rgb b, float k) { return a * (1 - k) + b * k; }

// Colour from 0..255 components.
inline Rgb rgb8(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }

// Small fixed-seed generator (xorshift32): the same numbers on every run.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
  uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Uniform in [0, 1).
  float unit() { return (next() >> 8) * (1.0f / 16777216.0f); }
  // Uniform in [-1, 1).
  float signedUnit() { return unit() * 2 - 1; }

 private:
  uint32_t state_;
};

// Smooth value noise on a lattice that wraps every `period` cells, so textures
// built from it tile seamlessly.
float tiledNoise(float x, float y, int period, uint32_t seed);
// Sum of octaves of tiledNoise, result roughly in [0, 1].
float tiledFbm(float x, float y, int period, int octaves, uint32_t seed);

// A single-channel coverage raster (0..1), used for lettering and glows.
struct Mask {
  int width = 0, height = 0;
  std::vector<float> v;
  Mask(int w, int h) : width(w), height(h), v(size_t(w) * h, 0.0f) {}
  float& at(int x, int y) { return v[size_t(y) * width + x]; }
  float at(int x, int y) const { return v[size_t(y) * width + x]; }
};

// Box blur of the given radius, `passes` times (three passes look Gaussian).
Mask blurred(const Mask& m, int radius, int passes);

// Letters the text with a font file at a pixel size, centred on (cx, cy) in
// pixels; `tracking` adds pixels between letters; text wider than maxWidth
// (when positive) is set smaller to fit. Returns false when the font cannot be
// loaded.
bool letter(Mask& m, const std::string& fontFile, int pixelSize, const std::string& text, float cx,
            float cy, float tracking = 0, float maxWidth = 0);

class Canvas {
 public:
  Canvas(int w, int h) : width(w), height(h), px(size_t(w) * h) {}
  int width, height;
  std::vector<Rgb> px;

  Rgb& at(int x, int y) { return px[size_t(y) * width + x]; }
  // Calls f(u, v) for every pixel centre, u and v in [0, 1), v = 0 at the top
  // row, and stores the colour it returns.
  template <class F>
  void fill(F f) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) at(x, y) = f((x + 0.5f) / width, (y + 0.5f) / height);
  }
  // Adds colour * coverage of the mask (same size) to the picture.
  void addMask(const Mask& m, Rgb colour);
  // Lays colour over the picture where the mask covers it.
  void paintMask(const Mask& m, Rgb colour);
  // Lays f(u, v) over the picture where the mask covers it.
  template <class F>
  void paintMaskWith(const Mask& m, F f) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        float k = m.at(x, y);
        if (k > 0) at(x, y) = mix(at(x, y), f((x + 0.5f) / width, (y + 0.5f) / height), k);
      }
  }
  // Writes the picture as a baseline RGB JPEG without chroma subsampling.
  // Returns false and leaves no file when it cannot be written.
  bool saveJpeg(const std::string& path, int quality = 92) const;
};

// The mask as a grey picture (white = covered); FxLayers reads alpha from blue.
Canvas maskPicture(const Mask& m);

}  // namespace kelpa::assets
