// Scenes inside a project through the Scene menu: New Scene with a name, Save Scene As, Duplicate,
// Rename and Delete (to the trash), and the names a file system refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <imgui.h>

#include "editor/dock_layout.h"
#include "editor/editor_harness.h"
#include "io/file_utils.h"
#include "io/image.h"
#include "io/project.h"
#include "io/scene_file.h"
#include "support/permissions.h"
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
    // The Explorer's row of the entry named `name` (whatever marks its kind in front).
    const UiItem* explorerRow(const std::string& name) {
        const UiItem* found = nullptr;
        for (const UiItem& item : h.items())
            if (item.window.find(ui::kExplorerWindow) != std::string::npos && item.label.size() >= name.size() &&
                item.label.compare(item.label.size() - name.size(), name.size(), name) == 0)
                found = &item;
        return found;
    }
    // Opens the context menu of the Explorer's row `name` and clicks its item `action`.
    void explorerMenu(const std::string& name, const char* action) {
        const UiItem* row = explorerRow(name);
        ASSERT_NE(row, nullptr) << name;
        h.click(row->rect.GetCenter(), ImGuiMouseButton_Right);
        h.frame();
        ASSERT_TRUE(h.clickItem(action)) << action;
        h.frame();
    }
    // Types `name` into the open name prompt and confirms it.
    void answerNamePrompt(const std::string& name) {
        ASSERT_TRUE(h.isPopupOpen("Scene Name"));
        h.press(ImGuiMod_Ctrl | ImGuiKey_A);
        h.press(ImGuiKey_Delete);
        ImGui::GetIO().AddInputCharactersUTF8(name.c_str());
        h.frame();
        h.press(ImGuiKey_Enter);
        h.frame(2);
    }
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
        // The line saying why pushes the buttons down: they stay whole inside the prompt.
        ImRect prompt;
        ASSERT_TRUE(h.windowRect("Scene Name", &prompt));
        for (const char* button : {"Rename", "Cancel"}) {
            const UiItem* item = h.findIn("Scene Name", button);
            ASSERT_NE(item, nullptr) << button;
            EXPECT_TRUE(prompt.Contains(item->rect)) << button << " is cut off under the problem line";
        }
        h.press(ImGuiKey_Escape);
        h.frame();
        EXPECT_EQ(h.document().path, open);
        EXPECT_EQ(scenes(), (std::vector<std::string>{"Scenes/Main.orva"}));
    }
    // "con" is an ordinary name here.
    nameThrough({"Scene", "New Scene..."}, "con");
    EXPECT_TRUE(fs::is_regular_file(root + "/Scenes/con.orva")) << e().statusLine().message();
}

// A scene deleted on disk while open: reopening it says why and keeps the document; Save writes
// it again, and then it reopens with everything in it.
TEST_F(ProjectScenes, ASceneDeletedOnDiskWhileOpenIsSavedAgainAndReloads) {
    const std::string main = root + "/Scenes/Main.orva";
    ASSERT_TRUE(h.clickMenu({"Object", "Add", "Mesh", "Cube"}));
    const size_t objects = h.document().state.scene.objects.size();
    fs::remove(main);

    EXPECT_FALSE(e().openAnyPath(main));
    EXPECT_EQ(e().statusLine().errorTitle(), "Could not open Main.orva");
    EXPECT_EQ(e().statusLine().errorDetail(), "Could not open \"" + main + "\": No such file or directory");
    h.frame();
    ASSERT_TRUE(h.isPopupOpen("Error##modal"));
    h.press(ImGuiKey_Escape);
    ASSERT_FALSE(h.isPopupOpen("Error##modal"));
    EXPECT_EQ(h.document().state.scene.objects.size(), objects);
    EXPECT_TRUE(h.document().dirty);
    EXPECT_EQ(e().project().root, root);

    h.press(ImGuiMod_Ctrl | ImGuiKey_S);
    EXPECT_TRUE(fs::is_regular_file(main)) << e().statusLine().message();
    EXPECT_FALSE(h.document().dirty);
    h.document().newScene();
    ASSERT_TRUE(e().openAnyPath(main)) << e().statusLine().errorDetail();
    EXPECT_EQ(h.document().state.scene.objects.size(), objects);
}

