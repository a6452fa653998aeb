/*
 * Builds a build's ordered level list from a project's level list. The editor's in-memory scene
 * stands in for the open entry, and every other entry is read from disk into scenes that the
 * result owns.
 */
#include "game/project_levels.h"

#include "io/file_utils.h"
#include "io/scene_file.h"

#include <filesystem>
#include <system_error>

namespace orva::game {

bool loadProjectLevels(const io::Project& project, const std::string& openScene, const Scene& openSceneData,
                       ProjectLevels& out, std::vector<std::string>& warnings, std::string* error) {
    // Both vectors are cleared so a reused ProjectLevels holds only this call's levels; `warnings`
    // is only appended to.
    out.levels.clear();
    out.loaded.clear();
    if (project.levels.empty()) {
        out.levels.push_back(GameLevel{io::Project::levelName(openScene), &openSceneData});
        return true;
    }
    for (const std::string& entry : project.levels) {
        const std::string name = io::Project::levelName(entry);
        // Plain string equality, so an entry naming the open scene by a differently written path
        // is read from disk instead.
        if (entry == openScene) {
            out.levels.push_back(GameLevel{name, &openSceneData});
            continue;
        }
        const std::filesystem::path path = io::pathFromUtf8(project.root) / io::pathFromUtf8(entry);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            warnings.push_back("Level \"" + name + "\": the scene " + entry + " is missing; the level is skipped.");
            continue;
        }
        io::ProjectData data;
        std::string reason;
        std::vector<std::string> sceneWarnings;
        if (!io::loadOrvaProject(io::pathToUtf8(path), data, &reason, &sceneWarnings)) {
            warnings.push_back("Level \"" + name + "\": " + reason + " The level is skipped.");
            continue;
        }
        for (const std::string& warning : sceneWarnings)
            warnings.push_back("Level \"" + name + "\": " + warning);
        // Kept on the heap so the pointer stored in GameLevel stays valid as `loaded` grows.
        out.loaded.push_back(std::make_unique<Scene>(std::move(data.scene)));
        out.levels.push_back(GameLevel{name, out.loaded.back().get()});
    }
    if (out.levels.empty()) {
        if (error)
            *error = "None of the project's levels could be loaded.";
        return false;
    }
    return true;
}

} // namespace orva::game
