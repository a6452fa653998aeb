// The level check. Every rule is one function over the facts gathered once from the scene (the
// world bounds of what is exported, the roles, the spawn point, the rules); a new rule is one more
// function and one more row of kRules.
//
// Index of this file:
// [SECTION] Facts
// [SECTION] Rules
// [SECTION] Check

#include "game/level_check.h"

#include "game/size_report.h"
#include "scene/game_targets.h"


#include <algorithm>
#include <limits>

namespace orva::game {

namespace {

// The player's build (the web player's constants): the capsule's height and how high a step it
// climbs without jumping, in metres.
constexpr float kPlayerHeight = 1.7f;
constexpr float kStepHeight = 0.35f;

//-----------------------------------------------------------------------------
// [SECTION] Facts
//-----------------------------------------------------------------------------

struct Box {
    glm::vec3 lo{std::numeric_limits<float>::max()};
    glm::vec3 hi{std::numeric_limits<float>::lowest()};
    bool empty() const { return lo.x > hi.x; }
    void add(const glm::vec3& p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
};

struct ObjectFacts {
    const SceneObject* object = nullptr;
    Box box; // world space: its own mesh and its visible descendants' meshes
};

struct LevelFacts {
    const Scene& scene;
    std::vector<ObjectFacts> roles;    // visible objects with a role
    std::vector<Box> surfaces;         // visible meshes the player can stand on (not triggers)
    const SceneObject* spawn = nullptr; // the first visible spawn point, as the build picks it
    glm::vec3 spawnPosition{0.0f};
    bool lifts = false; // a jump pad or a mover can take the player higher than a jump
};

bool isTrigger(GameRoleType type) {
    return type == GameRoleType::Pickup || type == GameRoleType::Checkpoint || type == GameRoleType::Message;
}

Box meshBox(const Scene& scene, const SceneObject& object) {
    Box box;
    if (object.type != ObjectType::Mesh || !object.mesh || object.mesh->faces.empty())
        return box;
    const glm::mat4 world = scene.worldMatrix(object.id);
    for (const Vertex& v : object.mesh->vertices)
        box.add(glm::vec3(world * glm::vec4(v.position, 1.0f)));
    return box;
}

void addSubtree(const Scene& scene, const SceneObject& object, Box& box) {
    const Box own = meshBox(scene, object);
    if (!own.empty()) {
        box.add(own.lo);
        box.add(own.hi);
    }
    for (const uint32_t child : scene.childrenOf(object.id)) {
        const SceneObject* c = scene.find(child);
        if (c && c->visible)
            addSubtree(scene, *c, box);
    }
}

// The role that covers `object`: its own, or the nearest ancestor's (a role on a parent makes
// its children part of one unit).
GameRoleType coveringRole(const Scene& scene, const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = scene.find(o->parent))
        if (o->game.type != GameRoleType::None)
            return o->game.type;
    return GameRoleType::None;
}

LevelFacts gatherFacts(const Scene& scene) {
    LevelFacts facts{scene, {}, {}, nullptr, glm::vec3(0.0f), false};
    for (const auto& object : scene.objects) {
        if (!object->visible)
            continue;
        if (object->type == ObjectType::SpawnPoint && !facts.spawn) {
            facts.spawn = object.get();
            facts.spawnPosition = glm::vec3(scene.worldMatrix(object->id)[3]);
        }
        const GameRoleType covering = coveringRole(scene, *object);
        if (covering == GameRoleType::JumpPad || covering == GameRoleType::Mover)
            facts.lifts = true;
        if (!isTrigger(covering)) {
            const Box box = meshBox(scene, *object);
            if (!box.empty())
                facts.surfaces.push_back(box);
        }
        if (object->game.type != GameRoleType::None) {
            ObjectFacts role{object.get(), {}};
            addSubtree(scene, *object, role.box);
            facts.roles.push_back(role);
        }
    }
    return facts;
}

//-----------------------------------------------------------------------------
// [SECTION] Rules
//-----------------------------------------------------------------------------

using Problems = std::vector<LevelProblem>;

// Only a goal ends a level. A scene without any role is a place to walk around, not a game, and
// is left alone.
void noGoal(const LevelFacts& facts, Problems& out) {
    if (facts.roles.empty())
        return;
    for (const ObjectFacts& role : facts.roles)
        if (role.object->game.type == GameRoleType::Goal)
            return;
    const bool pickups = std::any_of(facts.roles.begin(), facts.roles.end(), [](const ObjectFacts& role) {
        return role.object->game.type == GameRoleType::Pickup;
    });
    out.push_back({"", pickups || !facts.scene.gameRules.collectAll
                           ? "The level has no goal, so it cannot be won."
                           : "The level has no goal and no pickups to collect, so it cannot be won."});
}

void roleWithoutMesh(const LevelFacts& facts, Problems& out) {
    for (const ObjectFacts& role : facts.roles) {
        const GameRoleType type = role.object->game.type;
        if ((type == GameRoleType::Goal || type == GameRoleType::Pickup) && role.box.empty())
            out.push_back({role.object->name, std::string("This ") + (type == GameRoleType::Goal ? "goal" : "pickup") +
                                                  " has no mesh, so the player cannot touch it."});
    }
}

// Highest point the player's capsule reaches above what it stands on: a jump's height
// (v^2 / 2g) plus its own height.
float reach(const GameRules& rules) {
    const float jump = rules.gravity > 0.0f ? rules.jumpSpeed * rules.jumpSpeed / (2.0f * rules.gravity) : 1e9f;
    return jump + kPlayerHeight;
}

// A goal or pickup whose bottom is more than a jump above the top of every surface below it (or
// with no surface below at all). Levels with jump pads or movers are left alone: those lift the
// player further than the check can tell.
void outOfReach(const LevelFacts& facts, Problems& out) {
    if (facts.lifts)
        return;
    const float limit = reach(facts.scene.gameRules);
    for (const ObjectFacts& role : facts.roles) {
        const GameRoleType type = role.object->game.type;
        if ((type != GameRoleType::Goal && type != GameRoleType::Pickup) || role.box.empty())
            continue;
        float below = std::numeric_limits<float>::lowest(); // the highest surface top under the role's bottom
        for (const Box& surface : facts.surfaces)
            if (surface.hi.y <= role.box.lo.y + 1e-4f && !(surface.lo == role.box.lo && surface.hi == role.box.hi))
                below = std::max(below, surface.hi.y);
        if (below == std::numeric_limits<float>::lowest() || role.box.lo.y - below > limit)
            out.push_back({role.object->name, "This " + std::string(type == GameRoleType::Goal ? "goal" : "pickup") +
                                                  " is higher above every surface than the player can jump."});
    }
}

void spawnOverNothing(const LevelFacts& facts, Problems& out) {
    if (!facts.spawn)
        return;
    const glm::vec3 p = facts.spawnPosition;
    for (const Box& surface : facts.surfaces)
        if (p.x >= surface.lo.x && p.x <= surface.hi.x && p.z >= surface.lo.z && p.z <= surface.hi.z &&
            surface.hi.y <= p.y + kStepHeight)
            return;
    out.push_back({facts.spawn->name, "This spawn point is not above any surface: the player would fall."});
}

// A texture without its image (its file is gone), named once by the sentence every build's report
// gives; or one an imported model named but that was never found, named once for the first
// visible object whose material wants it.
void missingTexture(const LevelFacts& facts, Problems& out) {
    const Scene& scene = facts.scene;
    std::vector<bool> reported(scene.textures.size(), false);
    std::vector<bool> materialReported(scene.materials.size(), false);
    for (const auto& object : scene.objects) {
        if (!object->visible || object->type != ObjectType::Mesh || object->material < 0 ||
            size_t(object->material) >= scene.materials.size())
            continue;
        const Material& material = scene.materials[size_t(object->material)];
        if (!material.missingTexture.empty() && !materialReported[size_t(object->material)]) {
            materialReported[size_t(object->material)] = true;
            out.push_back({object->name, "Its texture " + material.missingTexture + " was not found."});
        }
        const int32_t t = material.baseColorTexture;
        if (t < 0 || size_t(t) >= scene.textures.size() || reported[size_t(t)] || scene.textures[size_t(t)].data)
            continue;
        reported[size_t(t)] = true;
        const Texture& texture = scene.textures[size_t(t)];
        out.push_back({"", missingTextureText(texture)});
    }
}

// Actions on objects that are gone and doors whose key no object gives: the sentences name the
// objects themselves.
void missingTargets(const LevelFacts& facts, Problems& out) {
    for (std::string& sentence : missingGameTargets(facts.scene))
        out.push_back({"", std::move(sentence)});
}

using Rule = void (*)(const LevelFacts&, Problems&);
constexpr Rule kRules[] = {noGoal, roleWithoutMesh, outOfReach, spawnOverNothing, missingTexture, missingTargets};

} // namespace

//-----------------------------------------------------------------------------
// [SECTION] Check
//-----------------------------------------------------------------------------

std::vector<LevelProblem> checkLevel(const Scene& scene) {
    const LevelFacts facts = gatherFacts(scene);
    Problems problems;
    for (const Rule rule : kRules)
        rule(facts, problems);
    return problems;
}

std::string levelProblemLine(const LevelProblem& problem, const std::string& level) {
    std::string line = level.empty() ? std::string() : level + ": ";
    if (!problem.object.empty())
        line += "\"" + problem.object + "\": ";
    return line + problem.text;
}

std::vector<std::string> checkGameLevels(const std::vector<GameLevel>& levels) {
    std::vector<std::string> lines;
    for (const GameLevel& level : levels)
        for (const LevelProblem& problem : checkLevel(*level.scene))
            lines.push_back(levelProblemLine(problem, levels.size() > 1 ? level.name : std::string()));
    return lines;
}

} // namespace orva::game
