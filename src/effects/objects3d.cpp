// [SECTION] FxTestObject   [SECTION] FxRenderKelpa   [SECTION] FxCylinderTest
// [SECTION] FxMuppi   [SECTION] FxCubes   [SECTION] FxSineCubes
#include "effects/objects3d.h"

#include <GL/gl.h>

#include <cmath>

namespace kelpa {

namespace {
// kPi sets the twist in MuppiWave and the half-turn phase offset in FxSineCubes; kTwoPi scales the
// bars' breathing there.
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
}  // namespace

// >>FxTestObject

void FxTestObject::init() { generator_.generateTube(5.0f, 3.0f, 16, 4); }

// The spin grows per drawn frame, not with the time.
void FxTestObject::render() { generator_.drawImmediate(); }

// This returns a new default instance, not a copy: the clone's generator is empty, and its tube is
// built only when its own init runs.
std::unique_ptr<Effect> FxTestObject::clone() const { return std::make_unique<FxTestObject>(); }

std::string FxTestObject::typeName() const { return "FxTestObject"; }

// >>FxRenderKelpa

void FxRenderKelpa::init() {}

void FxRenderKelpa::render() { renderer_.render(scene_.get()); }

std::unique_ptr<Effect> FxRenderKelpa::clone() const { return std::make_unique<FxRenderKelpa>(); }

std::string FxRenderKelpa::typeName() const { return "FxRenderKelpa"; }

// The unique_ptr in textures_ keeps each texture at a fixed address, so the returned pointer stays
// valid when later calls grow the vector.
Texture* FxRenderKelpa::makeTexture(const char* fileName) {
  textures_.push_back(createTexture(pictureRequest(fileName)));
  return textures_.back().get();
}

// >>FxCylinderTest

void FxCylinderTest::init() {
  // 64 segments by 64 stacks give 4 * 64 * 64 + 2 = 16386 vertices and 2 * 64 * 64 + 2 * 64 = 8320
  // triangles.
  generator_.generateTube(10.0f, 1.0f, 64, 64);
  // Each operator works on the previous one's output, so the order matters. All three must run
  // before createObject, which copies the lists, or root_ would not see them.
  generator_.applyOperator("normalize");
  generator_.applyOperator("muppup2");
  generator_.applyOperator("muppup3");
  root_ = generator_.createObject();
  root_->computeNormals();
  Texture* env = makeTexture("env.jpg");
  Texture* kul = makeTexture("kul.jpg");
  root_->getTextureLayers()->add({env, GL_DECAL, 1});
  root_->getTextureLayers()->add({kul, GL_MODULATE, 3});
  scene_ = std::make_unique<Scene>(root_.get());
}

// Rotation grows linearly with t: at t = 2 it is (100, 160, 240). Position moves in a straight
// line, from (-6, -2.8, 18) at t = 0 to (0, 2.2, 9) at t = 10.
void FxCylinderTest::update(float t) {
  if (!root_) return;
  root_->rotation = Vec3(50.0f * t, 80.0f * t, 120.0f * t);
  const double td = t;
  root_->position = Vec3(static_cast<float>(0.6 * td - 6.0), static_cast<float>(0.5 * td - 2.8),
                         static_cast<float>(18.0 - 0.9 * td));
}

// The transform must be written before the base draws the scene, or the frame would show the
// previous pose.
void FxCylinderTest::render() {
  renderer_.setClearColour(0);
  update(getTime());
  FxRenderKelpa::render();
}

std::unique_ptr<Effect> FxCylinderTest::clone() const { return std::make_unique<FxCylinderTest>(); }

std::string FxCylinderTest::typeName() const { return "FxCylinderTest"; }

// >>FxMuppi

MuppiWave::MuppiWave(int count)
    : count_(count > 0 ? count : 0), output_(static_cast<std::size_t>(count_)) {}

// Only each source vertex's angle atan2(y, x) and its z are used; its radius is dropped, so the
// output radius is r alone. A null source leaves the buffer as last written. Otherwise source must
// hold at least count_ positions.
const Vec3* MuppiWave::update(const Vec3* source, float t) {
  if (source == nullptr) return output_.data();
  const double td = t;
  const float u = 3.0f * t;
  const float w = 2.0f * t;
  // e stays in [0.6, 1.0] and f in [0, 1], so r below ranges over 4.2 plus or minus at most 2,
  // that is [2.2, 6.2].
  const float e = static_cast<float>(0.8 + 0.2 * std::cos(1.2 * td));
  const float f = static_cast<float>(0.5 * (1.0 + std::cos(1.7 * td)));
  const double g = 8.0 + 3.6 * std::cos(5.7 * td);
  const double h = std::cos(3.0 * td);
  for (int i = 0; i < count_; ++i) {
    const double x = source[i].x, y = source[i].y, z = source[i].z;
    const double r = 4.2 + e * std::cos(2.0 * (z + td)) + f * std::cos(6.0 * z + u);
    // The last factor of the twist lies in [0.1, 0.5], so a vertex turns by at most pi / 2 either
    // way. The cap centres at x = y = 0 start from atan2(0, 0) = 0.
    const double a =
        std::atan2(y, x) + kPi * h * std::cos(td + 4.0 * z) * (0.3 + 0.2 * std::cos(g * z + w));
    // For FxMuppi's tube of length 6, z runs over [-3, 3] and becomes [-12, 12].
    output_[static_cast<std::size_t>(i)] =
        Vec3(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)),
             static_cast<float>(4.0 * z));
  }
  return output_.data();
}

