// The demo's pictures. Each recipe draws into a Canvas; sizes are those the
// effects pass (512 x 512 full-screen images, 128 x 128 rotozoomer tile,
// 256 x 64 design bars) or free powers of two for engine textures.
#include <algorithm>
#include <cmath>
#include <functional>

#include "assets.h"
#include "canvas.h"

namespace kelpa::assets {

namespace {

constexpr float kPi = 3.14159265f;
const std::string kFontDir = "/usr/share/fonts/truetype/dejavu/";
const std::string kBold = kFontDir + "DejaVuSans-Bold.ttf";
const std::string kCondensed = kFontDir + "DejaVuSansCondensed-Bold.ttf";
const std::string kRegular = kFontDir + "DejaVuSans.ttf";

float fract(float x) { return x - std::floor(x); }
float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }
float smoothstep(float a, float b, float x) {
  float t = clamp01((x - a) / (b - a));
  return t * t * (3 - 2 * t);
}

struct Dir {
  float x, y, z;
};

// A sphere map of the environment `sky`: the picture is the view of a mirror
// ball; the top row holds what lies below the ball (texture t = 0 is "down").
Canvas sphereMap(int size, const std::function<Rgb(Dir)>& sky) {
  Canvas c(size, size);
  c.fill([&](float u, float v) {
    float x = u * 2 - 1, y = v * 2 - 1;
    float r2 = x * x + y * y;
    if (r2 > 1) {
      float r = std::sqrt(r2);
      x /= r;
      y /= r;
      r2 = 1;
    }
    float nz = std::sqrt(1 - r2);
    Dir d{2 * nz * x, 2 * nz * y, 2 * nz * nz - 1};
    return sky(d);
  });
  return c;
}

// Sunlit highlight around a direction: a sharp disc and a broad halo.
float highlight(Dir d, Dir s, float sharp, float broad) {
  float len = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
  float k = std::max(0.0f, (d.x * s.x + d.y * s.y + d.z * s.z) / len);
  return std::pow(k, sharp) + 0.35f * std::pow(k, broad);
}

// Ground below the horizon seen as a tiled grid receding to the horizon.
float groundGrid(Dir d, float spacing) {
  if (d.y >= -0.001f) return 0;
  float gx = d.x / -d.y * spacing, gz = d.z / -d.y * spacing;
  float lx = std::abs(fract(gx) - 0.5f), lz = std::abs(fract(gz) - 0.5f);
  float line = std::max(smoothstep(0.44f, 0.5f, lx), smoothstep(0.44f, 0.5f, lz));
  return line * smoothstep(0.0f, 0.25f, -d.y);
}

Canvas envDay() {
  return sphereMap(256, [](Dir d) {
    Rgb zenith = rgb8(20, 40, 110), horizon = rgb8(255, 170, 120), ground = rgb8(30, 20, 40);
    Rgb c;
    if (d.y >= 0)
      c = mix(horizon, zenith, std::pow(d.y, 0.5f));
    else
      c = mix(rgb8(90, 50, 70), ground, smoothstep(0, 0.4f, -d.y)) +
          rgb8(255, 120, 200) * (0.6f * groundGrid(d, 2));
    c = c + rgb8(255, 240, 200) * highlight(d, {0.5f, 0.3f, 0.6f}, 400, 8);
    c = c + rgb8(255, 200, 150) * (0.5f * std::exp(-std::abs(d.y) * 18));
    return c;
  });
}

Canvas envNeon() {
  return sphereMap(256, [](Dir d) {
    Rgb c = rgb8(8, 2, 20);
    c = c + rgb8(255, 40, 180) * (0.8f * std::exp(-std::abs(d.y - 0.1f) * 12));
    c = c + rgb8(40, 220, 255) * (0.6f * std::exp(-std::abs(d.y + 0.35f) * 16));
    c = c + rgb8(200, 160, 255) * highlight(d, {-0.4f, 0.6f, 0.5f}, 200, 12);
    return c * 0.8f;
  });
}

Canvas envChrome() {
  return sphereMap(256, [](Dir d) {
    Rgb c;
    if (d.y >= 0)
      c = mix(rgb8(200, 215, 235), rgb8(40, 70, 120), std::pow(d.y, 0.7f));
    else
      c = mix(rgb8(255, 130, 40), rgb8(20, 16, 18), smoothstep(0, 0.3f, -d.y)) +
          rgb8(255, 170, 60) * (0.5f * groundGrid(d, 1.5f));
    c = c + rgb8(255, 255, 255) * highlight(d, {0.2f, 0.7f, 0.7f}, 300, 20);
    return c;
  });
}

Canvas envGlow() {
  return sphereMap(256, [](Dir d) {
    float bands = 0.5f + 0.5f * std::sin(std::atan2(d.x, d.z) * 6);
    Rgb c = rgb8(6, 14, 40) + rgb8(30, 160, 255) * (0.35f * bands * (1 - std::abs(d.y)));
    c = c + rgb8(180, 250, 255) * highlight(d, {0.0f, 0.4f, 0.9f}, 60, 6);
    return c;
  });
}

// Pale tiles with warm dots: multiplied over the chrome of the flying tube.
Canvas kul() {
  Canvas c(256, 256);
  c.fill([](float u, float v) {
    float cx = fract(u * 4) - 0.5f, cy = fract(v * 4) - 0.5f;
    float r = std::sqrt(cx * cx + cy * cy);
    bool odd = (int(u * 4) + int(v * 4)) % 2;
    Rgb base = odd ? rgb8(250, 235, 210) : rgb8(215, 230, 250);
    Rgb dot = odd ? rgb8(255, 110, 60) : rgb8(70, 140, 255);
    float ring = smoothstep(0.30f, 0.28f, r) - 0.6f * smoothstep(0.2f, 0.18f, r);
    return mix(base, dot, clamp01(ring));
  });
  return c;
}

// Two rows of glowing dashes on black, seamless across the width; row 0 is
// the outer edge of both on-screen bands.
Canvas designBars() {
  Canvas c(256, 64);
  c.fill([](float u, float v) {
    float edge = std::exp(-std::pow((v - 0.12f) * 18, 2.0f));
    float inner = std::exp(-std::pow((v - 0.55f) * 10, 2.0f));
    float dash = smoothstep(0.35f, 0.45f, 0.5f + 0.5f * std::sin(u * 2 * kPi * 8));
    float pulse = 0.5f + 0.5f * std::sin(u * 2 * kPi * 2);
    Rgb a = rgb8(40, 220, 255) * (edge * (0.6f + 0.4f * pulse));
    Rgb b = rgb8(255, 60, 200) * (inner * dash * 0.9f);
    Rgb haze = rgb8(30, 20, 80) * (0.5f * (1 - v));
    return a + b + haze;
  });
  return c;
}

// Synthwave sunset: banded sun, mountains and a grid floor.
Canvas sunset() {
  Canvas c(512, 512);
  const float horizon = 0.62f;
  c.fill([&](float u, float v) {
    Rgb sky = mix(rgb8(10, 6, 40), rgb8(230, 70, 120), smoothstep(0.0f, horizon, v));
    float sx = u - 0.5f, sy = v - 0.43f;
    float r = std::sqrt(sx * sx + sy * sy);
    Rgb col = sky + rgb8(255, 90, 160) * (0.35f * std::exp(-r * 6));
    if (r < 0.2f) {
      float band = v > 0.45f ? smoothstep(0.3f, 0.5f, fract(v * 40)) : 1.0f;
      Rgb sun = mix(rgb8(255, 230, 90), rgb8(255, 60, 130), smoothstep(0.25f, 0.62f, v));
      col = mix(col, sun, band * smoothstep(0.2f, 0.195f, r));
    }
    float ridge = horizon - 0.05f - 0.05f * std::abs(std::sin(u * 9.0f + 1)) -
                  0.04f * tiledFbm(u * 8, 0, 8, 3, 7);
    if (v > ridge && v < horizon) col = mix(rgb8(25, 8, 45), rgb8(60, 15, 80), (v - ridge) * 10);
    if (v >= horizon) {
      float depth = (v - horizon) / (1 - horizon);
      float z = 1 / (depth + 0.02f);
      float gx = (u - 0.5f) * z * 2;
      float lines = std::max(smoothstep(0.46f, 0.5f, std::abs(fract(gx) - 0.5f)),
                             smoothstep(0.44f, 0.5f, std::abs(fract(z * 0.5f) - 0.5f)));
      col = mix(rgb8(12, 4, 30), rgb8(40, 10, 60), depth) +
            rgb8(255, 60, 220) * (lines * (0.3f + depth));
    }
    return col;
  });
  return c;
}

// Deep-space backdrop: coloured clouds and stars.
Canvas nebula() {
  Canvas c(512, 512);
  c.fill([](float u, float v) {
    float n = tiledFbm(u * 4, v * 4, 4, 6, 11);
    float m = tiledFbm(u * 3 + 5, v * 3, 3, 5, 23);
    Rgb col = rgb8(4, 4, 16) + rgb8(120, 40, 160) * std::pow(n, 2.5f) * 1.6f +
              rgb8(20, 120, 200) * std::pow(m, 3.0f) * 1.4f;
    return col;
  });
  Random random(42);
  for (int i = 0; i < 400; ++i) {
    int x = int(random.unit() * 512), y = int(random.unit() * 512);
    float b = 0.3f + 0.7f * std::pow(random.unit(), 3.0f);
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        int xx = (x + dx + 512) % 512, yy = (y + dy + 512) % 512;
        float k = b * std::exp(-(dx * dx + dy * dy) * 1.2f);
        c.at(xx, yy) = c.at(xx, yy) + rgb8(255, 245, 230) * k;
      }
  }
  return c;
}

