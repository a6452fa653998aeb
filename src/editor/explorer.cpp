// The "Explorer" panel: the open project's folder, one level at a time, with its scenes marked.
// A double-click opens a folder or switches to a scene; F2 renames a scene in place; the context
// menu offers what can be done with an entry.
//
// Index of this file:
// [SECTION] Listing
// [SECTION] Header row
// [SECTION] Entries
// [SECTION] Panel

#include "editor/explorer.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <imgui.h>
#include <misc/cpp/imgui_stdlib.h>

#include "document/document.h"
#include "editor/dock_layout.h"
#include "editor/icons.h"
#include "editor/scene_dialogs.h"
#include "editor/status_line.h"
#include "editor/ui_scale.h"
#include "game/web_build.h"
#include "io/file_utils.h"
#include "io/image.h"
#include "io/model_import.h"
#include "io/project.h"
#include "io/scene_backups.h"

namespace orva {

namespace fs = std::filesystem;

namespace {

//-----------------------------------------------------------------------------
// [SECTION] Listing
//-----------------------------------------------------------------------------

enum class EntryKind { Folder, Scene, Model, Image, File };

struct Entry {
    fs::path path;
    bool folder = false;
};

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return c < 128 ? char(std::tolower(c)) : char(c); });
    return text;
}

// Folders first; then file names compared in lower case byte by byte (a prefix sorts first).
bool explorerLess(const Entry& a, const Entry& b) {
    if (a.folder != b.folder)
        return a.folder;
    return lower(io::pathToUtf8(a.path.filename())) < lower(io::pathToUtf8(b.path.filename()));
}

// The folder's entries; `error` gets the reason when it cannot be listed (what was read until then
// is still shown).
std::vector<Entry> listFolder(const fs::path& folder, std::string& error) {
    std::vector<Entry> entries;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    error.clear();
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        const bool folder = it->is_directory(typeError);
        const std::string name = io::pathToUtf8(it->path().filename());
        if (!folder && io::isBackupFile(name))
            continue; // previous versions kept by save; File > Open still reaches them
        // What a save or a web build works on before its final name: half-written files a crash
        // may leave, which the next save or build of the same file replaces.
        if (folder ? game::isWebBuildWorkFolder(name) : io::isAtomicWriteTemporary(name) || io::isPendingBackup(name))
            continue;
        entries.push_back({it->path(), folder});
    }
    if (ec)
        error = io::fileError("read the folder", io::pathToUtf8(folder), ec);
    std::sort(entries.begin(), entries.end(), explorerLess);
    return entries;
}

std::string canonicalOrSelf(const std::string& path) {
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(io::pathFromUtf8(path), ec);
    return ec ? path : io::pathToUtf8(canonical);
}

// Shows `folder` with nothing selected and no rename open.
void listDir(ExplorerState& state, const fs::path& folder) {
    state.dir = io::pathToUtf8(folder);
    state.selection.clear();
    state.renaming = false;
}

// A scene is a listed ".orva" file of the project.
bool isScene(const io::Project& project, const fs::path& root, const fs::path& path) {
    if (lower(io::pathToUtf8(path.extension())) != ".orva")
        return false;
    const std::string relative = io::pathToUtf8(path.lexically_relative(root).generic_string());
    return std::find(project.scenes.begin(), project.scenes.end(), relative) != project.scenes.end();
}

// What one frame of the panel works with.
struct ExplorerFrame {
    ExplorerState& state;
    io::Project& project;
    Document& document;
    StatusLine& status;
    const std::function<void(const std::string&)>& switchScene;
    const std::function<void(const std::string&)>& importModel;
    const ExplorerCommands& commands;
    fs::path root;
    std::string openScene; // canonical path of the document's file; empty when untitled
    ImGuiStorage* storage; // the panel window's, where the rename focus request waits
    ImGuiID focusRenameId; // the rename field takes the keyboard once, in the frame after it opens
    fs::path listAfter;    // a folder to list once the table is done

    void openRename(const fs::path& path) {
        state.selection = io::pathToUtf8(path);
        state.renameBuffer = io::pathToUtf8(path.stem());
        state.renaming = true;
        storage->SetBool(focusRenameId, true);
    }
};

//-----------------------------------------------------------------------------
// [SECTION] Header row
//-----------------------------------------------------------------------------