// A Save As or Duplicate whose file cannot be written (a full disk, injected into the writer) says
// why, and the project keeps no entry for a file that was never written.
TEST_F(ProjectScenes, AFailedSaveAsOrDuplicateLeavesTheProjectAsItWas) {
    std::string manifest, after;
    ASSERT_TRUE(io::readFile(root + "/project.json", manifest));
    struct FaultGuard {
        ~FaultGuard() { io::setWriteFaultForTesting({}); }
    } guard;
    io::setWriteFaultForTesting([](const std::string& p) { return io::fileName(p) == "Copy.orva"; });
    for (const char* item : {"Save Scene As...", "Duplicate Scene..."}) {
        SCOPED_TRACE(item);
        nameThrough({"Scene", item}, "Copy");
        EXPECT_EQ(e().statusLine().errorDetail(),
                  "Could not write \"" + root + "/Scenes/Copy.orva\": No space left on device");
        EXPECT_EQ(scenes(), (std::vector<std::string>{"Scenes/Main.orva"}));
        EXPECT_EQ(e().project().activeScene, "Scenes/Main.orva");
        ASSERT_TRUE(io::readFile(root + "/project.json", after));
        EXPECT_EQ(after, manifest);
        EXPECT_FALSE(fs::exists(root + "/Scenes/Copy.orva"));
        EXPECT_EQ(h.document().path, root + "/Scenes/Main.orva");
        h.press(ImGuiKey_Escape);
    }
}

// Where permissions bite (as root, once the overriding capabilities are dropped): a folder the
// Explorer cannot read says why in the panel, and a save into a read-only folder names the reason
// while the scene file and the document stay as they were.
TEST_F(ProjectScenes, UnreadableAndReadOnlyFoldersSayWhyAndChangeNothing) {
    const fs::path locked = fs::path(root) / "Locked";
    const fs::path scenesFolder = fs::path(root) / "Scenes";
    fs::create_directories(locked);
    const std::string main = root + "/Scenes/Main.orva";
    std::string before;
    ASSERT_TRUE(io::readFile(main, before));
    {
        PermissionsApply permissions;
        if (!permissions.active())
            GTEST_SKIP() << "file permissions do not apply to this process";
        fs::permissions(locked, fs::perms::none);
        fs::permissions(scenesFolder, fs::perms::owner_read | fs::perms::owner_exec);
        h.frame();
        const UiItem* row = explorerRow("Locked");
        ASSERT_NE(row, nullptr);
        h.doubleClick(row->rect.GetCenter());
        h.frame();
        EXPECT_EQ(e().explorer().listError, "Could not read the folder \"" + locked.string() + "\": Permission denied");

        ASSERT_TRUE(h.clickMenu({"Object", "Add", "Mesh", "Cube"}));
        h.press(ImGuiMod_Ctrl | ImGuiKey_S);
        EXPECT_EQ(e().statusLine().errorTitle(), "Save failed");
        // The scene file, or the backup of it written first.
        const std::string detail = e().statusLine().errorDetail();
        EXPECT_EQ(detail.rfind("Could not write \"" + main, 0), 0u) << detail;
        EXPECT_EQ(detail.substr(detail.find("\": ")), "\": Permission denied") << detail;
        EXPECT_TRUE(h.document().dirty);
        fs::permissions(locked, fs::perms::owner_all);
        fs::permissions(scenesFolder, fs::perms::owner_all);
    }
    std::string after;
    ASSERT_TRUE(io::readFile(main, after));
    EXPECT_EQ(after, before);
    h.press(ImGuiKey_Escape);
    ASSERT_TRUE(h.clickItem("Project Root"));
    EXPECT_TRUE(e().explorer().listError.empty());
}

