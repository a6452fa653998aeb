#pragma once

#include <functional>
#include <string>

#include <imgui.h>

namespace orva {

class Document;
class StatusLine;
namespace io {
class Project;
}

// What the Explorer panel remembers between frames. Paths are UTF-8.
struct ExplorerState {
    std::string root;         // the project root the listing belongs to; a new root lists from the top
    std::string dir;          // the folder shown
    std::string selection;    // the selected entry; empty for none
    std::string renameBuffer; // the new name of the scene being renamed, without ".orva"
    bool renaming = false;    // the selected scene shows its rename field
    std::string listError;    // why the shown folder could not be listed; empty when it was
};

// What the Explorer's context menu asks of the editor. Paths are UTF-8 and absolute; an empty
// function leaves its item out.
struct ExplorerCommands {
    // The Scene menu's commands, with their name prompt and delete confirmation.
    std::function<void(const std::string& scenePath)> renameScene;
    std::function<void(const std::string& scenePath)> duplicateScene;
    std::function<void(const std::string& scenePath)> deleteScene;
    // Shows the entry in the desktop's file manager; false with the reason when it cannot.
    std::function<bool(const std::string& path, std::string* error)> showInFileManager;
};

// The "Explorer" panel over the open project's folder, one level at a time, with its scenes marked.
// A double-click opens a folder, asks `switchScene` for another scene or `importModel` to import a
// model file (marked "3D model"; an empty function leaves them as plain files' rows); F2 or the context menu
// renames a scene (in `project`, and in `document.path` when it is the open one). The project's
// name heads the panel. Every entry has a context menu: Open, Rename, Duplicate and Delete for
// scenes (through `commands`), Open for folders, Import for models, and Show in File Manager for
// all (without that service, the status line says it is not available). Docked windows take the
// dock layout's flags in `dockFlags`.
void drawExplorer(bool* open, ImGuiWindowFlags dockFlags, ExplorerState& state, io::Project& project,
                  Document& document, StatusLine& status,
                  const std::function<void(const std::string& scenePath)>& switchScene,
                  const std::function<void(const std::string& modelPath)>& importModel = {},
                  const ExplorerCommands& commands = {});

} // namespace orva