void FxMuppi::init() {
  generator_.generateTube(6.0f, 0.4f, 32, 32);
  root_ = generator_.createObject();
  root_->computeNormals();
  Texture* env3 = makeTexture("env3.jpg");
  root_->getTextureLayers()->add({env3, GL_DECAL, 1});
  root_->getTextureLayers()->flags = 1;
  // The wave must exist before setVertexOverride takes its pointer; wave_ owns it for the effect's
  // lifetime.
  wave_ = std::make_unique<MuppiWave>(root_->getVertexCount());
  root_->setVertexOverride(wave_.get());
  scene_ = std::make_unique<Scene>(root_.get());
}

void FxMuppi::update(float t) {
  if (!root_) return;
  root_->rotation.x = 90.0f;
  root_->rotation.z = 30.0f * t;
  root_->position = Vec3(0.0f, 0.0f, 0.0f);
  // The normals stay those of the undeformed tube.
  wave_->update(root_->getVertices(), t);
}

void FxMuppi::render() {
  renderer_.setClearColour(0);
  update(getTime());
  FxRenderKelpa::render();
}

std::unique_ptr<Effect> FxMuppi::clone() const { return std::make_unique<FxMuppi>(); }

std::string FxMuppi::typeName() const { return "FxMuppi"; }

// >>FxCubes

namespace {
// Grid point of prism i: X runs with i div 10, Y with i mod 10, 10 apart.
float gridX(int i) { return static_cast<float>(-45 + 10 * (i / 10)); }
// For example, i = 0 gives (-45, -45), i = 23 gives (-25, -15) and i = 99 gives (45, 45), so the
// hundred points fill a centred square.
float gridY(int i) { return static_cast<float>(-45 + 10 * (i % 10)); }
}  // namespace

void FxCubes::init() {
  // Four segments and one stack make a square prism from z = 6 to -6, with corners 12 from the
  // axis: 18 vertices and 16 triangles. Neighbouring sides compute each shared corner from the
  // same angle, so the copies are bitwise equal. After the weld, the triangles use only 10
  // distinct positions: 8 corners and 2 cap centres.
  generator_.generateTube(12.0f, 12.0f, 4, 1);
  generator_.weld();
  root_ = generator_.createObject();
  root_->computeNormals();
  Texture* cube = makeTexture("cube.jpg");
  root_->getTextureLayers()->add({cube, GL_DECAL, 1});
  scene_ = std::make_unique<Scene>(root_.get());
  for (int i = 0; i < 100; ++i) {
    root_->addChild(generator_.createObject());
    OBject* child = root_->getChild(static_cast<unsigned>(i));
    child->computeNormals();
    child->position = Vec3(gridX(i), gridY(i), -80.0f);
    child->rotation = Vec3(0.0f, 0.0f, 45.0f);
    child->getTextureLayers()->add({cube, GL_DECAL, 1});
  }
}

