#pragma once

// Flat 2D picture effects: a still image over the whole screen, an image
// blended over what is drawn, a rotozoomer and two scrolling design bars.
// A picture that gave no texture (missing parameter, undecodable file) makes
// the effect draw nothing.

#include <memory>
#include <string>

#include "framework/effect.h"

namespace kelpa {

struct TextureInfo;

// The picture in `textureFilename` (512 x 512) over the whole screen, its top
// row at the top.
class FxGLDisplayImage : public Effect {
 public:
  void init() override;
  void render() override;
  std::unique_ptr<Effect> clone() const override;
  std::string typeName() const override { return "FxGLDisplayImage"; }

 private:
  const TextureInfo* texture_ = nullptr;  // set by init
};

// The picture in `textureFilename` (512 x 512) over the screen, blended by the
// Int parameter `blending`, read every frame: 2 multiplies, 1 adds, anything
// else (or none) keeps the blend function last set.
class FxGLOverlay : public Effect {
 public:
  void init() override;
  void render() override;
  std::unique_ptr<Effect> clone() const override;
  std::string typeName() const override { return "FxGLOverlay"; }

 private:
  const TextureInfo* texture_ = nullptr;
};

// The picture in `textureFilename` (128 x 128) tiled, turning at 0.3 rad/s and
// zooming with a texture-space radius of 1 + 0.3 cos(0.4 t).
class FxGLRotozoomer : public Effect {
 public:
  void init() override;
  void render() override;
  std::unique_ptr<Effect> clone() const override;
  std::string typeName() const override { return "FxGLRotozoomer"; }

 private:
  // Corner angles in radians: top-left, top-right, bottom-right, bottom-left.
  double topLeft_ = 0, topRight_ = 0, bottomRight_ = 0, bottomLeft_ = 0;
  const TextureInfo* texture_ = nullptr;
};

// "designBars.jpg" (256 x 64) added in two bands, y 0.5..0.65 and -0.65..-0.5,
// scrolling in opposite directions at 0.4 texture widths per second.
class FxDesignBars : public Effect {
 public:
  void init() override;
  void render() override;
  std::unique_ptr<Effect> clone() const override;
  std::string typeName() const override { return "FxDesignBars"; }

 private:
  const TextureInfo* texture_ = nullptr;
};

}  // namespace kelpa
