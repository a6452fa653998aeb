// Game roles and rules edited as a user edits them: the Inspector's "Game" section and the
// "Game Settings" modal, driven through the harness, with undo and redo from the keyboard.
#include <gtest/gtest.h>

#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "editor/dock_layout.h"
#include "editor/editor_harness.h"

namespace orva::test {
namespace {

class EditorGame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.ok()) << h.error();
        h.frame(2);
        // The default scene's Cube is selected and active. Fold the sections above "Game" so that it
        // shows in the panel without scrolling.
        ASSERT_TRUE(clickInProperties("Mesh"));
        ASSERT_TRUE(clickInProperties("Material"));
    }

    bool clickInProperties(const char* label) {
        const UiItem* item = h.findIn(ui::kPropertiesWindow, label);
        if (!item)
            return false;
        h.click(item->rect.GetCenter());
        return true;
    }

    // Opens the role combo and picks `role` from its list.
    bool pickRole(const char* role) {
        // Combos are recorded without their label: found by the id the label gives in the panel.
        const ImGuiWindow* panel = ImGui::FindWindowByName(ui::kPropertiesWindow);
        const UiItem* combo = panel ? h.findId(ImHashStr("##gamerole", 0, panel->ID)) : nullptr;
        if (!combo)
            return false;
        h.click(combo->rect.GetCenter());
        return h.clickItem(role);
    }

    const SceneObject& cube() { return *h.document().state.scene.find(2); }

    EditorHarness h;
};

TEST_F(EditorGame, ARolePickedInTheInspectorUndoesAndRedoes) {
    ASSERT_TRUE(pickRole("Pickup"));
    EXPECT_EQ(cube().game.type, GameRoleType::Pickup);
    EXPECT_EQ(h.document().undoStack.undoLabel(), "Set Game Role");
    ASSERT_NE(h.findIn(ui::kPropertiesWindow, "Static"), nullptr) << "the pickup's own field shows";

    h.press(ImGuiMod_Ctrl | ImGuiKey_Z);
    EXPECT_EQ(cube().game.type, GameRoleType::None);
    h.frame();
    EXPECT_EQ(h.findIn(ui::kPropertiesWindow, "Static"), nullptr);
    h.press(ImGuiMod_Ctrl | ImGuiMod_Shift | ImGuiKey_Z);
    EXPECT_EQ(cube().game.type, GameRoleType::Pickup);

    // A tick box is one step of its own.
    ASSERT_TRUE(clickInProperties("Static"));
    EXPECT_TRUE(cube().game.isStatic);
    EXPECT_EQ(h.document().undoStack.undoEntries.size(), 2u);

    // For a person to look at: the section and the Outliner's tag after the Cube's name.
    h.frame();
    std::string error;
    EXPECT_TRUE(h.saveScreenshot(ORVA_TEST_ARTIFACT_DIR "/editor_game_role.png", &error)) << error;
}

// A drag of a role's number records one undo step for the whole drag, as every field of the panel.
TEST_F(EditorGame, DraggingAJumpPadSpeedIsOneUndoStep) {
    ASSERT_TRUE(pickRole("Jump Pad"));
    h.frame();
    const UiItem* speed = h.findIn(ui::kPropertiesWindow, "##jumpspeed");
    ASSERT_NE(speed, nullptr);
    const size_t steps = h.document().undoStack.undoEntries.size();
    const ImVec2 from = speed->rect.GetCenter();
    h.drag(from, ImVec2(from.x + 60.0f, from.y), 6);
    EXPECT_GT(cube().game.speed, 10.0f);
    EXPECT_EQ(h.document().undoStack.undoEntries.size(), steps + 1);
    EXPECT_EQ(h.document().undoStack.undoLabel(), "Edit Jump Pad Speed");
    h.press(ImGuiMod_Ctrl | ImGuiKey_Z);
    EXPECT_EQ(cube().game.speed, 10.0f);
    EXPECT_EQ(cube().game.type, GameRoleType::JumpPad) << "only the drag was undone";
}

TEST_F(EditorGame, GameSettingsApplyOnOkAsOneStepAndNotOnCancel) {
    ASSERT_TRUE(h.clickMenu({"Game", "Game Settings..."}));
    ASSERT_TRUE(h.isPopupOpen("Game Settings"));
    ASSERT_TRUE(h.clickItem("Collect all pickups to finish"));
    ASSERT_TRUE(h.clickItem("Cancel"));
    EXPECT_FALSE(h.isPopupOpen("Game Settings"));
    EXPECT_TRUE(h.document().state.scene.gameRules.collectAll) << "Cancel drops the draft";
    EXPECT_FALSE(h.document().dirty);

    ASSERT_TRUE(h.clickMenu({"Game", "Game Settings..."}));
    ASSERT_TRUE(h.clickItem("Collect all pickups to finish"));
    ASSERT_TRUE(h.clickItem("OK"));
    EXPECT_FALSE(h.document().state.scene.gameRules.collectAll);
    EXPECT_EQ(h.document().undoStack.undoLabel(), "Game Settings");
    h.press(ImGuiMod_Ctrl | ImGuiKey_Z);
    EXPECT_TRUE(h.document().state.scene.gameRules.collectAll);
}

} // namespace
} // namespace orva::test
