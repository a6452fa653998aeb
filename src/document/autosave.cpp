/*
 * Runs the auto-save cycle. tick, called each frame, takes in a finished background write through
 * collect, removes recovery files no longer needed and, when a copy is due, calls start, which
 * snapshots the document into job_ and launches run on a worker thread. job_ belongs to the worker
 * between start and the join in collect or finish. ended_ lets the main thread join without
 * blocking, and cancel_ lets finish or the destructor stop a write before it touches the file.
 */
#include "document/autosave.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "document/document.h"
#include "io/file_utils.h"

namespace orva {

namespace {

namespace fs = std::filesystem;

// What secondsUntilDue returns when no copy is coming, large enough to mean never.
constexpr double kNotDue = 1.0e9;

void removeFile(const std::string& path) {
    std::error_code ec;
    // The error_code overload swallows failures, so a file already gone is not an error.
    fs::remove(io::pathFromUtf8(path), ec);
}

} // namespace

Autosave::Autosave(io::ProcessIdentity process) : process_(process) {}

Autosave::~Autosave() {
    cancel_.store(true);
    if (worker_.joinable())
        worker_.join();
}

std::string Autosave::fileFor(const Document& document) const {
    return io::pathToUtf8(io::pathFromUtf8(folder_) / io::recoveryFileName(document.path, process_.pid));
}

bool Autosave::start(const Document& document) {
    // A joinable worker, running or ended but not yet collected, blocks a new start, so job_ never
    // has two users.
    if (worker_.joinable() || folder_.empty())
        return false;
    // The snapshot: the scene's objects are copied, its meshes and images only shared.
    job_.scene = document.state.scene;
    job_.view = document.viewState();
    job_.info.scenePath = document.path;
    job_.info.sceneName = document.path.empty() ? std::string("Untitled") : io::fileStem(document.path);
    job_.info.savedUnixMs = io::unixTimeMs();
    job_.info.pid = process_.pid;
    job_.info.processStart = process_.start;
    job_.path = fileFor(document);
    job_.ok = false;
    job_.error.clear();
    ended_.store(false, std::memory_order_relaxed);
    cancel_.store(false, std::memory_order_relaxed);
    try {
        worker_ = std::thread([this] {
            run(job_, cancel_);
            // The release store pairs with the acquire loads in tick and writeEnded, so a reader
            // that sees true also sees job_'s results.
            ended_.store(true, std::memory_order_release);
        });
    } catch (const std::exception& e) {
        job_.error = std::string("Could not start the auto-save: ") + e.what();
        // With no thread started, the snapshot is dropped at once so it stops sharing the
        // document's meshes and images.
        job_.scene = Scene{};
        return false;
    }
    return true;
}

void Autosave::run(Job& job, const std::atomic<bool>& cancel) {
    try {
        std::error_code ec;
        fs::create_directories(io::pathFromUtf8(job.path).parent_path(), ec);
        std::string text = io::serializeOrvaProject(job.scene, job.view);
        // A quit may have come while the text was made: the recovery file is not touched then.
        if (cancel.load(std::memory_order_relaxed)) {
            job.error = "cancelled";
            return;
        }
        const std::string file = io::encodeRecoveryFile(job.info, std::move(text));
        job.ok = io::writeFileAtomic(job.path, file.data(), file.size(), &job.error);
    } catch (const std::exception& e) {
        job.ok = false;
        job.error = std::string("The auto-save could not be made: ") + e.what();
    }
}

Autosave::Outcome Autosave::collect() {
    Outcome out;
    if (!worker_.joinable())
        return out;
    worker_.join();
    // Reset so writeEnded does not keep reporting a write that is already joined.
    ended_.store(false, std::memory_order_relaxed);
    // Dropping the snapshot now lets the next edit of a mesh change it in place again.
    job_.scene = Scene{};
    if (job_.ok) {
        current_ = job_.path;
        failureReported_ = false;
        out.event = Event::Saved;
        out.savedUnixMs = job_.info.savedUnixMs;
    } else if (!failureReported_) {
        failureReported_ = true;
        out.event = Event::Failed;
        out.message = job_.error;
    }
    return out;
}

Autosave::Outcome Autosave::wait() { return collect(); }

Autosave::Outcome Autosave::tick(const Document& document, double now) {
    Outcome out;
    // Joining only once ended_ is set keeps the frame from blocking on a write still in progress.
    if (worker_.joinable() && ended_.load(std::memory_order_acquire))
        out = collect();
    if (worker_.joinable())
        return out;

    // A copy of changes that were saved or discarded, or of another scene, is of no more use.
    const bool dirty = document.dirty;
    // Example: a copy written for scene A while scene B is now open and dirty gives a different
    // fileFor, so A's copy is removed.
    if (!current_.empty() && (!dirty || current_ != fileFor(document))) {
        removeFile(current_);
        current_.clear();
    }
    // Once this session has its own copy, or the changes are gone, the adopted file has no more
    // use.
    if (!adopted_.empty() && (!dirty || !current_.empty())) {
        removeFile(adopted_);
        adopted_.clear();
    }

    if (!enabled() || !dirty) {
        due_ = -1.0;
        return out;
    }
    // The clock starts at the first dirty tick: interval 120 and first dirty at now = 10 give due
    // = 130.
    if (due_ < 0.0)
        due_ = now + interval_;
    if (now >= due_ && !document.interacting) {
        // Rescheduled before start, so a failed start waits a full interval rather than retrying
        // every frame.
        due_ = now + interval_;
        // A false start with an empty error means a write is still running or there is no folder,
        // which is not reported.
        if (!start(document) && !job_.error.empty() && !failureReported_) {
            failureReported_ = true;
            out.event = Event::Failed;
            out.message = job_.error;
        }
    }
    return out;
}

double Autosave::secondsUntilDue(const Document& document, double now) const {
    if (!enabled() || !document.dirty || worker_.joinable())
        return kNotDue;
    if (due_ < 0.0)
        return interval_;
    return std::max(0.0, due_ - now);
}

void Autosave::finish() {
    // Set before the join, so a write still serializing skips the recovery file.
    cancel_.store(true, std::memory_order_relaxed);
    if (worker_.joinable()) {
        worker_.join();
        // Written before the cancel was seen: it goes with the rest.
        if (job_.ok)
            removeFile(job_.path);
        job_.scene = Scene{};
    }
    ended_.store(false, std::memory_order_relaxed);
    if (!current_.empty())
        removeFile(current_);
    if (!adopted_.empty())
        removeFile(adopted_);
    current_.clear();
    adopted_.clear();
}

} // namespace orva
