#pragma once

// Up to four flat pictures moving along named motions, each solid, additive
// or alpha-blended, drawn over whatever is on screen.

#include <memory>
#include <string>
#include <vector>

#include "engine/engine_texture.h"
#include "engine/motions.h"
#include "framework/effect.h"

namespace kelpa {

struct Layer {
  enum Mode { kSolid = 0, kAdditive = 1, kAlphaBlended = 2 };

  std::unique_ptr<Texture> texture;  // null when no picture was named
  const Motion* motion = nullptr;    // null when the motion is missing or unknown
  int mode = kAlphaBlended;
};

// Parameters, for N = 1..4: textureFilenameN, textureFilenameAlphaN (optional;
// its blue channel is the alpha), transparencyN ("solid", "additive", any
// other word: alpha-blended; case ignored), motionN. Layer 1 is always built;
// each further layer only when the previous one was. A layer without a
// picture or without a known motion draws nothing.
class FxLayers : public Effect {
 public:
  void init() override;
  void render() override;
  std::unique_ptr<Effect> clone() const override;
  std::string typeName() const override { return "FxLayers"; }

  const std::vector<std::unique_ptr<Layer>>& layers() const { return layers_; }

 private:
  void buildLayer(int n, const MotionList& motions);

  std::vector<std::unique_ptr<Layer>> layers_;
};

}  // namespace kelpa
