// Scenes inside a project: New Scene with a name, Save Scene As, Duplicate, Rename and Delete, with
// their name prompt and delete confirmation.
//
// Index of this file:
// [SECTION] Names
// [SECTION] Commands
// [SECTION] Prompts

#include "editor/scene_dialogs.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <imgui.h>
#include <misc/cpp/imgui_stdlib.h>

#include "document/document.h"
#include "editor/status_line.h"
#include "editor/ui_scale.h"
#include "editor/fit_widgets.h"
#include "editor/window_fit.h"
#include "io/file_utils.h"
#include "io/project.h"
#include "io/trash.h"

namespace orva {

namespace fs = std::filesystem;

//-----------------------------------------------------------------------------
// [SECTION] Names
//-----------------------------------------------------------------------------

std::string sceneNameProblem(const std::string& name) {
    // The checks run in order and the first one that fails gives the message. An empty result
    // means the name passed them all.
    if (name.empty())
        return "Enter a name for the scene.";
    // An embedded null byte is refused with the same message as '/'.
    if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        return "A scene name cannot contain '/'.";
    // "." and ".." name the current and parent directories, so neither can be a scene file.
    if (name == "." || name == "..")
        return "\"" + name + "\" cannot name a file.";
    // Most file systems take 255 bytes per name; ".orva" and a " 9" suffix need room too.
    if (name.size() > 240)
        return "The name is too long (" + std::to_string(name.size()) + " bytes; at most 240).";
    // Reaching here means the name passed every check. The length limit counts UTF-8 bytes, so 100
    // three-byte characters (300 bytes) are refused.
    return {};
}

//-----------------------------------------------------------------------------
// [SECTION] Commands
//-----------------------------------------------------------------------------

namespace {

// Joins the project root and a root-relative scene entry into one absolute UTF-8 path, going
// through fs::path so the platform's separator is used. For example, root "/p" and entry "a.orva"
// give "/p/a.orva".
std::string sceneFullPath(const io::Project& project, const std::string& entry) {
    return io::pathToUtf8(io::pathFromUtf8(project.root) / io::pathFromUtf8(entry));
}

} // namespace

// Only fills in the state. The prompt itself opens on the next drawSceneDialogs call, which reads
// openNamePrompt.
void askSceneName(SceneDialogState& state, SceneDialogState::Kind kind, const std::string& scenePath,
                  const std::string& suggestion, const io::Project& project, StatusLine& status) {
    if (!project.isOpen()) {
        status.error("No project is open", "Create or open a ORVA project first.");
        return;
    }
    state.kind = kind;
    state.scenePath = scenePath;
    state.name = suggestion;
    // Without this, an earlier refusal's reason would show in the new prompt before anything is
    // typed.
    state.problem.clear();
    state.openNamePrompt = true;
}

// Unlike askSceneName, a closed project is ignored silently here. deleteScene checks the scene
// count again when the user confirms.
void askDeleteScene(SceneDialogState& state, const std::string& scenePath, const io::Project& project,
                    StatusLine& status) {
    if (!project.isOpen())
        return;
    if (project.scenes.size() < 2) {
        status.error("Cannot delete the scene", "A project keeps at least one scene.");
        return;
    }
    // Only the path is stored; kind is left alone because the delete prompt never reads it.
    state.scenePath = scenePath;
    state.openDeletePrompt = true;
}

// Validates the typed name first, then dispatches on state.kind. False keeps the prompt open with
// state.problem shown. True closes it, even when a file operation failed after the name was
// accepted, since that failure goes to the status error instead.
bool applySceneName(SceneDialogState& state, SceneDialogParts& parts) {
    io::Project& project = parts.project;
    Document& document = parts.document;
    const std::string name = state.name;
    state.problem = sceneNameProblem(name);
    if (!state.problem.empty())
        return false;
    std::string message;
    switch (state.kind) {
    // None has nothing to do; returning true just lets the prompt close.
    case SceneDialogState::Kind::None:
        return true;
    case SceneDialogState::Kind::New:
        // No scene is created here. The name is parked for the newScene callback, which may first
        // pass through the unsaved-changes prompt.
        state.newSceneName = name;
        parts.newScene();
        return true;
    case SceneDialogState::Kind::SaveAs: {
        // The document, changes included, becomes a new scene of the project; the old file stays.
        const io::Project before = project;
        std::string path;
        // addScene fills in path with the new scene's file. Its refusal message goes into the
        // prompt like a name problem, and the prompt stays open.
        if (!project.addScene(name, path, &message)) {
            state.problem = message;
            return false;
        }
        if (!document.save(path, &message)) {
            // The project forgets the scene whose file was never written.
            project = before;
            std::string ignored;
            // The restored project is written back. Its own error is ignored so that the
            // document's save error stays the one reported.
            project.save(&ignored);
            parts.status.error("Could not save the scene", message);
            // The name was acceptable, so the prompt closes and the error shows through the status
            // line instead.
            return true;
        }
        parts.status.set("Saved scene as " + io::fileName(path));
        // savedAs is optional, so it is called only when it is set.
        if (parts.savedAs)
            parts.savedAs(path);
        return true;
    }
    case SceneDialogState::Kind::Duplicate: {
        const std::string source = state.scenePath;
        // The active scene is recorded as an absolute path before addScene, so that after a
        // successful duplicate the project's active scene is the one that was active before.
        const std::string active = sceneFullPath(project, project.activeScene);
        const io::Project before = project;
        std::string path;
        if (!project.addScene(name, path, &message)) {
            state.problem = message;
            return false;
        }
        std::error_code ec;
        // The open scene is copied as it is in the editor; any other as it is on disk.
        const bool ok = source == document.path
                            ? [&] {
                                  // A separate Document is the one saved, so the open document is
                                  // not written to the new path; only its state and camera are
                                  // carried over.
                                  Document copy;
                                  copy.state = document.state;
                                  copy.camera = document.camera;
                                  return copy.save(path, &message);
                              }()
                            : fs::copy_file(io::pathFromUtf8(source), io::pathFromUtf8(path), ec);
        // Only copy_file sets ec. When the in-editor copy failed instead, copyError is empty and
        // message holds the reason.
        const std::string copyError = ec ? io::fileError("copy", source, ec) : std::string();
        std::string ignored;
        if (!ok) {
            // The project forgets the copy that was never written (a copy cut short goes too).
            if (ec)
                fs::remove(io::pathFromUtf8(path), ec);
            project = before;
            project.save(&ignored);
            parts.status.error("Could not duplicate the scene", copyError.empty() ? message : copyError);
            return true;
        }
        project.setActiveScene(active, &ignored);
        parts.status.set("Duplicated " + io::fileName(source) + " as " + io::fileName(path));
        return true;
    }
    case SceneDialogState::Kind::Rename: {
        std::string newPath;
        const std::string old = state.scenePath;
        // renameScene fills in newPath. On failure its message is shown as a name problem and the
        // prompt stays open.
        if (!project.renameScene(old, name, newPath, &message)) {
            state.problem = message;
            return false;
        }
        // The open document follows its file, so its path matches the renamed scene.
        if (document.path == old)
            document.path = newPath;
        parts.status.set("Renamed " + io::fileName(old) + " to " + io::fileName(newPath));
        return true;
    }
    }
    // Each of the five kinds returns above, so this line closes the prompt only for a value
    // outside the enum.
    return true;
}

// Resolves scenePath to a root-relative entry and, if it is the open scene, switches the document
// to another scene. It then removes the entry and saves the project, and only after that trashes
// or deletes the file, so a failed project save leaves the file on disk.
void deleteScene(const std::string& scenePath, SceneDialogParts& parts) {
    io::Project& project = parts.project;
    Document& document = parts.document;
    std::error_code ec;
    // weakly_canonical resolves ".." and symbolic links in the existing part of the path before it
    // is made relative to the root. For example, root "/p" and "/p/sub/../a.orva" give the entry
    // "a.orva".
    const fs::path target = fs::weakly_canonical(io::pathFromUtf8(scenePath), ec);
    const std::string entry = io::pathToUtf8(target.lexically_relative(io::pathFromUtf8(project.root)));
    const auto it = std::find(project.scenes.begin(), project.scenes.end(), entry);
    // Refused when the path is not in the project's list or when it is the last scene. The count
    // was checked when the prompt opened, but it is checked again at confirmation.
    if (it == project.scenes.end() || project.scenes.size() < 2) {
        parts.status.error("Cannot delete the scene", "The scene is not one of this project's, or it is the last one.");
        return;
    }
    // The open scene gives way to another one first; its changes go with it, as the prompt said.
    if (document.path == scenePath) {
        // Opens the first entry, or the second when the first is the one being deleted. With at
        // least two scenes, that entry always exists.
        const std::string other = *(it == project.scenes.begin() ? it + 1 : project.scenes.begin());
        // If opening fails, openScene has already reported why, and nothing is deleted.
        if (!parts.openScene(sceneFullPath(project, other)))
            return;
    }
    const io::Project before = project;
    // The entry is searched for again instead of reusing it, because the openScene callback can
    // change project, which would leave the old iterator stale.
    project.scenes.erase(std::find(project.scenes.begin(), project.scenes.end(), entry));
    std::string message;
    // The project is saved before the file is touched, so a failed save restores the list and
    // leaves the scene file untouched.
    if (!project.save(&message)) {
        project = before;
        parts.status.error("Could not delete the scene", message);
        return;
    }
    std::string trashError;
    if (io::moveToTrash(scenePath, &trashError)) {
        parts.status.set("Moved " + io::fileName(scenePath) + " to the trash");
        return;
    }
    // No trash on this disk: the confirmation said the file would be deleted.
    fs::remove(target, ec);
    // A file that is already gone is not a failure: only a file still present after remove is
    // reported, along with the note that the project no longer lists it.
    if (ec && fs::exists(target)) {
        parts.status.error("Could not delete the scene file",
              io::fileError("delete", scenePath, ec) + ". It is no longer part of the project.");
        return;
    }
    // trashError says why the trash was not used, and it is shown next to the delete message.
    parts.status.set("Deleted " + io::fileName(scenePath) + " (" + trashError + ")");
}

//-----------------------------------------------------------------------------
// [SECTION] Prompts
//-----------------------------------------------------------------------------

void drawSceneDialogs(SceneDialogState& state, SceneDialogParts& parts) {
    const Document& document = parts.document;
    // OpenPopup is called here, at the same ID stack level as BeginPopupModal below, which ImGui
    // needs to match the two. Clearing the flag makes it happen only once.
    if (state.openNamePrompt) {
        state.openNamePrompt = false;
        ImGui::OpenPopup("Scene Name");
    }
    ui::fitNextWindowToScreen();
    // 31 characters wide at the interface's scale, and as tall as its content each frame: the
    // problem line that appears under the field pushes the buttons down instead of over the edge.
    ImGui::SetNextWindowSize(ImVec2(ui::atMostScreen(ImVec2(ui::em(31.0f), 0.0f)).x, 0.0f), ImGuiCond_Always);
    if (ImGui::BeginPopupModal("Scene Name", nullptr, ImGuiWindowFlags_NoSavedSettings)) {
        ui::keepWindowOnScreen();
        // On the popup's first frame the field takes focus and Esc is ignored for both closing
        // paths below.
        const bool appearing = ImGui::IsWindowAppearing();
        // The button label follows kind; SaveAs and None both show "Save".
        const char* action = state.kind == SceneDialogState::Kind::New         ? "Create"
                             : state.kind == SceneDialogState::Kind::Rename    ? "Rename"
                             : state.kind == SceneDialogState::Kind::Duplicate ? "Duplicate"
                                                                                      : "Save";
        ImGui::TextUnformatted("Name of the scene:");
        // SetKeyboardFocusHere focuses the next item, the name field, on the first frame or after
        // a refused name.
        if (appearing || state.focusName) {
            state.focusName = false;
            ImGui::SetKeyboardFocusHere();
        }
        ImGui::SetNextItemWidth(-1.0f);
        // With EnterReturnsTrue, entered is true only on the frame Enter is pressed in the field,
        // so Enter acts like the action button.
        const bool entered = ImGui::InputText("##scene-name", &state.name, ImGuiInputTextFlags_EnterReturnsTrue);
        if (!state.problem.empty()) {
            ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.5f, 0.45f, 1.0f));
            ImGui::TextWrapped("%s", state.problem.c_str());
            ImGui::PopStyleColor();
        }
        // Button comes before the || so the button is drawn every frame; with entered first,
        // short-circuiting would skip drawing it on the Enter frame.
        const bool confirmed = ImGui::Button(action, ImVec2(ui::em(8.0f), 0.0f)) || entered;
        ImGui::SameLine();
        // Cancel is drawn first for the same reason. Esc on the popup's first frame is ignored.
        const bool cancelled = ImGui::Button("Cancel", ImVec2(ui::em(8.0f), 0.0f)) ||
                               (!appearing && ImGui::IsKeyPressed(ImGuiKey_Escape, false));
        // applySceneName runs only on confirmation. When it returns true, kind resets to None and
        // the popup closes; when it returns false, the prompt stays and the field takes focus
        // again next frame.
        if (confirmed && applySceneName(state, parts)) {
            state.kind = SceneDialogState::Kind::None;
            ImGui::CloseCurrentPopup();
        } else if (confirmed) {
            // Back to the field so the name can be typed again at once.
            state.focusName = true;
        } else if (cancelled) {
            // Cancelling leaves the project untouched and clears kind, just as a successful
            // confirmation does.
            state.kind = SceneDialogState::Kind::None;
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }

