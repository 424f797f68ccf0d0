/*
 * Implements four flat picture effects that share one recipe. init loads a texture, and render
 * returns early when there is none, sets up the -1..1 flat pass and draws two textured triangles.
 * They differ in texture coordinates and blending. The still image and the overlay map the whole
 * picture. The rotozoomer turns the four corner coordinates about the picture's centre. The design
 * bars scroll theirs over time.
 */
#include "effects/image_effects.h"

#include <GL/gl.h>

#include <cmath>

#include "effects/flat_pass.h"
#include "engine/texture.h"

namespace kelpa {

namespace {

// A null record and a record with texture handle 0 both count as missing.
bool usable(const TextureInfo* texture) { return texture != nullptr && texture->texture != 0; }

// Loads the picture named by `textureFilename`; null when the parameter is
// missing (the lookup has reported it).
const TextureInfo* loadNamedTexture(const Effect& effect, int width, int height) {
  const std::string* name = effect.getStringParameter("textureFilename");
  if (name == nullptr) return nullptr;
  return loadTexture(name->c_str(), width, height, GL_DECAL);
}

// Square coordinates -1..1 with y up, no lighting, no depth test, 2D texturing.
void beginFlatPass() {
  setFlatProjection();
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
}

struct Uv {
  float u, v;
};

// Two triangles over the screen: top-left, top-right, bottom-left, then
// bottom-right, bottom-left, top-right.
void fullScreenQuad(Uv topLeft, Uv topRight, Uv bottomLeft, Uv bottomRight) {
  glBegin(GL_TRIANGLES);
  glTexCoord2f(topLeft.u, topLeft.v);
  glVertex2f(-1, 1);
  glTexCoord2f(topRight.u, topRight.v);
  glVertex2f(1, 1);
  glTexCoord2f(bottomLeft.u, bottomLeft.v);
  glVertex2f(-1, -1);
  glTexCoord2f(bottomRight.u, bottomRight.v);
  glVertex2f(1, -1);
  glTexCoord2f(bottomLeft.u, bottomLeft.v);
  glVertex2f(-1, -1);
  glTexCoord2f(topRight.u, topRight.v);
  glVertex2f(1, 1);
  glEnd();
}

void wholePicture() { fullScreenQuad({0, 0}, {1, 0}, {0, 1}, {1, 1}); }

}  // namespace

// >>FxGLDisplayImage

void FxGLDisplayImage::init() { texture_ = loadNamedTexture(*this, 512, 512); }

void FxGLDisplayImage::render() {
  if (!usable(texture_)) return;
  beginFlatPass();
  glDisable(GL_CULL_FACE);
  glBindTexture(GL_TEXTURE_2D, texture_->texture);
  wholePicture();
}

std::unique_ptr<Effect> FxGLDisplayImage::clone() const {
  return std::make_unique<FxGLDisplayImage>();
}

// >>FxGLOverlay

void FxGLOverlay::init() { texture_ = loadNamedTexture(*this, 512, 512); }

void FxGLOverlay::render() {
  if (!usable(texture_)) return;
  beginFlatPass();
  glBindTexture(GL_TEXTURE_2D, texture_->texture);
  glEnable(GL_BLEND);
  // Two lookups, each reporting a missing value; a missing value counts as
  // "any other value".
  const int* multiply = getIntParameter("blending");
  if (multiply != nullptr && *multiply == 2) glBlendFunc(GL_DST_COLOR, GL_ZERO);
  const int* add = getIntParameter("blending");
  if (add != nullptr && *add == 1) glBlendFunc(GL_ONE, GL_ONE);
  wholePicture();
  glDisable(GL_BLEND);
}

std::unique_ptr<Effect> FxGLOverlay::clone() const { return std::make_unique<FxGLOverlay>(); }

// >>FxGLRotozoomer

void FxGLRotozoomer::init() {
  texture_ = loadNamedTexture(*this, 128, 128);
  // Angles of the corners of a 320 x 240 rectangle seen from its centre, taken as atan2(x, y) with
  // y negative toward the top; e.g. top-right is atan2(160, -120), about 2.21 rad.
  topLeft_ = std::atan2(-160.0, -120.0);
  topRight_ = std::atan2(160.0, -120.0);
  bottomRight_ = std::atan2(160.0, 120.0);
  bottomLeft_ = std::atan2(-160.0, 120.0);
  // Set once at init; the flat pass in render disables it again each frame.
  glDisable(GL_DEPTH_TEST);
  if (usable(texture_)) glBindTexture(GL_TEXTURE_2D, texture_->texture);
}

void FxGLRotozoomer::render() {
  if (!usable(texture_)) return;
  const float t = getTime();
  // E.g. at t = 10 s the angle is 3 rad and the radius is 1 + 0.3 cos 4, about 0.80. The radius
  // stays within 0.7..1.3, so corner coordinates leave 0..1 and the picture repeats.
  const float angle = static_cast<float>(t * 0.3);
  const double radius = 1 + 0.3 * std::cos(0.4 * t);
  // Each screen corner takes the point at its own angle plus the current turn, at the current
  // radius from the picture centre (0.5, 0.5).
  auto corner = [&](double phi) {
    return Uv{static_cast<float>(0.5 + radius * std::cos(angle + phi)),
              static_cast<float>(0.5 + radius * std::sin(angle + phi))};
  };
  const Uv topLeft = corner(topLeft_), topRight = corner(topRight_);
  const Uv bottomRight = corner(bottomRight_), bottomLeft = corner(bottomLeft_);
  beginFlatPass();
  glBindTexture(GL_TEXTURE_2D, texture_->texture);
  fullScreenQuad(topLeft, topRight, bottomLeft, bottomRight);
}

std::unique_ptr<Effect> FxGLRotozoomer::clone() const { return std::make_unique<FxGLRotozoomer>(); }

// >>FxDesignBars

void FxDesignBars::init() { texture_ = loadTexture("designBars.jpg", 256, 64, GL_DECAL); }

void FxDesignBars::render() {
  if (!usable(texture_)) return;
  beginFlatPass();
  glBindTexture(GL_TEXTURE_2D, texture_->texture);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glDisable(GL_CULL_FACE);
  // Texture widths scrolled; row 0 of the picture on both outer edges.
  const float s = getTime() * 0.4f;
  glBegin(GL_TRIANGLES);
  glTexCoord2f(s, 0);
  glVertex2f(-1, 0.65f);
  glTexCoord2f(s + 1, 0);
  glVertex2f(1, 0.65f);
  glTexCoord2f(s, 1);
  glVertex2f(-1, 0.5f);
  glTexCoord2f(s + 1, 1);
  glVertex2f(1, 0.5f);
  glTexCoord2f(s, 1);
  glVertex2f(-1, 0.5f);
  glTexCoord2f(s + 1, 0);
  glVertex2f(1, 0.65f);

  glTexCoord2f(-s, 0);
  glVertex2f(-1, -0.65f);
  glTexCoord2f(1 - s, 0);
  glVertex2f(1, -0.65f);
  glTexCoord2f(-s, 1);
  glVertex2f(-1, -0.5f);
  glTexCoord2f(1 - s, 1);
  glVertex2f(1, -0.5f);
  glTexCoord2f(-s, 1);
  glVertex2f(-1, -0.5f);
  glTexCoord2f(1 - s, 0);
  glVertex2f(1, -0.65f);
  glEnd();
  glDisable(GL_BLEND);
}

std::unique_ptr<Effect> FxDesignBars::clone() const { return std::make_unique<FxDesignBars>(); }

}  // namespace kelpa
