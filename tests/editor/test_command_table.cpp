// The table of commands: every row complete and its keys free of clashes, key text that survives
// the preferences file, and one command reached through the menu, its key and the command search
// giving the same change of the document.

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <imgui.h>

#include "editor/commands/command_registry.h"
#include "editor/commands/command_search.h"
#include "editor/commands/shortcut_rows.h"
#include "editor/editor.h"
#include "editor/editor_harness.h"
#include "editor/shortcut_label.h"
#include "editor/viewport.h"
#include "scene/mesh.h"

namespace orva::test {
namespace {

// [SECTION] The table

TEST(CommandTable, EveryCommandIsCompleteAndItsKeysClashWithNone) {
    Editor editor; // the table is filled when the editor is made; no window needed
    const CommandRegistry& table = editor.commandRegistry();
    ASSERT_GT(table.commands().size(), 100u);
    std::set<std::string> ids;
    for (const Command& command : table.commands()) {
        SCOPED_TRACE(command.id);
        EXPECT_TRUE(ids.insert(command.id).second) << "ids are unique";
        // Ids are kept in the preferences file: lower case "area.action".
        EXPECT_NE(command.id.find('.'), std::string::npos);
        for (char c : command.id)
            EXPECT_TRUE(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
                        c == '.' || c == '_')
                << command.id;
        EXPECT_FALSE(command.label.empty());
        EXPECT_TRUE(command.run) << "every command does something";
        EXPECT_TRUE(!command.menus.empty() || (command.noMenu && *command.noMenu))
            << "a menu place, or the reason it has none";
        for (const MenuPlace& place : command.menus)
            EXPECT_FALSE(place.path.empty());
        if (command.keysOf) {
            EXPECT_NE(table.find(command.keysOf), nullptr) << command.keysOf;
        }
        for (const KeyBinding& key : table.keys(command)) {
            EXPECT_TRUE(key.chord != 0 || key.typed != 0);
            const Command* other = table.conflict(key, &command);
            EXPECT_EQ(other, nullptr) << keyLabel(key) << " is also " << (other ? other->id : "");
        }
    }
}

// A few letters find a command among all of the editor's, and a greyed one says why.
TEST(CommandTable, SearchFindsTheEditorsCommands) {
    Editor editor;
    const CommandRegistry& table = editor.commandRegistry();
    struct Case {
        const char* typed;
        const char* first; // the id the search puts first
    };
    for (const Case& c : {Case{"lpct", "mesh.loop_cut"}, Case{"save", "file.save"}, Case{"box proj", "uv.box"},
                          Case{"file.exit", "file.exit"}, Case{"x-ray", "view.xray"}}) {
        const std::vector<CommandSearchHit> hits = searchCommands(table, c.typed);
        ASSERT_FALSE(hits.empty()) << c.typed;
        EXPECT_EQ(hits.front().command->id, c.first) << c.typed;
    }
    // Object Mode: the mesh tools are listed, greyed with the reason.
    const std::vector<CommandSearchHit> hits = searchCommands(table, "loop cut");
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().unavailable, "Enter Edit Mode first (Tab)");
}

// Commands that need a project are greyed without one, the reason being what to do about it (the
// menu shows it as the item's tooltip), rather than failing when chosen.
TEST(CommandTable, SceneCommandsWaitForAProject) {
    Editor editor; // no project is open
    const CommandRegistry& table = editor.commandRegistry();
    const Command* newScene = table.find("scene.new");
    ASSERT_NE(newScene, nullptr);
    EXPECT_FALSE(CommandRegistry::available(*newScene));
    ASSERT_TRUE(newScene->unavailable);
    EXPECT_EQ(newScene->unavailable(), "Create or open a ORVA project first");
}

TEST(CommandTable, ScopesOverlapWhereBothKeysWouldAct) {
    using enum CommandScope;
    struct Case {
        CommandScope a, b;
        bool overlap;
    };
    const Case cases[] = {
        {Anywhere, EditMode, true},   {Anywhere, Anywhere, true},  {Viewport, ObjectMode, true},
        {Viewport, EditMode, true},   {ObjectMode, EditMode, false}, // F frames in one, fills in the other
        {EditMode, EditMode, true},   {ObjectMode, ObjectMode, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scopesOverlap(c.a, c.b), c.overlap) << int(c.a) << " " << int(c.b);
        EXPECT_EQ(scopesOverlap(c.b, c.a), c.overlap) << "symmetric";
    }
}

// [SECTION] Keys as the preferences file keeps them

TEST(CommandTable, KeyTextRoundTripsAndRejectsWhatIsNoKey) {
    const KeyBinding keys[] = {
        {ImGuiMod_Ctrl | ImGuiMod_Shift | ImGuiKey_Z}, {ImGuiKey_F3}, {ImGuiKey_Keypad1},
        {ImGuiMod_Ctrl | ImGuiKey_KeypadAdd}, {ImGuiKey_Delete}, {ImGuiMod_Alt | ImGuiKey_A},
        {0, CommandScope::Anywhere, '?'},
    };
    for (const KeyBinding& key : keys) {
        const std::string text = chordText(key);
        KeyBinding read{0, CommandScope::EditMode};
        ASSERT_TRUE(parseChordText(text, &read)) << text;
        EXPECT_EQ(read.chord, key.chord) << text;
        EXPECT_EQ(read.typed, key.typed) << text;
        EXPECT_EQ(read.scope, CommandScope::EditMode) << "the scope is not the text's to change";
    }
    EXPECT_EQ(chordText({ImGuiMod_Ctrl | ImGuiMod_Shift | ImGuiKey_P}), "Ctrl+Shift+P") << "the same on every system";
    for (const char* bad : {"", "Ctrl+", "Ctrl+Ctrl+S", "Hyper+S", "NoSuchKey", "Ctrl+?", "LeftCtrl", "\xc3\xa9"}) {
        KeyBinding read;
        EXPECT_FALSE(parseChordText(bad, &read)) << '"' << bad << '"';
    }
}

TEST(CommandTable, KeysAsTheUserReadsThem) {
    const std::string ctrl = shortcutLabel("");
    const std::vector<KeyBinding> views = {{ImGuiKey_Keypad1}, {ImGuiKey_Keypad3}, {ImGuiKey_Keypad7}};
    EXPECT_EQ(keysLabel(views), "Numpad 1 / 3 / 7");
    const std::vector<KeyBinding> linked = {{ImGuiMod_Ctrl | ImGuiKey_L}, {ImGuiKey_L}};
    EXPECT_EQ(keysLabel(linked), ctrl + "L / L") << "a modifier is no word";
    const std::vector<KeyBinding> del = {{ImGuiKey_X}, {ImGuiKey_Delete}};
    EXPECT_EQ(keysLabel(del), "X / Del");
}

TEST(CommandTable, RebindingBackToTheDefaultsLeavesNoCustomKeys) {
    CommandRegistry table;
    const Command& save = table.add({.id = "file.save",
                                     .label = "Save",
                                     .menus = {{.path = "File"}},
                                     .defaultKeys = {{ImGuiMod_Ctrl | ImGuiKey_S}},
                                     .run = [] {}});
    table.setKeys(save, {{ImGuiKey_F2}});
    EXPECT_TRUE(table.hasCustomKeys(save));
    EXPECT_EQ(table.shortcutText(save), "F2");
    table.setKeys(save, save.defaultKeys);
    EXPECT_FALSE(table.hasCustomKeys(save)) << "the defaults are not stored as the user's";
    table.setKeys(save, {});
    EXPECT_TRUE(table.keys(save).empty()) << "no keys at all is a choice of its own";
    EXPECT_EQ(table.shortcutText(save), "");
    table.resetAllKeys();
    EXPECT_EQ(table.keys(save), save.defaultKeys);
}

TEST(CommandTable, AnUnavailableCommandDoesNotRunAndSaysWhy) {
    CommandRegistry table;
    int runs = 0;
    bool ready = false;
    table.add({.id = "mesh.fill",
               .label = "Fill",
               .menus = {{.path = "Mesh"}},
               .unavailable = [&]() -> std::string { return ready ? "" : "Enter Edit Mode first"; },
               .run = [&] { ++runs; }});
    std::string why;
    EXPECT_FALSE(table.run("mesh.fill", &why));
    EXPECT_EQ(why, "Enter Edit Mode first");
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(table.recent().empty()) << "what did not run is not recent";
    ready = true;
    EXPECT_TRUE(table.run("mesh.fill"));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(table.recent(), std::vector<std::string>{"mesh.fill"});
    EXPECT_FALSE(table.run("mesh.no_such_command", &why));
}

// [SECTION] Every path to a command gives the same change

// One command, reached through each path the user has: its menu item, its key over the 3D view,
// and the command search.
struct PathCase {
    const char* id;
    std::vector<std::string_view> menu; // the menu path to its item
    ImGuiKeyChord key;                  // pressed over the 3D view
    const char* search;                 // typed into the command search
    bool editMode;                      // the case starts in Edit Mode on the selected cube
    std::function<std::string(EditorHarness&)> state; // what the case compares between paths
};

std::string sceneSummary(EditorHarness& h) {
    const Document& d = h.document();
    std::string text = std::to_string(d.state.scene.objects.size()) + " objects; selected";
    for (uint32_t id : d.state.selection.ids)
        text += " " + std::to_string(id);
    for (const auto& object : d.state.scene.objects)
        if (object->mesh)
            text += "; " + object->name + ": " + std::to_string(object->mesh->vertices.size()) + "v " +
                    std::to_string(object->mesh->faces.size()) + "f";
    text += d.state.mode == InteractionMode::Edit ? "; edit mode" : "; object mode";
    return text;
}

enum class Path { Menu, Key, Search };

// The state after the command, and in `before` the state before it.
std::string runThrough(const PathCase& c, Path path, std::string* before = nullptr) {
    EditorHarness h;
    if (!h.ok())
        return "no editor: " + h.error();
    h.frame(2);
    if (c.editMode) {
        if (!h.clickItem("Enter Edit Mode (Tab)"))
            return "could not enter Edit Mode";
        h.document().selectAllComponents(true);
    }
    h.frame();
    if (before)
        *before = c.state(h);
    switch (path) {
    case Path::Menu: {
        const std::vector<std::string_view>& m = c.menu;
        const bool clicked = m.size() == 2 ? h.clickMenu({m[0], m[1]}) : h.clickMenu({m[0], m[1], m[2]});
        if (!clicked)
            return "menu item not found";
        break;
    }
    case Path::Key:
        h.moveMouse(h.windowCentre(ui::kViewportWindow));
        h.frame();
        h.press(c.key);
        break;
    case Path::Search:
        h.press(ImGuiKey_F3);
        h.type(c.search);
        h.press(ImGuiKey_Enter);
        break;
    }
    h.frame(2);
    // Every path runs the command through the table, which then heads the recent list.
    const std::vector<std::string>& recent = h.editor().commandRegistry().recent();
    if (recent.empty() || recent.front() != c.id)
        return std::string("ran ") + (recent.empty() ? "nothing" : recent.front());
    return c.state(h);
}

TEST(CommandTable, MenuKeyAndSearchGiveTheSameChange) {
    const auto summary = [](EditorHarness& h) { return sceneSummary(h); };
    const PathCase cases[] = {
        {"edit.duplicate", {"Edit", "Duplicate"}, ImGuiMod_Shift | ImGuiKey_D, "duplicate", false, summary},
        {"edit.delete", {"Edit", "Delete"}, ImGuiKey_X, "delete", false, summary},
        {"mesh.merge_at_center", {"Mesh", "Merge", "At Center"}, ImGuiKey_M, "merge cen", true, summary},
        {"object.toggle_edit_mode", {"Object", "Enter Edit Mode"}, ImGuiKey_Tab, "edit mode", false, summary},
        {"view.wireframe", {"View", "Wireframe Overlay"}, ImGuiKey_Z, "wire", false,
         [](EditorHarness& h) { return std::string(h.editor().settings().showWireframe ? "wire" : "solid"); }},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.id);
        std::string before;
        const std::string byMenu = runThrough(c, Path::Menu, &before);
        EXPECT_NE(byMenu, before) << "the command changed something";
        EXPECT_EQ(runThrough(c, Path::Key), byMenu) << "key";
        EXPECT_EQ(runThrough(c, Path::Search), byMenu) << "search";
    }
}

} // namespace
} // namespace orva::test
