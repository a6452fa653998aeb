/*
 * Maps role and action enums to the keys written in files and the names shown in the interface, in
 * both directions, and says which fields each action kind uses. Role lookups scan kRoles by value,
 * while action lookups index kActions by the enum's integer, so that table's order must follow
 * GameActionKind. None has no table entry, which gives it an empty key and the name "None".
 * truncateUtf8 counts code points by their lead bytes.
 */
#include "scene/game_role.h"

namespace orva {

namespace {

// One role's enum value with its file key and display name.
struct RoleNames {
    GameRoleType type;
    const char* key;
    const char* name;
};

// Order does not matter here, since every lookup scans the whole table.
constexpr RoleNames kRoles[] = {
    {GameRoleType::Pickup, "pickup", "Pickup"},     {GameRoleType::Goal, "goal", "Goal"},
    {GameRoleType::Hazard, "hazard", "Hazard"},     {GameRoleType::Checkpoint, "checkpoint", "Checkpoint"},
    {GameRoleType::Message, "message", "Message"},  {GameRoleType::Mover, "mover", "Mover"},
    {GameRoleType::JumpPad, "jumppad", "Jump Pad"}, {GameRoleType::Key, "key", "Key"},
    {GameRoleType::Door, "door", "Door"},           {GameRoleType::Trigger, "trigger", "Trigger"},
    {GameRoleType::Switch, "switch", "Switch"},
};

// An action's entry; its position in kActions is its GameActionKind value.
struct ActionNames {
    const char* key;
    const char* name;
};

// In GameActionKind order.
constexpr ActionNames kActions[kGameActionKindCount] = {
    {"openDoor", "Open door"},
    {"closeDoor", "Close door"},
    {"toggleDoor", "Toggle door"},
    {"startMover", "Start mover"},
    {"stopMover", "Stop mover"},
    {"reverseMover", "Reverse mover"},
    {"show", "Show object"},
    {"hide", "Hide object"},
    {"playSound", "Play sound"},
    {"showMessage", "Show message"},
    {"teleport", "Teleport player"},
    {"addLife", "Add lives"},
    {"takeLife", "Take lives"},
    {"addTime", "Add time"},
    {"setCheckpoint", "Set checkpoint"},
    {"win", "Win"},
    {"lose", "Lose"},
    {"goToLevel", "Go to level"},
};

} // namespace

// Empty for None or any value missing from kRoles; callers can treat "" as "no key".
const char* gameRoleKey(GameRoleType type) {
    for (const RoleNames& role : kRoles)
        if (role.type == type)
            return role.key;
    return "";
}

const char* gameRoleName(GameRoleType type) {
    for (const RoleNames& role : kRoles)
        if (role.type == type)
            return role.name;
    return "None";
}

// Exact, case-sensitive match against the file keys; "Pickup" fails where "pickup" succeeds.
bool gameRoleFromKey(std::string_view key, GameRoleType& type) {
    for (const RoleNames& role : kRoles) {
        if (key == role.key) {
            type = role.type;
            return true;
        }
    }
    return false;
}

// The range check keeps integers cast to GameActionKind from reading past the table.
const char* gameActionKey(GameActionKind kind) {
    const int i = int(kind);
    return i >= 0 && i < kGameActionKindCount ? kActions[i].key : "";
}

const char* gameActionName(GameActionKind kind) {
    const int i = int(kind);
    return i >= 0 && i < kGameActionKindCount ? kActions[i].name : "";
}

// The matched index is cast back to the enum, which relies on kActions being in enum order.
bool gameActionFromKey(std::string_view key, GameActionKind& kind) {
    for (int i = 0; i < kGameActionKindCount; ++i) {
        if (key == kActions[i].key) {
            kind = GameActionKind(i);
            return true;
        }
    }
    return false;
}

bool gameActionUsesTarget(GameActionKind kind) {
    switch (kind) {
    case GameActionKind::OpenDoor:
    case GameActionKind::CloseDoor:
    case GameActionKind::ToggleDoor:
    case GameActionKind::StartMover:
    case GameActionKind::StopMover:
    case GameActionKind::ReverseMover:
    case GameActionKind::Show:
    case GameActionKind::Hide:
    case GameActionKind::Teleport:
    case GameActionKind::SetCheckpoint:
        return true;
    default:
        return false;
    }
}

// Lose uses its text too, not only the sound and message actions.
bool gameActionUsesText(GameActionKind kind) {
    return kind == GameActionKind::PlaySound || kind == GameActionKind::ShowMessage ||
           kind == GameActionKind::Lose;
}

bool gameActionUsesAmount(GameActionKind kind) {
    return kind == GameActionKind::AddLife || kind == GameActionKind::TakeLife || kind == GameActionKind::AddTime;
}

// Cuts just before the lead byte of character maxChars + 1, so the last kept character keeps its
// continuation bytes. Example: "héllo" with maxChars 2 gives h (1), then 0xC3 (2), skips 0xA9, and
// resizes at index 3 to "hé". A text of exactly maxChars code points is left whole and returns
// false.
bool truncateUtf8(std::string& text, size_t maxChars) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes (10xxxxxx) belong to the character before them.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (chars == maxChars) {
            text.resize(i);
            return true;
        }
        ++chars;
    }
    return false;
}

} // namespace orva
