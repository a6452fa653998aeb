// The in-app file browser: its listing rules on a small folder, and choosing files with it in the
// editor as a user does (typed path, double-click, New Folder).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <imgui.h>

#include "editor/editor_harness.h"
#include "editor/file_browser.h"
#include "io/file_utils.h"
#include "support/temp_dir.h"

namespace orva::test {
namespace {

namespace fs = std::filesystem;

class FileBrowserTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        dir = fs::canonical(dir);
    }
    void touch(const std::string& name, const std::string& text = "x") {
        fs::create_directories((dir / name).parent_path());
        ASSERT_TRUE(io::writeFileAtomic(path(name), text.data(), text.size()));
    }
    std::vector<std::string> names(bool hidden, const FileBrowserFilter& filter) {
        std::vector<FileBrowserEntry> entries;
        std::string error;
        EXPECT_TRUE(listFolder(dir.string(), hidden, filter, entries, &error)) << error;
        std::vector<std::string> out;
        for (const FileBrowserEntry& e : entries)
            out.push_back(e.folder ? e.name + "/" : e.name);
        return out;
    }
};

// Folders come first whatever the filter; names sort without regard to case; an extension in
// upper case still matches; hidden entries only on request.
TEST_F(FileBrowserTest, ListingSortsFiltersAndHides) {
    touch("b.OBJ");
    touch("a.obj", "12345");
    touch("Notes.txt");
    touch(".hidden.obj");
    touch("zeta/inner.obj");
    touch("Alpha/inner.obj");
    fs::create_directories(dir / ".config");
    const FileBrowserFilter obj{"OBJ", "obj"};
    EXPECT_EQ(names(false, obj), (std::vector<std::string>{"Alpha/", "zeta/", "a.obj", "b.OBJ"}));
    EXPECT_EQ(names(true, FileBrowserFilter{"All", "*"}),
              (std::vector<std::string>{".config/", "Alpha/", "zeta/", ".hidden.obj", "a.obj", "b.OBJ", "Notes.txt"}));
    EXPECT_EQ(names(false, FileBrowserFilter{"Images", "png;jpg"}), (std::vector<std::string>{"Alpha/", "zeta/"}));

    std::vector<FileBrowserEntry> entries;
    listFolder(dir.string(), false, obj, entries);
    EXPECT_EQ(entries[2].size, 5u);
    EXPECT_GT(entries[2].modified, 0);

    std::string error;
    EXPECT_FALSE(listFolder(path("missing"), false, obj, entries, &error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST_F(FileBrowserTest, CompletionOffersTheEntriesThatStartWithTheTypedName) {
    touch("scene one.orva");
    touch("scene two.orva");
    touch("Scenes/a.orva");
    touch(".secret");
    EXPECT_EQ(completePath(path("scene"), false),
              (std::vector<std::string>{path("scene one.orva"), path("scene two.orva")}));
    EXPECT_EQ(commonPrefix(completePath(path("scene"), false)), path("scene "));
    EXPECT_EQ(completePath(path("Sc"), false), (std::vector<std::string>{path("Scenes/")}));
    EXPECT_EQ(completePath(path(".s"), false), (std::vector<std::string>{path(".secret")})) << "typed dot shows hidden";
    EXPECT_TRUE(completePath(path("nothing"), false).empty());
    EXPECT_TRUE(completePath("relative", false).empty());
    EXPECT_EQ(formatSize(512), "512 B");
    EXPECT_EQ(formatSize(1536), "1.5 KB");
}

// Import through the browser: a typed folder is entered, the OBJ filter hides other files, a
// double-click enters a folder and a double-click on a file chooses it; New Folder makes a
// folder and enters it.
TEST_F(FileBrowserTest, ChoosingAFileByTypedPathDoubleClickAndNewFolder) {
    fs::create_directories(dir / "models");
    fs::copy_file(std::string(ORVA_TEST_DATA_DIR) + "/import/flat_cube.obj", dir / "models" / "cube.obj");
    touch("models/readme.txt");
    EditorHarness h;
    ASSERT_TRUE(h.ok()) << h.error();
    h.frame(2);
    const size_t before = h.document().state.scene.objects.size();
    h.editor().preferences().askImportOptions = false; // the chosen file is imported straight away

    ASSERT_TRUE(h.clickMenu({"File", "Import", "Wavefront OBJ (.obj)..."}));
    h.frame(2);
    ASSERT_TRUE(h.isPopupOpen("File Browser"));
    FileBrowser& browser = h.editor().fileBrowser();
    // The path bar has the keyboard: a typed folder and Enter go there.
    h.press(ImGuiMod_Ctrl | ImGuiKey_A);
    ImGui::GetIO().AddInputCharactersUTF8((dir.string() + "/").c_str());
    h.frame();
    h.press(ImGuiKey_Enter);
    h.frame(2);
    ASSERT_EQ(browser.folder(), dir.string());
    ASSERT_NE(h.find("models"), nullptr);
    h.doubleClick(h.find("models")->rect.GetCenter());
    h.frame(2);
    ASSERT_EQ(browser.folder(), path("models"));
    EXPECT_EQ(h.find("readme.txt"), nullptr) << "the OBJ filter hides other files";
    ASSERT_NE(h.find("cube.obj"), nullptr);

    // New Folder: made here and entered; Back returns.
    ASSERT_TRUE(h.clickItem("New Folder"));
    h.frame();
    ImGui::GetIO().AddInputCharactersUTF8("Made");
    h.frame();
    h.press(ImGuiKey_Enter);
    h.frame(2);
    EXPECT_TRUE(fs::is_directory(dir / "models" / "Made"));
    EXPECT_EQ(browser.folder(), path("models/Made"));
    ASSERT_TRUE(h.clickItem("Back"));
    h.frame();
    EXPECT_EQ(browser.folder(), path("models"));

    h.doubleClick(h.find("cube.obj")->rect.GetCenter());
    ASSERT_TRUE(h.finishImports());
    h.frame(2);
    EXPECT_FALSE(h.isPopupOpen("File Browser"));
    EXPECT_EQ(h.document().state.scene.objects.size(), before + 2) << "the model and its group: " << h.editor().statusLine().message();
}

// The completions of a typed path open directly below the path bar, wherever the mouse rests
// (they used to follow it over the list, the Tools panel or the toolbar), and never over the bar.
TEST_F(FileBrowserTest, CompletionsOpenDirectlyBelowThePathBar) {
    touch("castle.orva");
    touch("cave.orva");
    EditorHarness h;
    ASSERT_TRUE(h.ok()) << h.error();
    h.frame(2);
    ASSERT_TRUE(h.clickMenu({"File", "Open..."}));
    h.frame(2);
    ASSERT_TRUE(h.isPopupOpen("File Browser"));
    h.press(ImGuiMod_Ctrl | ImGuiKey_A);
    ImGui::GetIO().AddInputCharactersUTF8((dir.string() + "/ca").c_str());
    h.frame(2);
    const UiItem* bar = h.find("##path");
    ASSERT_NE(bar, nullptr);
    ImRect browser;
    ASSERT_TRUE(h.windowRect(bar->window.c_str(), &browser));
    struct Case {
        const char* where;
        ImVec2 mouse;
    };
    const Case cases[] = {
        {"over the list", ImVec2(browser.GetCenter().x, browser.Max.y - 60.0f)},
        {"over the Tools panel", ImVec2(20.0f, 400.0f)},
        {"over the toolbar", ImVec2(300.0f, 30.0f)},
        {"over the bar itself", bar->rect.GetCenter()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        h.moveMouse(c.mouse);
        h.frame(2);
        ImRect list;
        ASSERT_TRUE(h.windowRect("##Tooltip_00", &list)) << "the completions show";
        EXPECT_NEAR(list.Min.x, bar->rect.Min.x, 1.0f);
        EXPECT_NEAR(list.Min.y, bar->rect.Max.y, 1.0f);
        EXPECT_GE(list.Min.y, bar->rect.Max.y - 0.5f) << "the bar stays in view";
    }
}

} // namespace
} // namespace orva::test
