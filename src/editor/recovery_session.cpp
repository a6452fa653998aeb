// This run's auto-save session, the recovery prompt and the "Recover Auto-Save" window.
//
// Index of this file:
// [SECTION] Session
// [SECTION] Auto-save
// [SECTION] Prompt and window

#include "editor/recovery_session.h"

#include <filesystem>
#include <system_error>

#include <imgui.h>

#include "document/document.h"
#include "editor/status_line.h"
#include "editor/window_escape.h"
#include "io/file_utils.h"
#include "io/session_lock.h"

namespace orva {

namespace {

// Errors go into `ec` and are dropped, so a file that is already gone, or cannot be removed,
// leaves no message.
void removeFile(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(io::pathFromUtf8(path), ec);
}

// An empty path is false without a look at the disk; any error reading the file's status also
// counts as false.
bool fileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(io::pathFromUtf8(path), ec);
}

// The pid and process start time recorded in the copy, the pair that processAlive checks.
io::ProcessIdentity writerOf(const io::RecoveryInfo& info) { return io::ProcessIdentity{info.pid, info.processStart}; }

// The locks of the editors that ended without quitting go once the user has chosen.
void finishRecoveryPrompt(RecoveryState& recovery) {
    // Each lock is removed whether or not the removal succeeds, and the list is emptied so a
    // second call does nothing.
    for (const std::string& lock : recovery.staleLocks)
        removeFile(lock);
    recovery.staleLocks.clear();
}

} // namespace

//-----------------------------------------------------------------------------
// [SECTION] Session
//-----------------------------------------------------------------------------

void startRecoverySession(RecoverySession& session, const std::string& folder, int autosaveSeconds,
                          StatusLine& status) {
    // A non-empty lock means this session already runs, and the call returns at once.
    if (folder.empty() || !session.lock.empty())
        return;
    RecoveryState& recovery = session.recovery;
    // Kept so that tickAutosave can prefer it over the preference on every frame.
    session.autosaveSecondsOverride = autosaveSeconds;
    session.autosave.setFolder(folder);

    // The editors that ended without quitting, found before this one's lock joins them.
    const std::vector<io::StaleLock> stale = io::staleSessionLocks(folder);
    std::string message;
    if (!io::writeSessionLock(folder, &session.lock, &message))
        status.warn("Crash recovery is off for this session: " + message);
    // Half-written copies and locks of editors killed mid-write: never listed, and of no use.
    io::removeStaleTemporaryFiles(folder);

    std::vector<std::string> problems;
    const std::vector<io::RecoveryEntry> entries = io::listRecoveryFiles(folder, &problems);
    for (const std::string& problem : problems)
        status.warn(problem);
    // The newest copy of such an editor that holds more than its scene file does.
    recovery.staleLocks.clear();
    // Every stale lock waits here until the prompt is answered; when no prompt follows, the end of
    // the function removes them at once.
    for (const io::StaleLock& lock : stale)
        recovery.staleLocks.push_back(lock.file);
    for (const io::RecoveryEntry& entry : entries) {
        bool crashed = false;
        // An entry counts as crashed when some stale lock has its pid and the start times agree or
        // either is unknown (0); e.g. lock pid 42 start 0 and entry pid 42 start 9000 match.
        for (const io::StaleLock& lock : stale)
            crashed = crashed || (lock.process.pid == entry.info.pid &&
                                  (lock.process.start == 0 || entry.info.processStart == 0 ||
                                   lock.process.start == entry.info.processStart));
        // The first matching entry in list order wins, and returning here leaves the stale locks
        // for finishRecoveryPrompt after the user answers.
        if (crashed && entry.newerThanScene) {
            recovery.candidate = entry;
            recovery.promptPending = true;
            return;
        }
    }
    // No copy worth offering: the stale locks go now.
    finishRecoveryPrompt(recovery);
}

void endRecoverySession(RecoverySession& session) {
    // The auto-save is finished before the lock goes; clearing `lock` makes a second call skip the
    // removal and lets startRecoverySession pass its guard again.
    session.autosave.finish();
    if (!session.lock.empty())
        removeFile(session.lock);
    session.lock.clear();
}

//-----------------------------------------------------------------------------
// [SECTION] Auto-save
//-----------------------------------------------------------------------------

void tickAutosave(RecoverySession& session, const Document& document, int preferenceSeconds, double now,
                  StatusLine& status) {
    // Set on every tick, so a changed preference applies at once; e.g. override -1 and preference
    // 120 give 120, while override 0 gives 0 whatever the preference.
    session.autosave.setInterval(session.autosaveSecondsOverride >= 0 ? session.autosaveSecondsOverride
                                                                      : preferenceSeconds);
    const Autosave::Outcome outcome = session.autosave.tick(document, now);
    // Any other event leaves the status line as it is.
    if (outcome.event == Autosave::Event::Saved)
        status.set("Auto-saved " + io::localClockTime(outcome.savedUnixMs));
    else if (outcome.event == Autosave::Event::Failed)
        status.warn("Auto-save failed (will keep trying): " + outcome.message);
}

void adoptRecoveredCopy(RecoverySession& session, const std::string& file, const io::RecoveryInfo& info) {
    // A copy whose writer still runs is left to that writer.
    if (!io::processAlive(writerOf(info)))
        session.autosave.adopt(file);
}

//-----------------------------------------------------------------------------
// [SECTION] Prompt and window
//-----------------------------------------------------------------------------

