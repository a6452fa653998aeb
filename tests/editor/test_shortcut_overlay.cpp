// The keyboard shortcut overlay: F1 or "?" shows the shortcuts of the current mode; Esc or the
// same key hides it; "?" typed into a text field stays text.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <imgui.h>
#include <misc/cpp/imgui_stdlib.h>

#include "editor/editor_harness.h"
#include "editor/interface_fit.h"
#include "editor/commands/shortcut_rows.h"
#include "editor/editor.h"
#include "editor/shortcut_label.h"

namespace orva::test {
namespace {

constexpr const char* kOverlay = "Keyboard Shortcuts##overlay";

// A row's keys as the user reads them: "Numpad 1 / 3 / 7" is Numpad 1, Numpad 3 and Numpad 7;
// "Ctrl+L / L" is Ctrl+L and L.
std::vector<std::string> readKeys(const std::string& keys) {
    std::vector<std::string> labels;
    size_t from = 0;
    while (from <= keys.size()) {
        size_t to = keys.find(" / ", from);
        if (to == std::string::npos)
            to = keys.size();
        std::string part = keys.substr(from, to - from);
        const bool oneWord = part.find_first_of("+ ") == std::string::npos || part == "+";
        if (!labels.empty() && oneWord) {
            const std::string& previous = labels.back();
            const size_t space = previous.size() >= 2 ? previous.find_last_of(' ', previous.size() - 2) : std::string::npos;
            if (space != std::string::npos)
                part = previous.substr(0, space + 1) + part;
        }
        labels.push_back(part);
        from = to + 3;
    }
    return labels;
}

// The editor's table of commands, without a window: the table is filled when the editor is made.
const CommandRegistry& table() {
    static Editor* editor = new Editor; // kept to the end: its commands refer to it
    return editor->commandRegistry();
}

TEST(ShortcutRows, RowsListTheirKeysReadably) {
    struct Case {
        const char* action;
        std::string keys;
    };
    const std::string ctrl = shortcutLabel("");
    const Case cases[] = {
        {"Redo", ctrl + "Shift+Z / " + ctrl + "Y"},
        {"Show or hide these shortcuts", "F1 / ?"},
        {"Move / rotate / scale gizmo", "G / R / S"},
        {"Select all / deselect all", "A / Alt+A"},
        {"Delete", "X / Del"},
        {"Front / right / top view", "Numpad 1 / 3 / 7"},
        {"Back / left / bottom view", ctrl + "Numpad 1 / 3 / 7"},
        {"Frame selected", "Numpad ."},
        {"Select linked (all / under the mouse)", ctrl + "L / L"},
        {"Grow / shrink selection", ctrl + "Numpad + / -"},
    };
    const std::vector<ShortcutRow> rows = shortcutRows(table(), InteractionMode::Edit);
    for (const Case& c : cases) {
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const ShortcutRow& r) { return r.action == std::string(c.action); });
        ASSERT_NE(row, rows.end()) << c.action;
        EXPECT_EQ(row->keys, c.keys) << c.action;
    }
}

// Every key the handler reacts to in a mode is listed on a row of that mode's overlay, with its
// own action, and no key is bound twice in one mode (both bindings would run).
TEST(ShortcutRows, EveryHandledKeyIsListedOnceForItsMode) {
    for (InteractionMode mode : {InteractionMode::Object, InteractionMode::Edit}) {
        SCOPED_TRACE(mode == InteractionMode::Edit ? "Edit Mode" : "Object Mode");
        std::map<std::string, std::string> listed; // key label -> the row's action
        for (const ShortcutRow& row : shortcutRows(table(), mode))
            for (const std::string& key : readKeys(row.keys))
                EXPECT_TRUE(listed.emplace(key, row.action).second) << key << " is listed twice";
        size_t handled = 0;
        for (const Command& command : table().commands()) {
            for (const KeyBinding& binding : table().keys(command)) {
                if (!scopeApplies(binding.scope, mode))
                    continue;
                ++handled;
                const std::string key = keyLabel(binding);
                const std::string& action = command.overlay.empty() ? command.label : command.overlay;
                const auto found = listed.find(key);
                ASSERT_NE(found, listed.end()) << key << " (" << command.id << ") is not listed";
                EXPECT_EQ(found->second, action) << key;
            }
        }
        EXPECT_EQ(handled, listed.size()) << "the overlay lists a key nothing handles";
    }
}

