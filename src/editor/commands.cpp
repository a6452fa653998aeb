// The editor's file, project and dialog commands: what the menus, the shortcuts, the panels and the
// Application (dropped files, quit requests) ask for. Outcomes go to the status line; failures of
// file commands to the error modal. The editing commands are in document_commands.cpp.
//
// Index of this file:
// [SECTION] Pending action
// [SECTION] Files, projects and dialogs
// [SECTION] Scenes of a project
// [SECTION] Web game

#include "editor/editor.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "document/project_templates.h"
#include "editor/viewport.h"
#include "game/level_check.h"
#include "game/web_package.h"
#include "io/export_options.h"
#include "io/file_utils.h"
#include "io/glb_export.h"
#include "io/image.h"
#include "io/model_import.h"
#include "io/obj_export.h"
#include "io/scene_backups.h"

namespace orva {

//-----------------------------------------------------------------------------
// [SECTION] Pending action
//-----------------------------------------------------------------------------

void Editor::askFor(PendingAction action) {
    // The action is recorded first, so whichever answer the unsaved prompt gets knows what to
    // carry on with.
    flow_.pendingAction = action;
    // A dirty document opens the prompt, and its answer comes back through answerUnsavedChanges; a
    // clean one goes ahead at once.
    if (document_.dirty)
        flow_.openUnsavedPrompt = true;
    else
        continuePendingAction();
}

void Editor::continuePendingAction() {
    const PendingAction action = flow_.pendingAction;
    // The action is cleared before it runs, so one run can't repeat it and an action that sets a
    // new pending action keeps that one.
    flow_.pendingAction = PendingAction::None;
    switch (action) {
    case PendingAction::None:
        break;
    case PendingAction::Quit:
        shouldQuit = true;
        break;
    case PendingAction::NewProject:
    case PendingAction::OpenProject:
        flow_.projectPrompt = action == PendingAction::NewProject ? ProjectPrompt::Create : ProjectPrompt::Open;
        flow_.typedPath.clear();
        flow_.keepSceneInNewProject = false; // ticked for one project at a time
        flow_.openProjectPrompt = true;
        break;
    case PendingAction::NewProjectFromTemplate:
        flow_.projectPrompt = ProjectPrompt::CreateFromTemplate;
        flow_.typedPath.clear();
        flow_.openProjectPrompt = true;
        break;
    case PendingAction::NewScene:
        addSceneToProject();
        break;
    case PendingAction::OpenFile:
        openAnyPath(flow_.pendingPath);
        break;
    case PendingAction::SwitchScene:
        openScene(flow_.pendingPath);
        break;
    case PendingAction::RecoverAutosave:
        recoverAutosave(flow_.pendingPath);
        break;
    }
}

void Editor::requestQuit() { askFor(PendingAction::Quit); }

// Each answer either continues the pending action or drops it.
void Editor::answerUnsavedChanges(UnsavedChangesAnswer answer) {
    switch (answer) {
    case UnsavedChangesAnswer::None:
        break;
    // A save that fails drops the pending action, so quitting or opening another file can't
    // discard the unsaved work. Save As takes the pending action along as `then`, and
    // handleDialogPath runs it after writing.
    case UnsavedChangesAnswer::Save:
        // An untitled scene outside a project is saved through Save As; the action waits for it.
        if (document_.path.empty() && !project_.isOpen())
            commandSaveAs(flow_.pendingAction);
        else if (commandSave())
            continuePendingAction();
        else
            flow_.pendingAction = PendingAction::None;
        break;
    case UnsavedChangesAnswer::DontSave:
        continuePendingAction();
        break;
    case UnsavedChangesAnswer::Cancel:
        // Cancel forgets the action and leaves the document as it is.
        flow_.pendingAction = PendingAction::None;
        break;
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Files, projects and dialogs
//-----------------------------------------------------------------------------

namespace {

using Filters = std::vector<FileDialogs::Filter>;

// The filters and default extension of one dialog tag.
struct DialogKind {
    Filters filters;
    const char* extension; // added to the default file name of save dialogs; empty for none
};

// Maps each tag to its dialog's filter list and to the extension that showFileDialog appends to
// the suggested file name.
DialogKind dialogKind(Editor::DialogTag tag) {
    using Tag = Editor::DialogTag;
    const FileDialogs::Filter scene{"ORVA Project (*.orva)", "orva"};
    const FileDialogs::Filter obj{"Wavefront OBJ (*.obj)", "obj"};
    const FileDialogs::Filter glb{"glTF Binary (*.glb)", "glb"};
    const FileDialogs::Filter models{"All 3D models (*.fbx, *.obj, *.gltf, *.glb, *.dae, *.ply, *.stl, *.3ds)",
                                     io::kModelDialogPattern};
    switch (tag) {
    case Tag::OpenScene:
    case Tag::SaveSceneAs:
        return {{scene}, ".orva"};
    case Tag::OpenAny:
        // Accepts scene files and project.json alike, and has no extension because it never saves.
        return {{{"ORVA scenes and projects (*.orva, project.json)", "orva;json"}}, ""};
    case Tag::ExportObjScene:
    case Tag::ExportObjSelected:
        return {{obj}, ".obj"};
    case Tag::ExportGlbScene:
    case Tag::ExportGlbSelected:
        return {{glb}, ".glb"};
    case Tag::ImportFbx:
        // The FBX and OBJ imports put their own format before the all-models filter.
        return {{{"FBX (*.fbx)", "fbx"}, models}, ""};
    case Tag::ImportObj:
        return {{obj, models}, ""};
    case Tag::ImportModel:
        return {{models,
                 {"glTF 2.0 (*.gltf, *.glb)", "gltf;glb"},
                 {"Collada (*.dae)", "dae"},
                 {"Stanford PLY (*.ply)", "ply"},
                 {"STL (*.stl)", "stl"},
                 {"3D Studio (*.3ds)", "3ds"}},
                ""};
    case Tag::MaterialTexture:
    case Tag::RelinkTexture:
        return {{{"Images (*.png, *.jpg, *.tga, *.bmp, ...)", "png;jpg;jpeg;tga;bmp;psd;gif;hdr"}}, ""};
    case Tag::ExportWebPackage:
        return {{{"Web package (*.zip)", "zip"}}, ".zip"};
    case Tag::ExportSingleHtml:
        return {{{"Web page (*.html)", "html;htm"}}, ".html"};
    case Tag::None:
        break;
    }
    // Tag::None, and any value outside the enum, get no filters and no extension.
    return {{}, ""};
}

std::string joinPath(const std::string& folder, const std::string& name) {
    // Without a folder the name alone is used, so a save dialog without a default folder still
    // suggests a file name.
    if (folder.empty())
        return name;
    return io::pathToUtf8(io::pathFromUtf8(folder) / io::pathFromUtf8(name));
}

// The path made absolute with its links and dots resolved as far as it exists; unchanged when
// that fails.
std::string weaklyCanonical(const std::string& path) {
    std::error_code ec;
    // The error_code overload reports a failure instead of throwing.
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(io::pathFromUtf8(path), ec);
    if (ec || canonical.empty())
        return path;
    return io::pathToUtf8(canonical);
}

std::string firstWarning(const std::vector<std::string>& warnings) {
    // Warnings {"A", "B"} give " (A)"; no warnings give an empty string.
    return warnings.empty() ? std::string() : " (" + warnings.front() + ")";
}

// What the Messages window says when the system's file dialog could not be shown: what it means
// for the user first, the system's own words last.
std::string fileDialogFallbackText(const std::string& reason) {
    return "The system's file dialog could not be opened, so files are opened and saved in the "
           "built-in file browser instead (it works the same). A desktop file chooser "
           "(xdg-desktop-portal or zenity) brings the system's dialog back. The system said: " +
           reason;
}

// One status note naming the first warning, and every warning in full in the Messages window.
void reportOpened(StatusLine& statusLine, const std::string& path, const std::vector<std::string>& warnings) {
    // The status line turns into a warning whenever there is at least one warning.
    statusLine.set("Opened scene " + path + firstWarning(warnings),
                   warnings.empty() ? MessageKind::Info : MessageKind::Warning);
    for (const std::string& warning : warnings)
        statusLine.log(MessageKind::Warning, io::fileName(path) + ": " + warning);
}

} // namespace

void Editor::commandNewProject() { askFor(PendingAction::NewProject); }

void Editor::commandNewProjectFromTemplate() { askFor(PendingAction::NewProjectFromTemplate); }

void Editor::commandOpenProject() {
    // Opening waits while a system dialog is open; New Project doesn't check.
    if (dialogIdle())
        askFor(PendingAction::OpenProject);
}

void Editor::createProject(const std::string& folder, int templateIndex, bool keepScene) {
    size_t templateCount = 0;
    const ProjectTemplate* templates = projectTemplates(&templateCount);
    // A negative or out-of-range index means no template.
    const ProjectTemplate* chosen =
        templateIndex >= 0 && size_t(templateIndex) < templateCount ? &templates[templateIndex] : nullptr;
    std::string message;
    // A project that can't be created leaves the document untouched.
    if (!project_.create(folder, &message)) {
        error("Could not create project", message);
        return;
    }
    // The path is read after create, which supplies the root and the active scene name used here.
    const std::string scenePath = joinPath(project_.root, project_.activeScene);
    // A kept scene is saved as it is, undo history included; saving inside the project writes its
    // textures into Assets/Textures.
    if (!keepScene || chosen)
        document_.newScene();
    if (chosen) {
        // The level replaces the default scene before its first save; nothing is selected.
        document_.state.scene = chosen->makeScene();
        document_.state.selection.clear();
        document_.camera.target = chosen->viewTarget;
        document_.camera.distance = chosen->viewDistance;
    }
    // The fresh, kept or template scene becomes the project's first scene file; if the write
    // fails, the project created above stays open.
    if (!document_.save(scenePath, &message)) {
        error("Could not create initial scene", message);
        return;
    }
    // For example, "Created project <root> from \"<name>\"" with a template, or the bare root with
    // neither a template nor a kept scene.
    status("Created project " + project_.root +
           (chosen      ? std::string(" from \"") + chosen->name + "\""
            : keepScene ? std::string(" with the current scene")
                        : std::string()));
}

void Editor::openProjectFolder(const std::string& folder) {
    std::string message;
    io::Project opened;
    // The project is opened into a local, so a folder that fails to open leaves project_ as it
    // was.
    if (!opened.open(folder, &message)) {
        error("Could not open project", message);
        return;
    }
    // The open project stays when the new one's scene does not load: the document is still its.
    const io::Project previous = project_;
    const std::string previousPath = document_.path;
    // project_ has to hold the new project before openScene, which activates the scene inside
    // project_.
    project_ = opened;
    // On failure with an unchanged document path, the document still belongs to the previous
    // project, which returns. If the path changed, the scene replaced the document but couldn't be
    // activated, and no project stays open.
    if (openScene(joinPath(project_.root, project_.activeScene)))
        status("Opened project " + project_.root);
    else
        project_ = document_.path == previousPath ? previous : io::Project();
}

void Editor::commandNewScene() {
    if (!project_.isOpen()) {
        error("No project is open", "Create or open a ORVA project before adding a scene.");
        return;
    }
    // A project with three scenes suggests "Scene 4".
    askSceneName(SceneDialogState::Kind::New, "", "Scene " + std::to_string(project_.scenes.size() + 1));
}

void Editor::addSceneToProject() {
    if (!project_.isOpen())
        return;
    std::string message;
    std::string scenePath;
    std::string& waiting = windows_.scenes.newSceneName;
    // The name entered in the scene dialog is used once and then cleared, so a later new scene
    // gets a fresh suggestion.
    const std::string name = waiting.empty() ? "Scene " + std::to_string(project_.scenes.size() + 1) : waiting;
    waiting.clear();
    if (!project_.addScene(name, scenePath, &message)) {
        error("Could not create scene", message);
        return;
    }
    // The new empty scene replaces the document without asking. This is reached through askFor's
    // NewScene case, which has already dealt with unsaved changes.
    document_.newScene();
    if (!document_.save(scenePath, &message)) {
        error("Could not save scene", message);
        return;
    }
    status("Created scene " + io::fileName(scenePath));
}

// Returns true only when the file was written. An untitled scene outside a project starts Save As
// and returns false, so callers don't continue the pending action yet.
bool Editor::commandSave() {
    std::string path = document_.path;
    if (path.empty()) {
        if (!project_.isOpen()) {
            commandSaveAs(PendingAction::None);
            return false;
        }
        // An untitled document inside a project is saved as the project's active scene.
        path = joinPath(project_.root, project_.activeScene);
    }
    std::string message;
    if (!document_.save(path, &message)) {
        error("Save failed", message);
        return false;
    }
    status("Saved " + path);
    return true;
}

void Editor::commandSaveAs(PendingAction then) {
    if (project_.isOpen()) {
        // Inside a project the copy is another scene of it: only its name is asked.
        const std::string stem = document_.path.empty() ? std::string("Scene") : io::fileStem(document_.path);
        askSceneName(SceneDialogState::Kind::SaveAs, document_.path, stem + " copy");
        return;
    }
    // Only one system dialog runs at a time.
    if (!dialogIdle())
        return;
    // handleDialogPath consumes the stored action after a successful save; a cancelled or failed
    // save drops it.
    flow_.pendingAction = then;
    showFileDialog(true, DialogTag::SaveSceneAs);
}

void Editor::commandExport(DialogTag tag) {
    if (dialogIdle())
        showFileDialog(true, tag);
}

void Editor::commandImport(const std::string& path) {
    ImportParts parts = importParts();
    requestImport(import_, path, parts);
}

void Editor::importWithOptions(const std::string& path, const io::ImportOptions& options) {
    ImportParts parts = importParts();
    startImport(import_, path, options, parts);
}

// Without a dialog service nothing can be pending, since the in-app browser is used instead.
bool Editor::dialogIdle() const { return !services_.fileDialogs || !services_.fileDialogs->pending(); }

// The order is: project root, the document's folder, Documents, Home, and empty when none is
// known.
std::string Editor::defaultDirectory() const {
    if (project_.isOpen())
        return project_.root;
    if (!document_.path.empty())
        return io::pathToUtf8(io::pathFromUtf8(document_.path).parent_path());
    if (!services_.userFolder)
        return {};
    std::string folder = services_.userFolder(UserFolder::Documents);
    if (folder.empty())
        folder = services_.userFolder(UserFolder::Home);
    return folder;
}

void Editor::showFileDialog(bool save, DialogTag tag) {
    const DialogKind kind = dialogKind(tag);
    std::string location = defaultDirectory();
    if (save) {
        const std::string stem = document_.path.empty() ? std::string("Untitled") : io::fileStem(document_.path);
        // A document named tower.orva suggests tower.obj for an OBJ export; an untitled one
        // suggests Untitled.obj.
        location = joinPath(location, stem + kind.extension);
    }
    // Both are kept so that a dialog that fails can reopen the in-app browser in save or open mode
    // at the same location.
    flow_.typedPath = location;
    flow_.lastDialogSave = save;
    if (!services_.fileDialogs || prefs_.values.useBuiltInFileBrowser) {
        // No dialog at all, or the user prefers ours: the in-app browser, as for a failed dialog.
        openFileBrowser(save, tag, kind.filters, location);
        return;
    }
    services_.fileDialogs->show(save ? FileDialogs::Kind::Save : FileDialogs::Kind::Open, int(tag), kind.filters,
                                location);
}

void Editor::openFileBrowser(bool save, DialogTag tag, const std::vector<FileDialogs::Filter>& filters,
                             const std::string& location) {
    orva::openFileBrowser(browser_, save, tag, filters, location, project_.isOpen() ? project_.root : std::string(),
                          prefs_.values.recentFiles, panels_.renderer);
}

void Editor::processDialogResults() {
    if (!services_.fileDialogs)
        return;
    FileDialogs::Result result;
    // Every waiting result is handled in one call.
    while (services_.fileDialogs->poll(result)) {
        const DialogTag tag = DialogTag(result.tag);
        if (result.failed) {
            // The platform's reason goes to the log only: the in-app browser does the job.
            flow_.dialogError = result.error.empty() ? std::string("unknown error") : result.error;
            statusLine_.log(MessageKind::Info, fileDialogFallbackText(flow_.dialogError));
            // The browser opens with the tag's own filters, as showFileDialog would have given the
            // system dialog.
            openFileBrowser(flow_.lastDialogSave, tag, dialogKind(tag).filters, flow_.typedPath);
        } else if (result.accepted) {
            handleDialogPath(tag, result.path);
        } else if (tag == DialogTag::SaveSceneAs) {
            flow_.pendingAction = PendingAction::None;
        }
    }
}

void Editor::handleDialogPath(DialogTag tag, const std::string& chosen) {
    std::string message;
    switch (tag) {
    case DialogTag::OpenScene:
        openSceneFile(chosen);
        break;
    case DialogTag::OpenAny:
        requestOpen(chosen);
        break;
    case DialogTag::SaveSceneAs: {
        const std::string path = io::ensureExtension(chosen, ".orva");
        if (document_.save(path, &message)) {
            status("Saved " + path);
            // Before the pending action, which may open another file in this very frame.
            rememberRecentFile(path);
            continuePendingAction();
        } else {
            flow_.pendingAction = PendingAction::None;
            error("Save failed", message);
        }
        break;
    }
    case DialogTag::ExportObjScene:
    case DialogTag::ExportObjSelected: {
        const std::string path = io::ensureExtension(chosen, ".obj");
        io::ExportOptions options;
        options.selectedOnly = tag == DialogTag::ExportObjSelected;
        // The selection ids go along in both cases; selectedOnly decides whether the exporter
        // limits itself to them.
        options.selectedIds = document_.state.selection.ids;
        int32_t count = 0;
        if (io::exportObj(document_.state.scene, path, options, &message, &count))
            status("Exported " + std::to_string(count) + " object(s) to " + path);
        else
            error("OBJ export failed", message);
        break;
    }
    case DialogTag::ExportGlbScene:
    case DialogTag::ExportGlbSelected: {
        const std::string path = io::ensureExtension(chosen, ".glb");
        io::ExportOptions options;
        options.selectedOnly = tag == DialogTag::ExportGlbSelected;
        options.selectedIds = document_.state.selection.ids;
        // Only GLB export has a compression option, taken from the editor settings.
        options.compress = settings_.compressGlbExport;
        if (io::exportGlb(document_.state.scene, path, options, &message))
            status("Exported " + path);
        else
            error("GLB export failed", message);
        break;
    }
    case DialogTag::ImportFbx:
    case DialogTag::ImportObj:
    case DialogTag::ImportModel:
        commandImport(chosen);
        break;
    case DialogTag::MaterialTexture:
        applyTextureFile(flow_.pendingTextureIndex, chosen);
        break;
    case DialogTag::ExportWebPackage:
        web_.package(document_, project_, io::ensureExtension(chosen, ".zip"), statusLine_);
        break;
    case DialogTag::ExportSingleHtml: {
        // A name that already ends in .htm is kept; anything else becomes .html.
        const std::string ext = io::lowerExtension(chosen);
        web_.package(document_, project_, ext == ".htm" ? chosen : io::ensureExtension(chosen, ".html"), statusLine_);
        break;
    }
    case DialogTag::RelinkTexture:
        relinkTextureFile(flow_.pendingTextureIndex, chosen);
        break;
    case DialogTag::None:
        break;
    }
}

bool Editor::openScene(const std::string& path) {
    // The document opens the weakly canonical path, and the same path activates the scene; the
    // status report keeps the path as given.
    const std::string canonical = weaklyCanonical(path);
    std::string message;
    std::vector<std::string> warnings;
    if (!document_.open(canonical, &message, &warnings)) {
        error("Could not open scene", message);
        return false;
    }
    // Outside a project only the document changes. When activation fails, the document has already
    // been replaced.
    if (project_.isOpen() && !project_.setActiveScene(canonical, &message)) {
        error("Could not activate scene", message);
        return false;
    }
    reportOpened(statusLine_, path, warnings);
    return true;
}

bool Editor::openSceneFile(const std::string& path) {
    std::string message;
    // The folder two levels above the scene: for <root>/<folder>/a.orva, a project.json in <root>
    // makes the file open as a scene of that project.
    const std::filesystem::path folder = io::pathFromUtf8(weaklyCanonical(path)).parent_path().parent_path();
    std::error_code ec;
    if (!folder.empty() && std::filesystem::is_regular_file(folder / "project.json", ec)) {
        io::Project opened;
        if (!opened.open(io::pathToUtf8(folder), &message)) {
            error("Could not open project", message);
            return false;
        }
        // The old project stays when the scene does not open, so a later Save cannot write the
        // document into the other project's active scene.
        const io::Project previous = project_;
        const std::string previousPath = document_.path;
        project_ = opened;
        // This path goes through openScene, so the scene also becomes the project's active one.
        if (openScene(path))
            return true;
        if (document_.path == previousPath)
            project_ = previous;
        return false;
    }
    std::vector<std::string> warnings;
    if (!document_.open(path, &message, &warnings)) {
        error("Could not open scene", message);
        return false;
    }
    // A scene outside any project closes the open project, so Save writes back to the file itself.
    project_ = io::Project();
    reportOpened(statusLine_, path, warnings);
    return true;
}

void Editor::handleDroppedFile(const std::string& path) {
    // The document is adopted from the import's copy when it finishes: nothing may change it first.
    if (import_.job) {
        status("An import is running: wait for it or cancel it");
        return;
    }
    const std::string name = io::fileName(path);
    // Images are checked first, then importable models, then scene and project files.
    if (io::isImageFile(path)) {
        const int index = document_.activeMaterialIndex(true);
        // A negative index means there is no material to receive the image.
        if (index < 0)
            status("Select a mesh object, then drop the image to use it as its texture");
        else
            applyTextureFile(index, path);
    } else if (io::isImportableModel(path)) {
        commandImport(path);
    } else if (isOpenablePath(path)) {
        requestOpen(path);
    } else {
        status("Cannot open " + name + ": drop a 3D model (.fbx, .obj, .gltf, .glb, .dae, .ply, .stl, .3ds) or .orva file");
    }
}

void Editor::relinkTextureFile(int materialIndex, const std::string& path) {
    const Scene& scene = document_.state.scene;
    // An index outside the material list is ignored without a message.
    if (materialIndex < 0 || size_t(materialIndex) >= scene.materials.size())
        return;
    // Either the texture the scene file named and that was gone when it was read, or the file an
    // imported model named and that was never found.
    const int32_t linked = scene.materials[size_t(materialIndex)].baseColorTexture;
    // The texture slot exists but holds no data: the file the scene named was gone when it was
    // read.
    const bool lostFile =
        linked >= 0 && size_t(linked) < scene.textures.size() && !scene.textures[size_t(linked)].data;
    const std::string missing =
        lostFile ? scene.textures[size_t(linked)].name : scene.materials[size_t(materialIndex)].missingTexture;
    // A material with nothing missing has nothing to relink, and no message follows.
    if (missing.empty())
        return;
    std::string message;
    std::shared_ptr<const TextureData> texture = io::loadTextureFile(path, &message);
    if (!texture) {
        error("Could not load the texture", message);
        return;
    }
    // The returned count is the number of materials that now use the loaded texture, and it goes
    // into the status message.
    const int count = lostFile ? document_.relinkTexture(linked, std::move(texture), io::fileName(path))
                               : document_.relinkMissingTexture(missing, std::move(texture), io::fileName(path));
    status("Relinked " + missing + " to " + io::fileName(path) + " in " + std::to_string(count) + " material(s)");
}

void Editor::applyTextureFile(int materialIndex, const std::string& path) {
    std::string message;
    std::shared_ptr<const TextureData> texture = io::loadTextureFile(path, &message);
    if (!texture) {
        error("Could not load the texture", message);
        return;
    }
    const std::string name = io::fileName(path);
    // When the document refuses the texture, no status is shown.
    if (!document_.setMaterialTexture(materialIndex, texture, name))
        return;
    // The material is looked up only after setMaterialTexture succeeded, which assures the index
    // is in range.
    const Material& material = document_.state.scene.materials[size_t(materialIndex)];
    status("Texture " + name + " (" + std::to_string(texture->width) + "x" + std::to_string(texture->height) +
           ") applied to material \"" + material.name + "\"");
}

//-----------------------------------------------------------------------------
// [SECTION] Scenes of a project
//-----------------------------------------------------------------------------

void Editor::askSceneName(SceneDialogState::Kind kind, const std::string& scenePath, const std::string& suggestion) {
    orva::askSceneName(windows_.scenes, kind, scenePath, suggestion, project_, statusLine_);
}

void Editor::commandDuplicateScene(const std::string& scenePath) {
    askSceneName(SceneDialogState::Kind::Duplicate, scenePath, io::fileStem(scenePath) + " copy");
}

void Editor::commandRenameScene(const std::string& scenePath) {
    askSceneName(SceneDialogState::Kind::Rename, scenePath, io::fileStem(scenePath));
}

void Editor::commandDeleteScene(const std::string& scenePath) {
    askDeleteScene(windows_.scenes, scenePath, project_, statusLine_);
}

void Editor::deleteScene(const std::string& scenePath) {
    SceneDialogParts parts = sceneDialogParts();
    orva::deleteScene(scenePath, parts);
}

//-----------------------------------------------------------------------------
// [SECTION] Web game
//-----------------------------------------------------------------------------

std::string Editor::webBuildDirectory() const {
    // The web build folder is derived from the document, the project and the program's preference
    // folder.
    return orva::webBuildDirectory(document_, project_, services_.preferenceFolder);
}

void Editor::commandBuildWeb(bool run) { web_.build(document_, project_, webBuildDirectory(), run, statusLine_); }

// The problems go to the Messages window, which opens to show them; the status line counts them.
void Editor::commandCheckLevel() {
    const std::vector<game::LevelProblem> problems = game::checkLevel(document_.state.scene);
    if (problems.empty()) {
        statusLine_.set("Check Level: no problems found");
        return;
    }
    for (const game::LevelProblem& problem : problems)
        statusLine_.log(MessageKind::Warning, game::levelProblemLine(problem));
    // The Messages panel is opened so the logged problems are visible.
    dock_.panels.messages = true;
    statusLine_.warn("Check Level: " + std::to_string(problems.size()) +
                     (problems.size() == 1 ? " problem" : " problems") + " in the Messages window");
}

void Editor::commandExportWebPackage(bool singlePage) {
    if (!dialogIdle())
        return;
    if (!singlePage) {
        showFileDialog(true, DialogTag::ExportWebPackage);
        return;
    }
    // A page too large to be sensible asks first (drawModals shows the question).
    const size_t estimate = game::estimateSingleHtmlBytes(document_.state.scene);
    // Estimates above game::kSingleHtmlLargeBytes ask first; the rest go straight to the save
    // dialog.
    if (estimate > game::kSingleHtmlLargeBytes)
        web_.askLargePage(estimate);
    else
        showFileDialog(true, DialogTag::ExportSingleHtml);
}

} // namespace orva
