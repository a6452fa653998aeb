// Publishing a level: the 1001 x 1001 vertex grid (1 M quads, 2 M triangles) with one texture,
// packaged as a zip, against today's plain GLB export of the same scene; and the default scene's
// zip. Targets: the package's scene data at least 4 x smaller than the plain scene.glb, packaging
// at most 2 x the plain export's time (both measured side by side in one benchmark), the default
// zip at most 300 KB. And the gzip copies a build writes beside its files, at each zlib level.
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "document/document.h"
#include "game/gzip_cache.h"
#include "game/http.h"
#include "game/web_package.h"
#include "grid_mesh.h"
#include "io/glb_export.h"
#include "io/image.h"

namespace {

const orva::Scene& texturedGrid() {
    static const orva::Scene scene = [] {
        orva::Scene s = orva::bench::makeGridScene(1000, 0.1f, true);
        s.textures.push_back(orva::Texture{"Ground", orva::io::makeCheckerTexture(1024, 16), ""});
        s.materials[size_t(s.objects.front()->material)].baseColorTexture = 0;
        return s;
    }();
    return scene;
}

std::string scratch(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("orva_bench_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Each iteration writes the plain GLB (File > Export) and then the zip package, so both see the
// same machine load; thread CPU time, which other processes do not inflate.
void BM_PublishPackageVersusPlainExport(benchmark::State& state) {
    const orva::Scene& scene = texturedGrid();
    const std::string glb = scratch("plain.glb"), zip = scratch("level.zip");
    double plainSeconds = 0.0, packageSeconds = 0.0;
    orva::game::WebPackageResult result;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        const bool plainOk = orva::io::exportGlb(scene, glb, {});
        const double t1 = threadSeconds();
        const bool packageOk = orva::game::packageWebGame(scene, zip, {}, &result);
        const double t2 = threadSeconds();
        if (!plainOk || !packageOk) {
            state.SkipWithError("export or package failed");
            break;
        }
        plainSeconds += t1 - t0;
        packageSeconds += t2 - t1;
        state.SetIterationTime(t2 - t0);
    }
    size_t sceneData = 0;
    for (const orva::game::SizeReportFile& file : result.report.files)
        if (file.path == "scene.glb")
            sceneData = file.raw;
    const double plainBytes = double(std::filesystem::file_size(glb));
    const double n = double(state.iterations());
    state.counters["plain_ms"] = plainSeconds / n * 1e3;
    state.counters["package_ms"] = packageSeconds / n * 1e3;
    state.counters["time_ratio"] = packageSeconds / plainSeconds;
    state.counters["plain_MB"] = plainBytes / 1e6;
    state.counters["scene_MB"] = double(sceneData) / 1e6;
    state.counters["size_ratio"] = plainBytes / double(sceneData);
    state.counters["zip_MB"] = double(result.report.packageBytes) / 1e6;
    std::filesystem::remove(glb);
    std::filesystem::remove(zip);
}
BENCHMARK(BM_PublishPackageVersusPlainExport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PublishDefaultSceneZip(benchmark::State& state) {
    const orva::Document document;
    const std::string zip = scratch("default.zip");
    orva::game::WebPackageResult result;
    for (auto _ : state) {
        const bool ok = orva::game::packageWebGame(document.state.scene, zip, {}, &result);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["zip_KB"] = double(result.report.packageBytes) / 1024.0;
    std::filesystem::remove(zip);
}
BENCHMARK(BM_PublishDefaultSceneZip)->Unit(benchmark::kMillisecond);

} // namespace

// The gzip copies of the grid level's build (every file a server sends compressed, scene.glb above
// all) at zlib level state.range(0), for the compressed build (state.range(1) = 1) or the plain
// one: what each level costs a build and saves a download. CPU time is the measure on a shared
// machine.
void BM_PublishGzipCopies(benchmark::State& state) {
    static const std::vector<orva::game::WebBuildFile> builds[2] = {
        [] {
            std::vector<orva::game::WebBuildFile> out;
            orva::game::WebBuildOptions plain;
            plain.compress = false;
            orva::game::makeWebBuildFiles(texturedGrid(), plain, out);
            return out;
        }(),
        [] {
            std::vector<orva::game::WebBuildFile> out;
            orva::game::makeWebBuildFiles(texturedGrid(), {}, out);
            return out;
        }(),
    };
    const std::vector<orva::game::WebBuildFile>& files = builds[state.range(1) ? 1 : 0];
    const int level = int(state.range(0));
    size_t raw = 0, compressed = 0, glbCompressed = 0;
    for (auto _ : state) {
        raw = compressed = 0;
        for (const orva::game::WebBuildFile& file : files) {
            if (!orva::game::isCompressibleType(orva::game::contentTypeForPath(file.path)))
                continue;
            const std::string gzip = orva::game::gzipCompress(
                std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()), level);
            raw += file.bytes.size();
            compressed += gzip.size();
            if (file.path == "scene.glb")
                glbCompressed = gzip.size();
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(raw));
    state.counters["raw_MB"] = double(raw) / 1e6;
    state.counters["gzip_MB"] = double(compressed) / 1e6;
    state.counters["glb_gzip_MB"] = double(glbCompressed) / 1e6;
}
BENCHMARK(BM_PublishGzipCopies)
    ->ArgsProduct({{1, 6, 9}, {1, 0}})
    ->ArgNames({"level", "compressed"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
