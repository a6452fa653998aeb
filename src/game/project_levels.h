#pragma once

#include "game/web_build.h"
#include "io/project.h"

#include <memory>
#include <string>
#include <vector>

// The levels of a project's game, read for a build: the scenes its level list names, in order.
namespace orva::game {

struct ProjectLevels {
    std::vector<GameLevel> levels;              // in play order; each scene lives in `loaded` or is the caller's
    std::vector<std::unique_ptr<Scene>> loaded; // the scenes read from disk
};

// The levels of `project`: each entry of its level list, read from its scene file, except that
// the entry `openScene` (relative to the project's root, as the list holds it; may be empty) is
// `openSceneData` as the editor holds it, saved or not. With no list the game is `openSceneData`
// alone under the name of `openScene`. An entry whose file is missing or does not load is
// skipped with one warning naming it; warnings of the scenes themselves follow, prefixed by their
// level's name. False with one sentence in `error` when no level is left.
bool loadProjectLevels(const io::Project& project, const std::string& openScene, const Scene& openSceneData,
                       ProjectLevels& out, std::vector<std::string>& warnings, std::string* error = nullptr);

} // namespace orva::game
