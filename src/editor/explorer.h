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
};

// The "Explorer" panel over the open project's folder, one level at a time, with its scenes marked.
// A double-click opens a folder, asks `switchScene` for another scene or `importModel` to import a
// model file (marked "3D model"; an empty function leaves them as plain files' rows); F2 or the context menu
// renames a scene (in `project`, and in `document.path` when it is the open one). Docked windows
// take the dock layout's flags in `dockFlags`.
void drawExplorer(bool* open, ImGuiWindowFlags dockFlags, ExplorerState& state, io::Project& project,
                  Document& document, StatusLine& status,
                  const std::function<void(const std::string& scenePath)>& switchScene,
                  const std::function<void(const std::string& modelPath)>& importModel = {});

} // namespace orva
