// Game roles and rules edited as a user edits them: the Inspector's "Game" section and the
// "Game Settings" modal, driven through the harness, with undo and redo from the keyboard.
#include <gtest/gtest.h>

#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "editor/dock_layout.h"
#include "editor/editor_harness.h"
#include "io/file_utils.h"
#include "io/scene_file.h"
#include "support/temp_dir.h"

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
TEST_F(EditorGame, DraggingAJumpPadHeightIsOneUndoStep) {
    ASSERT_TRUE(pickRole("Jump Pad"));
    h.frame();
    const UiItem* height = h.findIn(ui::kPropertiesWindow, "##jumpheight");
    ASSERT_NE(height, nullptr);
    const size_t steps = h.document().undoStack.undoEntries.size();
    const ImVec2 from = height->rect.GetCenter();
    h.drag(from, ImVec2(from.x + 60.0f, from.y), 6);
    EXPECT_GT(cube().game.speed, 10.0f);
    EXPECT_EQ(h.document().undoStack.undoEntries.size(), steps + 1);
    EXPECT_EQ(h.document().undoStack.undoLabel(), "Edit Jump Pad Height");
    h.press(ImGuiMod_Ctrl | ImGuiKey_Z);
    EXPECT_EQ(cube().game.speed, 10.0f);
    EXPECT_EQ(cube().game.type, GameRoleType::JumpPad) << "only the drag was undone";
}

// The pad is set by the height it throws the player to, under the level's gravity; the scene keeps
// the launch speed that reaches it (h = v^2 / 2g), so files written before read the same.
TEST_F(EditorGame, AJumpPadHeightTypedInMetresStoresTheSpeedThatReachesIt) {
    struct Case {
        float gravity;
        const char* typed;
        float speed;
    };
    const Case cases[] = {
        {18.0f, "6", 14.6969385f}, // sqrt(2 * 18 * 6)
        {9.81f, "6", 10.8498848f}, // the level's own gravity counts
        {18.0f, "0", 0.1f},        // clamped to the slowest pad
    };
    ASSERT_TRUE(pickRole("Jump Pad"));
    for (const Case& c : cases) {
        h.document().state.scene.gameRules.gravity = c.gravity;
        h.frame(30); // past the double-click time, so the next two clicks are a double click of their own
        const UiItem* height = h.findIn(ui::kPropertiesWindow, "##jumpheight");
        ASSERT_NE(height, nullptr);
        h.doubleClick(height->rect.GetCenter()); // a double click types the value
        h.press(ImGuiMod_Ctrl | ImGuiKey_A);
        h.type(c.typed);
        h.press(ImGuiKey_Enter);
        h.frame();
        EXPECT_NEAR(cube().game.speed, c.speed, 1e-4f) << "gravity " << c.gravity << ", typed " << c.typed;
    }
}

// Text typed or pasted past the limit is cut inside the field itself, where the cut survives the
// next key; the typing is one undo step.
TEST_F(EditorGame, AMessageStopsAtTwoHundredCharacters) {
    ASSERT_TRUE(pickRole("Message"));
    h.frame();
    ASSERT_TRUE(clickInProperties("##gametext"));
    const size_t steps = h.document().undoStack.undoEntries.size();
    ImGui::GetIO().AddInputCharactersUTF8(std::string(250, 'a').c_str());
    h.frame();
    ImGui::GetIO().AddInputCharactersUTF8("bc");
    h.frame();
    ASSERT_TRUE(clickInProperties("##name")); // the focus moves on: the typing ends
    EXPECT_EQ(cube().game.text, std::string(kMaxMessageChars, 'a'));
    EXPECT_EQ(h.document().undoStack.undoEntries.size(), steps + 1);
    EXPECT_EQ(h.document().undoStack.undoLabel(), "Edit Message");
}

// A trigger's action is added with its button as one undo step, and a new trigger is invisible in
// the game from the start.
TEST_F(EditorGame, ATriggersActionIsAddedAsOneUndoStep) {
    ASSERT_TRUE(clickInProperties("Transform")); // room for the action list below
    ASSERT_TRUE(pickRole("Trigger"));
    EXPECT_TRUE(cube().game.invisible) << "a trigger is a volume the player does not see";
    ASSERT_TRUE(clickInProperties("Add Action"));
    ASSERT_EQ(cube().game.actions.size(), 1u);
    EXPECT_EQ(h.document().undoStack.undoLabel(), "Set Game Role");

    h.press(ImGuiMod_Ctrl | ImGuiKey_Z);
    EXPECT_TRUE(cube().game.actions.empty()) << "the addition was one step";
    EXPECT_EQ(cube().game.type, GameRoleType::Trigger);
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

class EditorTemplate : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        ASSERT_TRUE(h.ok()) << h.error();
        h.frame(2);
    }
    EditorHarness h;
};

TEST_F(EditorTemplate, NewProjectFromTemplateStartsWithTheLevel) {
    ASSERT_TRUE(h.clickMenu({"File", "New Project from Template..."}));
    h.frame();
    ASSERT_TRUE(h.isPopupOpen("Project Folder"));
    EXPECT_NE(h.find("Create Project"), nullptr);
    std::string error;
    EXPECT_TRUE(h.saveScreenshot(ORVA_TEST_ARTIFACT_DIR "/editor_template_prompt.png", &error)) << error;
    // The folder typed into the prompt (it has the keyboard focus), then Enter.
    h.press(ImGuiMod_Ctrl | ImGuiKey_A);
    ImGui::GetIO().AddInputCharactersUTF8(path("Stars").c_str());
    h.frame();
    h.press(ImGuiKey_Enter);
    h.frame(2);
    EXPECT_FALSE(h.isPopupOpen("Project Folder"));

    ASSERT_TRUE(h.editor().project().isOpen()) << h.editor().statusLine().message();
    EXPECT_EQ(h.editor().statusLine().message().rfind("Created project ", 0), 0u);
    const Scene& scene = h.document().state.scene;
    EXPECT_EQ(scene.gameRules.title, "Collect the Stars");
    EXPECT_FALSE(h.document().dirty) << "the level is saved as the project's first scene";
    EXPECT_TRUE(h.document().undoStack.undoEntries.empty()) << "a new project starts without history";

    // For a person to look at: the level in the viewport, its roles tagged in the Outliner.
    h.frame(2);
    EXPECT_TRUE(h.saveScreenshot(ORVA_TEST_ARTIFACT_DIR "/editor_template_level.png", &error)) << error;

    io::ProjectData saved;
    ASSERT_TRUE(io::loadOrvaProject(h.document().path, saved, &error)) << error;
    EXPECT_EQ(io::fileName(h.document().path), "Main.orva");
    ASSERT_EQ(saved.scene.objects.size(), scene.objects.size());
    EXPECT_TRUE(saved.scene.gameRules == scene.gameRules);
}

} // namespace
} // namespace orva::test
