// Reading a script of 128 definitions, 128 nodes and 10,000 parameter lines,
// against merely reading the same file's lines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "scratch_dir.h"
#include "script/interpreter.h"

namespace {

std::string scriptPath() {
  // Runs once. Its first call also moves the process into the scratch directory, which is why both
  // benchmarks can open "iDemo.dat" by its bare name.
  static const std::string path = [] {
    // In a directory of its own, as "iDemo.dat" with its root "iDemo".
    static const kelpa::bench::ScratchDir scratch;
    const std::filesystem::path& dir = scratch.path();
    std::filesystem::current_path(dir);
    const std::filesystem::path file = dir / "iDemo.dat";
    std::ofstream out(file, std::ios::binary);
    const char* values[] = {"0.75", "%3", "picture.jpg", "12", "%-1", "additive"};
    int lines = 0;
    for (int d = 0; d < 128; ++d) {
      out << "defineEffect effect" << d << " as Effect\n";
      // 10000 / 128 = 78 with remainder 16, so definitions 0 to 15 get 79 lines and the rest 78:
      // 1264 + 8736 = 10000.
      const int count = 10000 / 128 + (d < 10000 % 128 ? 1 : 0);
      for (int p = 0; p < count; ++p, ++lines) {
        // (d + p) % 6 cycles through the six values, shifted by one for each definition.
        out << "parameter" << p << " : " << values[(d + p) % 6] << "\n";
      }
      out << "end\n";
    }
    // Node 0 is the root "iDemo", the name the file's name gives.
    auto node = [](int n) { return n == 0 ? std::string("iDemo") : "node" + std::to_string(n); };
    for (int n = 0; n < 128; ++n) {
      // Node n starts at n × 0.5, for example node 3 at 1.5, and every node ends at 200.
      out << "createInstance of effect" << n << " as " << node(n) << " at " << n * 0.5 << " 200\n";
    }
    // The parent (n - 1) / 2 makes a binary tree: nodes 1 and 2 hang under iDemo, nodes 3 and 4
    // under node1.
    for (int n = 1; n < 128; ++n)
      out << "addChild " << node(n) << " to " << node((n - 1) / 2) << "\n";
    out << "bah\n";
    return file.string();
  }();
  return path;
}

void BM_ReadLines(benchmark::State& state) {
  const std::string path = scriptPath();
  for (auto _ : state) {
    // Lines here are at most about 50 characters, so the 100-byte buffer holds each one in a
    // single fgets call and count equals the line count.
    std::FILE* file = std::fopen("iDemo.dat", "rb");
    char line[100];
    long count = 0;
    while (std::fgets(line, sizeof line, file) != nullptr) ++count;
    std::fclose(file);
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_ReadLines)->Unit(benchmark::kMicrosecond);

void BM_RunScript(benchmark::State& state) {
  const std::string path = scriptPath();
  for (auto _ : state) {
    // A fresh interpreter each iteration, so no state carries from one reading to the next.
    kelpa::ScriptInterpreter script;
    benchmark::DoNotOptimize(script.runScript("iDemo.dat"));
  }
}
BENCHMARK(BM_RunScript)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time so the ratio comes out of the same run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // CPU time: the machine is shared, and both sides read the same file.
    for (const Run& run : runs) times[run.benchmark_name()] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // operator[] yields 0 for a benchmark left out by a filter, and the check below then skips the
  // ratio.
  const double lines = reporter.times["BM_ReadLines"];
  const double script = reporter.times["BM_RunScript"];
  if (lines > 0 && script > 0)
    std::printf("script read / line read: %.2fx (aim < 5x)\n", script / lines);
  // The script's parent directory is the scratch directory.
  std::filesystem::remove_all(std::filesystem::path(scriptPath()).parent_path());
  return 0;
}
