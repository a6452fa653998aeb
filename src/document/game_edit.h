#pragma once

#include "scene/game_role.h"

#include <cstdint>

// Undoable edits of the web game's roles and rules, one undo step each. Continuous edits of a
// role's numbers (drags) go through Document::beginInteraction/endInteraction as every other field.
namespace orva {

class Document;

// Gives object `id` the role `role` as the undo step "Set Game Role"; a message and each action's
// text are cut to kMaxMessageChars characters, the actions to kMaxGameActions. False, with no undo step, for a missing object or when the object
// already has exactly that role.
bool setGameRole(Document& document, uint32_t id, GameRole role);

// Replaces the scene's rules as the undo step "Game Settings". False, with no undo step, when they
// are unchanged.
bool setGameRules(Document& document, const GameRules& rules);

} // namespace orva
