// The modelling operations at the sizes their targets name: loop selection and a loop cut across a
// 1000 x 1000 quad grid, bevelling 10 000 edges, subdividing 100 000 quads, and the loop cut
// preview that follows the mouse on a 100 000-face mesh. Meshes are built once; every iteration
// that edits works on a fresh copy made outside the timed region.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "document/document.h"
#include "document/mesh_modelling.h"
#include "grid_mesh.h"

namespace {

using orva::Edge;
using orva::Mesh;

constexpr uint32_t kLarge = 1000;  // 1 M quads
constexpr uint32_t kPreview = 317; // 100 489 quads
constexpr uint32_t kSubdivide = 317;

const Mesh& largeGrid() {
    static const Mesh mesh = orva::bench::makeGridMesh(kLarge);
    return mesh;
}

const orva::meshops::MeshTopology& largeTopology() {
    static const orva::meshops::MeshTopology topo = [] {
        orva::meshops::MeshTopology t;
        t.build(largeGrid());
        return t;
    }();
    return topo;
}

// An edge across the middle of an n x n grid, running along x: its loop spans the grid, its ring
// crosses every row.
Edge middleEdge(uint32_t n) {
    const uint32_t a = (n / 2) * (n + 1) + n / 2;
    return Edge::make(a, a + 1);
}

void BM_MeshTopologyBuild(benchmark::State& state) {
    orva::meshops::MeshTopology topo;
    for (auto _ : state) {
        topo.build(largeGrid());
        benchmark::DoNotOptimize(topo.vertexCorners.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(largeGrid().faces.size()));
}
BENCHMARK(BM_MeshTopologyBuild)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The walk itself, on a topology built once (the editor builds it once per click).
void BM_SelectEdgeLoop(benchmark::State& state) {
    const Mesh& mesh = largeGrid();
    const auto& topo = largeTopology();
    std::vector<uint8_t> selection(mesh.vertices.size(), 0);
    for (auto _ : state) {
        const size_t edges = orva::meshops::selectEdgeLoop(mesh, topo, middleEdge(kLarge), selection);
        if (edges != kLarge)
            state.SkipWithError("the loop should cross the whole grid");
        benchmark::DoNotOptimize(selection.data());
    }
    state.SetItemsProcessed(state.iterations() * kLarge);
}
BENCHMARK(BM_SelectEdgeLoop)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// What an Alt+click costs in the editor: the document checks the edited mesh and walks the loop,
// clicking again and again on the same 1000 x 1000 grid as a user picking loops does.
void BM_SelectEdgeLoopClick(benchmark::State& state) {
    orva::Document doc;
    orva::SceneObject* grid = doc.state.scene.createObject(orva::ObjectType::Mesh, "Grid");
    *grid->mutableMesh() = largeGrid();
    doc.selectObjects({grid->id}, orva::SelectOp::Replace);
    if (!doc.enterEditMode()) {
        state.SkipWithError("no Edit Mode");
        return;
    }
    for (auto _ : state) {
        if (doc.selectEdgeLoop(middleEdge(kLarge), orva::SelectOp::Replace) != kLarge)
            state.SkipWithError("the loop should cross the whole grid");
        benchmark::DoNotOptimize(doc.state.vertexSelection.data());
    }
    state.SetItemsProcessed(state.iterations() * kLarge);
}
BENCHMARK(BM_SelectEdgeLoopClick)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

template <typename Op>
void runOnCopies(benchmark::State& state, const Mesh& source, const std::vector<uint8_t>& selection, int64_t items,
                 Op op) {
    Mesh work;
    std::vector<uint8_t> sel;
    for (auto _ : state) {
        state.PauseTiming();
        work = source;
        sel = selection;
        state.ResumeTiming();
        if (!op(work, sel))
            state.SkipWithError("the operation changed nothing");
        benchmark::DoNotOptimize(work.faces.data());
    }
    state.SetItemsProcessed(state.iterations() * items);
}

// Includes building the topology, as the command does.
void BM_LoopCutLargeGrid(benchmark::State& state) {
    runOnCopies(state, largeGrid(), {}, kLarge, [](Mesh& m, std::vector<uint8_t>& s) {
        return orva::meshops::loopCut(m, s, Edge::make(0, kLarge + 1), 1, 0.0f);
    });
}
BENCHMARK(BM_LoopCutLargeGrid)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// 10 000 separate edges spread over the large grid, each between two faces.
void BM_BevelEdges(benchmark::State& state) {
    std::vector<uint8_t> sel(largeGrid().vertices.size(), 0);
    const uint32_t row = kLarge + 1;
    for (uint32_t z = 5; z < kLarge; z += 10)
        for (uint32_t x = 1; x < kLarge; x += 10)
            sel[z * row + x] = sel[z * row + x + 1] = 1;
    runOnCopies(state, largeGrid(), sel, 10000,
                [](Mesh& m, std::vector<uint8_t>& s) { return orva::meshops::bevelEdges(m, s, 0.002f, 1); });
}
BENCHMARK(BM_BevelEdges)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SubdivideFaces(benchmark::State& state) {
    static const Mesh mesh = orva::bench::makeGridMesh(kSubdivide);
    const std::vector<uint8_t> all(mesh.vertices.size(), 1);
    runOnCopies(state, mesh, all, int64_t(mesh.faces.size()),
                [](Mesh& m, std::vector<uint8_t>& s) { return orva::meshops::subdivideFaces(m, s, 1); });
}
BENCHMARK(BM_SubdivideFaces)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One mouse move of the loop cut preview on a 100 k-face mesh: the ring walk and the cut lines,
// with the topology kept from the previous move (it changes only with the mesh)...
void BM_LoopCutPreview(benchmark::State& state) {
    static const Mesh mesh = orva::bench::makeGridMesh(kPreview);
    orva::meshops::MeshTopology topo;
    topo.build(mesh);
    std::vector<glm::vec3> lines;
    for (auto _ : state) {
        if (!orva::meshops::loopCutPreview(mesh, topo, middleEdge(kPreview), 1, 0.0f, lines))
            state.SkipWithError("no ring");
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetItemsProcessed(state.iterations() * kPreview);
}
BENCHMARK(BM_LoopCutPreview)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// ...and the first move after the mesh changed, which builds the topology too.
void BM_LoopCutPreviewWithTopology(benchmark::State& state) {
    static const Mesh mesh = orva::bench::makeGridMesh(kPreview);
    orva::meshops::MeshTopology topo;
    std::vector<glm::vec3> lines;
    for (auto _ : state) {
        topo.build(mesh);
        if (!orva::meshops::loopCutPreview(mesh, topo, middleEdge(kPreview), 1, 0.0f, lines))
            state.SkipWithError("no ring");
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetItemsProcessed(state.iterations() * kPreview);
}
BENCHMARK(BM_LoopCutPreviewWithTopology)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
