// computeNormals and weld on the 16386-vertex tube of the flying cylinder,
// each against the straightforward scan it must match. Compare the times of
// each pair from one run.

#include "engine/mesh.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "../tests/support/naive_mesh.h"
#include "effects/mesh_generator.h"

namespace {

using kelpa::MeshGenerator;
using kelpa::OBject;
using kelpa::Polygon;
using kelpa::Vec3;

// The tube (10, 1, 64, 64) reshaped as the flying cylinder does it.
void cylinderTube(MeshGenerator& g) {
  g.generateTube(10, 1, 64, 64);
  g.applyOperator("normalize");
  g.applyOperator("muppup2");
  g.applyOperator("muppup3");
}

std::unique_ptr<OBject> cylinderMesh() {
  MeshGenerator g;
  cylinderTube(g);
  return g.createObject();
}

void BM_ComputeNormals(benchmark::State& state) {
  auto mesh = cylinderMesh();
  for (auto _ : state) {
    mesh->computeNormals();
    benchmark::DoNotOptimize(mesh->getVertexNormals());
  }
}
BENCHMARK(BM_ComputeNormals)->Unit(benchmark::kMicrosecond);

void BM_ComputeNormalsNaive(benchmark::State& state) {
  auto mesh = cylinderMesh();
  const int nv = mesh->getVertexCount(), np = mesh->getPolygonCount();
  std::vector<Vec3> faces(static_cast<std::size_t>(np)), normals(static_cast<std::size_t>(nv));
  for (auto _ : state) {
    kelpa::test::naiveNormals(mesh->getVertices(), nv, mesh->getPolygons(), np, faces.data(),
                              normals.data());
    benchmark::DoNotOptimize(normals.data());
  }
}
BENCHMARK(BM_ComputeNormalsNaive)->Unit(benchmark::kMicrosecond);

void BM_Weld(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto g = std::make_unique<MeshGenerator>();
    cylinderTube(*g);
    state.ResumeTiming();
    g->weld();
    benchmark::DoNotOptimize(g->triangles().data());
    state.PauseTiming();
    g.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Weld)->Unit(benchmark::kMicrosecond);

// Scans down from i - 1 and stops at the first match: the cheapest quadratic
// form of the rule.
void BM_WeldNaive(benchmark::State& state) {
  MeshGenerator g;
  cylinderTube(g);
  for (auto _ : state) {
    auto welded = kelpa::test::naiveWeld(g.vertices(), g.triangles());
    benchmark::DoNotOptimize(welded.data());
  }
}
BENCHMARK(BM_WeldNaive)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