// The Explorer's context menu runs the Scene menu's commands on the scene it was opened on, with
// the same name prompt and delete confirmation.
TEST_F(ProjectScenes, ExplorerContextMenuDuplicatesRenamesAndDeletesScenes) {
    const UiItem* folder = explorerRow("Scenes");
    ASSERT_NE(folder, nullptr);
    h.doubleClick(folder->rect.GetCenter());
    h.frame();

    // Duplicate the open scene: the prompt suggests "Main copy"; the open scene stays open.
    explorerMenu("Main.orva", "Duplicate");
    EXPECT_EQ(e().sceneDialog().name, "Main copy");
    answerNamePrompt("Level");
    EXPECT_TRUE(fs::is_regular_file(root + "/Scenes/Level.orva"));
    EXPECT_EQ(scenes(), (std::vector<std::string>{"Scenes/Main.orva", "Scenes/Level.orva"}));
    EXPECT_EQ(h.document().path, root + "/Scenes/Main.orva");

    // Rename a scene that is not open: the document keeps its path; a refused name says why first.
    explorerMenu("Level.orva", "Rename");
    answerNamePrompt("a/b");
    EXPECT_EQ(e().sceneDialog().problem, "A scene name cannot contain '/'.");
    answerNamePrompt("Castle");
    EXPECT_FALSE(h.isPopupOpen("Scene Name")) << e().sceneDialog().name << " / " << e().sceneDialog().problem;
    EXPECT_TRUE(fs::is_regular_file(root + "/Scenes/Castle.orva"));
    EXPECT_FALSE(fs::exists(root + "/Scenes/Level.orva"));
    EXPECT_EQ(scenes(), (std::vector<std::string>{"Scenes/Main.orva", "Scenes/Castle.orva"}));
    EXPECT_EQ(h.document().path, root + "/Scenes/Main.orva");

    // Delete asks first; Cancel keeps the scene, Delete moves it to the trash.
    explorerMenu("Castle.orva", "Delete");
    ASSERT_TRUE(h.isPopupOpen("Delete Scene"));
    ASSERT_TRUE(h.clickItem("Cancel"));
    EXPECT_TRUE(fs::is_regular_file(root + "/Scenes/Castle.orva"));
    explorerMenu("Castle.orva", "Delete");
    ASSERT_TRUE(h.clickItem("Delete"));
    h.frame();
    EXPECT_FALSE(fs::exists(root + "/Scenes/Castle.orva"));
    EXPECT_TRUE(fs::is_regular_file(path("data/Trash/files/Castle.orva"))) << e().statusLine().message();
    EXPECT_EQ(scenes(), (std::vector<std::string>{"Scenes/Main.orva"}));

    // The last scene cannot be deleted: the item is greyed out.
    const UiItem* main = explorerRow("Main.orva");
    ASSERT_NE(main, nullptr);
    h.click(main->rect.GetCenter(), ImGuiMouseButton_Right);
    h.frame();
    const UiItem* deleteItem = h.find("Delete");
    ASSERT_NE(deleteItem, nullptr);
    EXPECT_TRUE(deleteItem->disabled);
    h.press(ImGuiKey_Escape);
    h.frame();
}

// Show in File Manager hands the entry to the desktop's file manager, or says it is not there.
TEST_F(ProjectScenes, ExplorerShowsEntriesInTheFileManagerOrSaysItCannot) {
    explorerMenu("project.json", "Show in File Manager");
    EXPECT_EQ(e().statusLine().message(), "Show in File Manager is not available: no file manager in tests.");

    std::vector<std::string> shown;
    h.showInFileManager = [&](const std::string& p, std::string*) {
        shown.push_back(p);
        return true;
    };
    explorerMenu("Scenes", "Show in File Manager");
    EXPECT_EQ(shown, (std::vector<std::string>{root + "/Scenes"}));
    EXPECT_EQ(e().statusLine().message(), "Shown Scenes in the file manager");
}

// File > New Project with "Keep the current scene as the first scene": the open document, unsaved
// changes and textures included, becomes Scenes/Main.orva; its texture is copied into the project's
// Assets/Textures as any save into a project does. Without the tick the project starts empty.
class WithoutProject : public TempDirTest {};

