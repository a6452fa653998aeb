#pragma once

#include "scene/scene.h"

#include <cstddef>

// Ready-made levels that File > New Project from Template starts a project with, so that a new
// user sees every game role working at once.
namespace orva {

struct ProjectTemplate {
    const char* name;        // shown in the template list, and the game's title
    const char* description; // one or two sentences under the list
    Scene (*makeScene)();    // a new scene each call
    glm::vec3 viewTarget;    // where the editor's view camera looks at first, world space
    float viewDistance;      // metres from that point
};

// The templates in the order the editor lists them; `count` receives how many there are.
const ProjectTemplate* projectTemplates(size_t* count);

// "Collect the Stars": a start area with a message, stepping stones over a lava pit, an island
// with a checkpoint and a jump pad up to a ledge, a sliding platform across a second gap and a
// goal flag on the last platform, with five stars to collect on the way. Every game role is used.
// The player starts at the spawn point at (0, 0, 3) and the level runs towards -Z.
Scene makeCollectTheStarsScene();

} // namespace orva
