#include "scene/game_role.h"

namespace orva {

namespace {

struct RoleNames {
    GameRoleType type;
    const char* key;
    const char* name;
};

constexpr RoleNames kRoles[] = {
    {GameRoleType::Pickup, "pickup", "Pickup"},     {GameRoleType::Goal, "goal", "Goal"},
    {GameRoleType::Hazard, "hazard", "Hazard"},     {GameRoleType::Checkpoint, "checkpoint", "Checkpoint"},
    {GameRoleType::Message, "message", "Message"},  {GameRoleType::Mover, "mover", "Mover"},
    {GameRoleType::JumpPad, "jumppad", "Jump Pad"},
};

} // namespace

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

bool gameRoleFromKey(std::string_view key, GameRoleType& type) {
    for (const RoleNames& role : kRoles) {
        if (key == role.key) {
            type = role.type;
            return true;
        }
    }
    return false;
}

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
