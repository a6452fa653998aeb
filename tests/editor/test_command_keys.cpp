// The command search window and the Keys section of the Preferences window, driven with simulated
// keys and clicks on small hand-made registries drawn over the real editor, and the key bindings
// kept in the preferences file across a restart of the editor.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <imgui.h>

#include "editor/commands/command_search.h"
#include "editor/commands/key_preferences.h"
#include "editor/editor_harness.h"
#include "editor/interface_fit.h"
#include "editor/preferences_window.h"
#include "io/file_utils.h"
#include "io/preferences.h"
#include "support/temp_dir.h"

namespace orva::test {
namespace {

using enum CommandScope;

// The text the window named `name` and its child windows drew in the last frame, a line each.
std::string textOf(ImGuiContext* context, std::string_view name) {
    std::string all;
    for (const ImGuiWindow* window : context->Windows)
        if (window->Active && std::string_view(window->Name).starts_with(name))
            for (const std::string& line : windowText(context, window->Name))
                all += line + "\n";
    return all;
}

// The text of the innermost open popup and its children.
std::string popupText(ImGuiContext* context) {
    if (context->OpenPopupStack.empty() || !context->OpenPopupStack.back().Window)
        return {};
    return textOf(context, context->OpenPopupStack.back().Window->Name);
}

// Save (anywhere), Undo (anywhere), Loop Cut (Edit Mode; greyed when `editMode` is off) and
// "Options..." that opens a modal popup of its own.
struct Table {
    CommandRegistry registry;
    std::string ran;
    bool editMode = false;
    bool openOptions = false;

    Table() {
        registry.add({.id = "file.save", .label = "Save", .menus = {{.path = "File"}},
                      .defaultKeys = {{ImGuiMod_Ctrl | ImGuiKey_S, Anywhere}}, .run = [this] { ran += "save;"; }});
        registry.add({.id = "edit.undo", .label = "Undo", .menus = {{.path = "Edit"}},
                      .defaultKeys = {{ImGuiMod_Ctrl | ImGuiKey_Z, Anywhere}}, .run = [this] { ran += "undo;"; }});
        registry.add({.id = "mesh.loop_cut", .label = "Loop Cut", .menus = {{.path = "Mesh"}}, .scope = EditMode,
                      .defaultKeys = {{ImGuiMod_Ctrl | ImGuiKey_R, EditMode}},
                      .unavailable = [this] { return editMode ? std::string() : "Enter Edit Mode first"; },
                      .run = [this] { ran += "loop_cut;"; }});
        // One chord in two modes that do not overlap (as F frames in Object Mode and fills in Edit Mode).
        registry.add({.id = "view.frame", .label = "Frame View", .menus = {{.path = "View"}}, .scope = ObjectMode,
                      .defaultKeys = {{ImGuiMod_Shift | ImGuiKey_F9, ObjectMode}}, .run = [this] { ran += "frame;"; }});
        registry.add({.id = "mesh.fill", .label = "Fill Faces", .menus = {{.path = "Mesh"}}, .scope = EditMode,
                      .defaultKeys = {{ImGuiMod_Shift | ImGuiKey_F9, EditMode}}, .run = [this] { ran += "fill;"; }});
        // Opens its popup from inside its action, as a command that shows a dialog may.
        registry.add({.id = "edit.options", .label = "Options...", .menus = {{.path = "Edit"}},
                      .run = [this] {
                          ran += "options;";
                          ImGui::OpenPopup("Options##test");
                      }});
    }
};

// [SECTION] Command search

struct SearchFixture {
    EditorHarness h;
    Table table;
    CommandSearchState search;
    bool optionsShown = false;

