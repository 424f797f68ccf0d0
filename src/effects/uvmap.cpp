/*
 * Draws a picture through a warped grid. init loads the picture named by the textureFilename
 * parameter and sizes a grid of UV pairs. render then samples the warp into that grid at the
 * effect's time. drawCells maps each grid cell onto an even screen cell, using the sampled
 * coordinates as its texture corners.
 */
#include "effects/uvmap.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "effects/flat_pass.h"
#include "engine/gl_extensions.h"

namespace kelpa {

namespace {

constexpr float kCellHeight = 0.041666668f;  // 1/24 of the screen's [-1, 1]
constexpr float kCellWidth = 0.03125f;       // 1/32
constexpr float kLeftOffset = 0.015625f;     // half a cell: leaves 1/64 strips at both edges

}  // namespace

void FxGLUVMap::init() {
  const std::string* textureFilename = getStringParameter("textureFilename");
  if (textureFilename) {
    texture_ = createTexture(pictureRequest(*textureFilename));
  }
  grid_.assign(static_cast<size_t>(kColumns) * kRows, UVWarp::UV{0.0f, 0.0f});
  warp_ = std::make_unique<UVWarp>();
}

void FxGLUVMap::render() {
  setFlatProjection();
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);

  activeTexture(GL_TEXTURE0_ARB);
  glBindTexture(GL_TEXTURE_2D, texture_ ? texture_->getHandle() : 0);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

  // Without a picture (or before init) the state is set and nothing is drawn.
  if (!texture_ || !warp_) return;

  // Row by row: grid[64 r + x] = warp(x, -r, t).
  warp_->sampleGrid(getTime(), kColumns, kRows, grid_.data());
  drawCells();
}

void FxGLUVMap::drawCells() const {
  const auto vertex = [this](int j, float x, float y) {
    glTexCoord2f(grid_[j].u, grid_[j].v);
    glVertex2f(x, y);
  };
  // The cells go either under one glBegin for the whole grid or one per cell; both emit the same
  // triangles.
  if (!onePairPerCell_) glBegin(GL_TRIANGLES);
  for (int r = 0; r < kRows - 1; ++r) {
    // Row r starts at (r - 24) / 24, so r = 0 is at -1 and r = 24 at the screen's middle. Column q
    // starts at (q - 32) / 32 + 1/64.
    const float y0 = static_cast<float>(r - 24) * kCellHeight;
    const float y1 = y0 + kCellHeight;
    for (int q = 0; q < kColumns - 1; ++q) {
      const float x0 = static_cast<float>(q - 32) * kCellWidth + kLeftOffset;
      const float x1 = x0 + kCellWidth;
      // Cell (r, q) reads grid points j, j + 1, j + kColumns and j + kColumns + 1. Both loops stop
      // one short, so the highest of these, kColumns * kRows - 1, stays inside the grid that init
      // sized.
      const int j = kColumns * r + q;
      if (onePairPerCell_) glBegin(GL_TRIANGLES);
      vertex(j, x0, y0);
      vertex(j + 1, x1, y0);
      vertex(j + kColumns, x0, y1);
      vertex(j + kColumns, x0, y1);
      vertex(j + 1, x1, y0);
      vertex(j + kColumns + 1, x1, y1);
      if (onePairPerCell_) glEnd();
    }
  }
  if (!onePairPerCell_) glEnd();
}

std::unique_ptr<Effect> FxGLUVMap::clone() const { return std::make_unique<FxGLUVMap>(); }

}  // namespace kelpa
