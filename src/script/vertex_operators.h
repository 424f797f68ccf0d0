#pragma once

// Named point functions that reshape generated meshes, and the animated UV warp
// of the grid texture effect.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/vec.h"

namespace kelpa {

struct OperatorParameter {
  std::string name;
  std::string type;
  std::string value;
};

class VertexOperator {
 public:
  virtual ~VertexOperator() = default;
  virtual Vec3 apply(float x, float y, float z) const = 0;
  virtual std::string name() const = 0;

  // Value text of the first record with this type and name, or "".
  std::string findParameter(std::string_view name, std::string_view type) const;
  // findParameter(name, "Float") read like atof, rounded to float; "" gives 0.
  float readFloat(std::string_view name) const;

  std::vector<OperatorParameter> parameters;  // empty when created
};

// One operator of each kind: translate, rotate, scale, normalize, muppup,
// muppup2, muppup3, muppup4.
class VertexOperatorList {
 public:
  VertexOperatorList();
  // The first operator whose name() equals name exactly, or null.
  const VertexOperator* find(std::string_view name) const;
  const std::vector<std::unique_ptr<VertexOperator>>& operators() const { return operators_; }

 private:
  std::vector<std::unique_ptr<VertexOperator>> operators_;
};

class UVWarp {
 public:
  virtual ~UVWarp() = default;
  struct UV {
    float u;
    float v;
  };
  virtual UV warp(int x, int y, float t) const;
  // out[r * columns + x] = warp(x, -r, t) of this class for every row r < rows
  // and column x < columns, with the terms of t alone taken once.
  void sampleGrid(float t, int columns, int rows, UV* out) const;
};

}  // namespace kelpa
