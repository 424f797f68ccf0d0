// Drawing a tree of 128 nodes allocates nothing: heap allocations are counted
// by replacing the global allocator.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "framework/effect.h"
#include "framework/effect_node.h"
#include "support/counting_new.h"

namespace {

void BM_RenderTree128(benchmark::State& state) {
  // A binary tree of 128 nodes, every window open, each with its own effect.
  std::vector<std::unique_ptr<kelpa::Effect>> effects;
  std::vector<std::unique_ptr<kelpa::EffectNode>> nodes;
  for (int i = 0; i < 128; ++i) {
    effects.push_back(std::make_unique<kelpa::Effect>());
    nodes.push_back(std::make_unique<kelpa::EffectNode>(*effects.back(), 0.0f, 1000.0f));
    if (i > 0) nodes[(i - 1) / 2]->addChild(*nodes.back());
  }
  float t = 0.0f;
  kelpa::test::startCountingAllocations();
  for (auto _ : state) {
    nodes[0]->render(t);
    t += 0.001f;
  }
  const long counted = kelpa::test::stopCountingAllocations();
  state.counters["allocations_per_frame"] =
      static_cast<double>(counted) / static_cast<double>(state.iterations());
  if (counted != 0) state.SkipWithError("rendering the tree allocated");
}
BENCHMARK(BM_RenderTree128);

}  // namespace

BENCHMARK_MAIN();