class ShortcutOverlay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.ok()) << h.error();
        h.frame(2);
    }
    bool shown() { return h.windowRect(kOverlay, nullptr); }
    // The overlay's text as one string, a line per row.
    std::string text() {
        std::string all;
        for (const std::string& line : windowText(h.context(), kOverlay))
            all += line + "\n";
        return all;
    }
    void typeQuestionMark() {
        ImGui::GetIO().AddInputCharacter('?');
        h.frame(2);
    }
    EditorHarness h;
};

TEST_F(ShortcutOverlay, ShowsTheShortcutsOfTheCurrentMode) {
    struct Case {
        bool editMode;
        const char* listed;    // a shortcut of this mode
        const char* notListed; // one of the other mode
    };
    for (const Case& c : {Case{false, "Duplicate", "Extrude"}, Case{true, "Extrude", "Duplicate"}}) {
        SCOPED_TRACE(c.editMode ? "Edit Mode" : "Object Mode");
        if (c.editMode) {
            ASSERT_TRUE(h.clickItem("Enter Edit Mode (Tab)"));
        }
        h.press(ImGuiKey_F1);
        ASSERT_TRUE(shown());
        const std::string all = text();
        EXPECT_NE(all.find(c.editMode ? "Shortcuts: Edit Mode" : "Shortcuts: Object Mode"), std::string::npos) << all;
        EXPECT_NE(all.find(c.listed), std::string::npos) << all;
        EXPECT_EQ(all.find(c.notListed), std::string::npos) << all;
        EXPECT_NE(all.find("Undo"), std::string::npos) << "the global chords are listed in every mode\n" << all;
        h.press(ImGuiKey_F1);
        EXPECT_FALSE(shown()) << "the same key closes it";
    }
}

TEST_F(ShortcutOverlay, DrawsEveryRowOfTheMode) {
    h.press(ImGuiKey_F1);
    ASSERT_TRUE(shown());
    // Read back from the draw list, a row's words may come in separate runs: compared without spaces.
    const auto squeezed = [](std::string s) {
        std::erase_if(s, [](char c) { return c == ' ' || c == '\n'; });
        return s;
    };
    const std::string all = squeezed(text());
    for (const ShortcutRow& row : shortcutRows(h.editor().commandRegistry(), InteractionMode::Object)) {
        EXPECT_NE(all.find(squeezed(row.keys)), std::string::npos) << row.keys << "\n" << text();
        EXPECT_NE(all.find(squeezed(row.action)), std::string::npos) << row.action << "\n" << text();
    }
}

TEST_F(ShortcutOverlay, QuestionMarkOpensAndEscapeCloses) {
    const auto selection = h.document().state.selection.ids;
    typeQuestionMark();
    ASSERT_TRUE(shown());
    h.press(ImGuiKey_Escape);
    EXPECT_FALSE(shown());
    EXPECT_EQ(h.document().state.selection.ids, selection) << "Esc only closed the overlay";
}

// A "?" typed into a text field is part of the text, not a request for help.
TEST_F(ShortcutOverlay, QuestionMarkInATextFieldIsText) {
    std::string typed;
    h.afterEditorFrame = [&] {
        ImGui::SetNextWindowPos(ImVec2(600.0f, 400.0f));
        ImGui::Begin("Field", nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize);
        ImGui::InputText("##field", &typed);
        ImGui::End();
    };
    h.frame(2);
    ASSERT_TRUE(h.clickItem("##field"));
    typeQuestionMark();
    EXPECT_EQ(typed, "?");
    EXPECT_FALSE(shown());
}

} // namespace
} // namespace orva::test
