// Capture throughput: drawing the bundled demo's frames and writing them as
// PNG files (on the second thread) against drawing the same frames alone.
// Aim: the ratio of the two frame rates at 0.9 or above.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame_source.h"
#include "png_pipeline.h"
#include "png_writer.h"
#include "scratch_dir.h"

namespace {

std::unique_ptr<kelpa::capture::FrameSource> source;
std::filesystem::path outDir;

// The drop: tunnel, bars and text, one of the busier stretches.
float frameTime(long i) { return 56.0f + float(i % 480) / 60.0f; }

void BM_DrawFrames(benchmark::State& state) {
  std::vector<std::uint8_t> rgb;
  long i = 0;
  for (auto _ : state) source->render(frameTime(i++), rgb);
  state.counters["fps"] = benchmark::Counter(double(i), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawFrames)->Unit(benchmark::kMillisecond)->Iterations(240)->UseRealTime();

void BM_DrawAndWritePngFrames(benchmark::State& state) {
  std::vector<std::uint8_t> rgb;
  long i = 0;
  for (auto _ : state) {
    kelpa::capture::PngPipeline pngs;
    for (long n = 0; n < 240; ++n, ++i) {
      source->render(frameTime(i), rgb);
      char name[32];
      std::snprintf(name, sizeof name, "%05ld.png", n);
      pngs.submit((outDir / name).string(), source->width(), source->height(), rgb);
    }
    std::string error;
    if (!pngs.finish(error)) state.SkipWithError(error.c_str());
  }
  state.counters["fps"] = benchmark::Counter(double(i), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawAndWritePngFrames)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Writing alone, on this thread: what the second thread has to keep up with.
void BM_WritePngOnly(benchmark::State& state) {
  std::vector<std::uint8_t> rgb;
  source->render(frameTime(30), rgb);
  long i = 0;
  for (auto _ : state) {
    std::string error;
    kelpa::capture::writePng((outDir / "single.png").string(), source->width(), source->height(),
                             rgb.data(), error);
    ++i;
  }
  state.counters["fps"] = benchmark::Counter(double(i), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WritePngOnly)->Unit(benchmark::kMillisecond)->Iterations(60)->UseRealTime();

// Keeps each benchmark's frame rate so the ratio comes out of the same run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      auto fps = run.counters.find("fps");
      if (fps != run.counters.end()) rates[run.benchmark_name()] = fps->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // The bundled demo as the build made it, beside bin/.
  const std::filesystem::path demo =
      std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "demo";
  const kelpa::bench::ScratchDir scratch;
  outDir = scratch.path();
  if (chdir(demo.c_str()) != 0) {
    std::fprintf(stderr, "no bundled demo in %s\n", demo.c_str());
    return 1;
  }
  source = std::make_unique<kelpa::capture::FrameSource>(640, 480);
  if (!source->valid()) {
    std::fprintf(stderr, "%s\n", source->error().c_str());
    return 1;
  }
  // Start-up prints the player's progress lines; keep them out of the report.
  std::fflush(stdout);
  const int saved = dup(1);
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) dup2(null, 1);
  source->start();
  std::fflush(stdout);
  if (saved >= 0) dup2(saved, 1);
  if (null >= 0) close(null);
  if (saved >= 0) close(saved);

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double draw = reporter.rates["BM_DrawFrames/iterations:240/real_time"];
  const double write = reporter.rates["BM_DrawAndWritePngFrames/iterations:1/real_time"];
  if (draw > 0 && write > 0)
    std::printf("capture to PNG / drawing alone: %.2f (aim >= 0.9)\n", write / draw);
  return 0;
}
