// The ten layer motions. Formulas run in double precision and are stored as
// floats; constants written with an f are single-precision values widened.
#include "engine/motions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kelpa {

namespace {

// v when v >= c, else c (so a NaN v gives c).
double atLeast(double v, double c) { return v >= c ? v : c; }

Vec2 vec(double x, double y) { return {static_cast<float>(x), static_cast<float>(y)}; }

// A pair scaled by a factor, in single precision.
Vec2 scaled(float x, float y, float k) { return {x * k, y * k}; }

// Slides in from the right for 6.3 s, then trembles around x = 0.88.
class Velmora : public Motion {
 public:
  Vec2 position(float t) const override {
    if (t < 6.3) return vec(3.4 - 0.4 * t, -0.4f);
    return vec(0.8799999999999999 + 0.004 * std::sin(0.01 * std::rand()), -0.4f);
  }
  Vec2 size(float) const override { return scaled(0.5f, 1.0f, 1.3f); }
};

// Slides in from the left at 1.2 units per second.
class Love : public Motion {
 public:
  Vec2 position(float t) const override { return vec(1.2 * t - 7, 0.2f); }
  Vec2 size(float) const override { return {1.3f, 0.2f}; }
};

// Slides in from the right.
class Know : public Motion {
 public:
  Vec2 position(float t) const override { return vec(6.3 - 0.9 * t, 0.06f); }
  Vec2 size(float) const override { return scaled(1.0f, 0.077f, 1.24f); }
};

// Centred, pulsing around 2.3.
class Bitch : public Motion {
 public:
  Vec2 position(float) const override { return {0.0f, 0.0f}; }
  Vec2 size(float t) const override {
    const double s = 2.3f + 0.03 * std::sin(60.0 * t);
    return vec(s, s);
  }
};

// Shrinks from a wide band to a width of 2 while jittering sideways.
class Exploding : public Motion {
 public:
  Vec2 position(float t) const override {
    auto odd = [](float v) { return std::fmod(std::trunc(v), 2.0f) != 0.0f; };
    double j = 0;
    if (odd(106.0f * t)) j = odd(100.0f * t) ? 1 : -1;
    return vec(0.01f * j, 0.3f);
  }
  Vec2 size(float t) const override {
    const double u = 2.0 * (t + 1.0);
    return vec(atLeast(22 - u * u * u * u, 2), 1);
  }
};

// Rises from far below and stops just under the centre line ("teenage", "creds").
Vec2 riseFromBelow(float t) { return vec(0, -atLeast(12 - 7.4 * t, 0.1f)); }

class Teenage : public Motion {
 public:
  Vec2 position(float t) const override { return riseFromBelow(t); }
  Vec2 size(float) const override { return {1.8f, 0.9f}; }
};

// Slides in from the right and stops at x = 0.3.
class Emotions : public Motion {
 public:
  Vec2 position(float t) const override { return vec(atLeast(8 - 3.08 * t, 0.3f), -0.4f); }
  Vec2 size(float) const override { return {0.5f, 0.14f}; }
};

// Rises from 100 units below and stops at y = 0.02.
class Parents : public Motion {
 public:
  Vec2 position(float t) const override { return vec(0, -atLeast(100 - 7.4 * t, -0.02f)); }
  Vec2 size(float) const override { return {1.5f, 0.6f}; }
};

class Creds : public Motion {
 public:
  Vec2 position(float t) const override { return riseFromBelow(t); }
  Vec2 size(float) const override { return {1.24f, 0.32f}; }
};

// Zooms in from 15.8 times its base size and settles at 1.8 times.
class Looking : public Motion {
 public:
  Vec2 position(float) const override { return vec(0, 0.2f); }
  Vec2 size(float t) const override {
    const float s = static_cast<float>(atLeast(14 - 4.0 * t * t, 0) + 1.8f);
    return scaled(1.0f, 0.38f, s);
  }
};

const Velmora velmora;
const Love love;
const Know know;
const Bitch bitch;
const Exploding exploding;
const Teenage teenage;
const Emotions emotions;
const Parents parents;
const Creds creds;
const Looking looking;

}  // namespace

MotionList::MotionList() {
  const struct {
    const Motion* motion;
    const char* name;
  } all[] = {{&velmora, "velmora"},   {&love, "love"},           {&know, "know"},
             {&bitch, "bitch"},       {&exploding, "exploding"}, {&teenage, "teenage"},
             {&emotions, "emotions"}, {&parents, "parents"},     {&creds, "creds"},
             {&looking, "looking"}};
  for (const auto& m : all) addMotion(m.motion, m.name);
}

void MotionList::addMotion(const Motion* motion, std::string name) {
  for (const Entry& e : entries_) {
    if (e.name == name) {
      std::printf("du \xE4r dum i huvet!!!\n");
      return;
    }
  }
  std::printf("added motion called %s\n", name.c_str());
  entries_.push_back({motion, std::move(name)});
}

const Motion* MotionList::findMotion(std::string_view name) const {
  for (const Entry& e : entries_) {
    std::printf("comparing %s to %.*s\n", e.name.c_str(), static_cast<int>(name.size()),
                name.data());
    if (e.name == name) return e.motion;
  }
  return nullptr;
}

}  // namespace kelpa
