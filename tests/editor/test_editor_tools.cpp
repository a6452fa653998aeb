// The editor's Game menu, Tools panel, help windows and splash, driven through the harness as a
// user drives them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "editor/dock_layout.h"
#include "editor/editor_harness.h"
#include "editor/interface_fit.h"
#include "editor/icons.h"
#include "game/web_runtime_files.h"
#include "io/file_utils.h"
#include "io/project.h"
#include "scene/primitives.h"
#include "support/qr_read.h"
#include "support/temp_dir.h"

namespace orva::test {
namespace {

namespace fs = std::filesystem;

// Fixture for the Tools, Game menu and help tests: an EditorHarness in the test folder whose
// browser launcher only records URLs, so a test can count them, compare them with the server's
// address and choose whether the launch succeeds.
class EditorTools : public TempDirTest {
protected:
    // The base SetUp runs first so the test folder exists before anything is saved into it; a
    // harness that failed to start ends the test with its own error text.
    void SetUp() override {
        TempDirTest::SetUp();
        ASSERT_TRUE(h.ok()) << h.error();
        // No real browser starts from a test; each test says whether opening one works.
        h.openUrl = [this](const std::string& url) {
            openedUrls.push_back(url);
            return browserWorks;
        };
        // Two frames are drawn before any test looks for items, since ImGui windows take a frame
        // to size and place themselves.
        h.frame(2);
    }
    // Several tests leave the game server running after Build and Run, so it is stopped here
    // before the base fixture's teardown.
    void TearDown() override {
        h.editor().web().server().stop();
        TempDirTest::TearDown();
    }

    // Saves the default scene as `name` in the test folder.
    void saveScene(const std::string& name) {
        // Gets the save error so that a failing assert prints the reason, not just false.
        std::string err;
        ASSERT_TRUE(h.document().save(path(name), &err)) << err;
    }

    // The default scene has a Spawn Point; hidden ones do not count.
    void hideSpawnPoints() {
        // Clears visible on every Spawn Point object, which is enough for the build to report that
        // the scene has none.
        for (auto& object : h.document().state.scene.objects)
            if (object->type == ObjectType::SpawnPoint)
                object->visible = false;
    }

    EditorHarness h;
    // What the fake launcher returns; false makes the editor believe no browser could be opened.
    bool browserWorks = true;
    // Each URL handed to the launcher, in the order it was opened.
    std::vector<std::string> openedUrls;
};

// [SECTION] Web game

TEST_F(EditorTools, BuildOnlyWritesTheGameBesideTheScene) {
    // The web folder sits beside the scene and takes the scene's stem plus "_web", space kept:
    // "Level One.orva" gives dir/"Level One_web".
    saveScene("Level One.orva");
    hideSpawnPoints();
    const std::string folder = io::pathToUtf8(dir / "Level One_web");
    EXPECT_EQ(h.editor().webBuildDirectory(), folder);

    ASSERT_TRUE(h.clickMenu({"Game", "Build Only (Web)"}));
    // Counts regular files under the build folder, skipping gzip copies so that each file is
    // counted once.
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir / "Level One_web"))
        files += entry.is_regular_file() && entry.path().extension() != ".gz" ? 1 : 0; // gzip copies aside
    size_t runtimeFiles = 0;
    // Reports the runtime's file count through the pointer; the build must hold exactly those plus
    // two more files.
    orva::game::webRuntimeFiles(&runtimeFiles);
    EXPECT_EQ(files, static_cast<int>(runtimeFiles) + 2) << "the runtime, game.json and scene.glb";
    EXPECT_EQ(h.editor().web().lastBuild(), folder);
    EXPECT_EQ(h.editor().statusLine().message(),
              "Built web game in " + folder + " (no Spawn Point in the scene: using a default start position)");
    // Build Only neither starts a server nor calls the launcher.
    EXPECT_FALSE(h.editor().web().server().running()) << "building only serves nothing";
    EXPECT_TRUE(openedUrls.empty());

