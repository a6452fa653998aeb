// Nothing the editor shows is cut off or drawn over something else, at the window sizes and
// interface scales people use: every panel, every menu and submenu, every window and modal the
// menus open, and the splash.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_harness.h"
#include "editor/interface_fit.h"
#include "support/temp_dir.h"
#include "version.h"

namespace orva::test {
namespace {

// [SECTION] The checker on hand-made windows

// A window of 200 px with items that do not fit: the checker must name each one.
TEST(InterfaceFit, FindsClippedLabelsTextAndOverlaps) {
    EditorHarness h;
    ASSERT_TRUE(h.ok()) << h.error();
    h.afterEditorFrame = [] {
        ImGui::SetNextWindowPos(ImVec2(300.0f, 300.0f));
        ImGui::SetNextWindowSize(ImVec2(200.0f, 300.0f));
        ImGui::Begin("Narrow", nullptr, ImGuiWindowFlags_NoSavedSettings);
        ImGui::Button("A button wider than its frame", ImVec2(60.0f, 0.0f));
        ImGui::TextUnformatted("Plain text that runs past the edge of the window");
        ImGui::TextWrapped("Wrapped text that fits because it wraps at the window's edge");
        static bool checked = false;
        ImGui::Checkbox("Check box whose label runs far past the edge", &checked);
        const ImVec2 at = ImGui::GetCursorPos();
        ImGui::Button("First", ImVec2(80.0f, 0.0f));
        ImGui::SetCursorPos(ImVec2(at.x + 40.0f, at.y));
        ImGui::Button("Second", ImVec2(80.0f, 0.0f));
        ImGui::Button("Fits");
        // What a name shortened to nothing looks like: it fits, and says nothing.
        ImGui::TextUnformatted("...");
        ImGui::End();
    };
    h.frame(3);
    const std::vector<std::string> problems = findFitProblems(h.context(), h.items());
    std::string all;
    for (const std::string& p : problems)
        all += p + "\n";
    auto reported = [&](const std::string& text) { return all.find(text) != std::string::npos; };
    EXPECT_TRUE(reported("in \"Narrow\", \"A button wider than its frame\" needs")) << all;
    EXPECT_TRUE(reported("in \"Narrow\", the text \"Plain text that runs")) << all;
    EXPECT_TRUE(reported("\"Check box whose label runs far past the edge\" reaches")) << all;
    EXPECT_TRUE(reported("in \"Narrow\", \"First\" and \"Second\" overlap")) << all;
    EXPECT_TRUE(reported("in \"Narrow\", a label is shortened to nothing: \"...\"")) << all;
    EXPECT_FALSE(reported("Wrapped text")) << all;
    EXPECT_FALSE(reported("\"Fits\"")) << all;
}

// [SECTION] The whole editor

struct Sweep {
    EditorHarness& h;
    std::vector<std::string> problems;
    std::set<std::string> seen;

    void check(const std::string& where) {
        // A frame that bakes new glyphs may repack the font atlas: the text it drew before that
        // keeps the old texture's coordinates, which read as other glyphs. The next frame draws
        // all its text with the new texture, so such a frame is drawn again.
        for (int i = 0; i < 4; ++i) {
            const int texture = h.context()->IO.Fonts->TexData ? h.context()->IO.Fonts->TexData->UniqueID : 0;
            h.frame();
            if (h.context()->IO.Fonts->TexData && h.context()->IO.Fonts->TexData->UniqueID == texture)
                break;
        }
        std::vector<std::string> found = findFitProblems(h.context(), h.items());
        // The scene's totals keep their last one however narrow the bar.
        std::string bar;
        for (const std::string& line : windowText(h.context(), "##StatusBar"))
            bar += line + " ";
        if (h.windowRect("##StatusBar", nullptr) && bar.find("Tris ") == std::string::npos)
            found.push_back("the status bar does not show the triangles (\"" + bar + "\")");
        for (const std::string& p : found)
            if (seen.insert(p).second)
                problems.push_back(where + ": " + p);
    }

    // Checks, then scrolls each panel taller than its window (or only the window named `only`) a
    // page at a time and checks again, so what lies below the fold is read too.
    void checkScrolled(const std::string& where, const char* only = nullptr) {
        check(where);
        std::vector<std::string> tall;
        for (const ImGuiWindow* window : h.context()->Windows)
            // Bars without a scroll bar (the menu bar, the status bar) show what they hold in place.
            if (window->Active && !window->Hidden && window->ScrollMax.y > 0.0f &&
                !(window->Flags & (ImGuiWindowFlags_Popup | ImGuiWindowFlags_NoScrollbar)) &&
                (!only || std::string_view(window->Name) == only))
                tall.emplace_back(window->Name);
        for (const std::string& name : tall) {
            ImGuiWindow* window = ImGui::FindWindowByName(name.c_str());
            const float page = std::max(window->InnerRect.GetHeight() * 0.8f, 1.0f);
            for (float y = page; window && y < window->ScrollMax.y + page; y += page) {
                ImGui::SetScrollY(window, y);
                check(where + ", " + name + " scrolled down");
                window = ImGui::FindWindowByName(name.c_str());
            }
            if (window)
                ImGui::SetScrollY(window, 0.0f);
        }
        h.frame();
    }

