// Scenes inside a project: New Scene with a name, Save Scene As, Duplicate, Rename and Delete, with
// their name prompt and delete confirmation.
//
// Index of this file:
// [SECTION] Names
// [SECTION] Commands
// [SECTION] Prompts

#include "editor/editor.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <imgui.h>
#include <misc/cpp/imgui_stdlib.h>

#include "editor/ui_scale.h"
#include "editor/fit_widgets.h"
#include "editor/window_fit.h"
#include "io/file_utils.h"
#include "io/trash.h"

namespace orva {

namespace fs = std::filesystem;

//-----------------------------------------------------------------------------
// [SECTION] Names
//-----------------------------------------------------------------------------

std::string sceneNameProblem(const std::string& name) {
    // The checks go in order and the first failing one gives the message; an empty result means
    // the name may be used.
    if (name.empty())
        return "Enter a name for the scene.";
    // A std::string can hold an embedded NUL, which no file name can.
    if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        return "A scene name cannot contain '/'.";
    // As a whole name, "." and ".." stand for the directory itself and its parent.
    if (name == "." || name == "..")
        return "\"" + name + "\" cannot name a file.";
    // Most file systems take 255 bytes per name; ".orva" and a " 9" suffix need room too.
    if (name.size() > 240)
        return "The name is too long (" + std::to_string(name.size()) + " bytes; at most 240).";
    // e.g. "Level 2" passes every check and gives an empty string.
    return {};
}

//-----------------------------------------------------------------------------
// [SECTION] Commands
//-----------------------------------------------------------------------------

namespace {

// The entry is joined to the project root with std::filesystem's operator/; e.g. root "/p" and
// "scenes/a.orva" give "/p/scenes/a.orva".
std::string sceneFullPath(const io::Project& project, const std::string& entry) {
    return io::pathToUtf8(io::pathFromUtf8(project.root) / io::pathFromUtf8(entry));
}

} // namespace

// Without an open project the error is shown and no prompt is requested.
void Editor::askSceneName(SceneDialogState::Kind kind, const std::string& scenePath, const std::string& suggestion) {
    if (!project_.isOpen()) {
        error("No project is open", "Create or open a ORVA project first.");
        return;
    }
    // Only the request is stored; drawSceneDialogs opens the popup on its next run, and clearing
    // `problem` hides a message left from an earlier prompt.
    sceneDialog_.kind = kind;
    sceneDialog_.scenePath = scenePath;
    sceneDialog_.name = suggestion;
    sceneDialog_.problem.clear();
    sceneDialog_.openNamePrompt = true;
}

void Editor::commandDuplicateScene(const std::string& scenePath) {
    // The suggestion is the file's stem with " copy" appended; the user can edit it before
    // confirming.
    askSceneName(SceneDialogState::Kind::Duplicate, scenePath, io::fileStem(scenePath) + " copy");
}

void Editor::commandRenameScene(const std::string& scenePath) {
    askSceneName(SceneDialogState::Kind::Rename, scenePath, io::fileStem(scenePath));
}

void Editor::commandDeleteScene(const std::string& scenePath) {
    if (!project_.isOpen())
        return;
    // A project with one scene never reaches the confirmation; deleteScene checks the count again.
    if (project_.scenes.size() < 2) {
        error("Cannot delete the scene", "A project keeps at least one scene.");
        return;
    }
    // The confirmation opens on the next drawSceneDialogs; `kind` is left as it is.
    sceneDialog_.scenePath = scenePath;
    sceneDialog_.openDeletePrompt = true;
}

// Acts on the name the prompt accepted. False (with the reason in the prompt) keeps it open.
bool Editor::applySceneName() {
    const std::string name = sceneDialog_.name;
    // A rejected name stores its message, which the prompt shows under the field, and the prompt
    // stays open.
    sceneDialog_.problem = sceneNameProblem(name);
    if (!sceneDialog_.problem.empty())
        return false;
    std::string message;
    switch (sceneDialog_.kind) {
    case SceneDialogState::Kind::None:
        // Nothing to apply; the prompt simply closes.
        return true;
    case SceneDialogState::Kind::New:
        sceneDialog_.newSceneName = name;
        // The name waits in newSceneName for the NewScene action requested through askFor.
        askFor(PendingAction::NewScene);
        return true;
    case SceneDialogState::Kind::SaveAs: {
        // The document, changes included, becomes a new scene of the project; the old file stays.
        const io::Project before = project_;
        std::string path;
        // A failing addScene keeps the prompt open, showing its message.
        if (!project_.addScene(name, path, &message)) {
            sceneDialog_.problem = message;
            return false;
        }
        if (!document_.save(path, &message)) {
            // The project forgets the scene whose file was never written.
            project_ = before;
            std::string ignored;
            // The restored project is written back so that the project file matches the restored
            // list.
            project_.save(&ignored);
            error("Could not save the scene", message);
            // True closes the prompt: the name was fine, and the save error is shown on its own.
            return true;
        }
        status("Saved scene as " + io::fileName(path));
        return true;
    }
    case SceneDialogState::Kind::Duplicate: {
        const std::string source = sceneDialog_.scenePath;
        // Captured before addScene, which may change the active scene; it is set back once the
        // copy exists.
        const std::string active = sceneFullPath(project_, project_.activeScene);
        const io::Project before = project_;
        std::string path;
        if (!project_.addScene(name, path, &message)) {
            sceneDialog_.problem = message;
            return false;
        }
        std::error_code ec;
        // The open scene is copied as it is in the editor; any other as it is on disk.
        const bool ok = source == document_.path
                            ? [&] {
                                  Document copy;
                                  copy.state = document_.state;
                                  copy.camera = document_.camera;
                                  return copy.save(path, &message);
                              }()
                            : fs::copy_file(io::pathFromUtf8(source), io::pathFromUtf8(path), ec);
        // Only the disk copy sets `ec`, so a failed save of the open scene reports `message`
        // instead.
        const std::string copyError = ec ? io::fileError("copy", source, ec) : std::string();
        std::string ignored;
        if (!ok) {
            // The project forgets the copy that was never written (a copy cut short goes too).
            if (ec)
                fs::remove(io::pathFromUtf8(path), ec);
            project_ = before;
            project_.save(&ignored);
            error("Could not duplicate the scene", copyError.empty() ? message : copyError);
            return true;
        }
        // Puts back the scene that was active before the copy joined the project.
        project_.setActiveScene(active, &ignored);
        status("Duplicated " + io::fileName(source) + " as " + io::fileName(path));
        return true;
    }
    case SceneDialogState::Kind::Rename: {
        std::string newPath;
        const std::string old = sceneDialog_.scenePath;
        // A failing rename keeps the prompt open with the reason; on success newPath holds the
        // file's new location.
        if (!project_.renameScene(old, name, newPath, &message)) {
            sceneDialog_.problem = message;
            return false;
        }
        // The open document follows its file, so later saves go to the new name.
        if (document_.path == old)
            document_.path = newPath;
        status("Renamed " + io::fileName(old) + " to " + io::fileName(newPath));
        return true;
    }
    }
    // Reached only for a kind outside the enumerators handled above.
    return true;
}

void Editor::deleteScene(const std::string& scenePath) {
    std::error_code ec;
    // Resolved so that its form relative to the root can be compared with the entries in
    // project_.scenes.
    const fs::path target = fs::weakly_canonical(io::pathFromUtf8(scenePath), ec);
    // e.g. root "/p" and target "/p/scenes/a.orva" give the entry "scenes/a.orva".
    const std::string entry = io::pathToUtf8(target.lexically_relative(io::pathFromUtf8(project_.root)));
    const auto it = std::find(project_.scenes.begin(), project_.scenes.end(), entry);
    if (it == project_.scenes.end() || project_.scenes.size() < 2) {
        error("Cannot delete the scene", "The scene is not one of this project's, or it is the last one.");
        return;
    }
    // The open scene gives way to another one first; its changes go with it, as the prompt said.
    if (document_.path == scenePath) {
        // The first scene, or the second when the first is the one going; e.g. scenes a, b, c:
        // deleting a opens b, deleting c opens a.
        const std::string other = *(it == project_.scenes.begin() ? it + 1 : project_.scenes.begin());
        // If the other scene does not open, nothing is deleted.
        if (!openScene(sceneFullPath(project_, other)))
            return;
    }
    const io::Project before = project_;
    // Looked up again rather than through `it`, since openScene has run in between.
    project_.scenes.erase(std::find(project_.scenes.begin(), project_.scenes.end(), entry));
    std::string message;
    // The project file is written before the scene file goes, so a failed write keeps both the
    // list and the file.
    if (!project_.save(&message)) {
        project_ = before;
        error("Could not delete the scene", message);
        return;
    }
    std::string trashError;
    // On success the file is in the trash and nothing more is removed.
    if (io::moveToTrash(scenePath, &trashError)) {
        status("Moved " + io::fileName(scenePath) + " to the trash");
        return;
    }
    // No trash on this disk: the confirmation said the file would be deleted.
    fs::remove(target, ec);
    // An error with the file already gone still counts as deleted.
    if (ec && fs::exists(target)) {
        error("Could not delete the scene file",
              io::fileError("delete", scenePath, ec) + ". It is no longer part of the project.");
        return;
    }
    // `trashError` says why the trash was not used.
    status("Deleted " + io::fileName(scenePath) + " (" + trashError + ")");
}

//-----------------------------------------------------------------------------
// [SECTION] Prompts
//-----------------------------------------------------------------------------

void Editor::drawSceneDialogs() {
    // The flag is one-shot, so OpenPopup runs once per request, in the same ID scope as
    // BeginPopupModal below.
    if (sceneDialog_.openNamePrompt) {
        sceneDialog_.openNamePrompt = false;
        ImGui::OpenPopup("Scene Name");
    }
    ui::fitNextWindowToScreen();
    // Width 31 em, limited to the screen, set only as the popup appears; a height of 0 lets it fit
    // its content.
    ImGui::SetNextWindowSize(ImVec2(ui::atMostScreen(ImVec2(ui::em(31.0f), 0.0f)).x, 0.0f), ImGuiCond_Appearing);
    if (ImGui::BeginPopupModal("Scene Name", nullptr, ImGuiWindowFlags_NoSavedSettings)) {
        ui::keepWindowOnScreen();
        // Used both for the first focus on the field and to keep an Escape in the first frame from
        // closing the popup.
        const bool appearing = ImGui::IsWindowAppearing();
        // SaveAs, like None, gets "Save".
        const char* action = sceneDialog_.kind == SceneDialogState::Kind::New         ? "Create"
                             : sceneDialog_.kind == SceneDialogState::Kind::Rename    ? "Rename"
                             : sceneDialog_.kind == SceneDialogState::Kind::Duplicate ? "Duplicate"
                                                                                      : "Save";
        ImGui::TextUnformatted("Name of the scene:");
        // focusName is set after a rejected name, putting the cursor back in the field.
        if (appearing || sceneDialog_.focusName) {
            sceneDialog_.focusName = false;
            ImGui::SetKeyboardFocusHere();
        }
        ImGui::SetNextItemWidth(-1.0f);
        // With EnterReturnsTrue, `entered` is true only on the frame Enter is pressed in the
        // field.
        const bool entered = ImGui::InputText("##scene-name", &sceneDialog_.name, ImGuiInputTextFlags_EnterReturnsTrue);
        if (!sceneDialog_.problem.empty())
            ImGui::TextColored(ImVec4(1.0f, 0.5f, 0.45f, 1.0f), "%s", sceneDialog_.problem.c_str());
        const bool confirmed = ImGui::Button(action, ImVec2(ui::em(8.0f), 0.0f)) || entered;
        ImGui::SameLine();
        const bool cancelled = ImGui::Button("Cancel", ImVec2(ui::em(8.0f), 0.0f)) ||
                               (!appearing && ImGui::IsKeyPressed(ImGuiKey_Escape, false));
        // applySceneName runs only when confirmed; resetting `kind` on close leaves no request
        // behind.
        if (confirmed && applySceneName()) {
            sceneDialog_.kind = SceneDialogState::Kind::None;
            ImGui::CloseCurrentPopup();
        } else if (confirmed) {
            // Back to the field so the name can be typed again at once.
            sceneDialog_.focusName = true;
        } else if (cancelled) {
            sceneDialog_.kind = SceneDialogState::Kind::None;
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }

    // One-shot like the name prompt's flag.
    if (sceneDialog_.openDeletePrompt) {
        sceneDialog_.openDeletePrompt = false;
        ImGui::OpenPopup("Delete Scene");
    }
    if (ImGui::BeginPopupModal("Delete Scene", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::Text("Delete the scene \"%s\"?", io::fileStem(sceneDialog_.scenePath).c_str());
        // The warning of lost changes appears only when the scene to delete is the open one and
        // has unsaved changes.
        ImGui::TextDisabled("The file is moved to the trash (deleted where there is none).%s",
                            sceneDialog_.scenePath == document_.path && document_.dirty
                                ? " Its unsaved changes are lost."
                                : "");
        if (ImGui::Button("Delete", ImVec2(ui::em(8.0f), 0.0f))) {
            ImGui::CloseCurrentPopup();
            // The popup closes first; deleteScene reports its own failures through error or
            // status.
            deleteScene(sceneDialog_.scenePath);
        }
        ImGui::SameLine();
        // Escape is ignored on the frame the popup appears.
        if (ImGui::Button("Cancel", ImVec2(ui::em(8.0f), 0.0f)) ||
            (!ImGui::IsWindowAppearing() && ImGui::IsKeyPressed(ImGuiKey_Escape, false)))
            ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
}

} // namespace orva
