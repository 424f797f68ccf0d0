#include "framework/demo_app.h"

#include <GL/gl.h>

#include <cstdio>

#include "effects/image_effects.h"
#include "effects/layers.h"
#include "effects/objects3d.h"
#include "effects/particles.h"
#include "effects/uvmap.h"
#include "framework/effect_node.h"
#include "platform/audio.h"
#include "script/interpreter.h"

namespace kelpa {

std::uint32_t musicStream = 0;

namespace {
template <typename T>
void add(ScriptInterpreter& script) {
  script.addPrototype(std::make_unique<T>());
}
}  // namespace

// Each type registers with one line directly below its numbered comment, so
// the order stays fixed as the types arrive.
void registerPrototypes(ScriptInterpreter& script) {
  (void)script;
  // 1: FxGLDisplayImage
  add<FxGLDisplayImage>(script);
  // 2: FxGLRotozoomer
  add<FxGLRotozoomer>(script);
  // 3: FxGLOverlay
  add<FxGLOverlay>(script);
  // 4: FxTestObject
  add<FxTestObject>(script);
  // 5: FxCylinderTest
  add<FxCylinderTest>(script);
  // 6: FxGLUVMap
  add<FxGLUVMap>(script);
  // 7: FxLayers
  add<FxLayers>(script);
  // 8: FxRenderParticles
  add<FxRenderParticles>(script);
  // 9: FxCubes
  add<FxCubes>(script);
  // 10: FxSineCubes
  add<FxSineCubes>(script);
  // 11: FxDesignBars
  add<FxDesignBars>(script);
  // 12: FxMuppi
  add<FxMuppi>(script);
}

DemoApp::DemoApp() = default;
DemoApp::~DemoApp() = default;

void DemoApp::init() { initFromScript("iDemo.dat"); }

void DemoApp::initFromScript(const std::string& scriptFile) {
  interpreter_ = std::make_unique<ScriptInterpreter>();
  registerPrototypes(*interpreter_);
  rootNode_ = interpreter_->runScript(scriptFile);

  // The music starts last, so demo time 0 is the start of the music.
  audio::start();
  if (musicStream != 0) {
    audio::streamPlay(musicStream, false, audio::kSampleLoop);
  } else {
    std::printf("error, stream is null!\n");
  }
}

bool DemoApp::render(float time) {
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  if (rootNode_ == nullptr) return false;
  if (!inRange(rootNode_->getStart(), time, rootNode_->getEnd())) return false;
  rootNode_->render(time);
  return true;
}

}  // namespace kelpa