    // With a spawn point the status line has no remark.
    h.document().addSpawnPoint();
    // A second build into the same folder; with a visible spawn point the remark in brackets is
    // gone.
    ASSERT_TRUE(h.clickMenu({"Game", "Build Only (Web)"}));
    EXPECT_EQ(h.editor().statusLine().message(), "Built web game in " + folder);
}

TEST_F(EditorTools, BuildAndRunServesTheGameAndOpensTheBrowser) {
    saveScene("arena.orva");
    // Build and Run starts a server rooted at the build folder and hands its local URL to the
    // launcher exactly once.
    ASSERT_TRUE(h.clickMenu({"Game", "Build and Run (Web)"}));
    ASSERT_TRUE(h.editor().web().server().running()) << h.editor().statusLine().message();
    const std::string url = h.editor().web().server().localUrl();
    EXPECT_EQ(h.editor().web().server().root(), io::pathToUtf8(dir / "arena_web"));
    ASSERT_EQ(openedUrls.size(), 1u);
    EXPECT_EQ(openedUrls[0], url);
    EXPECT_EQ(h.editor().statusLine().message(), "Game running at " + url);

    // The menu now offers the running server's items.
    ASSERT_TRUE(h.clickMenu({"Game", "Open Game in Browser"}));
    EXPECT_EQ(openedUrls.size(), 2u);
    ASSERT_TRUE(h.clickMenu({"Game", "Stop Game Server"}));
    EXPECT_FALSE(h.editor().web().server().running());
}

// Every icon-only toolbar button names itself and its shortcut when the mouse rests on it.
TEST_F(EditorTools, ToolbarButtonsHaveTooltips) {
    // One toolbar button: its ImGui label (icon plus ## id) and the text its tooltip must start
    // with.
    struct Case {
        const char* label;
        const char* tooltip; // the start of it
    };
    const Case cases[] = {
        {ORVA_ICON_MOVE "##Move", "Move (G)"},
        {ORVA_ICON_ROTATE "##Rotate", "Rotate (R)"},
        {ORVA_ICON_SCALE "##Scale", "Scale (S)"},
        {ORVA_ICON_WORLD "##World", "World orientation"},
        {ORVA_ICON_PIVOT_MEDIAN "##Pivot", "Pivot: Median Point"},
        {ORVA_ICON_SNAP "##Snap", "Snap (Ctrl while dragging)"},
        {ORVA_ICON_PLAY "##Play", "Build the game and open it in the browser (F5)"},
        {ORVA_ICON_GRID "##Grid", "Grid"},
        {ORVA_ICON_WIREFRAME "##Wireframe", "Wireframe Overlay (Z)"},
        {ORVA_ICON_XRAY "##X-Ray", "X-Ray: see and select through the mesh in Edit Mode (Alt+Z)"},
        {ORVA_ICON_PERSPECTIVE "##Perspective", "Perspective (Numpad 5"},
    };
    for (const Case& c : cases) {
        // Tags any failure below with the tooltip being checked, since all buttons share the loop.
        SCOPED_TRACE(c.tooltip);
        const UiItem* button = h.findIn(ui::kViewportWindow, c.label);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->disabled);
        h.moveMouse(button->rect.GetCenter());
        // The tooltip waits for the mouse to rest a moment (ImGui's short hover delay), then takes a
        // frame to size itself. Read back from the draw list, its words may come in separate runs:
        // compared without spaces.
        const auto tooltip = [&] {
            std::string text;
            for (const std::string& line : windowText(h.context(), "##Tooltip_00"))
                text += line;
            std::erase(text, ' ');
            return text;
        };
        // Polls up to 60 frames for the tooltip to appear; if it never does, tip stays empty and
        // the prefix check below fails.
        for (int frame = 0; frame < 60 && tooltip().empty(); ++frame)
            h.frame();
        h.frame(2);
        std::string expected = c.tooltip;
        std::erase(expected, ' ');
        const std::string tip = tooltip();
        // rfind from position 0 is a starts-with test: "Perspective(Numpad5" matches however the
        // tooltip ends.
        EXPECT_EQ(tip.rfind(expected, 0), 0u) << tip;
    }
}

