#pragma once

// The lit 3D effects: a spinning tube in immediate mode, and four scene
// effects on the FxRenderKelpa base that draw generated, textured meshes.
// None reads parameters: sizes and picture names are fixed.

#include <memory>
#include <string>
#include <vector>

#include "effects/mesh_generator.h"
#include "engine/engine_texture.h"
#include "engine/mesh.h"
#include "framework/effect.h"

namespace kelpa {

// A tube (5, 3, 16, 4) drawn triangle by triangle, turned by the shared spin.
class FxTestObject : public Effect {
 public:
  void init() override;
  void render() override;
  std::unique_ptr<Effect> clone() const override;
  std::string typeName() const override;

  const MeshGenerator& generator() const { return generator_; }

 private:
  MeshGenerator generator_;
};

// Draws its scene each frame through its own renderer. Not registered.
class FxRenderKelpa : public Effect {
 public:
  void init() override;
  void render() override;
  std::unique_ptr<Effect> clone() const override;
  std::string typeName() const override;

  const Scene* scene() const { return scene_.get(); }
  SceneRenderer& renderer() { return renderer_; }

 protected:
  // A 2D texture from one picture with linear filters, owned by the effect.
  Texture* makeTexture(const char* fileName);

  SceneRenderer renderer_;
  std::unique_ptr<Scene> scene_;                    // null until a derived init sets it
  std::vector<std::unique_ptr<Texture>> textures_;  // shared by the layers
};

// A normalised, rippled tube with an environment map and an eye-linear
// second texture, flying away from the eye.
class FxCylinderTest : public FxRenderKelpa {
 public:
  void init() override;
  void render() override;
  std::unique_ptr<Effect> clone() const override;
  std::string typeName() const override;

  OBject* root() const { return root_.get(); }
  // Writes the root's transform for time t.
  void update(float t);

 private:
  MeshGenerator generator_;
  std::unique_ptr<OBject> root_;
};

// Re-shapes a tube's vertices every frame into a twisting, pulsing surface.
class MuppiWave : public VertexSource {
 public:
  explicit MuppiWave(int count);
  // Fills the buffer from count source positions at time t and returns it.
  virtual const Vec3* update(const Vec3* source, float t);

  const Vec3* outputVertices() const override { return output_.data(); }
  int outputCount() const override { return count_; }

 private:
  int count_;
  std::vector<Vec3> output_;  // count positions, rewritten in place
};

// The deformed tube, drawn additively.
class FxMuppi : public FxRenderKelpa {
 public:
  void init() override;
  void render() override;
  std::unique_ptr<Effect> clone() const override;
  std::string typeName() const override;

  OBject* root() const { return root_.get(); }
  const MuppiWave* wave() const { return wave_.get(); }
  void update(float t);

 private:
  MeshGenerator generator_;
  std::unique_ptr<OBject> root_;
  std::unique_ptr<MuppiWave> wave_;
};

// A ten-by-ten field of prisms moving along a swirling wave.
class FxCubes : public FxRenderKelpa {
 public:
  void init() override;
  void render() override;
  std::unique_ptr<Effect> clone() const override;
  std::string typeName() const override;

  OBject* root() const { return root_.get(); }
  void update(float t);

 private:
  MeshGenerator generator_;
  std::unique_ptr<OBject> root_;
};

// Eighty long additive bars turning around a breathing ring.
class FxSineCubes : public FxRenderKelpa {
 public:
  void init() override;
  void render() override;
  std::unique_ptr<Effect> clone() const override;
  std::string typeName() const override;

  OBject* root() const { return root_.get(); }
  void update(float t);

 private:
  MeshGenerator generator_;
  std::unique_ptr<OBject> root_;
};

}  // namespace kelpa
