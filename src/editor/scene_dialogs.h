#pragma once

#include <string>

namespace orva {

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

} // namespace orva
