#pragma once

#include "scene/game_role.h"

#include <functional>
#include <string>
#include <vector>

// The "Game Settings" modal (Game > Game Settings...): the scene's rules for the web game and, in
// a project, the game's level list. The modal edits drafts; "OK" applies the rules as one undo
// step and the level list to the project, "Cancel" and Escape drop both.
namespace orva {

class Document;
namespace io {
class Project;
}

struct GameSettingsState {
    bool openRequested = false; // the modal opens next frame with the scene's rules as the draft
    GameRules draft;
    std::vector<std::string> levelsDraft; // project scene entries, in play order
};

// Call once per frame among the modals. `project` gives the scenes a level may be; `setLevels`
// receives the edited list on "OK" when it differs from the project's (it saves the project).
void drawGameSettingsModal(Document& document, const io::Project& project, GameSettingsState& state,
                           const std::function<void(std::vector<std::string>)>& setLevels);

} // namespace orva
