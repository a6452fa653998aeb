#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "io/model_import.h"
#include "render/gpu_mesh.h"
#include "scene/scene.h"

// A model import running on a worker thread, so the editor keeps drawing frames (a progress bar
// and a Cancel button) while a large file is parsed. The worker imports into its own copy of the
// scene: the document is never touched from the worker, and the editor adopts the copy on the main
// thread once the job has finished. Cancelling stops the importer's child process. After the
// reading and converting, the worker also prepares what the first draw sends to the GPU (the
// triangulation and the edges of each imported mesh), so that no frame does that work.
namespace orva {

class ImportJob {
public:
    // Starts at once. `scene` is copied before the constructor returns.
    ImportJob(const Scene& scene, std::string path, io::ImportOptions options);
    // Cancels the import when it still runs and waits for the worker.
    ~ImportJob();
    ImportJob(const ImportJob&) = delete;
    ImportJob& operator=(const ImportJob&) = delete;

    // Waits at most `seconds` for the worker; true when it has finished.
    bool waitFor(double seconds);
    bool finished() const { return finished_.load(); }
    // Asks the worker to stop; it finishes soon after with "Import cancelled.".
    void cancel() { cancel_.store(true); }
    bool cancelRequested() const { return cancel_.load(); }

    io::ImportPhase phase() const { return io::ImportPhase(phase_.load()); }
    // The meshes are read and converted; what the first draw sends to the GPU is being made.
    bool preparingDisplay() const { return preparing_.load(); }
    // The fraction of the current phase done (0..1), negative when not known.
    float fraction() const { return fraction_.load(); }
    double secondsRunning() const;
    const std::string& path() const { return path_; }

    // Only once finished() is true (the worker no longer touches them):
    bool succeeded = false;
    Scene scene;             // the scene with the imported objects added, when succeeded
    io::ImportResult result; // counts and warnings (warnings also on failure)
    std::string error;       // one sentence when not succeeded
    // The first upload of each imported mesh, by its uid, for the renderer (when succeeded).
    struct PreparedMesh {
        uint64_t uid = 0;
        uint64_t revision = 0;
        std::shared_ptr<const GpuMeshData> data;
    };
    std::vector<PreparedMesh> prepared;

private:
    void run();
    void prepareDisplay(); // on the worker, after a successful import

    std::string path_;
    io::ImportOptions options_;
    std::chrono::steady_clock::time_point start_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> finished_{false};
    std::atomic<int> phase_{int(io::ImportPhase::Reading)};
    std::atomic<float> fraction_{-1.0f};
    std::atomic<bool> preparing_{false};
    std::mutex mutex_;
    std::condition_variable done_;
    std::thread worker_; // last: started once everything above exists
};

} // namespace orva
