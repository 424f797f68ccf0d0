// The warp grid against the bare cost of its trigonometry, and a frame of
// FxGLUVMap and of 2000 particles against an empty frame (clear and swap), on
// the offscreen driver. The allocs_per_frame counter counts operator new calls
// made while frames are drawn, the driver's included, after one warm-up frame.

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "effects/particles.h"
#include "effects/uvmap.h"
#include "engine/gl_extensions.h"
#include "platform/gl_context.h"
#include "scratch_dir.h"
#include "script/vertex_operators.h"
#include "support/counting_new.h"
#include "support/jpeg_fixture.h"

namespace {

using kelpa::FxGLUVMap;
using kelpa::FxRenderParticles;
using kelpa::UVWarp;

constexpr int kSamples = FxGLUVMap::kColumns * FxGLUVMap::kRows;  // 3136

void BM_WarpGrid(benchmark::State& state) {
  const UVWarp warp;
  float t = 0.0f;
  for (auto _ : state) {
    for (int r = 0; r < FxGLUVMap::kRows; ++r) {
      for (int x = 0; x < FxGLUVMap::kColumns; ++x) {
        UVWarp::UV uv = warp.warp(x, -r, t);
        benchmark::DoNotOptimize(uv);
      }
    }
    t += 0.016f;
  }
}
BENCHMARK(BM_WarpGrid);

// The same samples with the terms of t alone taken once, as FxGLUVMap does.
void BM_WarpSampleGrid(benchmark::State& state) {
  const UVWarp warp;
  std::vector<UVWarp::UV> grid(kSamples);
  float t = 0.0f;
  for (auto _ : state) {
    warp.sampleGrid(t, FxGLUVMap::kColumns, FxGLUVMap::kRows, grid.data());
    benchmark::DoNotOptimize(grid.data());
    benchmark::ClobberMemory();
    t += 0.016f;
  }
}
BENCHMARK(BM_WarpSampleGrid);

// One sin, one cos and one atan2 per grid sample: the floor of any warp.
void BM_BareTrig3136(benchmark::State& state) {
  double phase = 0.0;
  for (auto _ : state) {
    for (int i = 0; i < kSamples; ++i) {
      double a = phase + i * 0.001;
      double s = std::sin(a), c = std::cos(a * 1.1), t = std::atan2(a, 1.5 - a);
      benchmark::DoNotOptimize(s);
      benchmark::DoNotOptimize(c);
      benchmark::DoNotOptimize(t);
    }
    phase += 0.016;
  }
}
BENCHMARK(BM_BareTrig3136);

// A 256 x 256 colour picture, written once for the effects to load.
const char* pictureFile() {
  static const std::string name = [] {
    static const kelpa::bench::ScratchDir dir;
    const std::string path = (dir.path() / "picture.jpg").string();
    kelpa::test::writeJpeg(path, 256, 256, [](int x, int y) {
      return kelpa::test::Rgb8{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                               static_cast<std::uint8_t>((x ^ y) & 0xFF)};
    });
    return path;
  }();
  return name.c_str();
}

kelpa::platform::HiddenGLContext& context() {
  static kelpa::platform::HiddenGLContext ctx(640, 480);
  static const bool loaded = [] {
    if (!ctx.valid()) {
      std::fprintf(stderr, "no GL context: %s\n", ctx.error().c_str());
      std::exit(1);
    }
    return kelpa::loadGLExtensions();
  }();
  (void)loaded;
  return ctx;
}

template <typename DrawFn>
void runFrames(benchmark::State& state, DrawFn draw) {
  auto& ctx = context();
  float t = 1.0f;
  draw(t);  // first frame outside the count: lazy driver set-up
  ctx.swap();
  kelpa::test::startCountingAllocations();
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT);
    draw(t);
    ctx.swap();
    t += 0.016f;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(kelpa::test::stopCountingAllocations()) /
                                       static_cast<double>(state.iterations());
}

void BM_EmptyFrame(benchmark::State& state) {
  runFrames(state, [](float) {});
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

void BM_UVMapFrame(benchmark::State& state) {
  context();
  FxGLUVMap fx;
  fx.setStringParameter("textureFilename", pictureFile());
  fx.init();
  fx.setOnePairPerCell(state.range(0) != 0);
  runFrames(state, [&](float t) {
    fx.setTime(t);
    fx.render();
  });
}
BENCHMARK(BM_UVMapFrame)->Arg(0)->Arg(1)->ArgName("onePairPerCell")->Unit(benchmark::kMillisecond);

void BM_ParticlesFrame2000(benchmark::State& state) {
  context();
  FxRenderParticles fx;
  fx.setStringParameter("textureFilename", pictureFile());
  fx.setStringParameter("function", "ParticleTunnel");
  fx.setIntParameter("maxParticles", 2000);
  fx.init();
  runFrames(state, [&](float t) {
    fx.setTime(t);
    fx.render();
  });
  glDisable(GL_BLEND);
}
BENCHMARK(BM_ParticlesFrame2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
