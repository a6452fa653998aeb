// File > Open... and File > Open Recent through the menus. No native file dialog can be shown
// here, so Open... ends in the in-app file browser, as it does on a desktop without one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include <imgui.h>

#include "editor/editor_harness.h"
#include "editor/recent_files.h"
#include "io/file_utils.h"
#include "io/preferences.h"
#include "io/project.h"
#include "support/permissions.h"
#include "support/temp_dir.h"

namespace orva::test {
namespace {

namespace fs = std::filesystem;

class OpenFiles : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        dir = fs::canonical(dir);
        HarnessOptions options;
        options.preferencesPath = path("preferences.json");
        h = std::make_unique<EditorHarness>(options);
        ASSERT_TRUE(h->ok()) << h->error();
        h->frame(2);
    }
    void TearDown() override {
        h.reset();
        TempDirTest::TearDown();
    }

    // File > Open..., then the path typed into the browser's path bar.
    void openThroughMenu(const std::string& typed) {
        ASSERT_TRUE(h->clickMenu({"File", "Open..."}));
        h->frame(2);
        ASSERT_TRUE(h->isPopupOpen("File Browser"));
        h->press(ImGuiMod_Ctrl | ImGuiKey_A);
        ImGui::GetIO().AddInputCharactersUTF8(typed.c_str());
        h->frame();
        h->press(ImGuiKey_Enter);
        h->frame(2);
    }

    void writeScene(const std::string& file) {
        Document other;
        std::string error;
        ASSERT_TRUE(other.save(file, &error)) << error;
    }

    std::string makeProject(const std::string& name) {
        io::Project made;
        std::string error;
        EXPECT_TRUE(made.create(path(name), &error)) << error;
        writeScene((fs::path(made.root) / made.activeScene).string());
        return made.root;
    }

    Editor& e() { return h->editor(); }
    std::unique_ptr<EditorHarness> h;
};

// Open... takes a scene outside any project, a project folder and a project's manifest.
TEST_F(OpenFiles, OpenTakesALoneSceneAProjectFolderAndAManifest) {
    const std::string lone = path("lone.orva");
    writeScene(lone);
    openThroughMenu(lone);
    EXPECT_EQ(h->document().path, lone) << e().statusLine().message();
    EXPECT_FALSE(e().project().isOpen());

    const std::string game = makeProject("Game");
    openThroughMenu(game);
    ASSERT_TRUE(e().project().isOpen()) << e().statusLine().message();
    EXPECT_EQ(e().project().root, game);
    EXPECT_EQ(h->document().path, game + "/Scenes/Main.orva");

    const std::string other = makeProject("Other");
    openThroughMenu(other + "/project.json");
    EXPECT_EQ(e().project().root, other) << e().statusLine().message();

    // A dirty document asks first; Cancel keeps everything.
    ASSERT_TRUE(h->clickMenu({"Object", "Add", "Mesh", "Cube"}));
    openThroughMenu(lone);
    ASSERT_TRUE(h->isPopupOpen("Unsaved Changes"));
    ASSERT_TRUE(h->clickItem("Cancel"));
    EXPECT_EQ(e().project().root, other);
    EXPECT_TRUE(h->document().dirty);
}

// Each bad target gives one error naming the reason and leaves the open scene and project alone.
TEST_F(OpenFiles, BadTargetsAreOneClearErrorAndChangeNothing) {
    const std::string game = makeProject("Game");
    openThroughMenu(game);
    ASSERT_TRUE(e().project().isOpen());
    const std::string before = h->document().path;

    fs::create_directories(dir / "Plain");
    fs::create_directories(dir / "NotJson");
    std::string junk = "{ this is not json";
    ASSERT_TRUE(io::writeFileAtomic(path("NotJson/project.json"), junk.data(), junk.size()));
    ASSERT_TRUE(io::writeFileAtomic(path("picture.png"), junk.data(), junk.size()));
    struct Case {
        std::string typed;
        std::string title;
        std::string detailPart; // somewhere in the modal's text
    };
    const Case cases[] = {
        {path("NotJson"), "Could not open project", "Invalid project manifest"},
        {path("NotJson/project.json"), "Could not open project", "Invalid project manifest"},
        {path("missing.orva"), "Could not open missing.orva", "No such file or directory"},
        {path("picture.png"), "Could not open picture.png", "is not a project or a scene"},
    };
    for (const Case& c : cases) {
        openThroughMenu(c.typed);
        EXPECT_EQ(e().statusLine().errorTitle(), c.title) << c.typed;
        EXPECT_NE(e().statusLine().errorDetail().find(c.detailPart), std::string::npos)
            << c.typed << ": " << e().statusLine().errorDetail();
        EXPECT_TRUE(h->isPopupOpen("Error##modal")) << c.typed;
        h->press(ImGuiKey_Escape);
        EXPECT_EQ(e().project().root, game) << c.typed;
        EXPECT_EQ(h->document().path, before) << c.typed;
    }

    // A folder without a project (the browser would enter it; a drop or the command line opens it).
    e().openAnyPath(path("Plain"));
    EXPECT_EQ(e().statusLine().errorTitle(), "Not a project folder");
    EXPECT_NE(e().statusLine().errorDetail().find("holds no project.json"), std::string::npos);
    EXPECT_EQ(e().project().root, game);

    // A folder that cannot be listed (where permissions apply: as root, once it gives up the
    // capabilities that override them).
    if (PermissionsApply permissions; permissions.active()) {
        fs::create_directories(dir / "Locked");
        fs::permissions(dir / "Locked", fs::perms::none);
        e().openAnyPath(path("Locked"));
        EXPECT_EQ(e().statusLine().errorTitle(), "Could not open folder");
        EXPECT_NE(e().statusLine().errorDetail().find("Permission denied"), std::string::npos);
        fs::permissions(dir / "Locked", fs::perms::owner_all);
        EXPECT_EQ(e().project().root, game);
    }
}

