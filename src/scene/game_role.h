#pragma once

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What an object does in the web game, and the rules of the level. The editor stores them with the
// scene; the web build hands them to the player (roles as node extras of scene.glb, rules in
// game.json). Every value has a default, and only values that differ from it are written to files.
namespace orva {

// One role per object; None is plain scenery. Pickups, checkpoints and messages are triggers the
// player walks through; goals, hazards, movers and jump pads are solid and touched on contact.
// Keys are picked up like pickups; doors are solid and open by their key or an action; triggers
// are volumes the player passes through and switches are touched or used, both running a list of
// actions. A role on a parent applies to the parent with all its children as one unit.
enum class GameRoleType : int {
    None = 0,
    Pickup = 1,
    Goal = 2,
    Hazard = 3,
    Checkpoint = 4,
    Message = 5,
    Mover = 6,
    JumpPad = 7,
    Key = 8,
    Door = 9,
    Trigger = 10,
    Switch = 11,
};
inline constexpr int kGameRoleTypeCount = 12;

enum class MoverMotion : int { Slide = 0, Spin = 1 };
enum class MoverStart : int {
    Always = 0,  // from the start of the level
    Near = 1,    // once the player comes within `radius`
    Pickups = 2, // once every pickup is collected (a door that opens at the end)
};

enum class DoorMotion : int { Slide = 0, Swing = 1 };
enum class TriggerFires : int { Enter = 0, Exit = 1, Both = 2 };
enum class SwitchMode : int {
    Toggle = 0, // touched or used (E, the action button) within reach: on, then off, and so on
    Plate = 1,  // on while something stands on it
};

// What an action does. Door, mover, show/hide and teleport actions need a target; "set the
// checkpoint" without one sets it where the player stands.
enum class GameActionKind : int {
    OpenDoor = 0,
    CloseDoor = 1,
    ToggleDoor = 2,
    StartMover = 3,
    StopMover = 4,
    ReverseMover = 5,
    Show = 6, // hidden objects are neither drawn nor solid, and their roles rest
    Hide = 7,
    PlaySound = 8,   // `text`: the sound's name or project path; empty plays the default sound
    ShowMessage = 9, // `text`
    Teleport = 10,   // the player to the target's origin, facing its yaw
    AddLife = 11,    // `amount` lives, a whole number >= 1
    TakeLife = 12,   // `amount` lives, a whole number >= 1
    AddTime = 13,    // `amount` seconds onto the time limit
    SetCheckpoint = 14,
    Win = 15,
    Lose = 16,
    GoToLevel = 17, // `level`, 0-based
};
inline constexpr int kGameActionKindCount = 18;

// One step of a trigger's or switch's list. The target is kept by name (names are unique in a
// scene), so an action whose object was deleted still names it and can say so.
struct GameAction {
    GameActionKind kind = GameActionKind::OpenDoor;
    std::string target; // an object's name; empty: none
    std::string text;   // message text (at most kMaxMessageChars) or sound name
    float amount = 1.0f; // lives or seconds, >= 0
    int32_t level = 0;   // >= 0
    float delay = 0.0f;  // seconds after the trigger or switch fires, >= 0

    GameAction() = default;
    // Lists of actions read best as {kind, target}: the rest keep their defaults.
    GameAction(GameActionKind kind, std::string target = {}, std::string text = {}, float amount = 1.0f,
               int32_t level = 0, float delay = 0.0f)
        : kind(kind), target(std::move(target)), text(std::move(text)), amount(amount), level(level), delay(delay) {}

    bool operator==(const GameAction&) const = default;
};

// A trigger or switch runs at most this many actions; files with more keep the first ones.
inline constexpr size_t kMaxGameActions = 256;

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
    // Key (its name) and door (the key that opens it; empty: only actions open it)
    std::string keyName = "Key";
    // Door: slides along `offset` or swings by `swingAngle` about its vertical axis
    DoorMotion doorMotion = DoorMotion::Slide;
    float swingAngle = 90.0f; // degrees, any sign
    float duration = 1.0f;    // seconds to open or close, > 0
    bool consumeKey = false;  // opening with the key uses it up
    // Trigger
    TriggerFires fires = TriggerFires::Enter;
    bool once = false; // fires the first time only
    // Switch
    SwitchMode switchMode = SwitchMode::Toggle;
    float reach = 2.0f; // metres, >= 0: how near E or the action button works
    // Trigger and switch: run in order when it fires (a switch turned off runs the opposite of
    // each door, mover and show/hide action)
    std::vector<GameAction> actions;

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

// The lower-case name files use ("pickup", ..., "switch"); empty for None and unknown values.
const char* gameRoleKey(GameRoleType type);
// The name the interface shows ("Pickup", ..., "Jump Pad"; "None").
const char* gameRoleName(GameRoleType type);
// False (and `type` unchanged) for anything but one of the role keys.
bool gameRoleFromKey(std::string_view key, GameRoleType& type);

// The name files use ("openDoor", ..., "goToLevel"), and the interface's ("Open door", ...).
const char* gameActionKey(GameActionKind kind);
const char* gameActionName(GameActionKind kind);
// False (and `kind` unchanged) for anything but one of the action keys.
bool gameActionFromKey(std::string_view key, GameActionKind& kind);
// What the kind uses besides the delay.
bool gameActionUsesTarget(GameActionKind kind);
bool gameActionUsesText(GameActionKind kind);
bool gameActionUsesAmount(GameActionKind kind);

// Cuts `text` after `maxChars` code points; a UTF-8 sequence is never split. True when it cut.
bool truncateUtf8(std::string& text, size_t maxChars);

} // namespace orva