// "Project Root", "Up" below the root, and the shown folder relative to the root. Returns the
// folder to list this frame.
fs::path drawHeaderRow(ExplorerState& state, const fs::path& root, fs::path shown) {
    const bool atRoot = shown.lexically_normal() == root.lexically_normal();
    if (ImGui::Button("Project Root"))
        listDir(state, root);
    if (!atRoot) {
        ImGui::SameLine();
        if (ImGui::Button("Up")) {
            listDir(state, shown.parent_path());
            shown = shown.parent_path();
        }
    }
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    const std::string relativeShown = io::pathToUtf8(shown.lexically_relative(root));
    ImGui::TextDisabled("%s",
                        atRoot || relativeShown.empty() || relativeShown == "." ? "Project" : relativeShown.c_str());
    return shown;
}

//-----------------------------------------------------------------------------
// [SECTION] Entries
//-----------------------------------------------------------------------------

// The rename field of the selected scene: Enter renames it in the project (and the open
// document's path with it), Escape gives up.
void drawRenameField(ExplorerFrame& f, const std::string& path) {
    ExplorerState& state = f.state;
    ImGui::SetNextItemWidth(-1.0f);
    if (f.storage->GetBool(f.focusRenameId)) {
        f.storage->SetBool(f.focusRenameId, false);
        ImGui::SetKeyboardFocusHere();
    }
    const bool enter = ImGui::InputText("##scene-name", &state.renameBuffer, ImGuiInputTextFlags_EnterReturnsTrue);
    if (enter) {
        std::string newPath, renameError = sceneNameProblem(state.renameBuffer);
        if (renameError.empty() && f.project.renameScene(path, state.renameBuffer, newPath, &renameError)) {
            if (!f.openScene.empty() && f.openScene == canonicalOrSelf(path))
                f.document.path = newPath;
            state.selection = newPath;
            state.renaming = false;
            f.status.set("Renamed scene to " + io::fileName(newPath));
        } else {
            state.renaming = false;
            f.status.error("Could not rename scene", renameError);
        }
    } else if (ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGuiKey_Escape, false)) {
        state.renaming = false;
    }
}

// What can be done with one entry: a scene's Open, Rename, Duplicate and Delete (the Scene menu's
// commands), a folder's Open, a model's Import, and Show in File Manager for every entry.
void drawEntryContextMenu(ExplorerFrame& f, const Entry& entry, EntryKind kind, const std::string& path) {
    if (!ImGui::BeginPopupContextItem(kind == EntryKind::Scene ? "scene-context" : "entry-context"))
        return;
    f.state.selection = path;
    const ExplorerCommands& c = f.commands;
    if (kind == EntryKind::Scene) {
        const bool isOpenScene = canonicalOrSelf(path) == f.openScene;
        if (ImGui::MenuItem("Open", nullptr, false, !isOpenScene && f.switchScene))
            f.switchScene(path);
        if (ImGui::MenuItem("Rename", "F2")) {
            if (c.renameScene)
                c.renameScene(path);
            else
                f.openRename(entry.path);
        }
        if (c.duplicateScene && ImGui::MenuItem("Duplicate"))
            c.duplicateScene(path);
        // A project keeps at least one scene.
        if (c.deleteScene && ImGui::MenuItem("Delete", nullptr, false, f.project.scenes.size() > 1))
            c.deleteScene(path);
    } else if (kind == EntryKind::Folder) {
        if (ImGui::MenuItem("Open"))
            f.listAfter = entry.path;
    } else if (kind == EntryKind::Model && f.importModel) {
        if (ImGui::MenuItem("Import"))
            f.importModel(path);
    }
    if (kind != EntryKind::File && kind != EntryKind::Image)
        ImGui::Separator();
    if (ImGui::MenuItem("Show in File Manager")) {
        std::string reason = "Show in File Manager is not available on this system.";
        if (c.showInFileManager && c.showInFileManager(path, &reason))
            f.status.set("Shown " + io::fileName(path) + " in the file manager");
        else
            f.status.warn(reason);
    }
    ImGui::EndPopup();
}

// The name cell of an entry: a selectable row; a double-click opens a folder or switches to
// another scene; the context menu offers the rest.
void drawEntryName(ExplorerFrame& f, const Entry& entry, EntryKind kind, const std::string& path, bool selected) {
    // The kind's icon, a space, the file name: ORVA_ICON_FOLDER " Assets".
    const char* prefix = kind == EntryKind::Folder  ? ORVA_ICON_FOLDER " "
                         : kind == EntryKind::Scene ? ORVA_ICON_SCENE " "
                         : kind == EntryKind::Model ? ORVA_ICON_MODEL " "
                         : kind == EntryKind::Image ? ORVA_ICON_IMAGE " "
                                                    : ORVA_ICON_FILE " ";
    const std::string label = prefix + io::pathToUtf8(entry.path.filename());
    if (ImGui::Selectable(label.c_str(), selected,
                          ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowDoubleClick)) {
        f.state.selection = path;
        if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
            if (kind == EntryKind::Folder)
                f.listAfter = entry.path;
            else if (kind == EntryKind::Scene && canonicalOrSelf(path) != f.openScene && f.switchScene)
                f.switchScene(path);
            else if (kind == EntryKind::Model && f.importModel)
                f.importModel(path);
        }
    }
    drawEntryContextMenu(f, entry, kind, path);
}

