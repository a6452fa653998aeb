// The editor's file, project and dialog commands: what the menus, the shortcuts, the panels and the
// Application (dropped files, quit requests) ask for. Outcomes go to the status line; failures of
// file commands to the error modal. The editing commands are in document_commands.cpp.
//
// Index of this file:
// [SECTION] Pending action
// [SECTION] Files, projects and dialogs
// [SECTION] Web game

#include "editor/editor.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "editor/viewport.h"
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
    flow_.pendingAction = action;
    if (document_.dirty)
        flow_.openUnsavedPrompt = true;
    else
        continuePendingAction();
}

void Editor::continuePendingAction() {
    const PendingAction action = flow_.pendingAction;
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
        flow_.openProjectPrompt = true;
        break;
    case PendingAction::NewScene:
        addSceneToProject();
        break;
    case PendingAction::OpenFile:
        openSceneFile(flow_.pendingPath);
        break;
    case PendingAction::SwitchScene:
        openScene(flow_.pendingPath);
        break;
    }
}

void Editor::requestQuit() { askFor(PendingAction::Quit); }

//-----------------------------------------------------------------------------
// [SECTION] Files, projects and dialogs
//-----------------------------------------------------------------------------

namespace {

using Filters = std::vector<FileDialogs::Filter>;

struct DialogKind {
    Filters filters;
    const char* extension; // added to the default file name of save dialogs; empty for none
};

DialogKind dialogKind(Editor::DialogTag tag) {
    using Tag = Editor::DialogTag;
    const FileDialogs::Filter scene{"ORVA Project (*.orva)", "orva"};
    const FileDialogs::Filter obj{"Wavefront OBJ (*.obj)", "obj"};
    const FileDialogs::Filter glb{"glTF Binary (*.glb)", "glb"};
    const FileDialogs::Filter models{"All 3D models (*.fbx, *.obj)", "fbx;obj"};
    switch (tag) {
    case Tag::OpenScene:
    case Tag::SaveSceneAs:
        return {{scene}, ".orva"};
    case Tag::ExportObjScene:
    case Tag::ExportObjSelected:
        return {{obj}, ".obj"};
    case Tag::ExportGlbScene:
    case Tag::ExportGlbSelected:
        return {{glb}, ".glb"};
    case Tag::ImportFbx:
        return {{{"FBX (*.fbx)", "fbx"}, models}, ""};
    case Tag::ImportObj:
        return {{obj, models}, ""};
    case Tag::MaterialTexture:
        return {{{"Images (*.png, *.jpg, *.tga, *.bmp, ...)", "png;jpg;jpeg;tga;bmp;psd;gif;hdr"}}, ""};
    case Tag::None:
        break;
    }
    return {{}, ""};
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return io::pathToUtf8(io::pathFromUtf8(folder) / io::pathFromUtf8(name));
}

// The path made absolute with its links and dots resolved as far as it exists; unchanged when
// that fails.
std::string weaklyCanonical(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(io::pathFromUtf8(path), ec);
    if (ec || canonical.empty())
        return path;
    return io::pathToUtf8(canonical);
}

std::string firstWarning(const std::vector<std::string>& warnings) {
    return warnings.empty() ? std::string() : " (" + warnings.front() + ")";
}

} // namespace

void Editor::commandNewProject() { askFor(PendingAction::NewProject); }

void Editor::commandOpenProject() {
    if (dialogIdle())
        askFor(PendingAction::OpenProject);
}

void Editor::createProject(const std::string& folder) {
    std::string message;
    if (!project_.create(folder, &message)) {
        error("Could not create project", message);
        return;
    }
    const std::string scenePath = joinPath(project_.root, project_.activeScene);
    document_.newScene();
    if (!document_.save(scenePath, &message)) {
        error("Could not create initial scene", message);
        return;
    }
    status("Created project " + project_.root);
}

void Editor::openProjectFolder(const std::string& folder) {
    std::string message;
    io::Project opened;
    if (!opened.open(folder, &message)) {
        error("Could not open project", message);
        return;
    }
    project_ = opened;
    if (openScene(joinPath(project_.root, project_.activeScene)))
        status("Opened project " + project_.root);
    else
        project_ = io::Project();
}

void Editor::commandNewScene() {
    if (!project_.isOpen()) {
        error("No project is open", "Create or open a ORVA project before adding a scene.");
        return;
    }
    askFor(PendingAction::NewScene);
}

void Editor::addSceneToProject() {
    if (!project_.isOpen())
        return;
    std::string message;
    std::string scenePath;
    const std::string name = "Scene " + std::to_string(project_.scenes.size() + 1);
    if (!project_.addScene(name, scenePath, &message)) {
        error("Could not create scene", message);
        return;
    }
    document_.newScene();
    if (!document_.save(scenePath, &message)) {
        error("Could not save scene", message);
        return;
    }
    status("Created scene " + io::fileName(scenePath));
}

bool Editor::commandSave() {
    std::string path = document_.path;
    if (path.empty()) {
        if (!project_.isOpen()) {
            commandSaveAs(PendingAction::None);
            return false;
        }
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
        error("Save Scene As unavailable", "Use Scene > New Scene to add another scene to this project.");
        return;
    }
    if (!dialogIdle())
        return;
    flow_.pendingAction = then;
    showFileDialog(true, DialogTag::SaveSceneAs);
}