TEST_F(WithoutProject, NewProjectKeepsTheCurrentSceneWithItsTexturesOnlyWhenTicked) {
    EditorHarness h;
    ASSERT_TRUE(h.ok()) << h.error();
    h.frame(2);
    Editor& e = h.editor();
    ASSERT_TRUE(h.clickMenu({"Object", "Add", "Mesh", "Cube"}));
    const int material = h.document().activeMaterialIndex(true);
    ASSERT_GE(material, 0);
    ASSERT_TRUE(h.document().setMaterialTexture(material, io::makeCheckerTexture(16, 2), "Checker"));
    const size_t objects = h.document().state.scene.objects.size();

    const auto newProject = [&](const std::string& folder, bool keep) {
        ASSERT_TRUE(h.clickMenu({"File", "New Project..."}));
        h.frame();
        if (h.isPopupOpen("Unsaved Changes")) {
            ASSERT_TRUE(h.clickItem("Don't Save"));
            h.frame();
        }
        ASSERT_TRUE(h.isPopupOpen("Project Folder"));
        const UiItem* tick = h.find("Keep the current scene as the first scene");
        ASSERT_NE(tick, nullptr);
        EXPECT_FALSE(tick->checked) << "the tick starts off for every new project";
        ImGui::GetIO().AddInputCharactersUTF8(folder.c_str());
        h.frame();
        if (keep) {
            ASSERT_TRUE(h.clickItem("Keep the current scene as the first scene"));
        }
        ASSERT_TRUE(h.clickItem("Create Project"));
        h.frame(2);
        ASSERT_TRUE(e.project().isOpen()) << e.statusLine().message();
    };

    newProject(path("Game"), true);
    const fs::path root = e.project().root;
    EXPECT_EQ(h.document().path, io::pathToUtf8(root / "Scenes" / "Main.orva"));
    EXPECT_FALSE(h.document().dirty);
    EXPECT_EQ(h.document().state.scene.objects.size(), objects);
    std::vector<fs::path> textures;
    for (const auto& entry : fs::directory_iterator(root / "Assets" / "Textures"))
        textures.push_back(entry.path().filename());
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0].string().rfind("Checker_", 0), 0u) << textures[0];
    io::ProjectData saved;
    std::string error;
    ASSERT_TRUE(io::loadOrvaProject(h.document().path, saved, &error)) << error;
    EXPECT_EQ(saved.scene.objects.size(), objects);
    ASSERT_EQ(saved.scene.textures.size(), 1u);
    EXPECT_EQ(saved.scene.textures[0].path, "../Assets/Textures/" + textures[0].string());

    // Without the tick: a fresh default scene, as before.
    newProject(path("Other"), false);
    EXPECT_EQ(h.document().state.scene.objects.size(), Document().state.scene.objects.size());
    EXPECT_TRUE(h.document().state.scene.textures.empty());
}

// Save As outside a project to a name longer than the file system takes: the system's reason in
// the error, and the document keeps its changes and its (lack of a) file.
TEST_F(WithoutProject, SaveAsToANameTheFileSystemRefusesSaysWhy) {
    EditorHarness h;
    ASSERT_TRUE(h.ok()) << h.error();
    h.frame(2);
    ASSERT_TRUE(h.clickMenu({"Object", "Add", "Mesh", "Cube"}));
    const std::string target = path(std::string(300, 'x') + ".orva");
    h.editor().handleDialogPath(Editor::DialogTag::SaveSceneAs, target);
    EXPECT_EQ(h.editor().statusLine().errorTitle(), "Save failed");
    EXPECT_EQ(h.editor().statusLine().errorDetail(), "Could not write \"" + target + "\": File name too long");
    EXPECT_TRUE(h.document().path.empty());
    EXPECT_TRUE(h.document().dirty);
    EXPECT_TRUE(fs::is_empty(dir));
}

// The Explorer's own rename field (F2) checks the name as the Scene menu's prompt does.
TEST_F(ProjectScenes, ExplorerRenameFieldRefusesANameWithASlash) {
    const UiItem* folder = explorerRow("Scenes");
    ASSERT_NE(folder, nullptr);
    h.doubleClick(folder->rect.GetCenter());
    h.frame();
    const UiItem* main = explorerRow("Main.orva");
    ASSERT_NE(main, nullptr);
    h.click(main->rect.GetCenter());
    h.press(ImGuiKey_F2);
    h.frame();
    ASSERT_TRUE(e().explorer().renaming);
    h.press(ImGuiMod_Ctrl | ImGuiKey_A);
    ImGui::GetIO().AddInputCharactersUTF8("a/b");
    h.frame();
    h.press(ImGuiKey_Enter);
    EXPECT_EQ(e().statusLine().errorTitle(), "Could not rename scene");
    EXPECT_EQ(e().statusLine().errorDetail(), "A scene name cannot contain '/'.");
    EXPECT_TRUE(fs::is_regular_file(root + "/Scenes/Main.orva"));
    EXPECT_EQ(h.document().path, root + "/Scenes/Main.orva");
    EXPECT_EQ(scenes(), (std::vector<std::string>{"Scenes/Main.orva"}));
}

} // namespace
} // namespace orva::test
