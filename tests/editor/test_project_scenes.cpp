// Scenes inside a project through the Scene menu: New Scene with a name, Save Scene As, Duplicate,
// Rename and Delete (to the trash), and the names a file system refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <imgui.h>

#include "editor/editor_harness.h"
#include "io/file_utils.h"
#include "io/project.h"
#include "support/temp_dir.h"

namespace orva::test {
namespace {

namespace fs = std::filesystem;

class ProjectScenes : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        dir = fs::canonical(dir);
        // The trash of this test only.
        const char* data = std::getenv("XDG_DATA_HOME");
        savedData = data ? data : "";
        setenv("XDG_DATA_HOME", path("data").c_str(), 1);
        ASSERT_TRUE(h.ok()) << h.error();
        h.frame(2);
        io::Project made;
        std::string error;
        ASSERT_TRUE(made.create(path("Game"), &error)) << error;
        root = made.root;
        Document main;
        ASSERT_TRUE(main.save(root + "/Scenes/Main.orva", &error)) << error;
        ASSERT_TRUE(e().openAnyPath(root));
        h.frame();
    }
    void TearDown() override {
        if (savedData.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", savedData.c_str(), 1);
        TempDirTest::TearDown();
    }
    // Runs a Scene menu item, then types `name` into the name prompt and confirms it.
    void nameThrough(std::initializer_list<std::string_view> menu, const std::string& name) {
        ASSERT_TRUE(h.clickMenu(menu));
        h.frame();
        ASSERT_TRUE(h.isPopupOpen("Scene Name"));
        h.press(ImGuiMod_Ctrl | ImGuiKey_A);
        h.press(ImGuiKey_Delete);
        ImGui::GetIO().AddInputCharactersUTF8(name.c_str());
        h.frame();
        h.press(ImGuiKey_Enter);
        h.frame(2);
    }
    std::vector<std::string> scenes() { return e().project().scenes; }
    Editor& e() { return h.editor(); }

    EditorHarness h;
    std::string root, savedData;
};

TEST_F(ProjectScenes, SaveAsDuplicateRenameAndDelete) {
    // Save As: the edited document becomes the new scene; the old file keeps what was saved.
    ASSERT_TRUE(h.clickMenu({"Object", "Add", "Mesh", "Cube"}));
    const size_t edited = h.document().state.scene.objects.size();
    nameThrough({"Scene", "Save Scene As..."}, "Level Two");
    ASSERT_FALSE(h.isPopupOpen("Scene Name")) << e().sceneDialog().problem;
    EXPECT_EQ(scenes(), (std::vector<std::string>{"Scenes/Main.orva", "Scenes/Level Two.orva"}));
    EXPECT_EQ(h.document().path, root + "/Scenes/Level Two.orva");
    EXPECT_FALSE(h.document().dirty);
    EXPECT_EQ(e().project().activeScene, "Scenes/Level Two.orva");

    // Duplicate: a copy beside it, the open scene stays open and active.
    nameThrough({"Scene", "Duplicate Scene..."}, "Level Three");
    EXPECT_TRUE(fs::is_regular_file(root + "/Scenes/Level Three.orva"));
    EXPECT_EQ(h.document().path, root + "/Scenes/Level Two.orva");
    EXPECT_EQ(e().project().activeScene, "Scenes/Level Two.orva");
    ASSERT_TRUE(e().openAnyPath(root + "/Scenes/Level Three.orva"));
    EXPECT_EQ(h.document().state.scene.objects.size(), edited) << "the copy holds the edited scene";

    // Rename the open scene: file, manifest and document follow.
    nameThrough({"Scene", "Rename Scene..."}, "Boss");
    EXPECT_TRUE(fs::is_regular_file(root + "/Scenes/Boss.orva"));
    EXPECT_FALSE(fs::exists(root + "/Scenes/Level Three.orva"));
    EXPECT_EQ(h.document().path, root + "/Scenes/Boss.orva");
    EXPECT_EQ(e().windowTitle(), "ORVA 3D Studio - Game - Boss.orva");

    // Delete the open scene after confirming: another scene opens, the file goes to the trash.
    ASSERT_TRUE(h.clickMenu({"Scene", "Delete Scene..."}));
    h.frame();
    ASSERT_TRUE(h.isPopupOpen("Delete Scene"));
    ASSERT_TRUE(h.clickItem("Delete"));
    h.frame();
    EXPECT_FALSE(fs::exists(root + "/Scenes/Boss.orva"));
    EXPECT_TRUE(fs::is_regular_file(path("data/Trash/files/Boss.orva"))) << e().statusLine().message();
    EXPECT_TRUE(fs::is_regular_file(path("data/Trash/info/Boss.orva.trashinfo")));
    EXPECT_EQ(scenes(), (std::vector<std::string>{"Scenes/Main.orva", "Scenes/Level Two.orva"}));
    EXPECT_NE(h.document().path, root + "/Scenes/Boss.orva");
    io::Project reread;
    std::string error;
    ASSERT_TRUE(reread.open(root, &error)) << error;
    EXPECT_EQ(reread.scenes, scenes());
}

// Names a file system refuses get one message in the prompt, which stays open; nothing changes.
TEST_F(ProjectScenes, RefusedNamesSayWhyAndChangeNothing) {
    struct Case {
        std::string name;
        std::string problem;
    };
    const Case cases[] = {
        {"a/b", "A scene name cannot contain '/'."},
        {"", "Enter a name for the scene."},
        {"..", "\"..\" cannot name a file."},
        {std::string(300, 'x'), "The name is too long (300 bytes; at most 240)."},
    };
    const std::string open = h.document().path;
    for (const Case& c : cases) {
        nameThrough({"Scene", "Rename Scene..."}, c.name);
        EXPECT_TRUE(h.isPopupOpen("Scene Name")) << c.name.substr(0, 20);
        EXPECT_EQ(e().sceneDialog().problem, c.problem) << c.name.substr(0, 20);
        h.press(ImGuiKey_Escape);
        h.frame();
        EXPECT_EQ(h.document().path, open);
        EXPECT_EQ(scenes(), (std::vector<std::string>{"Scenes/Main.orva"}));
    }
    // "con" is an ordinary name here.
    nameThrough({"Scene", "New Scene..."}, "con");
    EXPECT_TRUE(fs::is_regular_file(root + "/Scenes/con.orva")) << e().statusLine().message();
}

// A scene deleted on disk while open is written again by Save; nothing of the document is lost.
TEST_F(ProjectScenes, ASceneDeletedOnDiskWhileOpenIsSavedAgain) {
    ASSERT_TRUE(h.clickMenu({"Object", "Add", "Mesh", "Cube"}));
    fs::remove(root + "/Scenes/Main.orva");
    h.press(ImGuiMod_Ctrl | ImGuiKey_S);
    EXPECT_TRUE(fs::is_regular_file(root + "/Scenes/Main.orva")) << e().statusLine().message();
    EXPECT_FALSE(h.document().dirty);
}

} // namespace
} // namespace orva::test
