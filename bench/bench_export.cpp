// The exporters on one large mesh: a scene holding the smooth 1000 x 1000 quad grid with UVs (the
// grid of bench_mesh.cpp: 1 M faces, about 1 M distinct normals and UVs). buildGlb triangulates the
// mesh and copies the result into its buffer, so its cost is compared with Mesh::triangulate on the
// same mesh in the same run; buildObj writes every number as text.
#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>

#include "grid_mesh.h"
#include "io/glb_export.h"
#include "io/obj_export.h"

namespace {

const orva::Scene& gridScene() {
    static const orva::Scene scene = orva::bench::makeGridScene(1000, 0.01f, false);
    return scene;
}

int64_t faceCount() { return int64_t(gridScene().objects.front()->mesh->faces.size()); }

// The reference for buildGlb: the triangulation it runs internally.
void BM_ExportReferenceTriangulate(benchmark::State& state) {
    const orva::Mesh& mesh = *gridScene().objects.front()->mesh;
    for (auto _ : state) {
        orva::TriangleMesh t = mesh.triangulate();
        benchmark::DoNotOptimize(t.indices.data());
    }
    state.SetItemsProcessed(state.iterations() * faceCount());
}
BENCHMARK(BM_ExportReferenceTriangulate)->Unit(benchmark::kMillisecond);

void BM_ExportBuildGlb(benchmark::State& state) {
    const orva::Scene& scene = gridScene();
    std::vector<uint8_t> out;
    for (auto _ : state) {
        const bool ok = orva::io::buildGlb(scene, {}, out);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * faceCount());
    state.counters["MB"] = double(out.size()) / 1e6;
}
BENCHMARK(BM_ExportBuildGlb)->Unit(benchmark::kMillisecond);

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The target "buildGlb at most 1.5 x triangulate" measured side by side: each iteration runs both,
// so both see the same machine load and the same allocator state. Times are the thread's CPU time
// (kernel time for page faults included), which other processes on a busy machine do not inflate.
void BM_ExportGlbVersusTriangulate(benchmark::State& state) {
    const orva::Scene& scene = gridScene();
    const orva::Mesh& mesh = *scene.objects.front()->mesh;
    std::vector<uint8_t> out;
    double triangulateSeconds = 0.0, glbSeconds = 0.0;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        {
            orva::TriangleMesh t = mesh.triangulate();
            benchmark::DoNotOptimize(t.indices.data());
        }
        const double t1 = threadSeconds();
        const bool ok = orva::io::buildGlb(scene, {}, out);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out.data());
        const double t2 = threadSeconds();
        triangulateSeconds += t1 - t0;
        glbSeconds += t2 - t1;
        state.SetIterationTime(t2 - t0);
    }
    const double n = double(state.iterations());
    state.counters["triangulate_ms"] = triangulateSeconds / n * 1e3;
    state.counters["buildGlb_ms"] = glbSeconds / n * 1e3;
    state.counters["ratio"] = glbSeconds / triangulateSeconds;
}
BENCHMARK(BM_ExportGlbVersusTriangulate)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ExportBuildObj(benchmark::State& state) {
    const orva::Scene& scene = gridScene();
    size_t size = 0;
    for (auto _ : state) {
        orva::io::ObjDocument doc = orva::io::buildObj(scene, {}, "grid.mtl");
        size = doc.objText.size();
        benchmark::DoNotOptimize(doc.objText.data());
    }
    state.SetItemsProcessed(state.iterations() * faceCount());
    state.counters["MB"] = double(size) / 1e6;
}
BENCHMARK(BM_ExportBuildObj)->Unit(benchmark::kMillisecond);

} // namespace
