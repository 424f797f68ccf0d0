// Placeholder until the script interpreter lands: clears the screen, starts
// the music and draws nothing else.
#include "framework/demo_app.h"

#include <GL/gl.h>

#include <cstdio>

#include "platform/audio.h"

namespace kelpa {

std::uint32_t musicStream = 0;

bool DemoApp::render(float) {
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  return rootNode_ != nullptr;
}

void DemoApp::init() {
  audio::start();
  if (musicStream != 0) {
    audio::streamPlay(musicStream, false, audio::kSampleLoop);
  } else {
    std::printf("error, stream is null!\n");
  }
}

}  // namespace kelpa
