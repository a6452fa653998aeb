// What an idle editor waits for. The application draws frames while the user works and for a
// moment after; then it sleeps until an event, until the editor needs a frame by itself (the
// splash, a status message that fades, a blinking caret, a native dialog that may answer), or
// until something outside changes (the Explorer's folder on disk, the game server).

#include "editor/editor.h"

#include <sys/stat.h>

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

namespace orva {

namespace {

// Modification time of a folder in nanoseconds; 0 when it cannot be read.
long long folderStamp(const std::string& folder) {
    struct stat st {};
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0)
        return 0;
    return (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
}

} // namespace

double Editor::secondsUntilNextFrame() const {
    if (!splash_.done)
        return 0.0;
    // ImGui hands queued input to one frame at a time (a key's press and release take two), and
    // what a frame changes shows in the next one: frames go on until the queue is empty.
    if (ImGui::GetCurrentContext() && !ImGui::GetCurrentContext()->InputEventsQueue.empty())
        return 0.0;
    if (importJob_)
        return 0.0; // the progress bar moves, and the finished import is picked up at once
    if (services_.fileDialogs && services_.fileDialogs->pending())
        return 0.1;
    if (ImGui::GetCurrentContext() && ImGui::GetIO().WantTextInput)
        return 0.5; // the caret blinks
    double wait = kNoFrameNeeded;
    if (ImGui::GetCurrentContext())
        wait = std::min(wait, autosave_.secondsUntilDue(document_, ImGui::GetTime()));
    if (!statusLine_.message().empty() && ImGui::GetCurrentContext()) {
        // The message leaves the bar after a while; its dimming shows with whatever frame comes
        // first, so it needs no frame of its own.
        const double age = ImGui::GetTime() - statusLine_.time();
        if (age < StatusLine::kShowSeconds)
            wait = StatusLine::kShowSeconds - age;
    }
    return wait;
}

bool Editor::outsideChanged() {
    // A finished auto-save is reported (and the next one scheduled) by a frame.
    bool changed = autosave_.writing() && autosave_.writeEnded();
    const bool serving = web_.server().running();
    if (serving != idleServing_) {
        idleServing_ = serving;
        changed = true;
    }
    // A file added, removed or renamed in the folder the Explorer shows changes its folder's time.
    const std::string folder = explorer_.dir.empty() ? project_.root : explorer_.dir;
    const long long stamp = folderStamp(folder);
    if (folder != idleFolder_ || stamp != idleFolderStamp_) {
        changed = changed || folder == idleFolder_;
        idleFolder_ = folder;
        idleFolderStamp_ = stamp;
    }
    return changed;
}

} // namespace orva
