// The particle functions: closed-form places of particle i of n at a time.
#include <cmath>

#include "effects/particles.h"
#include "engine/single_precision.h"

namespace kelpa {

namespace {

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

// d is the particle's angle on a full turn, 2 pi * index / count, and its depth is -10 d. Index 0
// at t = 0 gives d = 0, g = 33 and a = 0, so it sits at (37, 0, 0).
Vec3 ParticleTunnel::position(float time, int index, int count) const {
  const double t = time;
  const double d = kTwoPi / count * index;
  const double e = single(120.0 * d);
  const double f = single(3.0 * t);
  const double g = single(23.0 + 10.0 * std::cos(2.0 * d + f));
  const double a = single(4.0 * d + 2.0 * t);
  return {static_cast<float>(4.0 * std::cos(4.0 * t - e) + g * std::cos(a)),
          static_cast<float>(4.0 * std::sin(f - e) + g * std::sin(a)),
          static_cast<float>(-10.0 * d)};
}

// Index 0 at t = 0 also lands at (37, 0, 0), since u = 0 and f = 33.
Vec3 ParticleFlum::position(float time, int index, int count) const {
  const double t = time;
  const double u = t * (0.6 + 0.1 * std::sin(t));
  const double d = single(kTwoPi / count * index);
  const double e = single(2.0 * u);
  const double f = single(23.0 + 10.0 * std::cos(3.0 * d + e));
  return {static_cast<float>(4.0 * std::cos(4.0 * u - 120.0 * d) + f * std::cos(e + 6.0 * d)),
          static_cast<float>(f * std::sin(4.0 * d + 3.0 * u) + 4.0 * std::sin(7.0 * u - 120.0 * d)),
          static_cast<float>(-10.0 * d)};
}

// This order decides which function find returns if two ever share a name.
ParticleFunctionList::ParticleFunctionList() {
  functions_.push_back(std::make_unique<ParticleTunnel>());
  functions_.push_back(std::make_unique<ParticleFlum>());
}

// A linear scan with exact, case-sensitive comparison.
const ParticleFunction* ParticleFunctionList::find(std::string_view name) const {
  for (const auto& f : functions_) {
    if (f->name() == name) return f.get();
  }
  return nullptr;
}

}  // namespace kelpa
