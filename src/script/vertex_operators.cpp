// The eight named vertex operators and the UV warp. Intermediates are carried
// in double; a value is rounded to float only where the result is stored as one.

#include "script/vertex_operators.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "engine/single_precision.h"

namespace kelpa {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// p / |p|, with the length taken in double and each quotient stored as float.
Vec3 normalized(float x, float y, float z) {
  const double dx = x, dy = y, dz = z;
  const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
  return {static_cast<float>(dx / len), static_cast<float>(dy / len), static_cast<float>(dz / len)};
}

// v * k with the factor rounded to float first.
Vec3 scaled(const Vec3& v, double k) { return v * static_cast<float>(single(k)); }

class Translate : public VertexOperator {
 public:
  Vec3 apply(float x, float y, float z) const override {
    return {x + readFloat("x"), y + readFloat("y"), z + readFloat("z")};
  }
  std::string name() const override { return "translate"; }
};

class Rotate : public VertexOperator {
 public:
  Vec3 apply(float x, float y, float z) const override { return {x, y, z}; }
  std::string name() const override { return "rotate"; }
};

class Scale : public VertexOperator {
 public:
  Vec3 apply(float x, float y, float z) const override {
    return {x * readFloat("x"), y * readFloat("y"), z * readFloat("z")};
  }
  std::string name() const override { return "scale"; }
};

class Normalize : public VertexOperator {
 public:
  Vec3 apply(float x, float y, float z) const override { return normalized(x, y, z); }
  std::string name() const override { return "normalize"; }
};

// Factor between 2 and 6.
class Muppup : public VertexOperator {
 public:
  Vec3 apply(float x, float y, float z) const override {
    const Vec3 n = normalized(x, y, z);
    return scaled(n, std::cos(6.5 * n.y) + std::sin(8.0 * n.x) + 4.0);
  }
  std::string name() const override { return "muppup"; }
};

// Factor between 0.916 and 1.084: a fine ripple on the unit sphere.
class Muppup2 : public VertexOperator {
 public:
  Vec3 apply(float x, float y, float z) const override {
    const Vec3 n = normalized(x, y, z);
    return scaled(n, (std::cos(16.0 * n.y) + std::sin(28.0 * n.x)) * 0.042 + 1.0);
  }
  std::string name() const override { return "muppup2"; }
};

// Factor between 1 and 3, on the raw point.
class Muppup3 : public VertexOperator {
 public:
  Vec3 apply(float x, float y, float z) const override {
    const double dx = x, dy = y;
    return scaled({x, y, z}, (std::sin(8.0 * dx) + std::cos(6.5 * dy) + 4.0) * 0.5);
  }
  std::string name() const override { return "muppup3"; }
};

// Factor between 3.6 and 4.4, from the point's two angles.
class Muppup4 : public VertexOperator {
 public:
  Vec3 apply(float x, float y, float z) const override {
    const Vec3 n = normalized(x, y, z);
    const double a = std::atan2(static_cast<double>(n.z), static_cast<double>(n.x));
    const double b = std::atan2(static_cast<double>(n.y), static_cast<double>(n.z));
    return scaled(n, ((std::cos(6.5 * a) + std::sin(8.0 * b)) * 0.4 + 8.0) * 0.5);
  }
  std::string name() const override { return "muppup4"; }
};

}  // namespace

std::string VertexOperator::findParameter(std::string_view name, std::string_view type) const {
  for (const OperatorParameter& p : parameters) {
    if (p.type == type && p.name == name) return p.value;
  }
  return {};
}

float VertexOperator::readFloat(std::string_view name) const {
  for (const OperatorParameter& p : parameters) {
    if (p.type == "Float" && p.name == name) {
      return static_cast<float>(std::atof(p.value.c_str()));
    }
  }
  return 0.0f;
}

