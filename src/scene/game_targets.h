#pragma once

#include "scene/scene.h"

#include <string>
#include <vector>

// What a scene's game roles name that is not there: actions whose target object was deleted or
// renamed, and doors whose key no object gives. The web build reports these; the game still builds
// (a missing target's action does nothing, such a door opens only by an action).
namespace orva {

// True when an object of the scene is called `name`.
bool sceneHasObjectNamed(const Scene& scene, const std::string& name);

// One sentence per missing name, in the scene's order: a target named by several actions is
// reported once, with the first object that names it; a key name needed by several doors, once.
std::vector<std::string> missingGameTargets(const Scene& scene);

} // namespace orva