    SearchFixture() {
        h.afterEditorFrame = [this] {
            runPendingCommandSearch(search, table.registry);
            drawCommandSearch(search, table.registry);
            if (ImGui::BeginPopupModal("Options##test", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
                optionsShown = true;
                ImGui::TextUnformatted("The options");
                if (ImGui::Button("Close##options"))
                    ImGui::CloseCurrentPopup();
                ImGui::EndPopup();
            } else {
                optionsShown = false;
            }
        };
        h.frame(2);
    }
    void open() {
        openCommandSearch(search);
        h.frame(2);
    }
    float rowY(const char* id) const {
        const UiItem* row = h.find(std::string("##") + id);
        return row ? row->rect.Min.y : -1.0f;
    }
};

TEST(CommandSearchWindow, TypingFiltersAndEnterRunsTheBestMatch) {
    SearchFixture f;
    ASSERT_TRUE(f.h.ok()) << f.h.error();
    f.table.editMode = true;
    f.table.registry.setMode(EditMode); // the keys listed are those of the mode the editor is in
    f.open();
    ASSERT_TRUE(f.search.open);
    // Every command, in the table's order, with its menu and keys.
    ASSERT_GE(f.rowY("file.save"), 0.0f);
    EXPECT_LT(f.rowY("file.save"), f.rowY("mesh.loop_cut"));
    const std::string all = popupText(f.h.context());
    EXPECT_NE(all.find("Loop Cut"), std::string::npos) << all;
    EXPECT_NE(all.find("Ctrl+R"), std::string::npos) << all;
    EXPECT_NE(all.find("Mesh"), std::string::npos) << all;

    // The field has the keyboard from the start.
    f.h.type("lpct");
    EXPECT_EQ(f.search.query, "lpct");
    EXPECT_GE(f.rowY("mesh.loop_cut"), 0.0f);
    EXPECT_LT(f.rowY("file.save"), 0.0f) << "what does not match is not listed";
    f.h.press(ImGuiKey_Enter);
    EXPECT_FALSE(f.search.open);
    f.h.frame();
    EXPECT_EQ(f.table.ran, "loop_cut;");
    EXPECT_EQ(f.table.registry.recent().front(), "mesh.loop_cut");
}

TEST(CommandSearchWindow, ArrowsChooseRecentFirstAndEscapeRunsNothing) {
    SearchFixture f;
    ASSERT_TRUE(f.h.ok()) << f.h.error();
    ASSERT_TRUE(f.table.registry.run("edit.undo"));
    f.table.ran.clear();
    f.open();
    EXPECT_LT(f.rowY("edit.undo"), f.rowY("file.save")) << "the recent command comes first";
    f.h.press(ImGuiKey_DownArrow);
    f.h.press(ImGuiKey_DownArrow);
    f.h.press(ImGuiKey_UpArrow);
    EXPECT_EQ(f.search.chosen, 1);
    f.h.press(ImGuiKey_Enter);
    f.h.frame();
    EXPECT_EQ(f.table.ran, "save;") << "the second row: Save";

    f.open();
    f.h.type("undo");
    f.h.press(ImGuiKey_Escape);
    f.h.frame(2);
    EXPECT_FALSE(f.search.open);
    EXPECT_EQ(f.table.ran, "save;") << "Escape closes without running";
    EXPECT_TRUE(f.search.pending.empty());
}

TEST(CommandSearchWindow, GreyedCommandsShowWhyAndDoNotRun) {
    SearchFixture f;
    ASSERT_TRUE(f.h.ok()) << f.h.error();
    f.open();
    f.h.type("loop");
    const UiItem* row = f.h.find("##mesh.loop_cut");
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->disabled);
    const ImVec2 rowCentre = row->rect.GetCenter();
    const std::string all = popupText(f.h.context());
    EXPECT_NE(all.find("Enter Edit Mode first"), std::string::npos) << all;
    f.h.press(ImGuiKey_Enter);
    f.h.click(rowCentre);
    f.h.frame();
    EXPECT_TRUE(f.search.open) << "nothing was picked";
    EXPECT_EQ(f.table.ran, "");
    f.h.press(ImGuiKey_Escape);
}

// A click runs the command after the search closed, so the popup it opens stays open.
TEST(CommandSearchWindow, ClickRunsACommandThatOpensAPopup) {
    SearchFixture f;
    ASSERT_TRUE(f.h.ok()) << f.h.error();
    f.open();
    f.h.type("opt");
    ASSERT_TRUE(f.h.clickItem("##edit.options"));
    f.h.frame(3);
    EXPECT_EQ(f.table.ran, "options;");
    EXPECT_FALSE(f.search.open);
    EXPECT_TRUE(f.optionsShown) << "the command's own popup opened normally";
    ASSERT_TRUE(f.h.clickItem("Close##options"));
    f.h.frame();
    EXPECT_FALSE(f.optionsShown);
}

// [SECTION] Keys in the Preferences window

struct KeysFixture {
    EditorHarness h;
    Table table;
    PreferencesWindowState prefsWindow;
    io::Preferences prefs;
    int changes = 0;

