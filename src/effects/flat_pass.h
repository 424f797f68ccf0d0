#pragma once

#include <GL/gl.h>

namespace kelpa {

// The flat 2D pass's matrices: the screen spans -1..1 on both axes with y up,
// and the model-view matrix is the identity. Leaves GL_MODELVIEW current.
inline void setFlatProjection() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1, 1, -1, 1, 0, -2);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

}  // namespace kelpa
