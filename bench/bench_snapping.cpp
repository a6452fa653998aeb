// Snapping a drag to mesh points: the nearest target under the mouse on every move, over a mesh of
// 100 k faces, and the gathering of the targets that each drag does once.
#include <benchmark/benchmark.h>

#include <vector>

#include "document/snapping.h"
#include "grid_mesh.h"
#include "scene/orbit_camera.h"
#include "scene/primitives.h"

namespace orva::bench {
namespace {

// A 316 x 316 grid (99 856 quads, about 3 m across) framed by the editor's camera in a 1280 x 720
// panel, as the viewport shows it.
struct SnapFixture {
    Scene scene = makeGridScene(316);
    PickView view;
    SnapFixture() {
        OrbitCamera camera;
        camera.target = {1.58f, 0.0f, -1.58f};
        camera.distance = 4.0f;
        camera.setView(30.0f, 35.0f);
        view.size = {1280.0f, 720.0f};
        view.view = camera.view();
        view.proj = camera.projection(view.size.x / view.size.y);
    }
};

const SnapFixture& fixture() {
    static const SnapFixture f;
    return f;
}

// One mouse move: the nearest candidate within 16 points that no hill of the grid hides, for a mouse
// sweeping across the panel.
void BM_NearestSnapPoint(benchmark::State& state) {
    const SnapFixture& f = fixture();
    const SnapTarget target = SnapTarget(state.range(0));
    std::vector<glm::vec3> points;
    gatherSnapPoints(f.scene, target, {}, &points);
    TriangleBvh occluders;
    gatherSnapOccluders(f.scene, {}, &occluders);
    float x = 0.0f;
    size_t found = 0;
    for (auto _ : state) {
        x = x >= 1280.0f ? 0.0f : x + 7.0f;
        const auto nearest = nearestSnapPoint(points, f.view, glm::vec2(x, 360.0f), 16.0f, &occluders);
        found += nearest.has_value();
        benchmark::DoNotOptimize(nearest);
    }
    state.counters["candidates"] = double(points.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(points.size()));
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_NearestSnapPoint)
    ->Arg(int(SnapTarget::Vertex))
    ->Arg(int(SnapTarget::EdgeMidpoint))
    ->Arg(int(SnapTarget::FaceCentre))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The hard case for hiding: a sphere of about 100 k faces filling the panel, so that under the mouse
// the far side's targets crowd among the near side's and each one that would win costs a ray.
struct SphereFixture {
    Scene scene;
    PickView view;
    SphereFixture() {
        SceneObject* object = scene.createObject(ObjectType::Mesh, "Sphere");
        *object->mutableMesh() = primitives::makeUVSphere(1.0f, 316, 316);
        OrbitCamera camera;
        camera.distance = 3.0f;
        camera.setView(30.0f, 20.0f);
        view.size = {1280.0f, 720.0f};
        view.view = camera.view();
        view.proj = camera.projection(view.size.x / view.size.y);
    }
};

void BM_NearestSnapPointOnASphere(benchmark::State& state) {
    static const SphereFixture f;
    std::vector<glm::vec3> points;
    gatherSnapPoints(f.scene, SnapTarget::Vertex, {}, &points);
    TriangleBvh occluders;
    gatherSnapOccluders(f.scene, {}, &occluders);
    float x = 340.0f;
    size_t found = 0;
    for (auto _ : state) {
        x = x >= 940.0f ? 340.0f : x + 7.0f; // across the sphere's outline
        const auto nearest = nearestSnapPoint(points, f.view, glm::vec2(x, 360.0f), 16.0f, &occluders);
        found += nearest.has_value();
        benchmark::DoNotOptimize(nearest);
    }
    state.counters["candidates"] = double(points.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(points.size()));
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_NearestSnapPointOnASphere)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Once per drag: the candidates of the whole scene.
void BM_GatherSnapPoints(benchmark::State& state) {
    const SnapFixture& f = fixture();
    const SnapTarget target = SnapTarget(state.range(0));
    std::vector<glm::vec3> points;
    for (auto _ : state) {
        gatherSnapPoints(f.scene, target, {}, &points);
        benchmark::DoNotOptimize(points.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(points.size()));
}
BENCHMARK(BM_GatherSnapPoints)
    ->Arg(int(SnapTarget::Vertex))
    ->Arg(int(SnapTarget::EdgeMidpoint))
    ->Arg(int(SnapTarget::FaceCentre))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Once per drag: the surfaces that hide targets, a tree over the grid's 200 k triangles.
void BM_GatherSnapOccluders(benchmark::State& state) {
    const SnapFixture& f = fixture();
    TriangleBvh occluders;
    for (auto _ : state) {
        gatherSnapOccluders(f.scene, {}, &occluders);
        benchmark::DoNotOptimize(occluders.nodeCount());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(occluders.triangleCount()));
}
BENCHMARK(BM_GatherSnapOccluders)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
} // namespace orva::bench