void FxCubes::update(float t) {
  if (!root_) return;
  // Beyond the far plane: only the children are seen.
  root_->position = Vec3(0.0f, 0.0f, -1000.0f);
  const double td = t;
  const double sinT = std::sin(td), cosT = std::cos(td);
  // Each child keeps its grid distance d from the centre and swings round it; for i = 0, d = 63.64
  // and k = 3.82. pz falls as py grows, and the scale s stays in [0.51, 0.85].
  for (unsigned i = 0; i < root_->getChildCount(); ++i) {
    OBject* child = root_->getChild(i);
    const double x = gridX(static_cast<int>(i)), y = gridY(static_cast<int>(i));
    const float d = static_cast<float>(std::sqrt(x * x + y * y));
    const float phi =
        static_cast<float>(std::atan2(y, x) + 0.003 * d + 0.03 * std::cos(td + 0.1 * d));
    const float px = static_cast<float>(d * std::cos(phi + 0.2 * sinT));
    const float py = static_cast<float>(d * std::sin(phi + 0.3 * cosT));
    const float k = static_cast<float>(0.06 * d);
    const float pz = static_cast<float>(40.0 * std::cos(3.0 * td + k) - 60.0 - 2.0 * py);
    const float s = static_cast<float>(0.17 * (4.0 + std::sin(2.0 * td + k)));
    child->position = Vec3(px, py, pz);
    child->scale = Vec3(s, s, s);
  }
}

void FxCubes::render() {
  renderer_.setClearColour(0);
  update(getTime());
  FxRenderKelpa::render();
}

std::unique_ptr<Effect> FxCubes::clone() const { return std::make_unique<FxCubes>(); }

std::string FxCubes::typeName() const { return "FxCubes"; }

// >>FxSineCubes

void FxSineCubes::init() {
  generator_.generateTube(200.0f, 2.3f, 4, 1);
  root_ = generator_.createObject();
  root_->computeNormals();
  Texture* cylinder = makeTexture("cylinder.jpg");
  root_->getTextureLayers()->add({cylinder, GL_DECAL, 1});
  scene_ = std::make_unique<Scene>(root_.get());
  for (int i = 0; i < 80; ++i) {
    root_->addChild(generator_.createObject());
    OBject* child = root_->getChild(static_cast<unsigned>(i));
    child->computeNormals();
    child->rotation = Vec3(0.0f, 0.0f, 45.0f);
    child->getTextureLayers()->add({cylinder, GL_DECAL, 1});
    child->getTextureLayers()->flags = 1;
  }
}

void FxSineCubes::update(float t) {
  if (!root_) return;
  root_->position = Vec3(0.0f, 0.0f, -1000.0f);
  const double td = t;
  // a lies in [0, 40] and b in [2, 8], so the ring radius d stays within 50 - 48 = 2 and 50 + 48 =
  // 98.
  const float a = static_cast<float>(20.0 * (1.0 + std::cos(1.5 * td)));
  const float b = static_cast<float>(5.0 + 3.0 * std::cos(4.0 * td));
  const double cosT = std::cos(td);
  for (unsigned i = 0; i < root_->getChildCount(); ++i) {
    OBject* child = root_->getChild(i);
    // pi / 40: the eighty bars spread over one turn.
    const double h = static_cast<float>(i * 0.07853982);
    const double w = b * std::cos(4.0 * td + 24.0 * h + kPi);
    // Bar i sits at angle t + h on the ring, with x from sin and y from cos, and rises and falls
    // by up to 30 in z. Its x and y scale lies in [0.7, 1.3], while z keeps scale 1, so bar length
    // never changes.
    const float d = static_cast<float>(a * std::cos(3.0 * (td + h)) + w + 50.0);
    child->position =
        Vec3(static_cast<float>(d * std::sin(td + h)), static_cast<float>(d * std::cos(td + h)),
             static_cast<float>(30.0 * std::sin(2.0 * td + 3.0 * h)));
    const float s =
        static_cast<float>(1.0 + static_cast<double>(0.3f) * std::cos(kTwoPi * cosT + 2.0 * h));
    child->scale = Vec3(s, s, 1.0f);
  }
}

void FxSineCubes::render() {
  renderer_.setClearColour(0);
  update(getTime());
  FxRenderKelpa::render();
}

std::unique_ptr<Effect> FxSineCubes::clone() const { return std::make_unique<FxSineCubes>(); }

std::string FxSineCubes::typeName() const { return "FxSineCubes"; }

}  // namespace kelpa