// Multiplied over a frame: white centre, dark corners, faint scanlines.
Canvas vignette() {
  Canvas c(512, 512);
  c.fill([](float u, float v) {
    float x = u - 0.5f, y = v - 0.5f;
    float k = 1 - smoothstep(0.3f, 0.75f, std::sqrt(x * x + y * y));
    float scan = 0.88f + 0.12f * std::cos(v * 512 * kPi / 2);
    return Rgb{1, 1, 1} * (k * scan);
  });
  return c;
}

// Added over a frame: a bright flare with horizontal streak, for cuts.
Canvas flare() {
  Canvas c(512, 512);
  c.fill([](float u, float v) {
    float x = u - 0.5f, y = v - 0.5f;
    float r = std::sqrt(x * x + y * y);
    Rgb col =
        rgb8(255, 220, 200) * std::exp(-r * 7) + rgb8(150, 120, 255) * (0.4f * std::exp(-r * 2));
    col = col + rgb8(120, 200, 255) * (std::exp(-std::abs(y) * 90) * std::exp(-std::abs(x) * 2));
    col = col + rgb8(255, 120, 200) * (0.5f * std::exp(-std::pow((r - 0.3f) * 40, 2.0f)));
    return col;
  });
  return c;
}

// Multiplied over a frame to dim it by a quarter: stacked, they fade to black.
Canvas shade() {
  Canvas c(512, 512);
  c.fill([](float, float) { return Rgb{0.7f, 0.7f, 0.72f}; });
  return c;
}

