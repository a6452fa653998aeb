#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "io/recovery_files.h"
#include "io/session_lock.h"
#include "scene/scene.h"

// Auto-save of the open document into the recovery folder. Every interval, while the document has
// unsaved changes, the main thread takes a snapshot (a copy of the scene that shares its meshes and
// images, so it costs little whatever the meshes weigh) and a background thread turns it into a
// recovery file with the atomic write. The background thread touches nothing but its snapshot; at
// most one write runs at a time. The copy goes away once the document is saved, discarded or
// replaced by another scene, and on a clean quit (finish).
namespace orva {

class Document;

class Autosave {
public:
    // What a tick reports to the user.
    enum class Event {
        None,
        Saved,  // a copy was written; `savedUnixMs` says when it was taken
        Failed, // a write failed for the first time since the last success; `message` says why
    };
    struct Outcome {
        Event event = Event::None;
        std::string message;
        int64_t savedUnixMs = 0;
    };

    explicit Autosave(io::ProcessIdentity process = io::currentProcess());
    ~Autosave(); // waits for a write in progress
    Autosave(const Autosave&) = delete;
    Autosave& operator=(const Autosave&) = delete;

    // The folder recovery files go to (created when missing); empty turns auto-save off.
    void setFolder(std::string folder) { folder_ = std::move(folder); }
    const std::string& folder() const { return folder_; }
    // Seconds between copies; 0 or less turns auto-save off.
    void setInterval(double seconds) { interval_ = seconds; }
    double interval() const { return interval_; }
    bool enabled() const { return interval_ > 0.0 && !folder_.empty(); }

    // Once per frame on the main thread, `now` in seconds on any steady clock: takes in a finished
    // write, removes copies no longer needed and starts a copy when one is due (unsaved changes, no
    // continuous edit open, the interval passed since the document had no copy to make).
    Outcome tick(const Document& document, double now);
    // Seconds from `now` until tick has a copy to start; a large number when none is coming.
    double secondsUntilDue(const Document& document, double now) const;

    // The main thread's part of a copy: the snapshot, then the write starts in the background.
    // False (nothing started) when a write is still running or there is no folder.
    bool start(const Document& document);
    // A write runs or has ended without tick having taken it in yet.
    bool writing() const { return worker_.joinable(); }
    // The write in the background has ended (any thread may ask; the loop's idle check does).
    bool writeEnded() const { return ended_.load(std::memory_order_acquire); }
    // Waits for a write in progress and takes it in (as tick would, without removing anything).
    Outcome wait();

    // A recovery file of an editor that ended without quitting, whose work the document now holds.
    // It is removed once this editor has written its own copy, or once the document no longer has
    // unsaved changes (saved, or another scene opened), or on finish.
    void adopt(const std::string& file) { adopted_ = file; }
    // The clean end of the session: a write in progress is abandoned (it stops before it touches
    // the recovery file, or is waited for), and this session's copy and an adopted one are removed.
    void finish();

    // This session's recovery file for `document` (in folder()).
    std::string fileFor(const Document& document) const;
    // The copy this session wrote last and still keeps; empty when none.
    const std::string& currentFile() const { return current_; }

private:
    // What the background thread works on; it belongs to the main thread again after the join.
    struct Job {
        Scene scene;
        io::ProjectViewState view;
        io::RecoveryInfo info;
        std::string path;
        bool ok = false;
        std::string error;
    };
    static void run(Job& job, const std::atomic<bool>& cancel);
    Outcome collect(); // joins the ended thread

    io::ProcessIdentity process_;
    std::string folder_;
    double interval_ = 120.0;
    double due_ = -1.0; // when the next copy is due; negative until the document has changes
    std::string current_;
    std::string adopted_;
    bool failureReported_ = false;
    Job job_;
    std::thread worker_;
    std::atomic<bool> ended_{false};
    std::atomic<bool> cancel_{false};
};

} // namespace orva
