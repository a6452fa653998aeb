// Auto-save and crash recovery as commands of the editor: the session that starts with the
// program, File > "Recover Auto-Save..." and recovering a copy into the document. The session's
// state, its prompt and its window are in recovery_session.cpp.

#include "editor/editor.h"

#include <filesystem>
#include <system_error>

#include "io/file_utils.h"

namespace orva {

namespace {

bool fileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(io::pathFromUtf8(path), ec);
}

} // namespace

void Editor::startSession(int autosaveSeconds) {
    startRecoverySession(session_, services_.recoveryFolder ? services_.recoveryFolder() : std::string(),
                         autosaveSeconds, statusLine_);
}

void Editor::commandRecoverAutosave() { openRecoveryWindow(session_, statusLine_); }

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
    adoptRecoveredCopy(session_, file, info);
    status("Recovered " + info.sceneName + " as auto-saved at " + io::localClockTime(info.savedUnixMs) +
           (warnings.empty() ? std::string() : " (" + warnings.front() + ")"));
    return true;
}

} // namespace orva
