/*
 * Pins ParticleTunnel and ParticleFlum, the two swarm position functions, to closed forms. The
 * tests cover lookup by exact name in ParticleFunctionList, the start point, the depth formula,
 * bit-exact agreement with long double models, and bounds on the swarm. Each function maps a time
 * t and particle i of n to a point whose angle is 2π·i/n and whose depth is minus ten times that
 * angle.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "effects/particles.h"

namespace kelpa {
namespace {

using LD = long double;
constexpr LD kTwoPi = 6.283185307179586L;

// The two functions recomputed in long double, rounding to float exactly at
// the steps that are stored as floats.
Vec3 referenceTunnel(float t, int i, int n) {
  // The tunnel keeps the angle wide and rounds only the values the real code stores as floats.
  const LD d = kTwoPi / n * i;
  const LD e = float(120 * d);
  const LD f = float(3 * LD(t));
  const LD g = float(23 + 10 * std::cos(2 * d + f));
  const LD a = float(4 * d + 2 * LD(t));
  return {float(4 * std::cos(4 * LD(t) - e) + g * std::cos(a)),
          float(4 * std::sin(f - e) + g * std::sin(a)), float(-10 * d)};
}

Vec3 referenceFlum(float t, int i, int n) {
  // u runs time at a rate between 0.5 and 0.7. Unlike the tunnel, flum rounds the angle itself to
  // float.
  const LD u = t * (0.6L + 0.1L * std::sin(LD(t)));
  const LD d = float(kTwoPi / n * i);
  const LD e = float(2 * u);
  const LD f = float(23 + 10 * std::cos(3 * d + e));
  return {float(4 * std::cos(4 * u - 120 * d) + f * std::cos(e + 6 * d)),
          float(f * std::sin(4 * d + 3 * u) + 4 * std::sin(7 * u - 120 * d)), float(-10 * d)};
}

TEST(ParticleFunctionList, FindsTunnelThenFlumByExactName) {
  ParticleFunctionList list;
  ASSERT_NE(list.find("ParticleTunnel"), nullptr);
  ASSERT_NE(list.find("ParticleFlum"), nullptr);
  EXPECT_EQ(list.find("ParticleTunnel")->name(), "ParticleTunnel");
  EXPECT_EQ(list.find("ParticleFlum")->name(), "ParticleFlum");
  EXPECT_NE(dynamic_cast<const ParticleTunnel*>(list.find("ParticleTunnel")), nullptr);
  EXPECT_NE(dynamic_cast<const ParticleFlum*>(list.find("ParticleFlum")), nullptr);
  // Lookups are case-sensitive and need the whole name: a trailing space, a prefix, an empty name
  // or an extra letter all miss.
  for (const char* absent : {"particleTunnel", "ParticleFlum ", "Particle", "", "ParticleFlums"}) {
    EXPECT_EQ(list.find(absent), nullptr) << absent;
  }
}

TEST(ParticleFunction, ParticleZeroAtTimeZeroSitsOnTheRingAt37) {
  // At t = 0 and i = 0 every angle is 0. The ring radius is 23 + 10 = 33 and the small orbit adds
  // 4 on x, giving (37, 0, 0), even for n = 1.
  EXPECT_EQ(ParticleTunnel().position(0.0f, 0, 100), Vec3(37, 0, 0));
  EXPECT_EQ(ParticleFlum().position(0.0f, 0, 100), Vec3(37, 0, 0));
  EXPECT_EQ(ParticleTunnel().position(0.0f, 0, 1), Vec3(37, 0, 0));
}

TEST(ParticleFunction, DepthOfParticleIOfNIsMinusTenTimesItsAngle) {
  for (int n : {1, 7, 100, 2000}) {
    for (int i : {0, 1, n / 2, n - 1}) {
      // Depth is −10 × angle; for example, particle 1 of 7 lies at about −8.976.
      const float want = float(-10 * kTwoPi * i / n);
      EXPECT_NEAR(ParticleTunnel().position(3.0f, i, n).z, want, 2e-5f) << i << " of " << n;
      EXPECT_NEAR(ParticleFlum().position(3.0f, i, n).z, want, 2e-5f) << i << " of " << n;
    }
  }
  // Doubling the count fills the same tube: particle 2i of 2n is particle i of n.
  EXPECT_EQ(ParticleTunnel().position(1.5f, 10, 50), ParticleTunnel().position(1.5f, 20, 100));
  EXPECT_EQ(ParticleFlum().position(1.5f, 10, 50), ParticleFlum().position(1.5f, 20, 100));
}

TEST(ParticleFunction, MatchesTheWidePrecisionModelBitForBit) {
  const ParticleTunnel tunnel;
  const ParticleFlum flum;
  int mismatches = 0;
  for (float t : {0.0f, 0.5f, 2.75f, 19.3f, 250.125f}) {
    for (int n : {1, 3, 64, 2000}) {
      // Above 64 particles only every 37th is checked, which is 55 particles for n = 2000.
      for (int i = 0; i < n; i += (n > 64 ? 37 : 1)) {
        const Vec3 gotT = tunnel.position(t, i, n), wantT = referenceTunnel(t, i, n);
        const Vec3 gotF = flum.position(t, i, n), wantF = referenceFlum(t, i, n);
        // Only the first five mismatches are reported in detail, but the count still includes
        // every mismatch.
        if (!(gotT == wantT) && ++mismatches <= 5) {
          ADD_FAILURE() << "tunnel " << t << " " << i << "/" << n << ": (" << gotT.x << ", "
                        << gotT.y << ", " << gotT.z << ") want (" << wantT.x << ", " << wantT.y
                        << ", " << wantT.z << ")";
        }
        if (!(gotF == wantF) && ++mismatches <= 5) {
          ADD_FAILURE() << "flum " << t << " " << i << "/" << n << ": (" << gotF.x << ", " << gotF.y
                        << ", " << gotF.z << ") want (" << wantF.x << ", " << wantF.y << ", "
                        << wantF.z << ")";
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// The tunnel's ring is a circle of radius 13 to 33; its small orbit takes x and
// y from different angles, so it adds up to 4 sqrt 2. The flum's ring does the
// same, so only each of its coordinates is bounded.
TEST(ParticleFunction, SwarmStaysInsideTheTube) {
  const ParticleTunnel tunnel;
  const ParticleFlum flum;
  for (int i = 0; i < 500; ++i) {
    const Vec3 p = tunnel.position(4.2f, i, 500);
    const float radius = std::hypot(p.x, p.y);
    EXPECT_GE(radius, 13.0f - 5.6569f) << i;
    EXPECT_LE(radius, 33.0f + 5.6569f) << i;
    const Vec3 q = flum.position(4.2f, i, 500);
    // For flum, each coordinate is at most 33 from the ring plus 4 from the orbit.
    EXPECT_LE(std::fabs(q.x), 37.0f + 1e-4f) << i;
    EXPECT_LE(std::fabs(q.y), 37.0f + 1e-4f) << i;
    for (const Vec3& v : {p, q}) {
      EXPECT_LE(v.z, 0.0f);
      // Depth lies in (−10·2π, 0]; particle 499 of 500 reaches about −62.70.
      EXPECT_GT(v.z, -62.84f);
    }
  }
}

}  // namespace
}  // namespace kelpa
