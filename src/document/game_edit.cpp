/*
 * Applies a new game role to one scene object, or new game rules to the scene, each as a single
 * undo step taken only when the value really differs. A role is cut to the message and action
 * limits before that comparison, so a role that differs only past the limits counts as unchanged.
 */
#include "document/game_edit.h"

#include "document/document.h"

#include <utility>

namespace orva {

bool setGameRole(Document& document, uint32_t id, GameRole role) {
    truncateUtf8(role.text, kMaxMessageChars);
    if (role.actions.size() > kMaxGameActions)
        role.actions.resize(kMaxGameActions);
    for (GameAction& action : role.actions)
        truncateUtf8(action.text, kMaxMessageChars);
    SceneObject* object = document.state.scene.find(id);
    if (!object || object->game == role)
        return false;
    document.checkpoint("Set Game Role");
    // The checkpoint copied the scene; the object itself stays where it was.
    object->game = std::move(role);
    return true;
}

bool setGameRules(Document& document, const GameRules& rules) {
    if (document.state.scene.gameRules == rules)
        return false;
    document.checkpoint("Game Settings");
    document.state.scene.gameRules = rules;
    return true;
}

} // namespace orva
