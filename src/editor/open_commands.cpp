// File > Open... and File > Open Recent: one command that opens whatever the user points at (a
// project folder, its project.json or any .orva scene), and the list of recent projects and scenes
// kept in the preferences.
//
// Index of this file:
// [SECTION] Open anything
// [SECTION] Recent files

#include "editor/editor.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <imgui.h>

#include "editor/recent_files.h"
#include "io/file_utils.h"
#include "io/scene_backups.h"

namespace orva {

namespace fs = std::filesystem;

namespace {

// A scene file, or one of the backups kept beside one (NAME.orva.bak, NAME.orva.bak2, ...), which
// opens like any scene.
bool isSceneFileName(const std::string& path) {
    return io::lowerExtension(path) == ".orva" ||
           (io::isBackupFile(path) && io::lowerExtension(io::fileStem(path)) == ".orva");
}

} // namespace

//-----------------------------------------------------------------------------
// [SECTION] Open anything
//-----------------------------------------------------------------------------

void Editor::commandOpen() {
    if (dialogIdle())
        showFileDialog(false, DialogTag::OpenAny);
}

void Editor::requestOpen(const std::string& path) {
    flow_.pendingPath = path;
    askFor(PendingAction::OpenFile);
}

bool Editor::openAnyPath(const std::string& path) {
    const fs::path p = io::pathFromUtf8(path);
    std::error_code ec;
    const fs::file_status st = fs::status(p, ec);
    if (ec || !fs::exists(st)) {
        // The OS's own words for why the path cannot be reached ("No such file or directory",
        // "Permission denied" for a folder on the way that cannot be entered).
        const std::string reason = ec ? ec.message() : std::string(std::strerror(ENOENT));
        error("Could not open " + io::fileName(path), io::fileError("open", path, reason));
        return false;
    }
    if (fs::is_directory(st)) {
        const fs::path manifest = p / "project.json";
        if (!fs::exists(manifest, ec)) {
            // Listing the folder tells an unreadable folder from one that holds no project.
            fs::directory_iterator it(p, ec);
            if (ec)
                error("Could not open folder", io::fileError("read the folder", path, ec));
            else
                error("Not a project folder", path + " holds no project.json. Open a project folder, its "
                                                     "project.json or a .orva scene.");
            return false;
        }
        openProjectFolder(path);
        return project_.isOpen();
    }
    if (io::fileName(path) == "project.json") {
        openProjectFolder(path);
        return project_.isOpen();
    }
    if (isSceneFileName(path))
        return openSceneFile(path);
    error("Could not open " + io::fileName(path),
          io::fileName(path) + " is not a project or a scene. Use File > Import for models.");
    return false;
}

bool Editor::isOpenablePath(const std::string& path) {
    if (isSceneFileName(path) || io::fileName(path) == "project.json")
        return true;
    std::error_code ec;
    return fs::is_directory(io::pathFromUtf8(path), ec);
}

//-----------------------------------------------------------------------------
// [SECTION] Recent files
//-----------------------------------------------------------------------------

// What the user has open, as Open Recent would reopen it: the project's folder, else the scene.
std::string Editor::recentKey() const { return project_.isOpen() ? project_.root : document_.path; }

void Editor::trackRecentFiles() {
    const std::string key = recentKey();
    if (key == prefs_.recentKey)
        return;
    prefs_.recentKey = key;
    if (pushRecentFile(prefs_.values.recentFiles, key, io::Preferences::kMaxRecentFiles))
        savePreferences();
}

void Editor::rememberRecentFile(const std::string& path) {
    if (pushRecentFile(prefs_.values.recentFiles, path, io::Preferences::kMaxRecentFiles))
        savePreferences();
}

void Editor::drawOpenRecentMenu() {
    const std::vector<std::string>& recent = prefs_.values.recentFiles;
    if (!ImGui::BeginMenu("Open Recent", dialogIdle()))
        return;
    if (recent.empty())
        ImGui::TextDisabled("No recent projects or scenes");
    std::string chosen;
    for (size_t i = 0; i < recent.size(); ++i) {
        std::error_code ec;
        const bool exists = fs::exists(io::pathFromUtf8(recent[i]), ec);
        ImGui::PushID(int(i));
        // Missing entries stay listed, greyed out, so a drive that comes back brings them back.
        if (ImGui::MenuItem(recent[i].c_str(), nullptr, false, exists))
            chosen = recent[i];
        ImGui::PopID();
    }
    if (!recent.empty()) {
        ImGui::Separator();
        if (ImGui::MenuItem("Clear Recent")) {
            prefs_.values.recentFiles.clear();
            savePreferences();
        }
    }
    ImGui::EndMenu();
    if (!chosen.empty())
        requestOpen(chosen);
}

} // namespace orva