// A seamless ornamental tile for the rotozoomer.
Canvas tile() {
  Canvas c(128, 128);
  c.fill([](float u, float v) {
    float x = u - 0.5f, y = v - 0.5f;
    float diamond = std::abs(x) + std::abs(y);
    float r = std::sqrt(x * x + y * y);
    float rings = 0.5f + 0.5f * std::cos(r * 2 * kPi * 6);
    Rgb col = mix(rgb8(20, 30, 80), rgb8(40, 170, 200), rings * (1 - smoothstep(0.3f, 0.5f, r)));
    col = mix(col, rgb8(255, 200, 80), smoothstep(0.03f, 0.0f, std::abs(diamond - 0.42f)));
    col = mix(col, rgb8(255, 80, 150), smoothstep(0.1f, 0.07f, r));
    float cx = std::min(std::abs(x - 0.5f), std::abs(x + 0.5f));
    float cy = std::min(std::abs(y - 0.5f), std::abs(y + 0.5f));
    float corner = std::sqrt(cx * cx + cy * cy);
    col = mix(col, rgb8(255, 240, 200), smoothstep(0.12f, 0.09f, corner));
    return col;
  });
  return c;
}

// Seamless plasma for the warp: integer frequencies keep the edges matched.
Canvas plasma() {
  Canvas c(256, 256);
  c.fill([](float u, float v) {
    float a = 2 * kPi * u, b = 2 * kPi * v;
    float p = std::sin(a * 3) + std::sin(b * 2 + a) + std::sin(a * 2 - b * 3) + std::cos(b * 5);
    p = p * 0.25f;
    // Cosine palette from deep violet through rose to amber.
    float k = 0.5f + 0.5f * p;
    return Rgb{0.5f + 0.5f * std::cos(2 * kPi * (k + 0.30f)),
               0.5f + 0.5f * std::cos(2 * kPi * (k + 0.20f)) * 0.8f,
               0.5f + 0.5f * std::cos(2 * kPi * (k + 0.20f + 0.25f))} *
           0.9f;
  });
  return c;
}