void openRecoveryWindow(RecoverySession& session, StatusLine& status) {
    RecoveryState& recovery = session.recovery;
    // Cleared first, so that with no folder the window opens on an empty list.
    recovery.listed.clear();
    std::vector<std::string> problems;
    if (!session.autosave.folder().empty())
        recovery.listed = io::listRecoveryFiles(session.autosave.folder(), &problems);
    for (const std::string& problem : problems)
        status.warn(problem);
    // The window itself is drawn by drawRecoveryWindow while this flag stays true.
    recovery.listOpen = true;
}

void drawRecoveryPrompt(RecoverySession& session, bool mayOpen, StatusLine& status,
                        const RecoveryPromptActions& actions) {
    RecoveryState& recovery = session.recovery;
    // The flag drops as the popup opens, so OpenPopup is called once per pending prompt.
    if (recovery.promptPending && mayOpen) {
        recovery.promptPending = false;
        ImGui::OpenPopup("Recover Work");
    }
    // BeginPopupModal is called every frame and returns false until the popup has been opened and
    // after it closes.
    if (!ImGui::BeginPopupModal("Recover Work", nullptr, ImGuiWindowFlags_AlwaysAutoResize))
        return;
    const io::RecoveryEntry& candidate = recovery.candidate;
    const io::RecoveryInfo& info = candidate.info;
    ImGui::Text("ORVA closed unexpectedly. Recover the work auto-saved at %s?",
                io::localClockTime(info.savedUnixMs).c_str());
    ImGui::TextDisabled("%s", info.scenePath.empty() ? "Untitled (never saved)" : info.scenePath.c_str());
    ImGui::Spacing();
    // The same pixel width for all three buttons, not scaled with the font.
    const float width = 160.0f;
    // Enter takes the first answer, as the button that has the keyboard focus.
    const bool enter = ImGui::IsKeyPressed(ImGuiKey_Enter, false) || ImGui::IsKeyPressed(ImGuiKey_KeypadEnter, false);
    // Enter is not repeated while held; the callback gets the recovery file, and the stale locks
    // go after it returns.
    if (ImGui::Button("Recover", ImVec2(width, 0.0f)) || enter) {
        ImGui::CloseCurrentPopup();
        if (actions.recover)
            actions.recover(candidate.file);
        finishRecoveryPrompt(recovery);
    }
    ImGui::SameLine();
    // The auto-save stays listed under File > Recover Auto-Save...
    ImGui::BeginDisabled(!fileExists(info.scenePath));
    if (ImGui::Button("Open Saved Version", ImVec2(width, 0.0f))) {
        ImGui::CloseCurrentPopup();
        if (actions.openSaved)
            actions.openSaved(info.scenePath);
        finishRecoveryPrompt(recovery);
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    // Discard removes only the copy; its scene file stays.
    if (ImGui::Button("Discard", ImVec2(width, 0.0f))) {
        ImGui::CloseCurrentPopup();
        removeFile(candidate.file);
        status.set("Discarded the auto-save of " + info.sceneName);
        finishRecoveryPrompt(recovery);
    }
    ImGui::EndPopup();
}

void drawRecoveryWindow(RecoverySession& session, const std::function<void(const std::string& file)>& chosen) {
    RecoveryState& recovery = session.recovery;
    if (!recovery.listOpen)
        return;
    // Only the first time the window is ever shown; later sizes come from ImGui's saved settings.
    ImGui::SetNextWindowSize(ImVec2(ImGui::GetFontSize() * 40.0f, ImGui::GetFontSize() * 16.0f),
                             ImGuiCond_FirstUseEver);
    // Begin clears `listOpen` when the title bar's close button is pressed; End must be called
    // whether Begin returns true or not.
    if (ImGui::Begin("Recover Auto-Save", &recovery.listOpen)) {
        ui::closeWindowOnEscape(&recovery.listOpen);
        if (recovery.listed.empty())
            ImGui::TextDisabled("No auto-saved work.");
        const ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_ScrollY;
        if (!recovery.listed.empty() && ImGui::BeginTable("##recovery", 3, flags)) {
            ImGui::TableSetupColumn("Time", ImGuiTableColumnFlags_WidthFixed);
            ImGui::TableSetupColumn("Scene", ImGuiTableColumnFlags_WidthStretch);
            ImGui::TableSetupColumn("##open", ImGuiTableColumnFlags_WidthFixed);
            ImGui::TableHeadersRow();
            std::string file;
            for (size_t i = 0; i < recovery.listed.size(); ++i) {
                const io::RecoveryEntry& entry = recovery.listed[i];
                // The index as ID keeps every row's "Open" button distinct, even for two entries
                // with the same scene name.
                ImGui::PushID(int(i));
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(io::localClockTime(entry.info.savedUnixMs).c_str());
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(entry.info.sceneName.c_str());
                if (ImGui::IsItemHovered())
                    ImGui::SetTooltip("%s", entry.info.scenePath.empty() ? "Never saved" : entry.info.scenePath.c_str());
                // A copy is marked as this session's own first, and only otherwise as belonging to
                // another live editor.
                if (entry.file == session.autosave.currentFile()) {
                    ImGui::SameLine();
                    ImGui::TextDisabled("(this window)");
                } else if (io::processAlive(writerOf(entry.info))) {
                    ImGui::SameLine();
                    ImGui::TextDisabled("(open in another ORVA window)");
                }
                ImGui::TableNextColumn();
                // Only remembered here; the callback runs after the table is ended.
                if (ImGui::SmallButton("Open"))
                    file = entry.file;
                ImGui::PopID();
            }
            ImGui::EndTable();
            // Acting after EndTable keeps the table's calls paired and stops the loop from reading
            // `listed` after the callback has run.
            if (!file.empty()) {
                recovery.listOpen = false;
                if (chosen)
                    chosen(file);
            }
        }
    }
    ImGui::End();
}

} // namespace orva
