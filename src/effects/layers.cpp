/*
 * Builds picture layers in init from numbered parameters and draws them in render. init builds
 * layer 1 unconditionally, then layers 2 to 4 while their textureFilename parameter exists,
 * looking each layer's motion up by name. render places each drawable layer's quad at its motion's
 * position and size for the current time. The blend state for each layer is chosen by its mode.
 */
#include "effects/layers.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <string_view>

#include "effects/flat_pass.h"
#include "engine/gl_extensions.h"

namespace kelpa {

namespace {

// ASCII comparison ignoring letter case.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only A to Z are shifted, by 32 to their lower-case codes; every other byte compares as it
    // is.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string numbered(const char* name, int n) { return name + std::to_string(n); }

}  // namespace

void FxLayers::buildLayer(int n, const MotionList& motions) {
  auto layer = std::make_unique<Layer>();
  const std::string* file = getStringParameter(numbered("textureFilename", n));
  // Only the first layer's missing picture is reported; later layers reach buildLayer only after
  // their name was found.
  if (file == nullptr && n == 1) std::printf("bad textureFilename1\n");
  const std::string* alphaParameter = getStringParameter(numbered("textureFilenameAlpha", n));
  // An absent alpha parameter becomes the empty string, which adds no second file to the request.
  const std::string alpha = alphaParameter != nullptr ? *alphaParameter : std::string();

  const std::string* transparency = getStringParameter(numbered("transparency", n));
  if (transparency != nullptr && equalsIgnoringCase(*transparency, "solid")) {
    layer->mode = Layer::kSolid;
  } else if (transparency != nullptr && equalsIgnoringCase(*transparency, "additive")) {
    layer->mode = Layer::kAdditive;
  } else {
    layer->mode = Layer::kAlphaBlended;
  }

  if (const std::string* motion = getStringParameter(numbered("motion", n))) {
    layer->motion = motions.findMotion(*motion);
  }
  if (n == 2) std::printf("md2 motion: %p\n", static_cast<const void*>(layer->motion));

  if (file != nullptr) {
    TextureRequest request = pictureRequest(*file);
    // The alpha file is appended after the picture request's own file names, and hasAlpha is set
    // to 1.
    if (!alpha.empty()) {
      request.fileNames.push_back(alpha);
      request.hasAlpha = 1;
    }
    layer->texture = createTexture(request);
  }
  layers_.push_back(std::move(layer));
}

void FxLayers::init() {
  const MotionList motions;
  buildLayer(1, motions);
  // A gap ends the chain: layer N + 1 is looked for only after layer N.
  for (int n = 2; n <= 4; ++n) {
    if (getStringParameter(numbered("textureFilename", n)) == nullptr) break;
    buildLayer(n, motions);
  }
}

void FxLayers::render() {
  setFlatProjection();
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);

  for (const auto& layer : layers_) {
    // Layers that cannot draw are skipped but stay in the list, so layers() still holds one entry
    // per built layer.
    if (!layer->texture || layer->texture->getHandle() == 0 || layer->motion == nullptr) continue;
    const Vec2 p = layer->motion->position(getTime());
    const Vec2 s = layer->motion->size(getTime());
    // The push and pop keep each layer's translation from adding to the next layer's.
    glPushMatrix();
    glTranslatef(p.x, p.y, 0);

    activeTexture(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, layer->texture->getHandle());
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, layer->texture->minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, layer->texture->magFilter);

    switch (layer->mode) {
      // Blending stays off after a solid layer, so a following additive layer draws unblended
      // unless an alpha-blended layer turned blending back on in between.
      case Layer::kSolid:
        glDisable(GL_BLEND);
        break;
      case Layer::kAdditive:
        // Adds only when blending is already on.
        glBlendFunc(GL_ONE, GL_ONE);
        break;
      default:
        glColor4f(0, 0, 0, 1);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        break;
    }

    // The quad is centred on the motion's position, with the motion's size as its full width and
    // height; e.g. size (0.5, 0.25) at (0.2, 0) spans x -0.05..0.45 and y -0.125..0.125.
    const float left = -0.5f * s.x, right = 0.5f * s.x;
    const float top = 0.5f * s.y, bottom = -0.5f * s.y;
    glBegin(GL_TRIANGLES);
    glTexCoord2f(0, 0);
    glVertex2f(left, top);
    glTexCoord2f(1, 0);
    glVertex2f(right, top);
    glTexCoord2f(0, 1);
    glVertex2f(left, bottom);
    glTexCoord2f(1, 1);
    glVertex2f(right, bottom);
    glTexCoord2f(0, 1);
    glVertex2f(left, bottom);
    glTexCoord2f(1, 0);
    glVertex2f(right, top);
    glEnd();
    glPopMatrix();
  }
}

std::unique_ptr<Effect> FxLayers::clone() const { return std::make_unique<FxLayers>(); }

}  // namespace kelpa
