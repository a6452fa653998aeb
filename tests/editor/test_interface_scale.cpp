// The interface scale as a user meets it: the display's scale and the "Interface scale" preference
// resize text and controls on the next frame, with no restart, in the real editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include <imgui.h>

#include "editor/dock_layout.h"
#include "editor/editor_harness.h"
#include "editor/interface_fit.h"
#include "io/file_utils.h"
#include "support/temp_dir.h"

namespace orva::test {
namespace {

class InterfaceScaleTest : public TempDirTest {};

// What a test compares across scales: the font and a style size, and a button in the Tools panel.
struct Measure {
    float fontSize = 0.0f;
    float framePaddingX = 0.0f;
    ImVec2 cube;
};

// Runs a frame and measures it.
Measure measure(EditorHarness& h) {
    Measure m;
    h.afterEditorFrame = [&m] { m.fontSize = ImGui::GetFontSize(); };
    h.frame();
    h.afterEditorFrame = nullptr;
    m.framePaddingX = ImGui::GetStyle().FramePadding.x;
    if (const UiItem* cube = h.findIn(ui::kToolsWindow, "Cube"))
        m.cube = cube->rect.GetSize();
    return m;
}

// The user types 200 into the Preferences window's slider: everything doubles on the next frame
// (the font rasterised at 30 pixels, not stretched), and the choice is in the preferences file.
TEST_F(InterfaceScaleTest, PreferenceAppliesAtOnceAndIsKept) {
    const std::string file = path("config/orva/preferences.json");
    HarnessOptions options;
    options.preferencesPath = file;
    EditorHarness h(options);
    ASSERT_TRUE(h.ok()) << h.error();
    h.frame(2);
    const Measure before = measure(h);
    EXPECT_FLOAT_EQ(before.fontSize, 15.0f);
    ASSERT_GT(before.cube.y, 0.0f) << "the Tools panel shows its Cube button";

    ASSERT_TRUE(h.clickMenu({"Edit", "Preferences..."}));
    h.frame();
    const UiItem* slider = h.find("Interface scale");
    ASSERT_NE(slider, nullptr);
    // Ctrl+click makes the slider a text field, as a user does to type an exact value.
    ImGui::GetIO().AddKeyEvent(ImGuiMod_Ctrl, true);
    h.click(slider->rect.GetCenter());
    ImGui::GetIO().AddKeyEvent(ImGuiMod_Ctrl, false);
    h.frame();
    EXPECT_EQ(h.editor().preferences().interfaceScalePercent, 100) << "nothing changes before Enter";
    h.press(ImGuiMod_Ctrl | ImGuiKey_A);
    h.type("200");
    h.press(ImGuiKey_Enter);
    h.frame();
    EXPECT_EQ(h.editor().preferences().interfaceScalePercent, 200);

    const Measure after = measure(h);
    EXPECT_FLOAT_EQ(after.fontSize, 30.0f);
    EXPECT_FLOAT_EQ(after.framePaddingX, 2.0f * before.framePaddingX);
    EXPECT_NEAR(after.cube.y, 2.0f * before.cube.y, 1.0f);
    EXPECT_NE(ImGui::GetFont()->GetFontBaked(after.fontSize), nullptr);

    std::string text;
    ASSERT_TRUE(io::readFile(file, text));
    EXPECT_NE(text.find("\"interfaceScalePercent\": 200"), std::string::npos) << text;
}

// A 150 % display (the harness's stand-in for SDL's display scale) with the preference at 80 %
// draws at 1.2 times the size, in a window of the same pixels.
TEST_F(InterfaceScaleTest, DisplayScaleTimesPreference) {
    const std::string file = path("preferences.json");
    const std::string json = R"({"interfaceScalePercent": 80})";
    ASSERT_TRUE(io::writeFileAtomic(file, json.data(), json.size()));
    HarnessOptions options;
    options.preferencesPath = file;
    options.displayScale = 1.5f;
    EditorHarness h(options);
    ASSERT_TRUE(h.ok()) << h.error();
    h.frame(2);
    const Measure m = measure(h);
    EXPECT_FLOAT_EQ(m.fontSize, 18.0f);
    EXPECT_FLOAT_EQ(m.framePaddingX, 7.0f) << "ImGui rounds scaled sizes down to whole pixels";
    ImRect viewport;
    ASSERT_TRUE(h.windowRect(ui::kViewportWindow, &viewport));
    EXPECT_LE(viewport.Max.x, 1440.0f) << "the window keeps its pixels";
}

// The fit checker's lines about the windows named in `windows`.
std::string problemsIn(EditorHarness& h, std::initializer_list<const char*> windows) {
    std::string found;
    for (const std::string& p : findFitProblems(h.context(), h.items()))
        for (const char* window : windows)
            if (p.find("in \"" + std::string(window) + "\"") != std::string::npos)
                found += p + "\n";
    return found;
}

// The user raises the interface scale with Preferences open and a size report in the Tools panel:
// the Preferences window, the Tools panel and the report grow with it, so no label is cut (they
// used to keep their width in pixels: "Compre..." and "675 KE" in the report, the Tools panel's
// "Build and Run (Web)" and the Preferences' labels cut at 150 % and 200 %).
TEST_F(InterfaceScaleTest, WindowsAndSidePanelsGrowWithTheScale) {
    HarnessOptions options;
    options.width = 1280;
    options.height = 720;
    EditorHarness h(options);
    ASSERT_TRUE(h.ok()) << h.error();
    h.frame(2);
    h.editor().web().package(h.document(), h.editor().project(), path("game.zip"), h.editor().statusLine());
    ASSERT_FALSE(h.editor().web().lastReport().files.empty()) << h.editor().statusLine().message();
    h.frame(2);
    ASSERT_TRUE(h.clickItem("Size Report"));
    h.frame(2);
    ASSERT_TRUE(h.clickMenu({"Edit", "Preferences..."}));
    h.frame(2);
    ASSERT_EQ(problemsIn(h, {"Preferences", ui::kToolsWindow}), "") << "at 100 %";

    for (int percent : {150, 200}) {
        SCOPED_TRACE(percent);
        h.editor().preferences().interfaceScalePercent = percent;
        h.frame(3);
        EXPECT_EQ(problemsIn(h, {"Preferences"}), "");
        // The Tools panel a page at a time, down to the report and below.
        std::string shown;
        for (float y = 0.0f;; y += 200.0f) {
            ImGuiWindow* tools = ImGui::FindWindowByName(ui::kToolsWindow);
            ASSERT_NE(tools, nullptr);
            const bool last = y >= tools->ScrollMax.y;
            ImGui::SetScrollY(tools, std::min(y, tools->ScrollMax.y));
            h.frame(2);
            EXPECT_EQ(problemsIn(h, {ui::kToolsWindow}), "") << "scrolled " << y << " px";
            for (const std::string& line : windowText(h.context(), ui::kToolsWindow))
                shown += line + "\n";
            if (last)
                break;
        }
        EXPECT_NE(shown.find("Build and Run (Web)"), std::string::npos) << shown;
        EXPECT_NE(shown.find("ompressed"), std::string::npos) << "the report's table shows:\n" << shown;
        ImGui::SetScrollY(ImGui::FindWindowByName(ui::kToolsWindow), 0.0f);
        h.frame();
    }
}

} // namespace
} // namespace orva::test
