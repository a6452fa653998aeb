/*
 * Checks a scene's game roles against its objects in two passes. The first collects every object
 * name and every key name given by a Key role. The second flags doors that need a key nobody
 * gives, and trigger or switch actions whose target object is absent. Each missing name is
 * reported only once.
 */
#include "scene/game_targets.h"

#include <unordered_set>

namespace orva {

bool sceneHasObjectNamed(const Scene& scene, const std::string& name) {
    for (const auto& object : scene.objects)
        if (object->name == name)
            return true;
    return false;
}

// The names and keys sets are filled before any check, so an action may name an object that comes
// later in the scene.
std::vector<std::string> missingGameTargets(const Scene& scene) {
    std::unordered_set<std::string> names, keys;
    for (const auto& object : scene.objects) {
        names.insert(object->name);
        if (object->game.type == GameRoleType::Key)
            keys.insert(object->game.keyName);
    }
    std::vector<std::string> warnings;
    std::unordered_set<std::string> reported, reportedKeys;
    for (const auto& object : scene.objects) {
        const GameRole& role = object->game;
        // Doors with an empty keyName open only by actions, so they are never flagged.
        if (role.type == GameRoleType::Door && !role.keyName.empty() && !keys.count(role.keyName) &&
            reportedKeys.insert(role.keyName).second)
            warnings.push_back("Door \"" + object->name + "\" needs \"" + role.keyName +
                               "\", but no key of that name is in the scene: only an action can open it.");
        if (role.type != GameRoleType::Trigger && role.type != GameRoleType::Switch)
            continue;
        for (const GameAction& action : role.actions) {
            // Actions whose kind takes no target are skipped, even if a stale target string
            // remains.
            if (!gameActionUsesTarget(action.kind) || action.target.empty() || names.count(action.target))
                continue;
            // insert().second is false for an already reported target, which keeps the first
            // naming object's sentence only.
            if (reported.insert(action.target).second)
                warnings.push_back("\"" + object->name + "\" has an action on the missing object \"" + action.target +
                                   "\"; the action does nothing.");
        }
    }
    return warnings;
}

} // namespace orva
