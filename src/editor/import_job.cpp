#include "editor/import_job.h"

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
    const io::ImportProgress progress = [this](io::ImportPhase phase, float fraction) {
        phase_.store(int(phase));
        fraction_.store(fraction);
        return !cancel_.load();
    };
    succeeded = io::importModel(scene, path_, &result, &error, options_, progress);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_.store(true);
    }
    done_.notify_all();
}

bool ImportJob::waitFor(double seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return done_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return finished_.load(); });
}

double ImportJob::secondsRunning() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

} // namespace orva
