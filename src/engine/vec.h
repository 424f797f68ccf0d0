#pragma once

#include <cmath>

namespace kelpa {

// Three single-precision floats: positions, normals, scales.
struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vec3() = default;
  constexpr Vec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

  constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float k) const { return {x * k, y * k, z * k}; }
  constexpr Vec3& operator+=(const Vec3& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  constexpr bool operator==(const Vec3&) const = default;

  // this x other = (y*oz - z*oy, z*ox - x*oz, x*oy - y*ox)
  constexpr Vec3 cross(const Vec3& o) const {
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
  }
  float length() const { return std::sqrt(x * x + y * y + z * z); }
  // Divides each component by the length; a zero vector gives not-a-number components.
  void normalize() {
    const float len = length();
    x /= len;
    y /= len;
    z /= len;
  }
};

// Two single-precision floats: layer centres and sizes.
struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;
  constexpr bool operator==(const Vec2&) const = default;
};

}  // namespace kelpa
