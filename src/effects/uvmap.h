#pragma once

// A full-screen texture warp: each frame the UV warp is sampled on a 64 x 49
// grid and the screen is drawn as 48 x 63 cells textured from those samples.

#include <memory>
#include <string>
#include <vector>

#include "engine/engine_texture.h"
#include "framework/effect.h"
#include "script/vertex_operators.h"

namespace kelpa {

class FxGLUVMap : public Effect {
 public:
  static constexpr int kColumns = 64;  // samples per grid row
  static constexpr int kRows = 49;     // grid rows, row values 0 down to -48

  void init() override;
  void render() override;
  std::unique_ptr<Effect> clone() const override;
  std::string typeName() const override { return "FxGLUVMap"; }

  // Samples of the last frame, row by row; empty until init.
  const std::vector<UVWarp::UV>& grid() const { return grid_; }
  const Texture* texture() const { return texture_.get(); }

  // True draws every cell in its own glBegin/glEnd pair, false (the default)
  // the same triangles in the same order inside one pair.
  void setOnePairPerCell(bool on) { onePairPerCell_ = on; }

 private:
  void drawCells() const;

  std::unique_ptr<UVWarp> warp_;      // null until init
  std::unique_ptr<Texture> texture_;  // null when no picture was named
  std::vector<UVWarp::UV> grid_;      // kColumns x kRows (u, v)
  bool onePairPerCell_ = false;
};

}  // namespace kelpa