// Open Recent lists what was opened, newest first, keeps missing entries greyed out and reopens
// an entry; the list outlives the editor in the preferences file.
TEST_F(OpenFiles, OpenRecentListsReopensAndGreysOutMissingEntries) {
    const std::string lone = path("lone.orva");
    const std::string gone = path("gone.orva");
    writeScene(lone);
    writeScene(gone);
    const std::string game = makeProject("Game");
    openThroughMenu(gone);
    openThroughMenu(lone);
    openThroughMenu(game);
    ASSERT_TRUE(e().project().isOpen());
    EXPECT_EQ(e().preferences().recentFiles, (std::vector<std::string>{game, lone, gone}));
    fs::remove(gone);

    ASSERT_TRUE(h->openMenu({"File", "Open Recent"}));
    const UiItem* goneItem = h->find(gone);
    ASSERT_NE(goneItem, nullptr);
    EXPECT_TRUE(goneItem->disabled);
    ASSERT_NE(h->find(lone), nullptr);
    EXPECT_FALSE(h->find(lone)->disabled);
    ASSERT_TRUE(h->clickItem(lone));
    h->frame(2);
    EXPECT_EQ(h->document().path, lone);
    EXPECT_FALSE(e().project().isOpen());

    const io::Preferences saved = io::loadPreferences(path("preferences.json"));
    EXPECT_EQ(saved.recentFiles, (std::vector<std::string>{lone, game, gone}));
}

// Save As puts the file it wrote at the top of Open Recent: a scene outside a project saved
// through the file browser, and a project's new scene named in its prompt (the project itself
// stays listed under it).
TEST_F(OpenFiles, SaveAsPutsTheSavedFileInOpenRecent) {
    const std::string lone = path("lone.orva");
    writeScene(lone);
    openThroughMenu(lone);
    const std::string copy = path("lone copy.orva");
    ASSERT_TRUE(h->clickMenu({"File", "Save Scene As..."}));
    h->frame(2);
    ASSERT_TRUE(h->isPopupOpen("File Browser"));
    h->press(ImGuiMod_Ctrl | ImGuiKey_A);
    ImGui::GetIO().AddInputCharactersUTF8(copy.c_str());
    h->frame();
    h->press(ImGuiKey_Enter);
    h->frame(2);
    ASSERT_EQ(h->document().path, copy) << e().statusLine().message();
    EXPECT_EQ(e().preferences().recentFiles, (std::vector<std::string>{copy, lone}));

    const std::string game = makeProject("Game");
    openThroughMenu(game);
    ASSERT_TRUE(e().project().isOpen());
    ASSERT_TRUE(h->clickMenu({"Scene", "Save Scene As..."}));
    h->frame();
    ASSERT_TRUE(h->isPopupOpen("Scene Name"));
    h->press(ImGuiMod_Ctrl | ImGuiKey_A);
    h->press(ImGuiKey_Delete);
    ImGui::GetIO().AddInputCharactersUTF8("Level Two");
    h->frame();
    h->press(ImGuiKey_Enter);
    h->frame(2);
    const std::string level = game + "/Scenes/Level Two.orva";
    ASSERT_TRUE(fs::is_regular_file(level)) << e().statusLine().message();
    EXPECT_EQ(e().preferences().recentFiles, (std::vector<std::string>{level, game, copy, lone}));
    EXPECT_EQ(io::loadPreferences(path("preferences.json")).recentFiles, e().preferences().recentFiles)
        << "kept in the preferences file";
}

TEST(RecentFiles, PushMovesToTheFrontAndKeepsTheNewestTen) {
    std::vector<std::string> list = {"a", "b", "c"};
    EXPECT_FALSE(pushRecentFile(list, "a", 10)) << "already newest";
    EXPECT_FALSE(pushRecentFile(list, "", 10));
    EXPECT_TRUE(pushRecentFile(list, "c", 10));
    EXPECT_EQ(list, (std::vector<std::string>{"c", "a", "b"}));
    for (int i = 0; i < 12; ++i)
        pushRecentFile(list, std::to_string(i), 10);
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list.front(), "11");
    EXPECT_EQ(list.back(), "2");
}

} // namespace
} // namespace orva::test
