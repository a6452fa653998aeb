// The editor's frame times while a large OBJ is imported: the real Editor in a hidden window (the
// test harness, so it needs a display: run it under Xvfb in a Release build) imports an n x n grid
// of quads (1000 x 1000 by default: one million faces, about 45 MB of OBJ) and draws frames from
// the request until the object has been drawn once. The import reads in a child process and
// converts and prepares the meshes on a worker; every frame meanwhile should stay short.
//
//   xvfb-run -a -s "-screen 0 1920x1200x24" build/frames/bench/orva_import_frames [--grid N]
//
// Each frame is timed from before Editor::frame to after the GPU has drawn it (a one-pixel read
// waits for that). Printed: the request's own frame, the longest frame while the job ran, the
// frame that adopted the result (and drew the mesh first), and the whole time.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "editor/editor_harness.h"
#include "grid_mesh.h"
#include "io/export_options.h"
#include "io/obj_export.h"
#include "render/gl_functions.h"

namespace {

using namespace orva;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// One frame, until the GPU has finished it.
double timedFrame(test::EditorHarness& h) {
    const Clock::time_point start = Clock::now();
    h.frame();
    unsigned char pixel[4];
    gl::glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return msSince(start);
}

} // namespace

int main(int argc, char** argv) {
    uint32_t grid = 1000;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::strcmp(argv[i], "--grid") == 0)
            grid = uint32_t(std::max(1, std::atoi(argv[i + 1])));

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orva_import_frames_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string obj = (folder / "grid.obj").string();
    {
        Scene scene;
        *scene.createObject(ObjectType::Mesh, "Grid")->mutableMesh() = bench::makeGridMesh(grid);
        std::string error;
        if (!io::exportObj(scene, obj, io::ExportOptions{}, &error)) {
            std::fprintf(stderr, "The grid could not be written: %s\n", error.c_str());
            return 1;
        }
    }
    std::error_code ec;
    const double megabytes = double(std::filesystem::file_size(obj, ec)) / (1024.0 * 1024.0);

    test::EditorHarness h;
    if (!h.ok()) {
        std::fprintf(stderr, "The editor did not start: %s\n", h.error().c_str());
        return 1;
    }
    for (int i = 0; i < 30; ++i)
        timedFrame(h);

    const Clock::time_point start = Clock::now();
    const Clock::time_point requestStart = Clock::now();
    h.editor().importWithOptions(obj, io::ImportOptions{});
    h.frame();
    const double requestMs = msSince(requestStart);
    double longest = 0.0;
    int frames = 0;
    while (h.editor().importRunning()) {
        longest = std::max(longest, timedFrame(h));
        ++frames;
    }
    // The frame after the adoption draws the new mesh for the first time (its upload).
    const double firstDraw = timedFrame(h);
    const double totalMs = msSince(start);
    // A frame that only draws it: what the renderer itself costs for the mesh on this GL.
    const double laterDraw = timedFrame(h);
    const size_t objects = h.document().state.scene.objects.size();
    // As every import did before its worker prepared the GPU data: the same mesh as a new copy
    // (a fresh uid), prepared and uploaded within one frame.
    double unprepared = 0.0;
    if (!h.document().state.scene.objects.empty()) {
        SceneObject& imported = *h.document().state.scene.objects.back();
        if (imported.mesh) {
            imported.mutableMesh();
            unprepared = timedFrame(h);
        }
    }

    std::printf("grid %u x %u (%u faces, %.1f MB OBJ); %zu objects after the import\n", grid, grid, grid * grid,
                megabytes, objects);
    std::printf("request frame %8.1f ms\n", requestMs);
    std::printf("longest frame while importing (%d frames, the adopting one included) %8.1f ms\n", frames, longest);
    std::printf("first frame drawing the mesh %8.1f ms\n", firstDraw);
    std::printf("a later frame drawing the mesh %8.1f ms\n", laterDraw);
    std::printf("import, request to first drawn frame %8.1f ms\n", totalMs);
    std::printf("a frame preparing and uploading the same mesh itself %8.1f ms\n", unprepared);

    std::filesystem::remove_all(folder, ec);
    return 0;
}
