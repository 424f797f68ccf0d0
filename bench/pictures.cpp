// Pictures: loadTexture of a 512 x 512 JPEG against libjpeg-turbo's bare
// decode of the same file, and one frame of each picture effect against an
// empty frame, with the heap allocations each frame makes.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <jpeglib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effects/image_effects.h"
#include "effects/layers.h"
#include "engine/gl_extensions.h"
#include "engine/texture.h"
#include "platform/gl_context.h"
#include "support/counting_new.h"
#include "support/jpeg_fixture.h"
#include "support/temp_dir.h"

namespace {

using namespace kelpa;

// A photo-like picture: smooth gradients with fine detail, so the decoder has
// real work to do.
test::Rgb8 photo(int x, int y) {
  // Scaling by 512 makes the 512-pixel picture span [0, 1); the smaller files reuse the same
  // function over a smaller part of that span.
  const double fx = x / 512.0, fy = y / 512.0;
  // Maps sin's [-1, 1] onto [0, 255].
  const auto wave = [](double v) { return static_cast<std::uint8_t>(127.5 + 127.5 * std::sin(v)); };
  // The (x * 7 + y * 3) % 11 term changes from pixel to pixel, for example 10 × 0.15 = 1.5 at x =
  // 1, y = 1, giving the decoder fine detail to code.
  return {wave(fx * 9 + std::sin(fy * 31)), wave(fy * 7 + fx * fx * 40),
          wave((fx + fy) * 13 + ((x * 7 + y * 3) % 11) * 0.15)};
}

// Members are built in declaration order: context, then temp, then dir, which reads temp, so dir
// must stay declared after temp. The constructor body runs after all three exist.
struct Workspace {
  Workspace() : context(640, 480) {
    // The same options for every file, so each load works on equally coded data.
    const test::JpegOptions options{.quality = 90, .fullChroma = false};
    test::writeJpeg(dir + "/photo.jpg", 512, 512, photo, options);
    test::writeJpeg(dir + "/small.jpg", 128, 128, photo, options);
    test::writeJpeg(dir + "/designBars.jpg", 256, 64, photo, options);
    test::writeJpeg(dir + "/alpha.jpg", 512, 512, photo, options);
    // The effects name their pictures relatively, for example "photo.jpg", so the process works in
    // the picture directory.
    if (chdir(dir.c_str()) != 0) std::abort();
    // Needs the GL context, which the member initialisers have already made.
    loadGLExtensions();
  }
  platform::HiddenGLContext context;
  test::TempDir temp;
  std::string dir = temp.path().string();
};

Workspace& workspace() {
  // Built on first call and shared by every benchmark in the process, which is why each benchmark
  // calls workspace() before it times anything.
  static Workspace w;
  return w;
}

// Keeps the loaders' progress lines out of the benchmark's report.
class QuietConsole {
 public:
  QuietConsole() {
    // Flushing first sends already-buffered output to the real console before the descriptors are
    // swapped.
    std::fflush(stdout);
    std::fflush(stderr);
    out_ = dup(1);
    err_ = dup(2);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    // dup2 leaves descriptors 1 and 2 pointing at /dev/null, so the extra descriptor can be
    // closed.
    close(null);
  }
  ~QuietConsole() {
    // Flushing again sends anything written while quiet to /dev/null, rather than to the console
    // after restoring.
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(out_, 1);
    dup2(err_, 2);
    close(out_);
    close(err_);
  }

 private:
  int out_, err_;
};

void BM_BareDecode(benchmark::State& state) {
  const std::string file = workspace().dir + "/photo.jpg";
  // 512 × 512 × 3 = 786,432 bytes, one RGB byte triple per pixel.
  std::vector<std::uint8_t> rgb(512 * 512 * 3);
  for (auto _ : state) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
      // Row r starts at r × width × 3 bytes, for example row 10 at 15,360.
      JSAMPROW row = rgb.data() + cinfo.output_scanline * cinfo.output_width * 3;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    benchmark::DoNotOptimize(rgb.data());
  }
}
BENCHMARK(BM_BareDecode)->Unit(benchmark::kMillisecond);

// The JPEG reader alone: decode and pixel words, no GL.
void BM_LoadImage(benchmark::State& state) {
  const std::string file = workspace().dir + "/photo.jpg";
  // Silences the console until the function returns, after the timed loop.
  QuietConsole quiet;
  for (auto _ : state) {
    // The image is freed at the end of each iteration, so its release is timed too.
    std::unique_ptr<Image> image = ImageLoaderList().load(file);
    benchmark::DoNotOptimize(image->pixels.data());
  }
}
BENCHMARK(BM_LoadImage)->Unit(benchmark::kMillisecond);

// Decode, conversion, byte swap and upload; glFinish so the upload is paid.
void BM_LoadTexture(benchmark::State& state) {
  const std::string file = workspace().dir + "/photo.jpg";
  QuietConsole quiet;
  for (auto _ : state) {
    // glFinish makes the upload complete inside the iteration, and deleting the handle keeps GL
    // memory from growing across iterations.
    TextureInfo* info = loadTexture(file.c_str(), 512, 512, GL_DECAL);
    glFinish();
    glDeleteTextures(1, &info->texture);
  }
}
BENCHMARK(BM_LoadTexture)->Unit(benchmark::kMillisecond);

