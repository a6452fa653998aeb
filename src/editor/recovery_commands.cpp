// Auto-save and crash recovery in the editor: the session that starts with the program, the
// auto-save tick of every frame, the prompt after an editor ended without quitting and the
// File > "Recover Auto-Save..." window.
//
// Index of this file:
// [SECTION] Session
// [SECTION] Auto-save
// [SECTION] Recovering
// [SECTION] Prompt and window

#include "editor/editor.h"

#include <filesystem>
#include <system_error>

#include <imgui.h>

#include "io/file_utils.h"
#include "io/session_lock.h"

namespace orva {

namespace {

void removeFile(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(io::pathFromUtf8(path), ec);
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(io::pathFromUtf8(path), ec);
}

io::ProcessIdentity writerOf(const io::RecoveryInfo& info) { return io::ProcessIdentity{info.pid, info.processStart}; }

} // namespace

//-----------------------------------------------------------------------------
// [SECTION] Session
//-----------------------------------------------------------------------------

void Editor::startSession(int autosaveSeconds) {
    const std::string folder = services_.recoveryFolder ? services_.recoveryFolder() : std::string();
    if (folder.empty() || !sessionLock_.empty())
        return;
    autosaveSecondsOverride_ = autosaveSeconds;
    autosave_.setFolder(folder);

    // The editors that ended without quitting, found before this one's lock joins them.
    const std::vector<io::StaleLock> stale = io::staleSessionLocks(folder);
    std::string message;
    if (!io::writeSessionLock(folder, &sessionLock_, &message))
        statusLine_.warn("Crash recovery is off for this session: " + message);
    // Half-written copies and locks of editors killed mid-write: never listed, and of no use.
    io::removeStaleTemporaryFiles(folder);

    std::vector<std::string> problems;
    const std::vector<io::RecoveryEntry> entries = io::listRecoveryFiles(folder, &problems);
    for (const std::string& problem : problems)
        statusLine_.warn(problem);
    // The newest copy of such an editor that holds more than its scene file does.
    recovery_.staleLocks.clear();
    for (const io::StaleLock& lock : stale)
        recovery_.staleLocks.push_back(lock.file);
    for (const io::RecoveryEntry& entry : entries) {
        bool crashed = false;
        for (const io::StaleLock& lock : stale)
            crashed = crashed || (lock.process.pid == entry.info.pid &&
                                  (lock.process.start == 0 || entry.info.processStart == 0 ||
                                   lock.process.start == entry.info.processStart));
        if (crashed && entry.newerThanScene) {
            recovery_.candidate = entry;
            recovery_.promptPending = true;
            return;
        }
    }
    finishRecoveryPrompt();
}

void Editor::endSession() {
    autosave_.finish();
    if (!sessionLock_.empty())
        removeFile(sessionLock_);
    sessionLock_.clear();
}

//-----------------------------------------------------------------------------
// [SECTION] Auto-save
//-----------------------------------------------------------------------------

void Editor::tickAutosave() {
    autosave_.setInterval(autosaveSecondsOverride_ >= 0 ? autosaveSecondsOverride_ : preferences_.autosaveSeconds);
    const Autosave::Outcome outcome = autosave_.tick(document_, ImGui::GetTime());
    if (outcome.event == Autosave::Event::Saved)
        status("Auto-saved " + io::localClockTime(outcome.savedUnixMs));
    else if (outcome.event == Autosave::Event::Failed)
        statusLine_.warn("Auto-save failed (will keep trying): " + outcome.message);
}

//-----------------------------------------------------------------------------
// [SECTION] Recovering
//-----------------------------------------------------------------------------

bool Editor::recoverAutosave(const std::string& file) {
    io::RecoveryInfo info;
    io::ProjectData data;
    std::string message;
    std::vector<std::string> warnings;
    if (!io::loadRecoveryFile(file, info, data, &message, &warnings)) {
        error("Could not recover the auto-save", message);
        return false;
    }
    // The saved scene first, so that a scene of a project comes back with its project; the copy
    // then replaces what it holds.
    if (fileExists(info.scenePath) && !openSceneFile(info.scenePath))
        statusLine_.log(MessageKind::Warning, "The saved version of " + info.sceneName + " did not open.");
    document_.openRecovered(std::move(data), info.scenePath);
    // A copy of a running editor stays that editor's; one of an editor that is gone is now ours.
    if (!io::processAlive(writerOf(info)))
        autosave_.adopt(file);
    status("Recovered " + info.sceneName + " as auto-saved at " + io::localClockTime(info.savedUnixMs) +
           (warnings.empty() ? std::string() : " (" + warnings.front() + ")"));
    return true;
}

void Editor::commandRecoverAutosave() {
    recovery_.listed.clear();
    std::vector<std::string> problems;
    if (!autosave_.folder().empty())
        recovery_.listed = io::listRecoveryFiles(autosave_.folder(), &problems);
    for (const std::string& problem : problems)
        statusLine_.warn(problem);
    recovery_.listOpen = true;
}

//-----------------------------------------------------------------------------
// [SECTION] Prompt and window
//-----------------------------------------------------------------------------

void Editor::finishRecoveryPrompt() {
    for (const std::string& lock : recovery_.staleLocks)
        removeFile(lock);
    recovery_.staleLocks.clear();
}

void Editor::drawRecoveryPrompt() {
    // After the splash, which would take the first click, and after the frames that give the
    // Outliner focus once the layout is built, which would close a popup opened under them.
    if (recovery_.promptPending && splash_.done && layout_.focusOutlinerFrames <= 0) {
        recovery_.promptPending = false;
        ImGui::OpenPopup("Recover Work");
    }
    if (!ImGui::BeginPopupModal("Recover Work", nullptr, ImGuiWindowFlags_AlwaysAutoResize))
        return;
    const io::RecoveryInfo& info = recovery_.candidate.info;
    ImGui::Text("ORVA closed unexpectedly. Recover the work auto-saved at %s?",
                io::localClockTime(info.savedUnixMs).c_str());
    ImGui::TextDisabled("%s", info.scenePath.empty() ? "Untitled (never saved)" : info.scenePath.c_str());
    ImGui::Spacing();
    const float width = 160.0f;
    // Enter takes the first answer, as the button that has the keyboard focus.
    const bool enter = ImGui::IsKeyPressed(ImGuiKey_Enter, false) || ImGui::IsKeyPressed(ImGuiKey_KeypadEnter, false);
    if (ImGui::Button("Recover", ImVec2(width, 0.0f)) || enter) {
        ImGui::CloseCurrentPopup();
        recoverAutosave(recovery_.candidate.file);
        finishRecoveryPrompt();
    }
    ImGui::SameLine();
    // The auto-save stays listed under File > Recover Auto-Save...
    ImGui::BeginDisabled(!fileExists(info.scenePath));
    if (ImGui::Button("Open Saved Version", ImVec2(width, 0.0f))) {
        ImGui::CloseCurrentPopup();
        openAnyPath(info.scenePath);
        finishRecoveryPrompt();
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button("Discard", ImVec2(width, 0.0f))) {
        ImGui::CloseCurrentPopup();
        removeFile(recovery_.candidate.file);
        status("Discarded the auto-save of " + info.sceneName);
        finishRecoveryPrompt();
    }
    ImGui::EndPopup();
}

void Editor::drawRecoveryWindow() {
    if (!recovery_.listOpen)
        return;
    ImGui::SetNextWindowSize(ImVec2(ImGui::GetFontSize() * 40.0f, ImGui::GetFontSize() * 16.0f),
                             ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Recover Auto-Save", &recovery_.listOpen)) {
        if (recovery_.listed.empty())
            ImGui::TextDisabled("No auto-saved work.");
        const ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_ScrollY;
        if (!recovery_.listed.empty() && ImGui::BeginTable("##recovery", 3, flags)) {
            ImGui::TableSetupColumn("Time", ImGuiTableColumnFlags_WidthFixed);
            ImGui::TableSetupColumn("Scene", ImGuiTableColumnFlags_WidthStretch);
            ImGui::TableSetupColumn("##open", ImGuiTableColumnFlags_WidthFixed);
            ImGui::TableHeadersRow();
            std::string chosen;
            for (size_t i = 0; i < recovery_.listed.size(); ++i) {
                const io::RecoveryEntry& entry = recovery_.listed[i];
                ImGui::PushID(int(i));
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(io::localClockTime(entry.info.savedUnixMs).c_str());
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(entry.info.sceneName.c_str());
                if (ImGui::IsItemHovered())
                    ImGui::SetTooltip("%s", entry.info.scenePath.empty() ? "Never saved" : entry.info.scenePath.c_str());
                if (entry.file == autosave_.currentFile()) {
                    ImGui::SameLine();
                    ImGui::TextDisabled("(this window)");
                } else if (io::processAlive(writerOf(entry.info))) {
                    ImGui::SameLine();
                    ImGui::TextDisabled("(open in another ORVA window)");
                }
                ImGui::TableNextColumn();
                if (ImGui::SmallButton("Open"))
                    chosen = entry.file;
                ImGui::PopID();
            }
            ImGui::EndTable();
            if (!chosen.empty()) {
                recovery_.listOpen = false;
                flow_.pendingPath = chosen;
                askFor(PendingAction::RecoverAutosave);
            }
        }
    }
    ImGui::End();
}

} // namespace orva