    // A menu or modal taller than the screen scrolls: its lower pages are read too, then it goes
    // back to the top.
    void checkScrolledPopup(const std::string& name, const std::string& where) {
        ImGuiWindow* window = name.empty() ? nullptr : ImGui::FindWindowByName(name.c_str());
        if (!window || window->ScrollMax.y <= 0.0f)
            return;
        const float page = std::max(window->InnerRect.GetHeight() * 0.8f, 1.0f);
        for (float y = page; window && y < window->ScrollMax.y + page; y += page) {
            ImGui::SetScrollY(window, y);
            check(where + " scrolled down");
            window = ImGui::FindWindowByName(name.c_str());
        }
        if (window)
            ImGui::SetScrollY(window, 0.0f);
        h.frame();
    }

    // The window of the innermost open popup (a menu), or empty.
    std::string topPopup() const {
        const ImGuiContext& g = *h.context();
        for (int i = g.OpenPopupStack.Size - 1; i >= 0; --i)
            if (g.OpenPopupStack[i].Window)
                return g.OpenPopupStack[i].Window->Name;
        return {};
    }

    // Opens the menu of `opener` and each of its submenus in turn, checking each.
    void visitMenu(ImGuiID opener, const std::string& path, int depth) {
        const UiItem* item = h.findId(opener);
        if (!item || item->disabled || depth > 4)
            return;
        if (!h.isMenuOpen(opener))
            h.click(item->rect.GetCenter());
        check(path);
        const std::string popup = topPopup();
        checkScrolledPopup(popup, path);
        std::vector<std::pair<ImGuiID, std::string>> submenus;
        for (const UiItem& child : h.items())
            if (child.window == popup && child.openable && !child.disabled && !child.isWindow)
                submenus.emplace_back(child.id, child.label);
        for (const auto& [id, label] : submenus)
            visitMenu(id, path + " > " + label, depth + 1);
    }

    void visitMenuBar() {
        std::vector<std::pair<ImGuiID, std::string>> menus;
        for (const UiItem& item : h.items())
            if (item.window == "##MainMenuBar" && item.openable && !item.isWindow)
                menus.emplace_back(item.id, item.label);
        for (const auto& [id, label] : menus) {
            visitMenu(id, label, 0);
            h.closeMenus();
        }
    }

    // Opens a window or modal from the menus, checks it, and closes it again when it is a modal.
    // `mustShow`, when given, is a label the window must draw (what proves it shows what the test
    // prepared).
    void visitWindow(std::initializer_list<std::string_view> path, const std::string& where,
                     const char* mustShow = nullptr) {
        if (!h.clickMenu(path)) {
            const std::string open = topPopup();
            problems.push_back(where + ": the menu item could not be found" +
                               (open.empty() ? std::string() : " (\"" + open + "\" was open)"));
            h.closeMenus();
            return;
        }
        check(where);
        checkScrolledPopup(topPopup(), where);
        if (mustShow && !h.find(mustShow))
            problems.push_back(where + ": \"" + mustShow + "\" is not shown");
        for (const char* close : {"Cancel", "Close", "OK"}) {
            if (!ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId))
                break;
            if (const UiItem* button = h.find(close); button && !button->disabled)
                h.click(button->rect.GetCenter());
        }
        if (ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId))
            h.press(ImGuiKey_Escape);
    }
};

struct Screen {
    int width, height;
    float scale;
};

void expectNoProblems(const Sweep& sweep, const Screen& screen) {
    std::string report;
    for (const std::string& p : sweep.problems)
        report += "  " + p + "\n";
    EXPECT_TRUE(sweep.problems.empty()) << screen.width << "x" << screen.height << " at "
                                        << int(screen.scale * 100.0f + 0.5f) << " %:\n"
                                        << report;
}

// ORVA_FIT_PANELS_ONLY=1 sweeps the docked panels and bars in each mode and leaves out the splash,
// the menus and the windows they open: a quicker loop while working on the panels.
bool panelsOnly() {
    const char* value = std::getenv("ORVA_FIT_PANELS_ONLY");
    return value && *value && std::string_view(value) != "0";
}

// The folder the file browser opens on, the same on every machine: a subfolder, files of known
// sizes whose dates have two-digit months, days and hours, and names longer than any column.
void makeBrowserFolder(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    using namespace std::chrono;
    fs::create_directories(folder / "models");
    const struct {
        const char* name;
        size_t bytes;
    } files[] = {
        {"castle.orva", 2300},
        {"bricks.png", 1536 * 1024},
        {"The old mill, cleaned up and decimated for the web game (final version, copy 2).glb", 880},
        {"scan_of_the_harbour_warehouse_exported_from_the_survey_software_2024_11_28.fbx", 45 * 1024 * 1024},
        {"crate.fbx", 999},
    };
    const auto when = fs::file_time_type::clock::from_sys(
        time_point_cast<seconds>(sys_days{year{2024} / 12 / 28} + hours{18} + minutes{38}));
    for (const auto& file : files) {
        std::ofstream(folder / file.name, std::ios::binary) << std::string(file.bytes, 'x');
        fs::last_write_time(folder / file.name, when);
    }
}

