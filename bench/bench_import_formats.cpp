// Importing a 1001 x 1001 vertex grid (1000 x 1000 quads with UVs) written once as OBJ and as GLB
// (the GLB by our exporter, so as triangles). Target: importModel takes at most 1.3 times as long as
// the library's own ReadFile of the same file, measured side by side in every iteration. Peak
// memory is reported as counters: "child_peak_mb" (the reader's process) and "self_peak_mb".
#include <benchmark/benchmark.h>

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "grid_mesh.h"
#include "io/glb_export.h"
#include "io/model_import.h"

namespace {

constexpr int kGrid = 1000; // quads per side: 1001 x 1001 vertices

const std::filesystem::path& benchFolder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path f =
            std::filesystem::temp_directory_path() / ("orva_bench_formats_" + std::to_string(::getpid()));
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

std::string writeGridObj() {
    const std::string file = (benchFolder() / "grid.obj").string();
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f)
        return std::string();
    std::fprintf(f, "o Grid\n");
    for (int z = 0; z <= kGrid; ++z)
        for (int x = 0; x <= kGrid; ++x)
            std::fprintf(f, "v %.4f %.4f %.4f\n", x * 0.01, 0.1 * ((x * 7 + z * 3) % 11) / 11.0, -z * 0.01);
    for (int z = 0; z <= kGrid; ++z)
        for (int x = 0; x <= kGrid; ++x)
            std::fprintf(f, "vt %.5f %.5f\n", double(x) / kGrid, double(z) / kGrid);
    for (int z = 0; z < kGrid; ++z) {
        for (int x = 0; x < kGrid; ++x) {
            const int a = z * (kGrid + 1) + x + 1, b = a + 1, c = a + kGrid + 2, d = a + kGrid + 1;
            std::fprintf(f, "f %d/%d %d/%d %d/%d %d/%d\n", a, a, b, b, c, c, d, d);
        }
    }
    std::fclose(f);
    return file;
}

std::string writeGridGlb() {
    const std::string file = (benchFolder() / "grid.glb").string();
    const orva::Scene scene = orva::bench::makeGridScene(kGrid, 0.01f, false);
    return orva::io::exportGlb(scene, file, {}) ? file : std::string();
}

const std::string& gridFile(int format) {
    static const std::string obj = writeGridObj();
    static const std::string glb = writeGridGlb();
    // Registered after the folder's path exists, so it runs before that path is destroyed.
    static const bool cleanup = (std::atexit([] { std::filesystem::remove_all(benchFolder()); }), true);
    (void)cleanup;
    return format == 0 ? obj : glb;
}

double peakMegabytes(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

using Clock = std::chrono::steady_clock;

// Both in turn in every iteration, so that a busy machine slows them alike: the time is the
// import's; "assimp_ms" is the library's ReadFile and "ratio" the import's time over it.
void BM_ImportGridVersusReadFile(benchmark::State& state) {
    const std::string& path = gridFile(int(state.range(0)));
    if (path.empty()) {
        state.SkipWithError("could not write the grid file");
        return;
    }
    double importSeconds = 0.0, readSeconds = 0.0;
    for (auto _ : state) {
        double read = 0.0;
        {
            Assimp::Importer importer;
            importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, true);
            const auto start = Clock::now();
            const aiScene* scene = importer.ReadFile(path, aiProcess_ValidateDataStructure);
            read = std::chrono::duration<double>(Clock::now() - start).count();
            benchmark::DoNotOptimize(scene);
        }
        orva::Scene scene;
        orva::io::ImportResult result;
        std::string error;
        const auto start = Clock::now();
        const bool ok = orva::io::importModel(scene, path, &result, &error);
        const double import = std::chrono::duration<double>(Clock::now() - start).count();
        if (!ok || result.vertexCount != uint64_t(kGrid + 1) * (kGrid + 1)) {
            state.SkipWithError(ok ? "wrong vertex count" : error.c_str());
            break;
        }
        state.SetIterationTime(import);
        importSeconds += import;
        readSeconds += read;
    }
    state.counters["assimp_ms"] = benchmark::Counter(readSeconds * 1e3 / double(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(readSeconds > 0 ? importSeconds / readSeconds : 0.0);
    state.counters["child_peak_mb"] = benchmark::Counter(peakMegabytes(RUSAGE_CHILDREN));
    state.counters["self_peak_mb"] = benchmark::Counter(peakMegabytes(RUSAGE_SELF));
    state.SetLabel(state.range(0) == 0 ? "obj" : "glb");
}
BENCHMARK(BM_ImportGridVersusReadFile)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

} // namespace
