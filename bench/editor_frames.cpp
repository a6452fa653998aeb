// The editor's frame times while auto-save works, on a scene with a 1 M-face mesh and a cube: the
// real Editor in a hidden window (the test harness, so it needs a display: run it under Xvfb in a
// Release build), first with auto-save off, then with a copy every second of editor time.
//
//   xvfb-run -a -s "-screen 0 1920x1200x24" build/frames/bench/orva_editor_frames [--grid N] [--frames N]
//
// Each frame is timed from before Editor::frame to after the GPU has drawn it (a one-pixel read
// waits for that), and put in one of four groups: frames without auto-save, frames in which a copy
// started (the main thread's snapshot), frames during which the writer thread ran, and the other
// frames of the auto-save run. A copy stalls the editor when its frames are clearly longer than
// those without it.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "editor/editor_harness.h"
#include "grid_document.h"
#include "render/gl_functions.h"

namespace {

using namespace orva;
using Clock = std::chrono::steady_clock;

struct Group {
    const char* name;
    std::vector<double> ms;
};

void printGroup(const Group& group) {
    if (group.ms.empty()) {
        std::printf("%-34s %6s\n", group.name, "none");
        return;
    }
    std::vector<double> sorted = group.ms;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const double p95 = sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)];
    std::printf("%-34s %6zu frames  median %7.2f ms  p95 %7.2f ms  max %7.2f ms\n", group.name, sorted.size(), median,
                p95, sorted.back());
}

// One frame, until the GPU has finished it.
double timedFrame(test::EditorHarness& h) {
    const Clock::time_point start = Clock::now();
    h.frame();
    unsigned char pixel[4];
    gl::glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    uint32_t grid = 1000; // 1000 x 1000 quads: one million faces
    int frames = 600;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--grid") == 0)
            grid = uint32_t(std::max(1, std::atoi(argv[i + 1])));
        else if (std::strcmp(argv[i], "--frames") == 0)
            frames = std::max(10, std::atoi(argv[i + 1]));
    }

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orva_editor_frames_" + std::to_string(::getpid()));
    test::HarnessOptions options;
    options.recoveryFolder = (folder / "recovery").string();
    test::EditorHarness h(options);
    if (!h.ok()) {
        std::fprintf(stderr, "The editor did not start: %s\n", h.error().c_str());
        return 1;
    }

    // The scene with unsaved changes: the cube was moved.
    {
        Document* built = bench::newGridAndCubeDocument(grid);
        h.document().state.scene = built->state.scene;
        delete built;
    }
    h.document().checkpoint("Move");
    h.document().state.scene.find(2)->transform.position.x += 1.0f;

    // No session yet, so no auto-save, while the GPU copies of the meshes are made and the frame
    // times settle.
    for (int i = 0; i < 30; ++i)
        timedFrame(h);

    Group without{"without auto-save", {}};
    for (int i = 0; i < frames; ++i)
        without.ms.push_back(timedFrame(h));

    // A copy every second of editor time (60 frames); the harness's clock runs at 60 frames a second.
    h.editor().startSession(1);
    const Autosave& autosave = h.editor().autosave();
    Group snapshot{"a copy started (snapshot)", {}};
    Group writing{"the writer thread ran", {}};
    Group other{"auto-save on, no copy under way", {}};
    int saved = 0;
    int failed = 0;
    for (int i = 0; i < frames; ++i) {
        const bool wasWriting = autosave.writing();
        const std::string before = autosave.currentFile();
        const double ms = timedFrame(h);
        const bool isWriting = autosave.writing();
        if (!wasWriting && isWriting)
            snapshot.ms.push_back(ms);
        else if (wasWriting)
            writing.ms.push_back(ms);
        else
            other.ms.push_back(ms);
        if (wasWriting && !isWriting)
            (autosave.currentFile().empty() ? failed : saved) += 1;
    }
    std::printf("grid %u x %u (%u faces) and a cube; %d copies written, %d failed\n", grid, grid, grid * grid, saved,
                failed);
    printGroup(without);
    printGroup(snapshot);
    printGroup(writing);
    printGroup(other);

    std::error_code ec; // the harness's editor ends its session (and removes its copy) as it goes
    std::filesystem::remove_all(folder, ec);
    return 0;
}