    // Opened at the same ID stack level as BeginPopupModal below, once per request, like the name
    // prompt.
    if (state.openDeletePrompt) {
        state.openDeletePrompt = false;
        ImGui::OpenPopup("Delete Scene");
    }
    if (ImGui::BeginPopupModal("Delete Scene", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::Text("Delete the scene \"%s\"?", io::fileStem(state.scenePath).c_str());
        // The lost-changes warning appears only when the scene being deleted is the open document
        // and it has unsaved changes, matching what deleteScene does when it opens another scene
        // first.
        ImGui::TextDisabled("The file is moved to the trash (deleted where there is none).%s",
                            state.scenePath == document.path && document.dirty
                                ? " Its unsaved changes are lost."
                                : "");
        if (ImGui::Button("Delete", ImVec2(ui::em(8.0f), 0.0f))) {
            // The popup is closed first; deleteScene then reports its outcome, success or failure,
            // through the status line.
            ImGui::CloseCurrentPopup();
            deleteScene(state.scenePath, parts);
        }
        ImGui::SameLine();
        // As in the name prompt, Esc is ignored on the popup's first frame.
        if (ImGui::Button("Cancel", ImVec2(ui::em(8.0f), 0.0f)) ||
            (!ImGui::IsWindowAppearing() && ImGui::IsKeyPressed(ImGuiKey_Escape, false)))
            ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
}

} // namespace orva
