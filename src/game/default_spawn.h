#pragma once

#include "scene/scene.h"

#include <glm/vec3.hpp>

// Where a level without a Spawn Point starts the player: standing on the level, not beside it.
namespace orva::game {

// The feet of a player dropped onto the level (world space, metres): on the highest surface
// under the centre of the visible meshes' bounds; when that spot holds no surface to stand on
// (a hole, a hazard), at the middle of the largest surface there is. Surfaces are faces at most
// 60 degrees from level. Pickups, checkpoints, messages and movers are no ground (the player
// passes through the first three, and movers leave); hazards are in the way but never ground.
// False when no visible face can be stood on; `feet` is then left alone.
bool findStandingPoint(const Scene& scene, glm::vec3* feet);

} // namespace orva::game
