// What an idle editor waits for. The application draws frames while the user works and for a
// moment after; then it sleeps until an event, until the editor needs a frame by itself (the
// splash, a status message that fades, a blinking caret, a native dialog that may answer), or
// until something outside changes (the Explorer's folder on disk, the game server).

#include "editor/editor.h"
#include "editor/idle_watch.h"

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
    if (!windows_.splash.done)
        return 0.0;
    // ImGui hands queued input to one frame at a time (a key's press and release take two), and
    // what a frame changes shows in the next one: frames go on until the queue is empty.
    if (ImGui::GetCurrentContext() && !ImGui::GetCurrentContext()->InputEventsQueue.empty())
        return 0.0;
    if (import_.job)
        return 0.0; // the progress bar moves, and the finished import is picked up at once
    if (services_.fileDialogs && services_.fileDialogs->pending())
        return 0.1;
    if (ImGui::GetCurrentContext() && ImGui::GetIO().WantTextInput)
        return 0.5; // the caret blinks
    double wait = kNoFrameNeeded;
    if (ImGui::GetCurrentContext())
        wait = std::min(wait, session_.autosave.secondsUntilDue(document_, ImGui::GetTime()));
    if (!statusLine_.message().empty() && ImGui::GetCurrentContext()) {
        // The message leaves the bar after a while; its dimming shows with whatever frame comes
        // first, so it needs no frame of its own.
        const double age = ImGui::GetTime() - statusLine_.time();
        if (age < StatusLine::kShowSeconds)
            wait = std::min(wait, StatusLine::kShowSeconds - age);
    }
    return wait;
}

void Editor::noteKeyboardOwner() {
    // A popup that opened or closed, or a field asked to take the keyboard, takes it a frame or
    // two later; keys typed meanwhile wait for it (see keyboardSettling).
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    uint64_t popups = 1469598103934665603ull;
    for (const ImGuiPopupData& popup : g.OpenPopupStack)
        popups = (popups ^ popup.PopupId) * 1099511628211ull;
    const bool focusMoving = g.NavMoveSubmitted || g.NavNextActivateId != 0 || g.NavActivateId != 0;
    if (popups != keyboard_.popups || focusMoving)
        keyboard_.settleFrames = 2;
    else if (keyboard_.settleFrames > 0)
        --keyboard_.settleFrames;
    keyboard_.popups = popups;
}

bool watchOutside(IdleWatch& watch, bool serving, const std::string& folder) {
    bool changed = false;
    if (serving != watch.serving) {
        watch.serving = serving;
        changed = true;
    }
    // A file added, removed or renamed in a folder changes the folder's time.
    const long long stamp = folderStamp(folder);
    if (folder != watch.folder || stamp != watch.folderStamp) {
        changed = changed || folder == watch.folder;
        watch.folder = folder;
        watch.folderStamp = stamp;
    }
    return changed;
}

bool Editor::outsideChanged() {
    // A finished auto-save is reported (and the next one scheduled) by a frame.
    const bool saved = session_.autosave.writing() && session_.autosave.writeEnded();
    const ExplorerState& explorer = panels_.explorer;
    return watchOutside(idle_, web_.server().running(), explorer.dir.empty() ? project_.root : explorer.dir) || saved;
}

} // namespace orva
