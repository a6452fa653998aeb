#pragma once

#include "scene/game_role.h"

// The "Game Settings" modal (Game > Game Settings...): the scene's rules for the web game. The
// modal edits a draft; "OK" applies it as one undo step, "Cancel" and Escape drop it.
namespace orva {

class Document;

struct GameSettingsState {
    bool openRequested = false; // the modal opens next frame with the scene's rules as the draft
    GameRules draft;
};

// Call once per frame among the modals.
void drawGameSettingsModal(Document& document, GameSettingsState& state);

} // namespace orva
