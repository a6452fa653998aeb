#include <gtest/gtest.h>

#include <string>

#include "scene/game_role.h"
#include "scene/game_targets.h"
#include "scene/scene.h"

namespace orva {
namespace {

// SceneObject and Scene copy member by member by hand: a member left out of the copy, the swap or
// clear would silently drop roles from undo snapshots and duplicates.
TEST(GameRole, TravelsWithCopiesSwapsAndDuplicates) {
    Scene scene;
    SceneObject* lift = scene.createObject(ObjectType::Mesh, "Lift");
    lift->game.type = GameRoleType::Mover;
    lift->game.offset = glm::vec3(0, 5, 0);
    scene.gameRules.lives = 3;
    scene.gameRules.title = "Tower";

    const Scene copy = scene;
    EXPECT_TRUE(copy.objects[0]->game == lift->game);
    EXPECT_TRUE(copy.gameRules == scene.gameRules);

    const SceneObject* twin = scene.duplicateObject(lift->id);
    ASSERT_NE(twin, nullptr);
    EXPECT_TRUE(twin->game == lift->game);

    Scene other;
    other.swap(scene);
    EXPECT_EQ(other.gameRules.lives, 3);
    EXPECT_TRUE(scene.gameRules == GameRules());

    other.clear();
    EXPECT_TRUE(other.gameRules == GameRules()) << "a cleared scene has the default rules";
}

TEST(GameRole, KeysAndNames) {
    for (int i = 1; i < kGameRoleTypeCount; ++i) {
        const GameRoleType type = GameRoleType(i);
        GameRoleType back = GameRoleType::None;
        ASSERT_TRUE(gameRoleFromKey(gameRoleKey(type), back)) << gameRoleName(type);
        EXPECT_EQ(back, type);
    }
    GameRoleType type = GameRoleType::Goal;
    EXPECT_FALSE(gameRoleFromKey("", type)) << "None has no key";
    EXPECT_FALSE(gameRoleFromKey("Jump Pad", type));
    EXPECT_EQ(type, GameRoleType::Goal);
    EXPECT_STREQ(gameRoleKey(GameRoleType::JumpPad), "jumppad");
    EXPECT_STREQ(gameRoleName(GameRoleType::JumpPad), "Jump Pad");
    // Roles added later keep the numbers and keys of the earlier ones.
    EXPECT_EQ(int(GameRoleType::Key), 8);
    EXPECT_STREQ(gameRoleKey(GameRoleType::Switch), "switch");

    for (int i = 0; i < kGameActionKindCount; ++i) {
        const GameActionKind kind = GameActionKind(i);
        GameActionKind back = GameActionKind::Win;
        ASSERT_TRUE(gameActionFromKey(gameActionKey(kind), back)) << gameActionName(kind);
        EXPECT_EQ(back, kind);
    }
    EXPECT_STREQ(gameActionKey(GameActionKind(kGameActionKindCount)), "") << "out of range has no key";
}

// Counting characters, not bytes: a cut inside a multi-byte sequence would leave invalid UTF-8,
// which the JSON writers cannot print.
TEST(GameRole, TruncateUtf8CutsWholeCharacters) {
    struct Case {
        std::string text;
        size_t max;
        std::string expected;
        bool cut;
    };
    const Case cases[] = {
        {"abc", 3, "abc", false},
        {"abcd", 3, "abc", true},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9", true}, // é é | é
        {"a\xF0\x9F\x98\x80"
         "b",
         2, "a\xF0\x9F\x98\x80", true}, // a, a four-byte emoji | b
        {"\xF0\x9F\x98\x80", 1, "\xF0\x9F\x98\x80", false},
        {"", 0, "", false},
        {"x", 0, "", true},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(truncateUtf8(text, c.max), c.cut) << c.text;
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

// A deleted target is named once however many actions name it; a door's key that no object gives
// is named once per key; an action that needs no target, or names an object that is there, is fine.
TEST(GameRole, MissingTargetsAreNamedOnce) {
    Scene scene;
    SceneObject* gate = scene.createObject(ObjectType::Mesh, "Gate");
    gate->game.type = GameRoleType::Door;
    gate->game.keyName = "Red Key";
    SceneObject* blue = scene.createObject(ObjectType::Mesh, "Blue Gate");
    blue->game.type = GameRoleType::Door;
    blue->game.keyName = "Blue Key";
    SceneObject* key = scene.createObject(ObjectType::Mesh, "Key");
    key->game.type = GameRoleType::Key;
    key->game.keyName = "Blue Key";
    SceneObject* lever = scene.createObject(ObjectType::Mesh, "Lever");
    lever->game.type = GameRoleType::Switch;
    lever->game.actions = {{GameActionKind::OpenDoor, "Gate"},
                           {GameActionKind::Hide, "Bridge"},
                           {GameActionKind::Show, "Bridge"},
                           {GameActionKind::ShowMessage, "Nowhere"}};
    SceneObject* zone = scene.createObject(ObjectType::Mesh, "Zone");
    zone->game.type = GameRoleType::Trigger;
    zone->game.actions = {{GameActionKind::Teleport, "Bridge"}, {GameActionKind::Teleport, "Exit"}};
    // A role that carries no actions keeps none: a mover's leftover list is not its own.
    SceneObject* lift = scene.createObject(ObjectType::Mesh, "Lift");
    lift->game.type = GameRoleType::Mover;
    lift->game.actions = {{GameActionKind::Hide, "Ghost"}};

    const std::vector<std::string> expected = {
        "Door \"Gate\" needs \"Red Key\", but no key of that name is in the scene: only an action can open it.",
        "\"Lever\" has an action on the missing object \"Bridge\"; the action does nothing.",
        "\"Zone\" has an action on the missing object \"Exit\"; the action does nothing.",
    };
    EXPECT_EQ(missingGameTargets(scene), expected);
}

} // namespace
} // namespace orva
