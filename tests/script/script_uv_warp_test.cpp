#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "script/vertex_operators.h"

namespace kelpa {
namespace {

using LD = long double;

// The warp recomputed in long double, rounding to float exactly at the steps
// whose results are kept as floats: A, theta, theta2, U, V and the result.
UVWarp::UV referenceWarp(int x, int y, float t) {
  const LD pi = 3.141592653589793L;
  const LD twoPi = 6.283185307179586L;
  const LD sixF = LD(0.6f);
  const LD a = float(0.3L * t);
  const long xi = x - 32;
  const long yi = y + 24;
  const LD theta = float(std::atan2(LD(yi), LD(xi)));
  const LD r = std::sqrt(LD(xi * xi + yi * yi));
  const LD theta2 =
      float(theta + (0.01L * r * std::cos(2 * theta - a / 2) + pi) * std::cos(0.8L * a + pi) +
            0.05L * std::sin(4 * theta));
  const LD rho = r * (0.5L * std::sin(a / 2) + 0.6L);
  const LD u = float(rho * std::cos(theta2));
  const LD v = float(rho * std::sin(theta2));
  const LD d = std::sqrt(u * u + v * v);
  const LD s =
      (std::sin(std::sin(a) + sixF * 70 * std::sin(0.01L * d - twoPi * std::sin(0.01L * a))) *
           sixF +
       1) *
      6;
  return {float((1220 * std::sin(0.15L * a) + u * s) / 256),
          float((1220 * std::cos(0.075L * a) + v * s) / 256)};
}

TEST(UVWarp, CentreAtTimeZeroIsTheFixedOffset) {
  const UVWarp::UV uv = UVWarp().warp(32, -24, 0.0f);
  EXPECT_EQ(uv.u, 0.0f);
  EXPECT_EQ(uv.v, 4.765625f);
}

// Every grid point of the texture warp at a spread of times must equal the
// long double model with its float roundings, bit for bit.
TEST(UVWarp, MatchesTheWidePrecisionModelOverTheWholeGrid) {
  const UVWarp warp;
  int mismatches = 0;
  for (float t : {0.0f, 0.37f, 1.0f, 7.25f, 33.3f, 123.456f, 1000.1f}) {
    for (int r = 0; r <= 48; ++r) {
      for (int x = 0; x <= 63; ++x) {
        const UVWarp::UV got = warp.warp(x, -r, t);
        const UVWarp::UV want = referenceWarp(x, -r, t);
        if (got.u != want.u || got.v != want.v) {
          if (++mismatches <= 5) {
            ADD_FAILURE() << "warp(" << x << ", " << -r << ", " << t << ") = (" << got.u << ", "
                          << got.v << "), want (" << want.u << ", " << want.v << ")";
          }
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Also past the texture effect's 64 x 49 grid, whose point terms are kept.
TEST(UVWarp, SampledGridEqualsOneWarpPerPoint) {
  const UVWarp warp;
  constexpr int kColumns = 70, kRows = 52;
  std::vector<UVWarp::UV> grid(kColumns * kRows);
  for (float t : {0.0f, 2.2f, 91.5f}) {
    warp.sampleGrid(t, kColumns, kRows, grid.data());
    for (int r = 0; r < kRows; ++r) {
      for (int x = 0; x < kColumns; ++x) {
        const UVWarp::UV one = warp.warp(x, -r, t);
        ASSERT_EQ(grid[kColumns * r + x].u, one.u) << x << ", " << -r << " at " << t;
        ASSERT_EQ(grid[kColumns * r + x].v, one.v) << x << ", " << -r << " at " << t;
      }
    }
  }
}

TEST(UVWarp, OutsideTheGridStaysFinite) {
  const UVWarp warp;
  for (int x : {-1000, -1, 64, 5000}) {
    for (int y : {-5000, -49, 1, 1000}) {
      const UVWarp::UV uv = warp.warp(x, y, 2.5f);
      EXPECT_TRUE(std::isfinite(uv.u) && std::isfinite(uv.v)) << x << ", " << y;
    }
  }
}

}  // namespace
}  // namespace kelpa
