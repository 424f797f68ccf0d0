#include "frame_source.h"

#include <GL/gl.h>

#include <algorithm>

#include "app/window.h"
#include "framework/effect_node.h"

namespace kelpa::capture {

FrameSource::FrameSource(int width, int height) : context_(width, height) {
  // The same start state as the player's window: viewport and 2D projection.
  if (context_.valid()) resizeViewport(width, height);
}

void FrameSource::start() { app_.init(); }

float FrameSource::rootStart() const { return hasRoot() ? app_.root()->getStart() : 0.0f; }

float FrameSource::rootEnd() const { return hasRoot() ? app_.root()->getEnd() : 0.0f; }

bool FrameSource::render(float t, std::vector<std::uint8_t>& rgb) {
  const bool goesOn = app_.render(t);
  glFinish();
  const size_t stride = static_cast<size_t>(width()) * 3;
  rows_.resize(stride * static_cast<size_t>(height()));
  rgb.resize(rows_.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width(), height(), GL_RGB, GL_UNSIGNED_BYTE, rows_.data());
  for (int y = 0; y < height(); ++y) {
    const auto from = rows_.begin() + static_cast<std::ptrdiff_t>(stride) * (height() - 1 - y);
    std::copy_n(from, stride, rgb.begin() + static_cast<std::ptrdiff_t>(stride) * y);
  }
  // Effects may rely on a fresh back buffer each frame, as in the player.
  context_.swap();
  return goesOn;
}

}  // namespace kelpa::capture
