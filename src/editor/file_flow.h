#pragma once

#include <string>

namespace orva {

class FileDialogs;

// What waits for the unsaved-changes prompt (or for a Save As dialog) before it runs.
enum class PendingAction : int {
    None = 0,
    NewProject = 1,
    NewScene = 2,
    OpenProject = 3,
    OpenFile = 4,
    SwitchScene = 5,
    Quit = 6,
    NewProjectFromTemplate = 7,
    RecoverAutosave = 8, // the recovery file `pendingPath` replaces the document
};

// What a file dialog was opened for.
enum class DialogTag : int {
    None = 0,
    OpenScene = 1,
    SaveSceneAs = 2,
    ExportObjScene = 3,
    ExportObjSelected = 4,
    ExportGlbScene = 5,
    ExportGlbSelected = 6,
    ImportFbx = 7,
    ImportObj = 8,
    MaterialTexture = 9,
    ExportWebPackage = 10,
    ExportSingleHtml = 11,
    ImportModel = 12,    // any of the model formats the importer reads
    RelinkTexture = 13, // the image for a texture an imported model named but that was not found
    OpenAny = 14, // a project folder, its project.json or a .orva scene
};

// What the "Project Folder" prompt asks for.
enum class ProjectPrompt {
    None,   // the prompt is not in use
    Create, // a folder for a new project
    Open,   // an existing project's folder
    // a folder for a new project that starts with a template's level
    CreateFromTemplate,
};

// The state of the file flow between frames: the action waiting behind the unsaved-changes prompt,
// the native dialog's answer and the prompts that stand in for it. The editor's commands and
// modals own it; nothing else changes it.
struct FileFlowState {
    PendingAction pendingAction = PendingAction::None;
    std::string pendingPath;      // the file that OpenFile or SwitchScene will open
    int pendingTextureIndex = -1; // the material the next texture file is for
    bool openUnsavedPrompt = false;
    ProjectPrompt projectPrompt = ProjectPrompt::None;
    bool openProjectPrompt = false;              // the project folder prompt opens next frame
    int projectTemplate = 0;                     // the template chosen in that prompt (projectTemplates())
    bool keepSceneInNewProject = false;          // a new project's first scene is the open document
    bool lastDialogSave = false;                 // that dialog chose a file to write
    std::string typedPath;                       // the prompts' text, prefilled with the dialog's default
    std::string dialogError;                     // why the dialog could not be shown
};

// The "Unsaved Changes" prompt in front of `flow.pendingAction` (opened by `flow.openUnsavedPrompt`),
// naming the document `documentName`; the answer comes once, in the frame of the click. What it
// does is the caller's: the prompt only closes.
enum class UnsavedChangesAnswer { None, Save, DontSave, Cancel };
UnsavedChangesAnswer drawUnsavedChangesModal(FileFlowState& flow, const std::string& documentName);

// The "Project Folder" prompt for `flow.projectPrompt` (opened by `flow.openProjectPrompt`): the
// folder typed or chosen through `dialogs` (may be null) in `flow.typedPath`, the template and
// "keep the current scene" for a new project. Confirm answers Create or Open once, with a folder
// typed; the prompt resets `flow.projectPrompt` on every answer.
enum class ProjectFolderAnswer { None, Create, Open };
ProjectFolderAnswer drawProjectFolderModal(FileFlowState& flow, FileDialogs* dialogs);

} // namespace orva