void frame(Effect* effect, float t) {
  glClear(GL_COLOR_BUFFER_BIT);
  if (effect != nullptr) {
    effect->setTime(t);
    effect->render();
  }
  // Waits for the GPU, so the frame's time includes its drawing and not just its submission.
  glFinish();
}

void BM_EmptyFrame(benchmark::State& state) {
  workspace();
  for (auto _ : state) frame(nullptr, 0);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

// Values 0 to 3 select single effects, and every other value gets the layers effect.
std::unique_ptr<Effect> makeEffect(int which) {
  std::unique_ptr<Effect> e;
  switch (which) {
    case 0:
      e = std::make_unique<FxGLDisplayImage>();
      e->setStringParameter("textureFilename", "photo.jpg");
      break;
    case 1:
      e = std::make_unique<FxGLOverlay>();
      e->setStringParameter("textureFilename", "photo.jpg");
      // Built on first call and shared by every benchmark in the process, which is why each
      // benchmark calls workspace() before it times anything.
      e->setIntParameter("blending", 2);
      break;
    case 2:
      e = std::make_unique<FxGLRotozoomer>();
      e->setStringParameter("textureFilename", "small.jpg");
      break;
    case 3:
      e = std::make_unique<FxDesignBars>();
      break;
    default:
      e = std::make_unique<FxLayers>();
      // Four layers: layer 2 is additive and the others alpha. Layer 1 uses motion "bitch", layer
      // 2 "teenage", and layers 3 and 4 "looking".
      for (int n = 1; n <= 4; ++n) {
        const std::string k = std::to_string(n);
        e->setStringParameter("textureFilename" + k, "photo.jpg");
        e->setStringParameter("textureFilenameAlpha" + k, "alpha.jpg");
        e->setStringParameter("transparency" + k, n == 2 ? "additive" : "alpha");
        e->setStringParameter("motion" + k, n == 1 ? "bitch" : n == 2 ? "teenage" : "looking");
      }
      break;
  }
  return e;
}

// One frame of the effect at a moving time; counts the allocations render makes.
void BM_EffectFrame(benchmark::State& state) {
  workspace();
  std::unique_ptr<Effect> effect = makeEffect(static_cast<int>(state.range(0)));
  {
    // init and the warm-up frame run while the console is silenced and before timing, so file
    // loads and first-use set-up are not measured. The console returns when this block ends.
    QuietConsole quiet;
    effect->init();
    frame(effect.get(), 0);  // warm up
  }
  // The label names the effect in the report and in main's ratio lines.
  state.SetLabel(effect->typeName());
  long renders = 0, allocated = 0;
  float t = 0;
  for (auto _ : state) {
    // Counting covers only setTime and render, not the clear and finish after them.
    kelpa::test::startCountingAllocations();
    effect->setTime(t);
    effect->render();
    allocated += kelpa::test::stopCountingAllocations();
    ++renders;
    // The loop clears and finishes each frame as BM_EmptyFrame does, so the two times compare.
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    t += 1.0f / 60;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocated) / static_cast<double>(renders > 0 ? renders : 1);
}
// Registers BM_EffectFrame/0 through /4, the names main looks up.
BENCHMARK(BM_EffectFrame)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// Collects the times so the ratios come from this one run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Runs that share a name overwrite each other, so the last one stored is kept.
      times[run.benchmark_name()] = run.GetAdjustedRealTime();
      cpuTimes[run.benchmark_name()] = run.GetAdjustedCPUTime();
      labels[run.benchmark_name()] = run.report_label;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
  std::map<std::string, double> cpuTimes;
  std::map<std::string, std::string> labels;
};

}  // namespace

int main(int argc, char** argv) {
  // An overwrite flag of 0 keeps any SDL_VIDEODRIVER already set.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& t = reporter.times;
  auto& cpu = reporter.cpuTimes;
  for (const char* name : {"BM_LoadImage", "BM_LoadTexture"}) {
    // A benchmark left out by a filter has no entry, and the count checks keep operator[] from
    // inserting a zero divisor.
    if (!t.count("BM_BareDecode") || !t.count(name)) continue;
    std::printf("%s / bare decode of a 512 x 512 JPEG: %.2fx real, %.2fx CPU (aim: at most 1.3x)\n",
                name, t[name] / t["BM_BareDecode"], cpu[name] / cpu["BM_BareDecode"]);
  }
  if (t.count("BM_EmptyFrame")) {
    for (int i = 0; i <= 4; ++i) {
      const std::string name = "BM_EffectFrame/" + std::to_string(i);
      if (!t.count(name)) continue;
      // The label was set by SetLabel in BM_EffectFrame.
      std::printf("%s frame / empty frame: %.2fx\n", reporter.labels[name].c_str(),
                  t[name] / t["BM_EmptyFrame"]);
    }
  }
  benchmark::Shutdown();
  return 0;
}