void Editor::commandExport(DialogTag tag) {
    if (dialogIdle())
        showFileDialog(true, tag);
}

// Model import arrives with the importer; until then it says so on the status line.
void Editor::commandImport(const std::string& path) {
    io::ImportResult result;
    std::string message;
    if (!document_.importModel(path, &result, &message)) {
        error("Import failed", message);
        return;
    }
    if (viewport_)
        viewport_->frameSelected();
    std::string text = "Imported " + io::fileName(path) + ": " + std::to_string(result.meshObjectCount) +
                       " mesh object(s), " + std::to_string(result.vertexCount) + " vertices, " +
                       std::to_string(result.faceCount) + " faces";
    if (result.warnings.size() == 1)
        text += "  (" + result.warnings.front() + ")";
    else if (result.warnings.size() > 1)
        text += "  (" + result.warnings.front() + " +" + std::to_string(result.warnings.size() - 1) + " more)";
    status(text);
}

bool Editor::dialogIdle() const { return !services_.fileDialogs || !services_.fileDialogs->pending(); }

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
        location = joinPath(location, stem + kind.extension);
    }
    flow_.typedPath = location;
    flow_.lastDialogSave = save;
    if (!services_.fileDialogs) {
        // No dialog at all: the typed-path prompt stands in at once, as it does for a failed one.
        flow_.failedDialogTag = tag;
        flow_.dialogError = "no file dialog on this system";
        flow_.openPathPrompt = true;
        return;
    }
    services_.fileDialogs->show(save ? FileDialogs::Kind::Save : FileDialogs::Kind::Open, int(tag), kind.filters,
                                location);
}

void Editor::processDialogResults() {
    if (!services_.fileDialogs)
        return;
    FileDialogs::Result result;
    while (services_.fileDialogs->poll(result)) {
        const DialogTag tag = DialogTag(result.tag);
        if (result.failed) {
            flow_.failedDialogTag = tag;
            flow_.dialogError = result.error.empty() ? std::string("unknown error") : result.error;
            flow_.openPathPrompt = true;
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
    case DialogTag::SaveSceneAs: {
        const std::string path = io::ensureExtension(chosen, ".orva");
        if (document_.save(path, &message)) {
            status("Saved " + path);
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
        if (io::exportGlb(document_.state.scene, path, options, &message))
            status("Exported " + path);
        else
            error("GLB export failed", message);
        break;
    }
    case DialogTag::ImportFbx:
    case DialogTag::ImportObj:
        commandImport(chosen);
        break;
    case DialogTag::MaterialTexture:
        applyTextureFile(flow_.pendingTextureIndex, chosen);
        break;
    case DialogTag::None:
        break;
    }
}

bool Editor::openScene(const std::string& path) {
    const std::string canonical = weaklyCanonical(path);
    std::string message;
    std::vector<std::string> warnings;
    if (!document_.open(canonical, &message, &warnings)) {
        error("Could not open scene", message);
        return false;
    }
    if (project_.isOpen() && !project_.setActiveScene(canonical, &message)) {
        error("Could not activate scene", message);
        return false;
    }
    status("Opened scene " + path + firstWarning(warnings));
    return true;
}

bool Editor::openSceneFile(const std::string& path) {
    std::string message;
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
        if (openScene(path))
            return true;
        if (document_.path == previousPath)
            project_ = previous;
        return false;
    }
    std::vector<std::string> warnings;
    if (!document_.open(path, &message, &warnings)) {
        error("Could not open project", message);
        return false;
    }
    project_ = io::Project();
    status("Opened scene " + path + firstWarning(warnings));
    return true;
}

void Editor::handleDroppedFile(const std::string& path) {
    const std::string name = io::fileName(path);
    const std::string ext = io::lowerExtension(path);
    if (io::isImageFile(path)) {
        const int index = document_.activeMaterialIndex(true);
        if (index < 0)
            status("Select a mesh object, then drop the image to use it as its texture");
        else
            applyTextureFile(index, path);
    } else if (io::isImportableModel(path)) {
        commandImport(path);
    } else if (ext == ".orva" || (io::isBackupFile(path) && io::lowerExtension(io::fileStem(path)) == ".orva")) {
        flow_.pendingPath = path;
        askFor(PendingAction::OpenFile);
    } else {
        status("Cannot open " + name + ": drop a .fbx, .obj or .orva file");
    }
}

void Editor::applyTextureFile(int materialIndex, const std::string& path) {
    std::string message;
    std::shared_ptr<const TextureData> texture = io::loadTextureFile(path, &message);
    if (!texture) {
        error("Could not load the texture", message);
        return;
    }
    const std::string name = io::fileName(path);
    if (!document_.setMaterialTexture(materialIndex, texture, name))
        return;
    const Material& material = document_.state.scene.materials[size_t(materialIndex)];
    status("Texture " + name + " (" + std::to_string(texture->width) + "x" + std::to_string(texture->height) +
           ") applied to material \"" + material.name + "\"");
}

//-----------------------------------------------------------------------------
// [SECTION] Web game
//-----------------------------------------------------------------------------

std::string Editor::webBuildDirectory() const {
    return orva::webBuildDirectory(document_, project_, services_.preferenceFolder);
}

void Editor::commandBuildWeb(bool run) { web_.build(document_, webBuildDirectory(), run, statusLine_); }

} // namespace orva