// Particle sprites: soft round glows on black. A sprite spans 8 units, half
// the screen's height at the swarm's front, and hundreds of them add up: the
// glow sits small in the middle and stays dim.
Canvas sprite(Rgb core, Rgb halo, float ring, float gain) {
  Canvas c(64, 64);
  c.fill([&](float u, float v) {
    float x = u - 0.5f, y = v - 0.5f;
    float r = std::sqrt(x * x + y * y) * 2;
    float fall = smoothstep(0.5f, 0.3f, r);
    Rgb col = core * (0.5f * std::exp(-r * r * 900)) + halo * (std::exp(-r * r * 120) * 0.25f);
    if (ring > 0) col = col + halo * (0.35f * std::exp(-std::pow((r - ring) * 60, 2.0f)));
    return col * (fall * gain);
  });
  return c;
}

// Multiplied over a frame: tints grey shapes magenta at the top, cyan below.
Canvas tint() {
  Canvas c(512, 512);
  c.fill([](float u, float v) {
    return mix(rgb8(255, 120, 235), rgb8(110, 230, 255), v) * (0.85f + 0.15f * std::sin(u * kPi));
  });
  return c;
}

// A pulsing frame for the full-screen "bitch" motion: rings on black.
Canvas ring() {
  Canvas c(256, 256);
  c.fill([](float u, float v) {
    float x = u - 0.5f, y = v - 0.5f;
    float r = std::sqrt(x * x + y * y);
    float a = std::atan2(y, x);
    Rgb col = rgb8(255, 60, 200) * std::exp(-std::pow((r - 0.32f) * 60, 2.0f));
    col = col + rgb8(60, 200, 255) *
                    (std::exp(-std::pow((r - 0.4f) * 80, 2.0f)) * (0.5f + 0.5f * std::cos(a * 12)));
    col = col + rgb8(80, 30, 120) * (0.4f * smoothstep(0.25f, 0.5f, r));
    return col;
  });
  return c;
}

// A lettered layer and its alpha picture. The letters carry a vertical
// gradient and a coloured glow; the alpha picture keeps the letters and
// part of the glow, so the layer cuts cleanly out of the frame below.
struct Lettering {
  std::string font;
  int pixelSize;
  float tracking;
  Rgb top, bottom, glow;
};

bool letteredLayer(const std::string& dir, const std::string& name, int w, int h,
                   const std::vector<std::string>& lines, const Lettering& style,
                   std::string& error) {
  Mask letters(w, h);
  for (size_t i = 0; i < lines.size(); ++i) {
    float cy = h * (i + 0.5f) / lines.size();
    if (!letter(letters, style.font, style.pixelSize, lines[i], w / 2.0f, cy, style.tracking,
                w * 0.92f)) {
      error = "cannot load font " + style.font;
      return false;
    }
  }
  int radius = std::max(1, style.pixelSize / 10);
  Mask glow = blurred(letters, radius, 3);
  Canvas picture(w, h);
  picture.addMask(glow, style.glow * 1.6f);
  picture.paintMaskWith(letters, [&](float, float v) { return mix(style.top, style.bottom, v); });
  Mask alpha(w, h);
  for (size_t i = 0; i < alpha.v.size(); ++i)
    alpha.v[i] = std::max(std::min(1.0f, letters.v[i] * 1.5f), std::min(1.0f, glow.v[i] * 1.2f));
  if (!picture.saveJpeg(dir + "/" + name + ".jpg") ||
      !maskPicture(alpha).saveJpeg(dir + "/" + name + "_a.jpg")) {
    error = "cannot write " + name + ".jpg";
    return false;
  }
  return true;
}