// The toolbar's Play runs the game as Game > Build and Run does; its pivot menu switches the pivot.
TEST_F(EditorTools, ToolbarPlaysTheGameAndPicksThePivot) {
    saveScene("arena.orva");
    // The Play icon runs the same build and serve path as the menu: one URL, the server's local
    // one.
    ASSERT_TRUE(h.clickItem(ORVA_ICON_PLAY "##Play"));
    ASSERT_TRUE(h.editor().web().server().running()) << h.editor().statusLine().message();
    ASSERT_EQ(openedUrls.size(), 1u);
    EXPECT_EQ(openedUrls[0], h.editor().web().server().localUrl());

    EXPECT_EQ(h.editor().settings().pivotPoint, PivotPoint::MedianPoint);
    // The pivot button opens a menu; choosing Individual Origins changes the setting and the
    // button's own label to that icon, so it is looked up by the new label.
    ASSERT_TRUE(h.clickItem(ORVA_ICON_PIVOT_MEDIAN "##Pivot"));
    ASSERT_TRUE(h.clickItem(ORVA_ICON_PIVOT_INDIVIDUAL " Individual Origins"));
    EXPECT_EQ(h.editor().settings().pivotPoint, PivotPoint::IndividualOrigins);
    ASSERT_NE(h.findIn(ui::kViewportWindow, ORVA_ICON_PIVOT_INDIVIDUAL "##Pivot"), nullptr)
        << "the button shows the pivot in use";

    // The Tools menu offers the same choice, and the toolbar follows it.
    ASSERT_TRUE(h.clickMenu({"Tools", "Pivot", "Median Point"}));
    EXPECT_EQ(h.editor().settings().pivotPoint, PivotPoint::MedianPoint);
    // Two frames so the toolbar is redrawn with the Median Point icon after the menu change.
    h.frame(2);
    EXPECT_NE(h.findIn(ui::kViewportWindow, ORVA_ICON_PIVOT_MEDIAN "##Pivot"), nullptr);
}

TEST_F(EditorTools, WithoutABrowserTheStatusLineSaysWhereToGo) {
    // With the launcher failing the server still starts; the status line gives the URL to open by
    // hand plus the spawn point remark.
    browserWorks = false;
    saveScene("arena.orva");
    hideSpawnPoints();
    // F5 is the shortcut for building and running.
    h.press(ImGuiKey_F5);
    ASSERT_TRUE(h.editor().web().server().running()) << h.editor().statusLine().message();
    const std::string url = h.editor().web().server().localUrl();
    EXPECT_EQ(h.editor().statusLine().message(),
              "Open " + url +
                  " in your web browser to play (no Spawn Point in the scene: using a "
                  "default start position)");
    EXPECT_FALSE(h.isPopupOpen("Error##modal")) << "a missing browser is no error";
}

TEST_F(EditorTools, AllowingPhonesRestartsARunningServerOnAllInterfaces) {
    saveScene("arena.orva");
    ASSERT_TRUE(h.clickMenu({"Game", "Build and Run (Web)"}));
    ASSERT_TRUE(h.editor().web().server().running());
    // Turning phones on while the server runs restarts it on all interfaces and rebuilds, which
    // calls the launcher a second time.
    ASSERT_TRUE(h.clickMenu({"Game", "Allow Phones on My Network"}));
    EXPECT_TRUE(h.editor().web().allowLan());
    EXPECT_TRUE(h.editor().web().server().running());
    EXPECT_EQ(openedUrls.size(), 2u) << "the rebuild opens the game again";
}

