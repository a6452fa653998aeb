// Undo checkpoints on a scene with a 1 M-face mesh and a cube: what moving the cube costs in time
// (the checkpoint) and in memory (the bytes the history holds beyond the live scene).

#include <benchmark/benchmark.h>

#include "document/document.h"
#include "grid_document.h"
#include "scene/primitives.h"

namespace {

using namespace orva;

constexpr uint32_t kGrid = 1000; // 1000 x 1000 quads: one million faces

// The document: the grid mesh (id 1) and a cube (id 2), built once.
Document& gridDocument() {
    static Document* doc = bench::newGridAndCubeDocument(kGrid);
    return *doc;
}

// One undo step for a move of the cube: the checkpoint, then the change.
void BM_CheckpointMoveCube(benchmark::State& state) {
    Document& doc = gridDocument();
    for (auto _ : state) {
        doc.checkpoint("Move");
        doc.state.scene.find(2)->transform.position.x += 0.01f;
    }
    doc.undoStack.clear();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CheckpointMoveCube)->Unit(benchmark::kMicrosecond);

// What a checkpoint cost when every snapshot copied every mesh: a deep copy of the state.
void BM_CheckpointDeepCopyForComparison(benchmark::State& state) {
    Document& doc = gridDocument();
    for (auto _ : state) {
        DocumentState copy = doc.state;
        for (auto& object : copy.scene.objects)
            if (object->mesh)
                object->mesh = std::make_shared<Mesh>(*object->mesh);
        benchmark::DoNotOptimize(copy);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CheckpointDeepCopyForComparison)->Unit(benchmark::kMillisecond)->Iterations(5);

// 100 cube moves, then the history's own bytes against the grid mesh's bytes.
void BM_UndoMemoryAfter100CubeMoves(benchmark::State& state) {
    Document& doc = gridDocument();
    size_t held = 0;
    for (auto _ : state) {
        doc.undoStack.clear();
        for (int i = 0; i < 100; ++i) {
            doc.checkpoint("Move");
            doc.state.scene.find(2)->transform.position.x += 0.01f;
        }
        held = doc.undoStack.memoryBytes(doc.state);
    }
    const size_t meshBytes = meshMemoryBytes(*doc.state.scene.find(1)->mesh);
    state.counters["historyBytes"] = double(held);
    state.counters["meshBytes"] = double(meshBytes);
    state.counters["historyPercentOfMesh"] = 100.0 * double(held) / double(meshBytes);
    doc.undoStack.clear();
}
BENCHMARK(BM_UndoMemoryAfter100CubeMoves)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
