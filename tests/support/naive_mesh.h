#pragma once

// Straightforward quadratic versions of the mesh algorithms, the references
// that the fast ones must match bit for bit.

#include <cstdint>
#include <vector>

#include "effects/mesh_generator.h"
#include "engine/mesh.h"
#include "engine/vec.h"

namespace kelpa::test {

// Per vertex, scans every triangle and adds the face normal of each one that
// names the vertex (once per triangle), then normalises.
inline void naiveNormals(const Vec3* v, int vertexCount, const Polygon* p, int polygonCount,
                         Vec3* faceNormals, Vec3* vertexNormals) {
  for (int j = 0; j < polygonCount; ++j) {
    faceNormals[j] = (v[p[j][0]] - v[p[j][1]]).cross(v[p[j][0]] - v[p[j][2]]);
  }
  for (int i = 0; i < vertexCount; ++i) {
    vertexNormals[i] = Vec3();
    for (int j = 0; j < polygonCount; ++j) {
      if (p[j][0] == i || p[j][1] == i || p[j][2] == i) vertexNormals[i] += faceNormals[j];
    }
    vertexNormals[i].normalize();
  }
}

// For each vertex the highest earlier one within the weld distance, then each
// triangle index replaced once.
inline std::vector<Polygon> naiveWeld(const std::vector<Vec3>& v, std::vector<Polygon> triangles) {
  std::vector<std::int32_t> match(v.size(), -1);
  for (std::size_t i = 1; i < v.size(); ++i) {
    for (std::size_t k = i; k-- > 0;) {
      if (weldMatches(v[k], v[i])) {
        match[i] = static_cast<std::int32_t>(k);
        break;
      }
    }
  }
  for (Polygon& t : triangles) {
    for (std::int32_t& x : t) {
      if (match[static_cast<std::size_t>(x)] >= 0) x = match[static_cast<std::size_t>(x)];
    }
  }
  return triangles;
}

}  // namespace kelpa::test
