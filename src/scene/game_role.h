#pragma once

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What an object does in the web game, and the rules of the level. The editor stores them with the
// scene; the web build hands them to the player (roles as node extras of scene.glb, rules in
// game.json). Every value has a default, and only values that differ from it are written to files.
namespace orva {

// One role per object; None is plain scenery. Pickups, checkpoints and messages are triggers the
// player walks through; goals, hazards, movers and jump pads are solid and touched on contact.
// A role on a parent applies to the parent with all its children as one unit.
enum class GameRoleType : int {
    None = 0,
    Pickup = 1,
    Goal = 2,
    Hazard = 3,
    Checkpoint = 4,
    Message = 5,
    Mover = 6,
    JumpPad = 7,
};
inline constexpr int kGameRoleTypeCount = 8;

enum class MoverMotion : int { Slide = 0, Spin = 1 };
enum class MoverStart : int {
    Always = 0,  // from the start of the level
    Near = 1,    // once the player comes within `radius`
    Pickups = 2, // once every pickup is collected (a door that opens at the end)
};

// Messages hold at most this many characters (Unicode code points, not bytes).
inline constexpr size_t kMaxMessageChars = 200;

// Every role carries every field; only those of its type mean anything (and only those are saved).
struct GameRole {
    GameRoleType type = GameRoleType::None;
    bool invisible = false; // not drawn in the game; still a trigger or solid volume
    // Pickup
    bool isStatic = false; // no spin and bob
    // Goal
    std::string level; // the name of the level it leads to (a scene's file name without ".orva");
                       // empty: the next level in the game's list
    // Message
    std::string text; // UTF-8, at most kMaxMessageChars characters
    // Mover
    MoverMotion motion = MoverMotion::Slide;
    glm::vec3 offset{0.0f, 2.0f, 0.0f}; // slide: metres, world axes
    float period = 4.0f;                // slide: seconds for a full there-and-back cycle, > 0
    float spinSpeed = 90.0f;            // spin: degrees per second around the vertical axis, any sign
    MoverStart start = MoverStart::Always;
    float radius = 5.0f; // metres, >= 0, for MoverStart::Near
    // Jump pad
    float speed = 10.0f; // launch speed upwards, metres per second, > 0

    bool operator==(const GameRole&) const = default;
};

// The level's rules. Speeds in metres per second, gravity in metres per second squared, heights
// in metres, times in seconds.
struct GameRules {
    std::string title; // the game's title; empty: the web build's own (the scene's name)
    float walkSpeed = 4.5f;
    float runSpeed = 8.0f;
    float jumpSpeed = 5.5f;
    float gravity = 18.0f;
    float eyeHeight = 1.6f;
    int32_t lives = 0;      // >= 0; 0 = unlimited
    float timeLimit = 0.0f; // >= 0; 0 = none
    bool collectAll = true; // "Collect all pickups to finish"
    std::string winText = "Level complete!";

    bool operator==(const GameRules&) const = default;
};

// The lower-case name files use ("pickup", ..., "jumppad"); empty for None and unknown values.
const char* gameRoleKey(GameRoleType type);
// The name the interface shows ("Pickup", ..., "Jump Pad"; "None").
const char* gameRoleName(GameRoleType type);
// False (and `type` unchanged) for anything but one of the seven role keys.
bool gameRoleFromKey(std::string_view key, GameRoleType& type);

// Cuts `text` after `maxChars` code points; a UTF-8 sequence is never split. True when it cut.
bool truncateUtf8(std::string& text, size_t maxChars);

} // namespace orva