// The phone address is drawn as a QR code in the Tools panel and in the phone window; a real QR
// reader finds both in a screenshot of the editor.
TEST_F(EditorTools, PhonesGetTheNetworkAddressAsAQrCode) {
    saveScene("arena.orva");
    // Clicked by label, so this reaches the Tools panel's button; before phones are allowed there
    // is neither the phone window nor a QR item.
    ASSERT_TRUE(h.clickItem("Build and Run (Web)"));
    ASSERT_TRUE(h.editor().web().server().running()) << h.editor().statusLine().message();
    h.frame();
    ImRect rect;
    EXPECT_FALSE(h.windowRect("Play on Your Phone", &rect)) << "only when phones are allowed";
    EXPECT_EQ(h.find("##phoneqr"), nullptr);

    // The label wraps in a narrow panel; the box is then labelled "##" and the text.
    ASSERT_TRUE(h.clickItem("Allow phones on my network") || h.clickItem("##Allow phones on my network"));
    ASSERT_TRUE(h.editor().web().allowLan());
    ASSERT_TRUE(h.editor().web().server().running()) << h.editor().statusLine().message();
    const std::string lan = h.editor().web().server().lanUrl();
    // An empty LAN URL means there is no network address to encode, so the rest of the test cannot
    // run.
    if (lan.empty())
        GTEST_SKIP() << "this machine has no address on a network, so there is nothing for a phone to open";
    h.frame(2);
    ASSERT_TRUE(h.windowRect("Play on Your Phone", &rect));
    EXPECT_NE(h.findIn(ui::kToolsWindow, "##phoneqr"), nullptr);
    EXPECT_NE(h.findIn("Play on Your Phone", "##phoneqr"), nullptr);

    // Moves the mouse away from both codes before the screenshot.
    h.moveMouse(ImVec2(1400, 880)); // no tooltip over the picture
    const std::string picture = std::string(ORVA_TEST_ARTIFACT_DIR) + "/editor_phone_qr.png";
    ASSERT_TRUE(h.saveScreenshot(picture));
    std::string error;
    // Decodes every QR code in the screenshot; exactly two are expected and both must hold the LAN
    // URL.
    const std::vector<std::string> codes = readQrCodes(picture, &error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(codes, (std::vector<std::string>{lan, lan})) << "the Tools panel's code and the phone window's";

    // Closing the window leaves the panel's code; stopping the server takes both away.
    ASSERT_TRUE(h.clickItem("Close"));
    EXPECT_FALSE(h.windowRect("Play on Your Phone", &rect));
    EXPECT_NE(h.findIn(ui::kToolsWindow, "##phoneqr"), nullptr);
    ASSERT_TRUE(h.clickItem("Build and Run (Web)"));
    h.frame();
    EXPECT_TRUE(h.windowRect("Play on Your Phone", &rect)) << "every run with phones allowed shows it again";
    ASSERT_TRUE(h.clickItem("Stop Server"));
    EXPECT_FALSE(h.windowRect("Play on Your Phone", &rect));
    EXPECT_EQ(h.find("##phoneqr"), nullptr);
}

TEST_F(EditorTools, ASceneWithNothingVisibleReportsTheFailedBuild) {
    saveScene("empty.orva");
    // Hides every object after saving, so the scene on disk still has objects but the build sees
    // none visible.
    for (auto& object : h.document().state.scene.objects)
        object->visible = false;
    ASSERT_TRUE(h.clickMenu({"Game", "Build and Run (Web)"}));
    h.frame();
    // The failed build opens the Error modal, reports on the status line, starts no server and
    // leaves lastBuild empty.
    EXPECT_TRUE(h.isPopupOpen("Error##modal"));
    EXPECT_EQ(h.editor().statusLine().message(), "Web build failed: The scene has no visible objects to build.");
    EXPECT_FALSE(h.editor().web().server().running());
    EXPECT_TRUE(h.editor().web().lastBuild().empty());
}

// [SECTION] Tools panel

TEST_F(EditorTools, ToolsButtonsAddObjects) {
    // The Cube and Plane buttons share a row and a width; a click adds one object and makes it
    // active.
    const size_t before = h.document().state.scene.objects.size();
    const UiItem* cube = h.findIn(ui::kToolsWindow, "Cube");
    const UiItem* plane = h.findIn(ui::kToolsWindow, "Plane");
    ASSERT_TRUE(cube && plane);
    EXPECT_EQ(cube->rect.Min.y, plane->rect.Min.y) << "two buttons a row";
    EXPECT_EQ(cube->rect.GetWidth(), plane->rect.GetWidth());
    ASSERT_TRUE(h.clickItem("Cube"));
    ASSERT_EQ(h.document().state.scene.objects.size(), before + 1);
    // The default scene already has a Cube, so the new one is named "Cube.001".
    EXPECT_EQ(h.document().activeObject()->name, "Cube.001");
    ASSERT_TRUE(h.clickItem("Spawn Point"));
    EXPECT_EQ(h.document().activeObject()->type, ObjectType::SpawnPoint);
}

TEST_F(EditorTools, SnapStepsAreGreyedOutWhileSnapIsOffAndKeepTheirValues) {
    // Set before the frame so the step fields show 0.5; snap is off at start, so all three fields
    // are drawn disabled.
    h.editor().settings().snapMove = 0.5f;
    h.frame();
    const char* const steps[] = {"##snapmove", "##snaprot", "##snapscale"};
    for (const char* step : steps) {
        const UiItem* item = h.findIn(ui::kToolsWindow, step);
        ASSERT_NE(item, nullptr) << step;
        EXPECT_TRUE(item->disabled) << step;
    }
    // Turning Snap on enables the fields without touching the value set above; the Rotate and
    // Local buttons set the gizmo settings.
    ASSERT_TRUE(h.clickItem("Snap"));
    EXPECT_TRUE(h.editor().settings().snap);
    for (const char* step : steps)
        EXPECT_FALSE(h.findIn(ui::kToolsWindow, step)->disabled) << step;
    EXPECT_EQ(h.editor().settings().snapMove, 0.5f);

    ASSERT_TRUE(h.clickItem("Rotate"));
    EXPECT_EQ(h.editor().settings().gizmoOperation, GizmoOperation::Rotate);
    ASSERT_TRUE(h.clickItem("Local"));
    EXPECT_EQ(h.editor().settings().gizmoOrientation, GizmoOrientation::Local);
}

TEST_F(EditorTools, ToolsGameSectionRunsAndStopsTheServer) {
    saveScene("arena.orva");
    // Stop Server is drawn only while the server runs; Open calls the launcher again and Stop
    // Server reports on the status line.
    EXPECT_EQ(h.findIn(ui::kToolsWindow, "Stop Server"), nullptr) << "only while the server runs";
    ASSERT_TRUE(h.clickItem("Build and Run (Web)"));
    ASSERT_TRUE(h.editor().web().server().running()) << h.editor().statusLine().message();
    h.frame();
    ASSERT_TRUE(h.clickItem("Open"));
    EXPECT_EQ(openedUrls.size(), 2u);
    ASSERT_TRUE(h.clickItem("Stop Server"));
    EXPECT_FALSE(h.editor().web().server().running());
    EXPECT_EQ(h.editor().statusLine().message(), "Game server stopped");
}

TEST_F(EditorTools, MeshToolsWaitForEditMode) {
    // The panel's labels wrap rather than run past its edge, so the mesh tools sit below the fold:
    // scroll down to them as a user would.
    ImGuiWindow* tools = ImGui::FindWindowByName(ui::kToolsWindow);
    ASSERT_NE(tools, nullptr);
    ImGui::SetScrollY(tools, tools->ScrollMax.y);
    h.frame(2);
    const UiItem* extrude = h.findIn(ui::kToolsWindow, "Extrude");
    ASSERT_NE(extrude, nullptr);
    // Extrude stays disabled outside Edit Mode; entering it through the panel enables Extrude and
    // swaps the button's label to Exit.
    EXPECT_TRUE(extrude->disabled);
    EXPECT_NE(h.findIn(ui::kToolsWindow, "Enter Edit Mode (Tab)"), nullptr);
    // The default scene's cube is active: the Tools button enters Edit Mode on it.
    ASSERT_TRUE(h.clickItem("Enter Edit Mode (Tab)"));
    EXPECT_EQ(h.document().state.mode, InteractionMode::Edit);
    EXPECT_FALSE(h.findIn(ui::kToolsWindow, "Extrude")->disabled);
    EXPECT_NE(h.findIn(ui::kToolsWindow, "Exit Edit Mode (Tab)"), nullptr);
}

// [SECTION] Explorer

class EditorExplorer : public EditorTools {
protected:
    // A project in the test folder with its scene Scenes/Main.orva open, plus `extra` scenes.
    void openProject(const std::vector<std::string>& extra = {}) {
        // Creates the project under dir/Game; each extra name gets a scene path from addScene, and
        // the current document is saved there so the file exists.
        std::string err;
        io::Project project;
        ASSERT_TRUE(project.create(io::pathToUtf8(dir / "Game"), &err)) << err;
        for (const std::string& name : extra) {
            std::string scenePath;
            ASSERT_TRUE(project.addScene(name, scenePath, &err)) << err;
            ASSERT_TRUE(h.document().save(scenePath, &err)) << err;
        }
        // The main scene is saved last, so the document's path is Main.orva; the project is then
        // handed to the editor and one frame lists its root.
        mainScene = io::pathToUtf8(fs::path(project.root) / "Scenes" / "Main.orva");
        ASSERT_TRUE(h.document().save(mainScene, &err)) << err;
        h.editor().project() = project;
        h.frame();
    }
    float rowY(const std::string& label) {
        // Returns the row's top edge, or -1 after a failed expectation so the caller's comparisons
        // still run on a test already marked failed.
        const UiItem* item = h.find(label);
        EXPECT_NE(item, nullptr) << label;
        return item ? item->rect.Min.y : -1.0f;
    }

    std::string mainScene;
};

TEST_F(EditorExplorer, ListsFoldersFirstThenNamesIgnoringCase) {
    openProject();
    const fs::path root = h.editor().project().root;
    // The project root already holds Assets and Scenes; expected order is folders first, names
    // compared ignoring case (A, Assets, b, Scenes), then files (c.txt, project.json).
    fs::create_directories(root / "b");
    fs::create_directories(root / "A");
    std::ofstream(root / "c.txt") << "text";
    h.frame();
    EXPECT_LT(rowY(ORVA_ICON_FOLDER " A"), rowY(ORVA_ICON_FOLDER " Assets"));
    EXPECT_LT(rowY(ORVA_ICON_FOLDER " Assets"), rowY(ORVA_ICON_FOLDER " b"));
    EXPECT_LT(rowY(ORVA_ICON_FOLDER " b"), rowY(ORVA_ICON_FOLDER " Scenes"));
    EXPECT_LT(rowY(ORVA_ICON_FOLDER " Scenes"), rowY(ORVA_ICON_FILE " c.txt"));
    EXPECT_LT(rowY(ORVA_ICON_FILE " c.txt"), rowY(ORVA_ICON_FILE " project.json"));
}

TEST_F(EditorExplorer, MarksEachKindWithItsIcon) {
    openProject();
    const fs::path root = h.editor().project().root;
    // The kind comes from the extension in any case; ".orva" inside a longer name is no scene.
    std::ofstream(root / "Photo.JPG") << "not really a photo";
    std::ofstream(root / "crate.obj") << "v 0 0 0\n";
    std::ofstream(root / "notes.orva.txt") << "text";
    h.frame();
    const std::vector<std::string> expected = {
        ORVA_ICON_FOLDER " Scenes",      ORVA_ICON_IMAGE " Photo.JPG",     ORVA_ICON_MODEL " crate.obj",
        ORVA_ICON_FILE " notes.orva.txt", ORVA_ICON_FILE " project.json"};
    for (const std::string& label : expected)
        EXPECT_NE(h.find(label), nullptr) << label;
    const UiItem* scenes = h.find(ORVA_ICON_FOLDER " Scenes");
    ASSERT_NE(scenes, nullptr);
    // A double-click on a folder lists its contents, here Main.orva with the scene icon.
    h.doubleClick(scenes->rect.GetCenter());
    h.frame();
    EXPECT_NE(h.find(ORVA_ICON_SCENE " Main.orva"), nullptr);
}

TEST_F(EditorExplorer, DoubleClicksOpenFoldersAndAskBeforeSwitchingScenes) {
    // Adds a second scene, Level, beside Main in the Scenes folder.
    openProject({"Level"});
    const UiItem* scenes = h.find(ORVA_ICON_FOLDER " Scenes");
    ASSERT_NE(scenes, nullptr);
    h.doubleClick(scenes->rect.GetCenter());
    h.frame();
    const UiItem* main = h.find(ORVA_ICON_SCENE " Main.orva");
    ASSERT_NE(main, nullptr) << "the Scenes folder is listed";
    EXPECT_NE(h.find("Up"), nullptr);

    // The open scene: nothing happens.
    h.doubleClick(main->rect.GetCenter());
    EXPECT_EQ(h.editor().flow().pendingAction, Editor::PendingAction::None);
    EXPECT_FALSE(h.editor().flow().openUnsavedPrompt);

    // Another scene with unsaved changes: the prompt comes first.
    h.document().addPrimitive(PrimitiveType::Cube);
    const UiItem* level = h.find(ORVA_ICON_SCENE " Level.orva");
    ASSERT_NE(level, nullptr);
    // With unsaved changes another scene waits as SwitchScene behind the Unsaved Changes prompt,
    // its path kept in pendingPath.
    h.doubleClick(level->rect.GetCenter());
    EXPECT_EQ(h.editor().flow().pendingAction, Editor::PendingAction::SwitchScene);
    EXPECT_TRUE(h.isPopupOpen("Unsaved Changes"));
    EXPECT_EQ(fs::path(h.editor().flow().pendingPath).filename(), "Level.orva");
}

TEST_F(EditorExplorer, F2RenamesTheOpenSceneAndTheTitleFollows) {
    openProject();
    const UiItem* scenes = h.find(ORVA_ICON_FOLDER " Scenes");
    ASSERT_NE(scenes, nullptr);
    h.doubleClick(scenes->rect.GetCenter());
    h.frame();
    ASSERT_TRUE(h.clickItem(ORVA_ICON_SCENE " Main.orva"));
    // F2 on the selected scene starts renaming with the stem only in the buffer; Ctrl+A selects it
    // so the typed name replaces it.
    h.press(ImGuiKey_F2);
    h.frame();
    EXPECT_TRUE(h.editor().explorer().renaming);
    EXPECT_EQ(h.editor().explorer().renameBuffer, "Main");
    h.press(ImGuiMod_Ctrl | ImGuiKey_A);
    h.type("Castle");
    // Enter commits: the file is renamed on disk, the document's path follows it, and the window
    // title shows the new name.
    h.press(ImGuiKey_Enter);
    EXPECT_FALSE(h.editor().explorer().renaming);
    const fs::path renamed = fs::path(h.editor().project().root) / "Scenes" / "Castle.orva";
    EXPECT_TRUE(fs::exists(renamed));
    EXPECT_EQ(h.document().path, io::pathToUtf8(renamed));
    EXPECT_EQ(h.editor().statusLine().message(), "Renamed scene to Castle.orva");
    EXPECT_NE(h.editor().windowTitle().find("Castle"), std::string::npos) << h.editor().windowTitle();

    // F2 on a file that is no scene does nothing.
    ASSERT_TRUE(h.clickItem("Up"));
    ASSERT_TRUE(h.clickItem(ORVA_ICON_FILE " project.json"));
    h.press(ImGuiKey_F2);
    EXPECT_FALSE(h.editor().explorer().renaming);
}

// [SECTION] Help windows

TEST_F(EditorTools, ControlsWindowListsTheInputsUntilClosed) {
    // The controls window opens at 560 by 520 and stays open over later frames until showControls
    // is cleared.
    ASSERT_TRUE(h.clickMenu({"Help", "Keyboard & Mouse Controls"}));
    h.frame();
    ImRect rect;
    ASSERT_TRUE(h.windowRect("Keyboard & Mouse Controls", &rect));
    EXPECT_EQ(rect.GetWidth(), 560.0f);
    EXPECT_EQ(rect.GetHeight(), 520.0f);
    // Saved for a person to look at; the test only requires the save to succeed.
    EXPECT_TRUE(h.saveScreenshot(std::string(ORVA_TEST_ARTIFACT_DIR) + "/editor_controls.png"));
    h.frame(3);
    EXPECT_TRUE(h.editor().help().showControls) << "it stays open";
    h.editor().help().showControls = false;
    h.frame();
    EXPECT_FALSE(h.windowRect("Keyboard & Mouse Controls", &rect));
}

TEST_F(EditorTools, AboutBoxOpensOnceAndCloses) {
    // The About request flag is cleared once the popup opens; the popup is at least 480 wide and
    // its Close button ends it.
    ASSERT_TRUE(h.clickMenu({"Help", "About ORVA 3D Studio"}));
    h.frame();
    EXPECT_TRUE(h.isPopupOpen("About ORVA 3D Studio"));
    EXPECT_FALSE(h.editor().help().showAbout) << "the request is used up";
    ImRect rect;
    ASSERT_TRUE(h.windowRect("About ORVA 3D Studio", &rect));
    EXPECT_GE(rect.GetWidth(), 480.0f);
    EXPECT_NE(h.findIn("About ORVA 3D Studio", "Close"), nullptr);
    // For a person to look at: the editor with the About box over it.
    EXPECT_TRUE(h.saveScreenshot(std::string(ORVA_TEST_ARTIFACT_DIR) + "/editor_about.png"));
    ASSERT_TRUE(h.clickItem("Close"));
    EXPECT_FALSE(h.isPopupOpen("About ORVA 3D Studio"));
}

// [SECTION] Splash

class EditorSplash : public ::testing::Test {
protected:
    // Options that keep the splash, which other fixtures skip; this fixture needs no test folder.
    HarnessOptions withSplash() {
        HarnessOptions options;
        options.skipSplash = false;
        return options;
    }
};

TEST_F(EditorSplash, FadesOutAndEnds) {
    EditorHarness h(withSplash());
    ASSERT_TRUE(h.ok()) << h.error();
    // A non-zero texture handle shows the splash image loaded; its window is 1440 wide and not yet
    // done after two frames.
    ASSERT_NE(h.editor().branding().splash.texture, 0u);
    h.frame(2);
    ImRect rect;
    ASSERT_TRUE(h.windowRect("##splash", &rect));
    EXPECT_EQ(rect.GetWidth(), 1440.0f);
    EXPECT_FALSE(h.editor().splashDone());
    // Fading: 1.8 s after the start (the clock moved on rather than drawing 100 frames).
    ImGui::GetCurrentContext()->Time += 1.8;
    h.frame();
    EXPECT_FALSE(h.editor().splashDone());
    EXPECT_TRUE(h.windowRect("##splash", &rect));
    ImGui::GetCurrentContext()->Time += 0.4;
    h.frame();
    EXPECT_TRUE(h.editor().splashDone());
    h.frame();
    EXPECT_FALSE(h.windowRect("##splash", &rect));
}

TEST_F(EditorSplash, AClickOrEscapeDismissesItAtOnce) {
    {
        // Each block builds its own harness so both dismissals start from a fresh splash.
        EditorHarness h(withSplash());
        ASSERT_TRUE(h.ok()) << h.error();
        h.frame(2);
        h.click(ImVec2(700.0f, 450.0f));
        EXPECT_TRUE(h.editor().splashDone());
        // One selected id afterwards shows the click was taken by the splash and did not change
        // the selection in the viewport.
        EXPECT_TRUE(h.document().state.selection.ids.size() == 1u) << "the click does not reach the viewport";
    }
    {
        EditorHarness h(withSplash());
        ASSERT_TRUE(h.ok()) << h.error();
        h.frame(2);
        // Escape also ends the splash at once.
        h.press(ImGuiKey_Escape);
        EXPECT_TRUE(h.editor().splashDone());
    }
}

} // namespace
} // namespace orva::test
