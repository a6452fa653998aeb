// The keyboard shortcut overlay: F1 or "?" shows the shortcuts of the current mode; Esc or the
// same key hides it; "?" typed into a text field stays text.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <imgui.h>
#include <misc/cpp/imgui_stdlib.h>

#include "editor/editor_harness.h"
#include "editor/interface_fit.h"

namespace orva::test {
namespace {

constexpr const char* kOverlay = "Keyboard Shortcuts##overlay";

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
