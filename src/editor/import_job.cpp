/*
 * Runs a model import on a worker thread that the constructor starts, sharing state with the main
 * thread through atomics plus a mutex and condition variable for the finished flag. The worker
 * imports into its own scene copy, builds GPU mesh data for the imported objects, and sets
 * finished_ last; the main thread reads the public results only after that.
 */
#include "editor/import_job.h"

#include "scene/mesh.h"

namespace orva {

ImportJob::ImportJob(const Scene& sceneToCopy, std::string path, io::ImportOptions options)
    : scene(sceneToCopy), path_(std::move(path)), options_(options), start_(std::chrono::steady_clock::now()),
      worker_([this] { run(); }) {}

ImportJob::~ImportJob() {
    cancel();
    if (worker_.joinable())
        worker_.join();
}

void ImportJob::run() {
    // The importer calls this with each phase and fraction; it returns false once cancel is set,
    // asking the importer to stop.
    const io::ImportProgress progress = [this](io::ImportPhase phase, float fraction) {
        phase_.store(int(phase));
        fraction_.store(fraction);
        return !cancel_.load();
    };
    succeeded = io::importModel(scene, path_, &result, &error, options_, progress);
    // A cancel arriving just after a successful import still skips the display preparation.
    if (succeeded && !cancel_.load())
        prepareDisplay();
    {
        // Setting finished_ under the mutex keeps waitFor from missing the notify between its
        // predicate check and its wait.
        std::lock_guard<std::mutex> lock(mutex_);
        finished_.store(true);
    }
    done_.notify_all();
}

void ImportJob::prepareDisplay() {
    std::vector<const Mesh*> meshes;
    for (uint32_t id : result.objectIds)
        if (const SceneObject* object = scene.find(id); object && object->mesh)
            meshes.push_back(object->mesh.get());
    if (meshes.empty())
        return;
    fraction_.store(0.0f);
    preparing_.store(true);
    prepared.reserve(meshes.size());
    for (size_t i = 0; i < meshes.size() && !cancel_.load(); ++i) {
        const Mesh& mesh = *meshes[i];
        prepared.push_back({mesh.uid, mesh.revision, std::make_shared<const GpuMeshData>(prepareGpuMesh(mesh))});
        fraction_.store(float(i + 1) / float(meshes.size()));
    }
}

bool ImportJob::waitFor(double seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return done_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return finished_.load(); });
}

double ImportJob::secondsRunning() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

} // namespace orva
