#pragma once

// Builds capped tubes (prisms when they have few sides), reshapes them with
// the named vertex operators, welds coincident vertices and turns the result
// into meshes, or draws the raw triangles in immediate mode.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/mesh.h"
#include "engine/vec.h"
#include "script/vertex_operators.h"

namespace kelpa {

class MeshGenerator {
 public:
  MeshGenerator() = default;
  MeshGenerator(const MeshGenerator&) = delete;
  MeshGenerator& operator=(const MeshGenerator&) = delete;

  // Appends a tube along z from +length/2 (top) to -length/2: every cell has
  // its own four vertices, then come the two cap centres. Gives
  // 4 * segments * stacks + 2 vertices and 2 * segments * stacks + 2 * segments
  // triangles. Indices count from the vertices already in the lists. With no
  // segments or no stacks only the two centres are appended.
  void generateTube(float length, float radius, int segments, int stacks);

  // Replaces every vertex by the named operator's image. An unknown name
  // changes nothing and is reported once on standard error.
  void applyOperator(std::string_view name);

  // Each triangle index is replaced once by its match, the highest earlier
  // vertex closer than 1e-8; the vertex list is unchanged. Expected linear
  // time (a hash of 1e-6 cells on the coordinates).
  void weld();

  // A new mesh holding copies of the lists; normals are left to the caller.
  std::unique_ptr<OBject> createObject() const;

  // One frame of the raw triangles, lit, in (255, 0, 255), turned by the
  // spin that all generators share and that grows by 0.1 per call.
  void drawImmediate() const;

  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<Polygon>& triangles() const { return triangles_; }
  const std::string& operatorName() const { return operatorName_; }

 private:
  std::string operatorName_;
  VertexOperatorList operators_;
  std::vector<Vec3> vertices_;
  std::vector<Polygon> triangles_;
};

// True when the weld counts b as lying on a: the length of the single-precision
// difference is below 1e-8.
bool weldMatches(const Vec3& a, const Vec3& b);

// The spin shared by every generator's drawImmediate (starts at 0).
float immediateSpin();

}  // namespace kelpa
