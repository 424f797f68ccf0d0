/*
 * Draws a swarm of additive, textured squares whose centres come from a particle function chosen
 * by name. FxRenderParticles::init reads three parameters, builds the function list and the
 * system, and gives the system a borrowed function pointer, a count and a sprite. Each frame,
 * render passes the effect's time to ParticleSystem::render. That call sets the projection,
 * texture and blending, then rebuilds every square from the function, so nothing carries over
 * between frames.
 */
#include "effects/particles.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include "engine/gl_extensions.h"

namespace kelpa {

namespace {

constexpr float kSpriteWidth = 8.0f;  // world units
constexpr float kSpriteHeight = 8.0f;

}  // namespace

// >>system

void ParticleSystem::loadSprite(const std::string& fileName) {
  texture_ = createTexture(pictureRequest(fileName));
}

void ParticleSystem::render(float t) const {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The far plane is at 100. After the move to z = -20, the tunnel's depths of 0 to -62.8 lie 20
  // to 82.8 away, inside it.
  gluPerspective(45.0, 1.3333333333333333, static_cast<double>(0.1f), 100.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  activeTexture(GL_TEXTURE0_ARB);
  glBindTexture(GL_TEXTURE_2D, texture_ ? texture_->getHandle() : 0);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

  glEnable(GL_BLEND);
  // With additive blending, overlapping sprites sum, so the swarm is brightest where particles
  // crowd.
  glBlendFunc(GL_ONE, GL_ONE);
  glEnable(GL_TEXTURE_2D);

  const float w = kSpriteWidth * 0.5f;
  const float h = kSpriteHeight * 0.5f;
  glTranslatef(0.0f, 0.0f, -20.0f);

  // A missing sprite or function leaves the state set and draws nothing.
  if (!texture_ || !function_) return;
  for (int i = 0; i < count_; ++i) {
    const Vec3 p = function_->position(t, i, count_);
    // Each sprite is two triangles: top-left, top-right, bottom-left, then bottom-right,
    // bottom-left, top-right. The modelview holds only a translation, so every square faces the
    // eye.
    glBegin(GL_TRIANGLES);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(p.x - w, p.y + h, p.z);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(p.x + w, p.y + h, p.z);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(p.x - w, p.y - h, p.z);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(p.x + w, p.y - h, p.z);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(p.x - w, p.y - h, p.z);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(p.x + w, p.y + h, p.z);
    glEnd();
  }
}

// >>effect

void FxRenderParticles::init() {
  const std::string* textureFilename = getStringParameter("textureFilename");
  const std::string* function = getStringParameter("function");
  const int* maxParticles = getIntParameter("maxParticles");

  system_ = std::make_unique<ParticleSystem>();
  functions_ = std::make_unique<ParticleFunctionList>();
  // An unknown or missing name leaves no function: the swarm is not drawn.
  system_->setFunction(function ? functions_->find(*function) : nullptr);
  system_->setCount(maxParticles ? *maxParticles : 0);
  if (textureFilename) system_->loadSprite(*textureFilename);
}

void FxRenderParticles::render() {
  if (system_) system_->render(getTime());
}

std::unique_ptr<Effect> FxRenderParticles::clone() const {
  return std::make_unique<FxRenderParticles>();
}

}  // namespace kelpa