// Set ORVA_FIT_SKIP_SCROLLING to leave out the pages of the docked panels below the fold: a
// quicker loop while working on menus and windows (the full sweep reads them).
bool scrollPanels() { return std::getenv("ORVA_FIT_SKIP_SCROLLING") == nullptr; }

constexpr const char* kOverlay = "Keyboard Shortcuts##overlay";

void sweepEditor(const Screen& screen, const std::filesystem::path& folder) {
    const bool onlyPanels = panelsOnly();
    makeBrowserFolder(folder);
    HarnessOptions options;
    options.width = screen.width;
    options.height = screen.height;
    options.displayScale = screen.scale;
    options.skipSplash = false;
    options.userFolder = folder.string();
    EditorHarness h(options);
    ASSERT_TRUE(h.ok()) << h.error();
    Sweep sweep{h, {}, {}};
    // The first frame bakes the glyphs of every size in use, and text drawn before the atlas grew
    // is read on the second.
    if (!onlyPanels) {
        sweep.check("the splash");
        sweep.check("the splash");
    }
    h.editor().skipSplash();
    if (scrollPanels())
        sweep.checkScrolled("the panels");
    else
        sweep.check("the panels");
    if (!onlyPanels)
        sweep.visitMenuBar();

    // A new cube, selected: the Properties panel shows its material and Object > Array opens. The
    // menus' labels are the same in Edit Mode (only greyed differently), so they are walked once.
    ASSERT_TRUE(h.clickItem("Cube"));
    if (scrollPanels())
        sweep.checkScrolled("an object selected");
    if (!onlyPanels) {
        sweep.visitWindow({"Object", "Array..."}, "Array");
        h.press(ImGuiKey_F1);
        sweep.checkScrolled("the shortcut overlay", kOverlay);
        h.press(ImGuiKey_F1);
    }
    if (h.clickItem("Enter Edit Mode (Tab)")) {
        if (scrollPanels())
            sweep.checkScrolled("Edit Mode");
        if (!onlyPanels) {
            h.press(ImGuiKey_F1);
            sweep.checkScrolled("the shortcut overlay in Edit Mode", kOverlay);
            h.press(ImGuiKey_F1);
        }
        h.clickItem("Exit Edit Mode (Tab)");
    }
    sweep.visitWindow({"View", "UV Editing Layout"}, "UV Editing Layout");
    sweep.visitWindow({"View", "Reset Layout"}, "the default layout");
    if (onlyPanels) {
        expectNoProblems(sweep, screen);
        return;
    }

    sweep.visitWindow({"Edit", "Preferences..."}, "Preferences");
    // The command search, with every command listed (Ctrl+Shift+P, F3).
    openCommandSearch(h.editor().commandSearch());
    h.frame(2);
    sweep.check("the command search");
    sweep.checkScrolledPopup(sweep.topPopup(), "the command search");
    h.press(ImGuiKey_Escape);
    sweep.visitWindow({"Edit", "Undo History..."}, "Undo History");
    sweep.visitWindow({"View", "Messages"}, "Messages");
    sweep.visitWindow({"Help", "Keyboard & Mouse Controls"}, "Help");
    sweep.visitWindow({"Help", std::string("About ") + kAppName}, "About");
    sweep.visitWindow({"Game", "Game Settings..."}, "Game Settings");
    sweep.visitWindow({"Scene", "New Scene..."}, "New Scene");
    sweep.visitWindow({"File", "New Project..."}, "New Project");
    sweep.visitWindow({"File", "Open..."}, "the file browser", "castle.orva");
    sweep.visitWindow({"File", "Import", "FBX (.fbx)..."}, "the import file browser", "crate.fbx");

    expectNoProblems(sweep, screen);
}

class InterfaceFitAt : public TempDirTest, public ::testing::WithParamInterface<Screen> {};

TEST_P(InterfaceFitAt, NothingIsClippedOrOverlaps) { sweepEditor(GetParam(), dir); }

auto screenName = [](const ::testing::TestParamInfo<Screen>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_" +
           std::to_string(int(info.param.scale * 100.0f + 0.5f));
};

// The window sizes and interface scales the editor must fit, from a small laptop screen to a
// high-density desktop.
INSTANTIATE_TEST_SUITE_P(Screens, InterfaceFitAt,
                         ::testing::Values(Screen{1920, 1080, 1.0f}, Screen{2560, 1440, 1.0f},
                                           Screen{1280, 720, 1.0f}, Screen{1280, 720, 1.5f}, Screen{1280, 720, 2.0f},
                                           Screen{1920, 1080, 1.5f}, Screen{1920, 1080, 2.0f},
                                           Screen{2560, 1440, 1.5f}, Screen{2560, 1440, 2.0f}),
                         screenName);

} // namespace
} // namespace orva::test