    KeysFixture() {
        prefsWindow.open = true;
        h.afterEditorFrame = [this] {
            if (drawPreferencesWindow(prefsWindow, prefs, table.registry))
                ++changes;
        };
        h.frame(3);
    }
    const std::vector<KeyBinding>& keys(const char* id) { return table.registry.keys(*table.registry.find(id)); }
    std::string shown() const { return textOf(h.context(), "Preferences"); }
};

const KeyBinding kCtrlS{ImGuiMod_Ctrl | ImGuiKey_S, Anywhere};
const KeyBinding kCtrlR{ImGuiMod_Ctrl | ImGuiKey_R, Anywhere};

TEST(KeysPreferences, RecordingAChordInUseAsksToSwapOrCancel) {
    KeysFixture f;
    ASSERT_TRUE(f.h.ok()) << f.h.error();
    ASSERT_TRUE(f.h.clickItem("Ctrl+S##key0"));
    EXPECT_TRUE(keyRecordingActive(f.prefsWindow));
    ASSERT_TRUE(f.h.find("Press a key...##key0"));
    // Ctrl alone is no chord: the recording goes on until R.
    f.h.press(ImGuiMod_Ctrl | ImGuiKey_R);
    EXPECT_FALSE(keyRecordingActive(f.prefsWindow));
    EXPECT_NE(f.shown().find("Ctrl+R is used by Loop Cut"), std::string::npos) << f.shown();

    ASSERT_TRUE(f.h.clickItem("Cancel"));
    EXPECT_EQ(f.keys("file.save"), std::vector<KeyBinding>{kCtrlS});
    EXPECT_EQ(f.keys("mesh.loop_cut"), (std::vector<KeyBinding>{{ImGuiMod_Ctrl | ImGuiKey_R, EditMode}}));
    EXPECT_EQ(f.changes, 0);
    EXPECT_EQ(f.shown().find("is used by"), std::string::npos);

    ASSERT_TRUE(f.h.clickItem("Ctrl+S##key0"));
    f.h.press(ImGuiMod_Ctrl | ImGuiKey_R);
    ASSERT_TRUE(f.h.clickItem("Swap"));
    EXPECT_EQ(f.keys("file.save"), std::vector<KeyBinding>{kCtrlR});
    EXPECT_EQ(f.keys("mesh.loop_cut"), (std::vector<KeyBinding>{{ImGuiMod_Ctrl | ImGuiKey_S, EditMode}}))
        << "Loop Cut gets the chord Save gave up";
    EXPECT_EQ(f.changes, 1);

    // Both are custom now: each resets alone, and all at once.
    ASSERT_EQ(f.h.findAll("Reset to Defaults").size(), 2u);
    ASSERT_TRUE(f.h.clickItem("Reset to Defaults")); // the last drawn: Loop Cut
    EXPECT_FALSE(f.table.registry.hasCustomKeys(*f.table.registry.find("mesh.loop_cut")));
    EXPECT_TRUE(f.table.registry.hasCustomKeys(*f.table.registry.find("file.save")));
    ASSERT_TRUE(f.h.clickItem("Reset All to Defaults"));
    EXPECT_TRUE(f.table.registry.customKeys().empty());
    EXPECT_EQ(f.changes, 3);
}

// A key that works anywhere clashes with every command that has it in a mode: the question names
// both, and Swap leaves no clash behind (each gets the key given up).
TEST(KeysPreferences, SwappingWithTwoHoldersLeavesNoClash) {
    KeysFixture f;
    ASSERT_TRUE(f.h.ok()) << f.h.error();
    ASSERT_TRUE(f.h.clickItem("Ctrl+S##key0"));
    f.h.press(ImGuiMod_Shift | ImGuiKey_F9);
    EXPECT_NE(f.shown().find("Shift+F9 is used by Frame View and Fill Faces"), std::string::npos) << f.shown();
    ASSERT_TRUE(f.h.clickItem("Swap"));
    EXPECT_EQ(f.keys("file.save"), (std::vector<KeyBinding>{{ImGuiMod_Shift | ImGuiKey_F9, Anywhere}}));
    EXPECT_EQ(f.keys("view.frame"), (std::vector<KeyBinding>{{ImGuiMod_Ctrl | ImGuiKey_S, ObjectMode}}));
    EXPECT_EQ(f.keys("mesh.fill"), (std::vector<KeyBinding>{{ImGuiMod_Ctrl | ImGuiKey_S, EditMode}}));
    for (const Command& command : f.table.registry.commands())
        for (const KeyBinding& key : f.table.registry.keys(command))
            EXPECT_EQ(f.table.registry.conflict(key, &command), nullptr) << command.id << " " << keyLabel(key);
}

TEST(KeysPreferences, AddingTakesAChordFromItsOwnerAndEscapeCancels) {
    KeysFixture f;
    ASSERT_TRUE(f.h.ok()) << f.h.error();
    // Add F8 to Undo (the second "+" of the list; F8 is no key of the editor underneath).
    std::vector<const UiItem*> adds = f.h.findAll("+##add");
    ASSERT_EQ(adds.size(), f.table.registry.commands().size()) << "one \"+\" a command";
    f.h.click(adds[1]->rect.GetCenter());
    f.h.press(ImGuiKey_F8);
    EXPECT_EQ(f.keys("edit.undo"), (std::vector<KeyBinding>{{ImGuiMod_Ctrl | ImGuiKey_Z, Anywhere}, {ImGuiKey_F8, Anywhere}}));
    EXPECT_EQ(f.changes, 1);

    // Escape cancels a recording.
    ASSERT_TRUE(f.h.clickItem("F8##key1"));
    f.h.press(ImGuiKey_Escape);
    EXPECT_FALSE(keyRecordingActive(f.prefsWindow));
    EXPECT_EQ(f.keys("edit.undo").size(), 2u);

    // Adding Ctrl+Z to Save: Undo loses it after "Swap" (nothing was replaced).
    adds = f.h.findAll("+##add");
    f.h.click(adds[0]->rect.GetCenter());
    f.h.press(ImGuiMod_Ctrl | ImGuiKey_Z);
    EXPECT_NE(f.shown().find("Ctrl+Z is used by Undo"), std::string::npos) << f.shown();
    ASSERT_TRUE(f.h.clickItem("Swap"));
    EXPECT_EQ(f.keys("file.save"), (std::vector<KeyBinding>{kCtrlS, {ImGuiMod_Ctrl | ImGuiKey_Z, Anywhere}}));
    EXPECT_EQ(f.keys("edit.undo"), (std::vector<KeyBinding>{{ImGuiKey_F8, Anywhere}}));

    // Remove Save's second key.
    const std::vector<const UiItem*> removes = f.h.findAll("x##remove1");
    ASSERT_FALSE(removes.empty());
    f.h.click(removes.front()->rect.GetCenter());
    EXPECT_EQ(f.keys("file.save"), std::vector<KeyBinding>{kCtrlS});

    // The filter narrows the list.
    const UiItem* filter = f.h.find("##keys-filter");
    ASSERT_TRUE(filter);
    f.h.click(filter->rect.GetCenter());
    f.h.type("loop");
    EXPECT_EQ(f.h.findAll("+##add").size(), 1u);
}

// [SECTION] The real editor: keys kept across a restart, and a broken entry reported at start

class EditorKeys : public TempDirTest {};

TEST_F(EditorKeys, RecordedKeysAreSavedAndComeBackAfterARestart) {
    const std::string file = (dir / "preferences.json").string();
    {
        HarnessOptions options;
        options.preferencesPath = file;
        EditorHarness h(options);
        ASSERT_TRUE(h.ok()) << h.error();
        h.frame(2);
        h.editor().preferencesWindow().open = true;
        h.frame(2);
        const UiItem* filter = h.find("##keys-filter");
        ASSERT_TRUE(filter);
        h.click(filter->rect.GetCenter());
        h.type("file.save");
        h.frame();
        const std::vector<const UiItem*> adds = h.findAll("+##add");
        ASSERT_FALSE(adds.empty());
        // The first command the filter leaves is Save (file.save).
        h.click(adds.front()->rect.GetCenter());
        EXPECT_TRUE(keyRecordingActive(h.editor().preferencesWindow()));
        h.press(ImGuiKey_F6);
        EXPECT_FALSE(keyRecordingActive(h.editor().preferencesWindow()));
    }
    std::string warning;
    const io::Preferences stored = io::loadPreferences(file, &warning);
    EXPECT_EQ(warning, "");
    ASSERT_TRUE(stored.keyBindings.contains("file.save"));
    EXPECT_EQ(stored.keyBindings.at("file.save"), (std::vector<std::string>{"Ctrl+S", "F6"}));

    HarnessOptions options;
    options.preferencesPath = file;
    EditorHarness h(options);
    ASSERT_TRUE(h.ok()) << h.error();
    h.frame();
    const CommandRegistry& registry = h.editor().commandRegistry();
    EXPECT_EQ(registry.keys(*registry.find("file.save")),
              (std::vector<KeyBinding>{{ImGuiMod_Ctrl | ImGuiKey_S, Anywhere}, {ImGuiKey_F6, Anywhere}}));
    // And the key works: the shortcut handler reads the table as the user bound it.
    const std::filesystem::path scene = dir / "rebound.orva";
    h.document().path = scene.string();
    h.document().addSpawnPoint();
    h.press(ImGuiKey_F6);
    h.frame();
    EXPECT_TRUE(std::filesystem::is_regular_file(scene)) << h.editor().statusLine().message();
    EXPECT_FALSE(h.document().dirty);
}

TEST_F(EditorKeys, BrokenKeyPreferencesAreNamedOnTheStatusLine) {
    const std::string file = (dir / "preferences.json").string();
    const std::string text = R"({"keyBindings": {"file.nothing": ["Ctrl+K"], "edit.undo": ["Ctrl+Banana"]}})";
    ASSERT_TRUE(io::writeFileAtomic(file, text.data(), text.size()));
    HarnessOptions options;
    options.preferencesPath = file;
    EditorHarness h(options);
    ASSERT_TRUE(h.ok()) << h.error();
    h.frame();
    const std::string& message = h.editor().statusLine().message();
    EXPECT_NE(message.find("Key preferences: skipped"), std::string::npos) << message;
    EXPECT_NE(message.find("\"file.nothing\""), std::string::npos) << message;
    EXPECT_NE(message.find("\"Ctrl+Banana\" of \"edit.undo\""), std::string::npos) << message;
    const CommandRegistry& registry = h.editor().commandRegistry();
    EXPECT_TRUE(registry.customKeys().empty()) << "the defaults apply";
}

} // namespace
} // namespace orva::test
