// The docked panels where they are narrow: long names and messages are shortened rather than cut,
// controls at a row's end stay on screen, and fields keep a readable width with their labels
// above them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/document.h"
#include "editor/editor_harness.h"
#include "editor/fit_widgets.h"
#include "editor/interface_fit.h"
#include "editor/property_rows.h"

namespace orva::test {
namespace {

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

// The fit checker's lines about one window.
std::vector<std::string> problemsIn(EditorHarness& h, const std::string& window) {
    std::vector<std::string> found;
    for (const std::string& p : findFitProblems(h.context(), h.items()))
        if (p.find("\"" + window + "\"") != std::string::npos)
            found.push_back(p);
    return found;
}

bool validUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// [SECTION] Shortening helpers, measured in the editor's own font

TEST(PanelFit, ElideEndKeepsWholeCharactersAndTheWidth) {
    EditorHarness h;
    ASSERT_TRUE(h.ok()) << h.error();
    struct Case {
        std::string text;
        float widthInFonts;
    };
    // Greek takes two bytes a letter: a cut inside one would leave a broken sequence.
    const Case cases[] = {{"Short", 20.0f}, {"A name far too long for the room it gets", 6.0f},
                          {"\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1", 2.5f},
                          {"Anything", 0.1f}, {"Wide", 1.0f}};
    std::vector<std::string> results;
    std::vector<float> widths, limits;
    float dots = 0.0f;
    h.afterEditorFrame = [&] {
        dots = ImGui::CalcTextSize("...").x;
        results.clear();
        widths.clear();
        limits.clear();
        for (const Case& c : cases) {
            const float limit = ui::em(c.widthInFonts);
            results.push_back(ui::elideEnd(c.text, limit));
            widths.push_back(ImGui::CalcTextSize(results.back().c_str()).x);
            limits.push_back(limit);
        }
    };
    h.frame();
    ASSERT_EQ(results.size(), std::size(cases));
    EXPECT_EQ(results[0], "Short") << "what fits stays whole";
    for (size_t i = 1; i < 3; ++i) {
        SCOPED_TRACE(cases[i].text);
        ASSERT_GE(results[i].size(), 3u);
        EXPECT_EQ(results[i].substr(results[i].size() - 3), "...");
        EXPECT_EQ(cases[i].text.rfind(results[i].substr(0, results[i].size() - 3), 0), 0u) << results[i];
        EXPECT_LE(widths[i], limits[i]);
        EXPECT_TRUE(validUtf8(results[i])) << results[i];
    }
    EXPECT_EQ(results[3], "") << "not even the dots fit";
    // Room for the dots but not for a letter before them: a lone "..." would say nothing.
    ASSERT_LT(dots, limits[4]);
    EXPECT_EQ(results[4], "") << "no letter fits";
}

// Fields of a vector drop a unit, then digits, before their numbers are cut.
TEST(PanelFit, FittingFormatDropsUnitThenDigits) {
    EditorHarness h;
    ASSERT_TRUE(h.ok()) << h.error();
    const float values[3] = {1.0f, -12.5f, 0.25f}; // the second is the widest
    std::vector<std::string> chosen;
    h.afterEditorFrame = [&] {
        chosen.clear();
        ImGui::Begin("Formats", nullptr, ImGuiWindowFlags_NoSavedSettings);
        const ImGuiStyle& style = ImGui::GetStyle();
        // The row width at which each field holds text `textWidth` wide.
        auto rowFor = [&](float textWidth) {
            return 3.0f * (textWidth + 2.0f * style.FramePadding.x) + 2.0f * style.ItemInnerSpacing.x;
        };
        const float withUnit = ImGui::CalcTextSize("-12.500 m").x;
        const float bare = ImGui::CalcTextSize("-12.500").x;
        for (float textWidth : {withUnit + 1.0f, 0.5f * (withUnit + bare), 1.0f}) {
            ImGui::SetNextItemWidth(rowFor(textWidth));
            chosen.push_back(ui::fittingFormat(values, 3, {"%.3f m", "%.3f", "%.1f"}));
        }
        ImGui::End();
    };
    h.frame();
    EXPECT_EQ(chosen, (std::vector<std::string>{"%.3f m", "%.3f", "%.1f"}))
        << "room for the unit, for the digits only, and for nothing (the last format)";
}

// [SECTION] The panels

// A long name used to push the row's visibility toggle past the Outliner's edge, out of reach, and
// a long message pushed the scene's totals off the status bar.
TEST(PanelFit, LongNameAndMessageAreShortenedAndTheRowsControlsStay) {
    HarnessOptions options;
    options.width = 1280;
    options.height = 720;
    EditorHarness h(options);
    ASSERT_TRUE(h.ok()) << h.error();
    h.frame(2);
    const std::string longName = "A cube with a name much longer than the Outliner is wide, end";
    // The first row, so that it shows without scrolling.
    SceneObject& first = *h.document().state.scene.objects.front();
    first.name = longName;
    h.editor().status("A message much longer than the status bar has room for beside the scene's totals: it "
                      "goes on and on about what just happened, and then some more, until the end");
    h.frame(2);

    EXPECT_EQ(joined(problemsIn(h, "Outliner")), "");
    EXPECT_EQ(joined(problemsIn(h, "##StatusBar")), "");

    ImRect outliner;
    ASSERT_TRUE(h.windowRect("Outliner", &outliner));
    const std::vector<const UiItem*> toggles = h.findAll("##visible");
    ASSERT_FALSE(toggles.empty());
    for (const UiItem* toggle : toggles)
        EXPECT_TRUE(outliner.Contains(toggle->rect)) << "a visibility toggle lies outside the Outliner";

    const std::string outlinerText = joined(windowText(h.context(), "Outliner"));
    EXPECT_NE(outlinerText.find("cube with a name"), std::string::npos) << outlinerText;
    EXPECT_NE(outlinerText.find("..."), std::string::npos) << outlinerText;
    EXPECT_EQ(outlinerText.find(", end"), std::string::npos) << outlinerText;
    const std::string statusText = joined(windowText(h.context(), "##StatusBar"));
    EXPECT_NE(statusText.find("Info: A message much longer"), std::string::npos) << statusText;
    EXPECT_NE(statusText.find("Selected 1"), std::string::npos) << statusText;
    EXPECT_EQ(first.name, longName) << "only the row is shortened";
}

// A small screen at a large scale: the Outliner's rows used to show their icons and eyes but no
// names, and the status bar dropped its triangle count. Each row keeps at least the start of its
// name, and the bar all of its totals.
TEST(PanelFit, OutlinerNamesAndEveryTotalShowAtLargeScales) {
    for (float scale : {2.0f, 2.5f}) {
        SCOPED_TRACE(scale);
        HarnessOptions options;
        options.width = 1280;
        options.height = 720;
        options.displayScale = scale;
        EditorHarness h(options);
        ASSERT_TRUE(h.ok()) << h.error();
        h.frame(3);
        EXPECT_EQ(joined(problemsIn(h, "Outliner")), "");
        EXPECT_EQ(joined(problemsIn(h, "##StatusBar")), "");
        // The first row shows the start of its name (the fit checker reads every row in view).
        const std::string outlinerText = joined(windowText(h.context(), "Outliner"));
        const std::string& first = h.document().state.scene.objects.front()->name;
        EXPECT_NE(outlinerText.find("\n" + first.substr(0, 1)), std::string::npos) << first << " in:\n" << outlinerText;
        const std::string statusText = joined(windowText(h.context(), "##StatusBar"));
        EXPECT_NE(statusText.find("Tris "), std::string::npos) << statusText;
    }
}

// Properties keeps its label column where it is wide enough; narrow, each label goes above its
// field and the field takes the whole row.
TEST(PanelFit, PropertiesPutLabelsAboveFieldsWhenNarrow) {
    struct Case {
        int width, height;
        float scale;
        bool labelsAbove;
    };
    const Case cases[] = {{1920, 1080, 1.0f, false}, {1280, 720, 2.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.scale));
        HarnessOptions options;
        options.width = c.width;
        options.height = c.height;
        options.displayScale = c.scale;
        EditorHarness h(options);
        ASSERT_TRUE(h.ok()) << h.error();
        h.frame(2);
        ASSERT_TRUE(h.clickItem("Cube")) << "the Tools panel adds a cube, selected";
        ImRect properties;
        ASSERT_TRUE(h.windowRect("Properties", &properties));
        // The name field: the first row of the label column.
        const UiItem* location = h.findIn("Properties", "##name");
        ASSERT_NE(location, nullptr);
        const float fontSize = h.context()->FontSize;
        const bool above = location->rect.Min.x < properties.Min.x + ui::kVectorFieldFonts * 0.5f * fontSize;
        EXPECT_EQ(above, c.labelsAbove) << "the field starts at " << location->rect.Min.x - properties.Min.x;
        EXPECT_GE(location->rect.GetWidth(), std::min(ui::kVectorFieldFonts * fontSize, properties.GetWidth() * 0.8f));
        EXPECT_EQ(joined(problemsIn(h, "Properties")), "");
    }
}

} // namespace
} // namespace orva::test