VertexOperatorList::VertexOperatorList() {
  operators_.push_back(std::make_unique<Translate>());
  operators_.push_back(std::make_unique<Rotate>());
  operators_.push_back(std::make_unique<Scale>());
  operators_.push_back(std::make_unique<Normalize>());
  operators_.push_back(std::make_unique<Muppup>());
  operators_.push_back(std::make_unique<Muppup2>());
  operators_.push_back(std::make_unique<Muppup3>());
  operators_.push_back(std::make_unique<Muppup4>());
}

const VertexOperator* VertexOperatorList::find(std::string_view name) const {
  for (const auto& op : operators_) {
    if (op->name() == name) return op.get();
  }
  return nullptr;
}

namespace {

// The warp's terms that depend on the time alone, taken once per frame.
struct WarpTime {
  explicit WarpTime(float t) {
    a = single(0.3 * t);
    halfA = a / 2.0;
    spin = std::cos(0.8 * a + kPi);
    radial = 0.5 * std::sin(halfA) + 0.6;
    sinA = std::sin(a);
    phase = kTwoPi * std::sin(0.01 * a);
    offsetU = 1220.0 * std::sin(0.15 * a);
    offsetV = 1220.0 * std::cos(0.075 * a);
  }
  double a, halfA, spin, radial, sinA, phase, offsetU, offsetV;
};

// The terms of a grid point alone.
struct WarpPoint {
  WarpPoint() = default;
  WarpPoint(int x, int y) {
    const int xi = x - 32;
    const int yi = y + 24;
    theta = single(std::atan2(static_cast<double>(yi), static_cast<double>(xi)));
    // The sum of squares is formed in integers.
    r = std::sqrt(static_cast<double>(xi * xi + yi * yi));
    wobble = 0.05 * std::sin(4.0 * theta);
  }
  double theta = 0.0, r = 0.0, wobble = 0.0;
};

// The points of the texture effect's grid, x in [0, 64), y in (-49, 0].
constexpr int kGridColumns = 64;
constexpr int kGridRows = 49;
const std::array<WarpPoint, kGridColumns * kGridRows>& gridPoints() {
  static const auto points = [] {
    std::array<WarpPoint, kGridColumns * kGridRows> p;
    for (int r = 0; r < kGridRows; ++r) {
      for (int x = 0; x < kGridColumns; ++x) p[r * kGridColumns + x] = WarpPoint(x, -r);
    }
    return p;
  }();
  return points;
}

UVWarp::UV warpAt(const WarpTime& w, const WarpPoint& p) {
  const double theta = p.theta;
  const double r = p.r;
  const double theta2 =
      single(theta + (0.01 * r * std::cos(2.0 * theta - w.halfA) + kPi) * w.spin + p.wobble);
  const double rho = r * w.radial;
  const double u = single(rho * std::cos(theta2));
  const double v = single(rho * std::sin(theta2));
  const double d = std::sqrt(u * u + v * v);
  // 0.6f is the float 0.6 widened, 0.6000000238418579.
  const double sixF = static_cast<double>(0.6f);
  const double s =
      (std::sin(w.sinA + sixF * 70.0 * std::sin(0.01 * d - w.phase)) * sixF + 1.0) * 6.0;
  // The division by 256 is exact.
  return {static_cast<float>(single((w.offsetU + u * s) * 0.00390625)),
          static_cast<float>(single((w.offsetV + v * s) * 0.00390625))};
}

}  // namespace

UVWarp::UV UVWarp::warp(int x, int y, float t) const {
  return warpAt(WarpTime(t), WarpPoint(x, y));
}

void UVWarp::sampleGrid(float t, int columns, int rows, UV* out) const {
  const WarpTime w(t);
  for (int r = 0; r < rows; ++r) {
    for (int x = 0; x < columns; ++x) {
      *out++ = (x < kGridColumns && r < kGridRows) ? warpAt(w, gridPoints()[r * kGridColumns + x])
                                                   : warpAt(w, WarpPoint(x, -r));
    }
  }
}

}  // namespace kelpa