bool save(const Canvas& c, const std::string& dir, const std::string& name, std::string& error) {
  if (c.saveJpeg(dir + "/" + name)) return true;
  error = "cannot write " + dir + "/" + name;
  return false;
}

}  // namespace

bool writePictures(const std::string& dir, std::string& error) {
  const std::pair<const char*, std::function<Canvas()>> plain[] = {
      {"designBars.jpg", designBars},
      {"env.jpg", envDay},
      {"kul.jpg", kul},
      {"env3.jpg", envNeon},
      {"cube.jpg", envChrome},
      {"cylinder.jpg", envGlow},
      {"sunset.jpg", sunset},
      {"nebula.jpg", nebula},
      {"vignette.jpg", vignette},
      {"flare.jpg", flare},
      {"shade.jpg", shade},
      {"tile.jpg", tile},
      {"plasma.jpg", plasma},
      {"spark.jpg", [] { return sprite(rgb8(255, 250, 220), rgb8(255, 120, 40), 0, 2.2f); }},
      {"bubble.jpg", [] { return sprite(rgb8(200, 255, 255), rgb8(40, 140, 255), 0.16f, 1); }},
      {"ring.jpg", ring},
      {"tint.jpg", tint},
      {"blank.jpg", [] { return Canvas(16, 16); }},
      {"blank_a.jpg", [] { return Canvas(16, 16); }},
  };
  for (const auto& [name, make] : plain)
    if (!save(make(), dir, name, error)) return false;

  const Lettering title{kBold, 150, 6, rgb8(255, 250, 220), rgb8(255, 90, 170), rgb8(255, 60, 160)};
  const Lettering neon{kBold, 40, 4, rgb8(200, 255, 255), rgb8(80, 160, 255), rgb8(40, 120, 255)};
  const Lettering thin{kRegular,         22, 3, rgb8(255, 255, 255), rgb8(200, 220, 255),
                       rgb8(80, 60, 200)};
  const Lettering credit{kCondensed,       44, 2, rgb8(255, 240, 200), rgb8(255, 150, 80),
                         rgb8(200, 60, 40)};
  const Lettering vertical{
      kBold, 42, 0, rgb8(255, 255, 255), rgb8(255, 200, 90), rgb8(255, 80, 40)};
  const Lettering label{kCondensed,        34, 2, rgb8(255, 255, 255), rgb8(120, 255, 200),
                        rgb8(20, 180, 120)};
  struct Text {
    const char* name;
    int w, h;
    std::vector<std::string> lines;
    const Lettering& style;
  };
  const Text texts[] = {
      {"title", 512, 256, {"KELPA"}, title},
      {"tagline", 512, 64, {"TEENAGE KICKS"}, neon},
      {"strap", 512, 32, {"a real-time demo in twelve effects"}, thin},
      {"banner", 128, 256, {"K", "E", "L", "P", "A"}, vertical},
      {"label", 256, 64, {"120 BPM"}, label},
      {"drop",
       512,
       256,
       {"TEENAGE"},
       {kBold, 96, 4, rgb8(255, 255, 255), rgb8(120, 220, 255), rgb8(40, 140, 255)}},
      {"credits1", 512, 128, {"CODE", "the kelpa crew"}, credit},
      {"credits2", 512, 128, {"MUSIC + PICTURES", "synthesised in code"}, credit},
      {"thanks", 512, 128, {"THANKS FOR WATCHING"}, neon},
  };
  for (const Text& t : texts)
    if (!letteredLayer(dir, t.name, t.w, t.h, t.lines, t.style, error)) return false;
  return true;
}

}  // namespace kelpa::assets
