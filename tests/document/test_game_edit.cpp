/*
 * Checks that setGameRole and setGameRules each record one labelled undo step on a fresh Document
 * and mark it dirty. They must return false and record nothing when the value is unchanged or the
 * object id does not exist.
 */
#include "document/document.h"
#include "document/game_edit.h"

#include <string>

#include <gtest/gtest.h>

namespace orva {
namespace {

// The default scene's Cube (id 2) becomes a pickup, and undo and redo carry the role.
TEST(GameEdit, SetGameRoleIsOneUndoStep) {
    Document doc;
    GameRole pickup;
    pickup.type = GameRoleType::Pickup;
    ASSERT_TRUE(setGameRole(doc, 2, pickup));
    EXPECT_EQ(doc.undoStack.undoLabel(), "Set Game Role");
    EXPECT_TRUE(doc.dirty);
    EXPECT_EQ(doc.state.scene.find(2)->game.type, GameRoleType::Pickup);

    // Returning false here keeps the stack at one entry, which the second undo below relies on.
    EXPECT_FALSE(setGameRole(doc, 2, pickup)) << "the same role again is no step";
    EXPECT_FALSE(setGameRole(doc, 99, pickup)) << "no such object";
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.state.scene.find(2)->game.type, GameRoleType::None);
    EXPECT_FALSE(doc.undo()) << "exactly one step was recorded";
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(doc.state.scene.find(2)->game.type, GameRoleType::Pickup);
}

TEST(GameEdit, MessagesAreCutToTheLimit) {
    Document doc;
    GameRole message;
    message.type = GameRoleType::Message;
    // Twenty characters over the limit. The call still succeeds, and the stored text is cut to
    // exactly kMaxMessageChars.
    message.text = std::string(kMaxMessageChars + 20, 'x');
    ASSERT_TRUE(setGameRole(doc, 2, message));
    EXPECT_EQ(doc.state.scene.find(2)->game.text.size(), kMaxMessageChars);
}

TEST(GameEdit, SetGameRulesIsOneUndoStep) {
    Document doc;
    GameRules rules;
    // A default GameRules equals the scene's starting rules, so nothing is recorded and dirty
    // stays false.
    EXPECT_FALSE(setGameRules(doc, rules)) << "unchanged rules are no step";
    EXPECT_FALSE(doc.dirty);
    rules.lives = 3;
    rules.title = "Stars";
    ASSERT_TRUE(setGameRules(doc, rules));
    EXPECT_EQ(doc.undoStack.undoLabel(), "Game Settings");
    ASSERT_TRUE(doc.undo());
    EXPECT_TRUE(doc.state.scene.gameRules == GameRules());
    ASSERT_TRUE(doc.redo());
    EXPECT_TRUE(doc.state.scene.gameRules == rules);
}

} // namespace
} // namespace orva
