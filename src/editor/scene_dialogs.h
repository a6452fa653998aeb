#pragma once

#include <functional>
#include <string>

namespace orva {

class Document;
class StatusLine;
namespace io {
class Project;
}

// The scene name prompt and the delete confirmation of Scene > New Scene, Save Scene As,
// Duplicate, Rename and Delete inside a project.
struct SceneDialogState {
    enum class Kind { None, New, SaveAs, Duplicate, Rename };
    Kind kind = Kind::None;
    bool openNamePrompt = false; // the name prompt opens next frame
    std::string name;            // the prompt's text
    std::string problem;         // why the typed name cannot be used; empty when it can
    bool focusName = false;      // the name field takes the keyboard again next frame (after a refusal)
    std::string scenePath;       // the scene Duplicate, Rename or Delete act on (absolute)
    bool openDeletePrompt = false;
    std::string newSceneName; // the name the waiting New Scene uses; empty: "Scene <n>"
};

// Why `name` cannot name a scene file ("a/b", "", ".", a name too long for the file system), as one
// sentence; empty when it can. The ".orva" extension is added later and counted here.
std::string sceneNameProblem(const std::string& name);

// What the scene prompts read and change.
struct SceneDialogParts {
    io::Project& project;
    Document& document;
    StatusLine& status; // outcomes, and failures that are not the name's fault (the error modal)
    // Runs New Scene behind the unsaved-changes prompt; the name waits in `newSceneName`.
    std::function<void()> newScene;
    // Opens a scene of the project into the document; false after reporting why not.
    std::function<bool(const std::string& scenePath)> openScene;
    // Hears the file a Save As wrote (for Open Recent); may be empty.
    std::function<void(const std::string& scenePath)> savedAs;
};

// Opens the name prompt for `kind`, prefilled with `suggestion`; `scenePath` is the scene Duplicate
// and Rename act on. Refused with the error modal when no project is open.
void askSceneName(SceneDialogState& state, SceneDialogState::Kind kind, const std::string& scenePath,
                  const std::string& suggestion, const io::Project& project, StatusLine& status);
// Opens the delete confirmation for `scenePath`; the last scene of a project is refused.
void askDeleteScene(SceneDialogState& state, const std::string& scenePath, const io::Project& project,
                    StatusLine& status);
// Acts on the name the prompt holds. False, with the reason in `state.problem`, keeps the prompt open.
bool applySceneName(SceneDialogState& state, SceneDialogParts& parts);
// Takes `scenePath` out of the project and moves its file to the trash (deletes it where there is
// none); the open scene first gives way to another one.
void deleteScene(const std::string& scenePath, SceneDialogParts& parts);
// The "Scene Name" prompt and the "Delete Scene" confirmation; call among the modals.
void drawSceneDialogs(SceneDialogState& state, SceneDialogParts& parts);

} // namespace orva