// One table row: the name (or the rename field) and the kind.
void drawEntryRow(ExplorerFrame& f, const Entry& entry) {
    const std::string path = io::pathToUtf8(entry.path);
    const EntryKind kind = entry.folder                             ? EntryKind::Folder
                           : isScene(f.project, f.root, entry.path) ? EntryKind::Scene
                           : io::isImportableModel(path)            ? EntryKind::Model
                           : io::isImageFile(path)                  ? EntryKind::Image
                                                                    : EntryKind::File;
    const bool selected = path == f.state.selection;
    ImGui::PushID(path.c_str());
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    if (kind == EntryKind::Scene && selected && f.state.renaming)
        drawRenameField(f, path);
    else
        drawEntryName(f, entry, kind, path, selected);
    ImGui::TableSetColumnIndex(1);
    if (kind == EntryKind::Folder) {
        ImGui::TextUnformatted("Folder");
    } else if (kind == EntryKind::Scene) {
        ImGui::TextUnformatted("Scene");
    } else if (kind == EntryKind::Model) {
        ImGui::TextUnformatted("3D model");
    } else {
        const std::string ext = io::pathToUtf8(entry.path.extension());
        ImGui::TextUnformatted(ext.empty() ? "File" : ext.c_str());
    }
    ImGui::PopID();
}

void drawEntryTable(ExplorerFrame& f, const fs::path& shown) {
    const ImGuiTableFlags flags = ImGuiTableFlags_Resizable | ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersOuterV |
                                  ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_BordersOuterH |
                                  ImGuiTableFlags_ScrollY;
    const std::vector<Entry> entries = listFolder(shown, f.state.listError);
    if (!f.state.listError.empty())
        ImGui::TextColored(ImVec4(1.0f, 0.5f, 0.45f, 1.0f), "%s", f.state.listError.c_str());
    if (!ImGui::BeginTable("project-explorer-files", 2, flags))
        return;
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("Type", ImGuiTableColumnFlags_WidthFixed, scaled(100.0f));
    ImGui::TableHeadersRow();
    for (const Entry& entry : entries)
        drawEntryRow(f, entry);
    ImGui::EndTable();
    if (!f.listAfter.empty())
        listDir(f.state, f.listAfter);
}

} // namespace

//-----------------------------------------------------------------------------
// [SECTION] Panel
//-----------------------------------------------------------------------------

void drawExplorer(bool* open, ImGuiWindowFlags dockFlags, ExplorerState& state, io::Project& project,
                  Document& document, StatusLine& status,
                  const std::function<void(const std::string& scenePath)>& switchScene,
                  const std::function<void(const std::string& modelPath)>& importModel,
                  const ExplorerCommands& commands) {
    if (!ImGui::Begin(ui::kExplorerWindow, open, dockFlags)) {
        ImGui::End();
        return;
    }
    if (!project.isOpen()) {
        ImGui::TextDisabled("Open or create a project to browse its files.");
        ImGui::End();
        return;
    }
    const fs::path root = io::pathFromUtf8(project.root);
    if (project.root != state.root) {
        state.root = project.root;
        listDir(state, root);
    }
    // The project's name heads the panel, before its buttons; its folder shows on hover.
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(io::pathToUtf8(root.filename()).c_str());
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_DelayShort))
        ImGui::SetTooltip("%s", project.root.c_str());
    ImGui::SameLine();
    std::error_code ec;
    fs::path shown = root;
    if (!state.dir.empty() && fs::is_directory(io::pathFromUtf8(state.dir), ec))
        shown = io::pathFromUtf8(state.dir);
    shown = drawHeaderRow(state, root, shown);

    // Kept in the panel window's storage (the table's rows live in a child window).
    ExplorerFrame f{state,
                    project,
                    document,
                    status,
                    switchScene,
                    importModel,
                    commands,
                    root,
                    document.path.empty() ? std::string() : canonicalOrSelf(document.path),
                    ImGui::GetStateStorage(),
                    ImGui::GetID("focus-rename"),
                    {}};

    if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) && !ImGui::GetIO().WantTextInput &&
        ImGui::IsKeyPressed(ImGuiKey_F2, false) && !state.selection.empty() &&
        isScene(project, root, io::pathFromUtf8(state.selection)))
        f.openRename(io::pathFromUtf8(state.selection));

    drawEntryTable(f, shown);
    ImGui::End();
}

} // namespace orva
