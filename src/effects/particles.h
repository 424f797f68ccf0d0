#pragma once

// Swarms of additive, camera-facing sprites whose places are a closed-form
// function of time: particle i of n sits at function(t, i, n). Nothing is
// simulated and nothing carries over between frames.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_texture.h"
#include "engine/vec.h"
#include "framework/effect.h"

namespace kelpa {

class ParticleFunction {
 public:
  virtual ~ParticleFunction() = default;
  // Place of particle index of count at the time (seconds).
  virtual Vec3 position(float time, int index, int count) const = 0;
  virtual std::string name() const = 0;
};

// A spiral tube of radius 13 to 33 turning with t, depth 0 to -62.8.
class ParticleTunnel : public ParticleFunction {
 public:
  Vec3 position(float time, int index, int count) const override;
  std::string name() const override { return "ParticleTunnel"; }
};

// The same tube on a slowed, wobbling clock u = t (0.6 + 0.1 sin t).
class ParticleFlum : public ParticleFunction {
 public:
  Vec3 position(float time, int index, int count) const override;
  std::string name() const override { return "ParticleFlum"; }
};

// ParticleTunnel, then ParticleFlum.
class ParticleFunctionList {
 public:
  ParticleFunctionList();
  // The first function whose name() equals name exactly, or null.
  const ParticleFunction* find(std::string_view name) const;

 private:
  std::vector<std::unique_ptr<ParticleFunction>> functions_;
};

class ParticleSystem {
 public:
  void setFunction(const ParticleFunction* function) { function_ = function; }
  void setCount(int count) { count_ = count; }
  // Makes the sprite texture from one picture file.
  void loadSprite(const std::string& fileName);
  // Sets the projection, sprite texture and additive blending, then draws the
  // swarm at time t. Without a function or a sprite only the state is set.
  void render(float t) const;

  const ParticleFunction* function() const { return function_; }
  int count() const { return count_; }
  const Texture* texture() const { return texture_.get(); }

 private:
  const ParticleFunction* function_ = nullptr;  // not owned
  int count_ = 0;                               // particles per frame; <= 0 draws none
  std::unique_ptr<Texture> texture_;            // null until loadSprite
};

class FxRenderParticles : public Effect {
 public:
  void init() override;
  void render() override;
  std::unique_ptr<Effect> clone() const override;
  std::string typeName() const override { return "FxRenderParticles"; }

  const ParticleSystem* system() const { return system_.get(); }

 private:
  std::unique_ptr<ParticleFunctionList> functions_;  // keeps the chosen function alive
  std::unique_ptr<ParticleSystem> system_;           // null until init
};

}  // namespace kelpa
