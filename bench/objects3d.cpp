// The 3D effects on the offscreen driver: start-up of a script holding all
// five against the texture loads it makes, and one frame of each effect
// against an empty frame (clear and swap). allocs_per_frame counts operator
// new calls made while frames are drawn.

#include "effects/objects3d.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_texture.h"
#include "framework/demo_app.h"
#include "platform/gl_context.h"
#include "scratch_dir.h"
#include "support/counting_new.h"
#include "support/jpeg_fixture.h"

namespace {

using namespace kelpa;

constexpr const char* kPictures[] = {"env.jpg", "kul.jpg", "env3.jpg", "cube.jpg", "cylinder.jpg"};

// A 256 x 256 colour picture.
void writePicture(const char* path, int seed) {
  kelpa::test::writeJpeg(path, 256, 256, [seed](int x, int y) {
    return kelpa::test::Rgb8{static_cast<std::uint8_t>(x * seed), static_cast<std::uint8_t>(y),
                             static_cast<std::uint8_t>((x ^ y) & 0xFF)};
  });
}

// A hidden context and a working directory holding the pictures and a script
// that defines and shows all five effects.
platform::HiddenGLContext& context() {
  static platform::HiddenGLContext ctx(640, 480);
  static const bool ready = [] {
    static const kelpa::bench::ScratchDir dir;
    if (chdir(dir.path().c_str()) != 0) std::abort();
    int seed = 1;
    for (const char* name : kPictures) writePicture(name, seed++);
    std::ofstream script("iDemo.dat");
    script << "defineEffect test as FxTestObject\nend\n"
              "defineEffect cylinder as FxCylinderTest\nend\n"
              "defineEffect muppi as FxMuppi\nend\n"
              "defineEffect cubes as FxCubes\nend\n"
              "defineEffect sine as FxSineCubes\nend\n"
              "defineEffect group as Effect\nend\n"
              "createInstance of group as iDemo at 0 100\n"
              "createInstance of test as t at 0 20\n"
              "createInstance of cylinder as c at 20 40\n"
              "createInstance of muppi as m at 40 60\n"
              "createInstance of cubes as k at 60 80\n"
              "createInstance of sine as s at 80 100\n"
              "addChild t to iDemo\naddChild c to iDemo\naddChild m to iDemo\n"
              "addChild k to iDemo\naddChild s to iDemo\n";
    glViewport(0, 0, 640, 480);
    return true;
  }();
  (void)ready;
  return ctx;
}

void BM_StartupDemoInit(benchmark::State& state) {
  context();
  for (auto _ : state) {
    auto app = std::make_unique<DemoApp>();
    app->initFromScript("iDemo.dat");
    benchmark::DoNotOptimize(app->root());
    glFinish();
  }
}
// Textures are never freed, so each run keeps its GL memory: a fixed count.
BENCHMARK(BM_StartupDemoInit)->Unit(benchmark::kMillisecond)->Iterations(40);

// The five pictures the script's effects load, made the same way.
void BM_StartupTextureLoadsAlone(benchmark::State& state) {
  context();
  for (auto _ : state) {
    for (const char* name : kPictures) {
      TextureRequest request;
      request.fileNames = {name};
      auto texture = createTexture(request);
      const GLuint handle = texture->getHandle();
      glDeleteTextures(1, &handle);
    }
    glFinish();
  }
}
BENCHMARK(BM_StartupTextureLoadsAlone)->Unit(benchmark::kMillisecond)->Iterations(40);

void frames(benchmark::State& state, Effect* effect) {
  auto& ctx = context();
  float t = 1.0f;
  long frameCount = 0;
  kelpa::test::startCountingAllocations();
  for (auto _ : state) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (effect != nullptr) {
      effect->setTime(t);
      effect->render();
    }
    ctx.swap();
    t += 0.02f;
    ++frameCount;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(kelpa::test::stopCountingAllocations()) / static_cast<double>(frameCount);
}

template <typename T>
Effect* initialised() {
  context();
  static std::unique_ptr<T> effect = [] {
    auto e = std::make_unique<T>();
    e->init();
    return e;
  }();
  return effect.get();
}

void BM_FrameEmpty(benchmark::State& state) { frames(state, nullptr); }
void BM_FrameTestObject(benchmark::State& state) { frames(state, initialised<FxTestObject>()); }
void BM_FrameCylinderTest(benchmark::State& state) { frames(state, initialised<FxCylinderTest>()); }
void BM_FrameMuppi(benchmark::State& state) { frames(state, initialised<FxMuppi>()); }
void BM_FrameCubes(benchmark::State& state) { frames(state, initialised<FxCubes>()); }
void BM_FrameSineCubes(benchmark::State& state) { frames(state, initialised<FxSineCubes>()); }
BENCHMARK(BM_FrameEmpty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameTestObject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameCylinderTest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameMuppi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameCubes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameSineCubes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
