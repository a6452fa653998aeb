// Where keys go: shortcuts over the 3D view never land in a panel's field, Escape closes the
// floating windows, and the menus name the key that runs each item in the current mode.

#include <gtest/gtest.h>

#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "document/document.h"
#include "editor/editor_harness.h"
#include "editor/viewport.h"

namespace orva::test {
namespace {

// The window was drawn in the last frame.
bool windowShown(const char* name) {
    const ImGuiWindow* window = ImGui::FindWindowByName(name);
    return window && window->Active;
}

ImVec2 viewportCentre(EditorHarness& h) {
    const Viewport& v = *h.editor().viewport();
    return ImVec2(v.panelPos.x + v.panelSize.x * 0.5f, v.panelPos.y + v.panelSize.y * 0.5f);
}

// Ctrl+click Location X, type 2, Enter, then Tab over the 3D view: Edit Mode, and no field of the
// Properties panel takes the keys that follow (ImGui's Tab would go back into Location X).
TEST(KeyboardFocus, TabOverTheViewportDoesNotReactivateAField) {
    EditorHarness h;
    ASSERT_TRUE(h.ok()) << h.error();
    h.frame(2);
    ASSERT_TRUE(h.clickMenu({"Object", "Add", "Mesh", "Cube"}));
    h.frame(2);
    const SceneObject& cube = *h.document().state.scene.objects.back();
    const uint32_t cubeId = cube.id;
    // The first field of the Properties panel without a label of its own: Location X.
    const UiItem* x = nullptr;
    for (const UiItem* item : h.findAll(""))
        if (item->inputable && item->window.starts_with("Properties") && (!x || item->rect.Min.y < x->rect.Min.y))
            x = item;
    ASSERT_NE(x, nullptr);
    const ImVec2 at = x->rect.GetCenter();

    ImGui::GetIO().AddKeyEvent(ImGuiMod_Ctrl, true);
    h.frame();
    h.click(at);
    ImGui::GetIO().AddKeyEvent(ImGuiMod_Ctrl, false);
    h.frame();
    ASSERT_TRUE(ImGui::GetIO().WantTextInput) << "Ctrl+click edits the number as text";
    h.press(ImGuiMod_Ctrl | ImGuiKey_A);
    h.type("2");
    h.press(ImGuiKey_Enter);
    h.frame();
    ASSERT_FALSE(ImGui::GetIO().WantTextInput);
    ASSERT_FLOAT_EQ(h.document().state.scene.find(cubeId)->transform.position.x, 2.0f);

    h.moveMouse(viewportCentre(h));
    h.frame();
    h.press(ImGuiKey_Tab);
    h.frame(2);
    EXPECT_EQ(h.document().state.mode, InteractionMode::Edit);
    EXPECT_FALSE(ImGui::GetIO().WantTextInput) << "a field took the keyboard";
    h.type("5");
    h.frame();
    EXPECT_FLOAT_EQ(h.document().state.scene.find(cubeId)->transform.position.x, 2.0f);
}

// Each floating window opened by its command closes with Escape while it has the keyboard.
TEST(KeyboardFocus, EscapeClosesTheFloatingWindows) {
    HarnessOptions options;
    options.recoveryFolder = ""; // the window lists nothing, and opens all the same
    EditorHarness h(options);
    ASSERT_TRUE(h.ok()) << h.error();
    h.frame(2);
    const struct {
        const char* command;
        const char* window;
    } cases[] = {
        {"edit.preferences", "Preferences"},
        {"edit.undo_history", "Undo History"},
        {"view.messages", "Messages"},
        {"file.recover_autosave", "Recover Auto-Save"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(h.editor().commandRegistry().run(c.command)) << c.command;
        h.frame(2);
        ASSERT_TRUE(windowShown(c.window)) << c.window;
        ImGui::FocusWindow(ImGui::FindWindowByName(c.window));
        h.frame();
        h.press(ImGuiKey_Escape);
        h.frame();
        EXPECT_FALSE(windowShown(c.window)) << c.window << " stayed open";
    }
}

// F frames the selection in Object Mode and fills in Edit Mode: each menu names the key that runs
// its item in the mode the editor is in, never the other mode's.
TEST(KeyboardFocus, MenusNameTheKeysOfTheCurrentMode) {
    EditorHarness h;
    ASSERT_TRUE(h.ok()) << h.error();
    h.frame(2);
    ASSERT_TRUE(h.clickMenu({"Object", "Add", "Mesh", "Cube"}));
    h.frame(2);
    const CommandRegistry& table = h.editor().commandRegistry();
    const Command& frame = *table.find("view.frame_selected");
    const Command& fill = *table.find("mesh.fill");
    EXPECT_EQ(table.shortcutText(frame), "F / Numpad .");

    h.editor().commandToggleEditMode();
    h.frame(2);
    ASSERT_EQ(h.document().state.mode, InteractionMode::Edit);
    EXPECT_EQ(table.shortcutText(frame), "Numpad .");
    EXPECT_EQ(table.shortcutText(fill), "F");

    h.editor().commandToggleEditMode();
    h.frame(2);
    EXPECT_EQ(table.shortcutText(frame), "F / Numpad .");
    EXPECT_EQ(table.shortcutText(fill), "") << "Fill has no key in Object Mode";
}

} // namespace
} // namespace orva::test
