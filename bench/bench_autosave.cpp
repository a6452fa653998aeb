// Auto-save of a scene with a 1 M-face mesh and a cube, after the cube moved: the part the editor's
// main thread pays (the snapshot and starting the write) and, for reference, the whole copy that
// the background thread makes (scene text and atomic write of the recovery file).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "document/autosave.h"
#include "document/document.h"
#include "grid_document.h"
#include "scene/primitives.h"

namespace {

using namespace orva;

constexpr uint32_t kGrid = 1000; // 1000 x 1000 quads: one million faces

Document& gridDocument() {
    static Document* doc = bench::newGridAndCubeDocument(kGrid);
    return *doc;
}

std::string benchFolder() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orva_bench_autosave_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder.string();
}

// The main thread's part: the snapshot (objects copied, meshes shared) and the write handed to its
// thread. The write itself is waited for outside the timing.
void BM_AutosaveMainThreadPart(benchmark::State& state) {
    Document& doc = gridDocument();
    Autosave autosave;
    autosave.setFolder(benchFolder());
    for (auto _ : state) {
        doc.checkpoint("Move");
        doc.state.scene.find(2)->transform.position.x += 0.01f;
        if (!autosave.start(doc))
            state.SkipWithError("the auto-save did not start");
        state.PauseTiming();
        autosave.wait();
        state.ResumeTiming();
    }
    autosave.finish();
    doc.undoStack.clear();
    std::filesystem::remove_all(autosave.folder());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AutosaveMainThreadPart)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

// The whole copy as the background thread makes it, for reference.
void BM_AutosaveBackgroundWrite(benchmark::State& state) {
    Document& doc = gridDocument();
    Autosave autosave;
    autosave.setFolder(benchFolder());
    for (auto _ : state) {
        autosave.start(doc);
        if (autosave.wait().event != Autosave::Event::Saved)
            state.SkipWithError("the auto-save failed");
    }
    autosave.finish();
    std::filesystem::remove_all(autosave.folder());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AutosaveBackgroundWrite)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
