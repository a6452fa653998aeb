// The editor's file, project and export commands driven through menus, shortcuts and modals. No
// native file dialog can be shown here, so every dialog ends in the in-app file browser, whose
// path bar must do what the dialog would have done.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <imgui.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "editor/editor_harness.h"
#include "io/file_utils.h"
#include "io/project.h"
#include "support/temp_dir.h"

namespace orva::test {
namespace {

namespace fs = std::filesystem;

class EditorCommands : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        ASSERT_TRUE(h.ok()) << h.error();
        h.frame(2);
        // Canonical, so paths compare with what the editor stores.
        dir = fs::canonical(dir);
    }

    // Replaces the text of the focused prompt field with `text` and confirms it with Enter.
    // The characters arrive in one frame, as a paste would bring them.
    void typeIntoPrompt(const std::string& text) {
        h.press(ImGuiMod_Ctrl | ImGuiKey_A);
        ImGui::GetIO().AddInputCharactersUTF8(text.c_str());
        h.frame();
        h.press(ImGuiKey_Enter);
        h.frame(2);
    }

    void dirtyTheScene() {
        ASSERT_TRUE(h.clickMenu({"Object", "Add", "Mesh", "Cube"}));
        ASSERT_TRUE(h.document().dirty);
    }

    size_t objectCount() { return h.document().state.scene.objects.size(); }
    // Runs frames until `done` holds or a generous deadline passes; false on the deadline. Imports
    // run on a worker, and a loaded machine may need more than one frame's time for a small file.
    template <class Done> bool framesUntil(Done done, double seconds = 120.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            h.frame();
        }
        return true;
    }
    bool waitForImport() { return framesUntil([&] { return !e().importRunning(); }); }
    // A named pipe called `name` (a .glb) that the test holds open and never writes: the model
    // reader waits for its bytes until the import is cancelled, so the import is slow on any
    // machine, however fast. The pipe is closed when the test ends.
    std::string slowModel(const std::string& name) {
        const std::string pipe = path(name);
        EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
        heldPipe = ::open(pipe.c_str(), O_RDWR | O_CLOEXEC); // opens without waiting for a reader
        EXPECT_GE(heldPipe, 0) << std::strerror(errno);
        return pipe;
    }
    // Imports a model that never arrives (slowModel) and waits for the progress modal's Cancel.
    void startSlowImport() {
        e().commandImport(slowModel("waiting.glb"));
        h.frame(2);
        ASSERT_TRUE(h.isPopupOpen("Import Options"));
        ASSERT_TRUE(h.clickItem("Import"));
        ASSERT_TRUE(e().importRunning()) << e().statusLine().message();
        ASSERT_TRUE(framesUntil([&] { return h.isPopupOpen("Importing") && h.find("Cancel"); }));
    }
    void TearDown() override {
        if (heldPipe >= 0)
            ::close(heldPipe);
        TempDirTest::TearDown();
    }
    int heldPipe = -1;
    Editor& e() { return h.editor(); }

    EditorHarness h;
};

// A new document's scene (the default objects) written to `path`.
void writeScene(const std::string& path) {
    Document other;
    std::string error;
    ASSERT_TRUE(other.save(path, &error)) << error;
}

TEST_F(EditorCommands, QuitAsksOnlyWhenThereAreChangesAndCancelKeepsEverything) {
    e().requestQuit();
    EXPECT_TRUE(e().shouldQuit) << "nothing to lose";
    e().shouldQuit = false;

    dirtyTheScene();
    h.press(ImGuiMod_Ctrl | ImGuiKey_Q);
    EXPECT_TRUE(h.isPopupOpen("Unsaved Changes"));
    EXPECT_FALSE(e().shouldQuit);
    ASSERT_TRUE(h.clickItem("Cancel"));
    EXPECT_FALSE(h.isPopupOpen("Unsaved Changes"));
    EXPECT_FALSE(e().shouldQuit);
    EXPECT_EQ(e().flow().pendingAction, Editor::PendingAction::None);
    EXPECT_EQ(objectCount(), 6u);
    EXPECT_TRUE(h.document().dirty);

    h.press(ImGuiMod_Ctrl | ImGuiKey_Q);
    ASSERT_TRUE(h.clickItem("Don't Save"));
    EXPECT_TRUE(e().shouldQuit);
}

TEST_F(EditorCommands, SaveInThePromptOfAnUntitledSceneSavesAsThenOpensTheWaitingScene) {
    const std::string other = path("other.orva");
    writeScene(other);
    dirtyTheScene();

    e().handleDroppedFile(other);
    h.frame(2);
    ASSERT_TRUE(h.isPopupOpen("Unsaved Changes"));
    ASSERT_TRUE(h.clickItem("Save"));
    h.frame(2);
    ASSERT_TRUE(h.isPopupOpen("File Browser")) << e().statusLine().message();
    EXPECT_EQ(io::fileName(e().fileBrowser().pathText()), "Untitled.orva") << "prefilled with the dialog's default";
    EXPECT_NE(h.find("Save"), nullptr);

    typeIntoPrompt(path("level"));
    EXPECT_FALSE(h.isPopupOpen("File Browser"));
    EXPECT_TRUE(fs::is_regular_file(dir / "level.orva")) << e().statusLine().message();
    EXPECT_EQ(h.document().path, other) << "the waiting action ran after the save";
    EXPECT_FALSE(h.document().dirty);
    EXPECT_EQ(objectCount(), 5u);
    EXPECT_EQ(e().windowTitle(), "ORVA 3D Studio - other.orva");

    // A cancelled prompt drops the action waiting behind Save As.
    e().document().newScene();
    dirtyTheScene();
    e().handleDroppedFile(path("level.orva"));
    h.frame(2);
    ASSERT_TRUE(h.isPopupOpen("Unsaved Changes")) << e().statusLine().message();
    ASSERT_TRUE(h.clickItem("Save"));
    h.frame(2);
    ASSERT_TRUE(h.isPopupOpen("File Browser"));
    h.press(ImGuiKey_Escape);
    h.frame();
    EXPECT_FALSE(h.isPopupOpen("File Browser"));
    EXPECT_EQ(e().flow().pendingAction, Editor::PendingAction::None);
    EXPECT_TRUE(h.document().path.empty());
    EXPECT_TRUE(h.document().dirty);
}

// Saving into a folder that does not exist says so first; a second confirmation creates it, and
// cancelling instead drops the waiting action and creates nothing.
TEST_F(EditorCommands, SaveAsIntoAMissingFolderCreatesItAfterSayingSo) {
    dirtyTheScene();
    e().commandSaveAs(Editor::PendingAction::Quit);
    h.frame(2);
    ASSERT_TRUE(h.isPopupOpen("File Browser"));
    typeIntoPrompt(path("missing/level"));
    ASSERT_TRUE(h.isPopupOpen("File Browser")) << "the first Enter only asks";
    EXPECT_EQ(e().fileBrowser().message(),
              "The folder " + path("missing") + " does not exist. Press Save again to create it.");
    h.press(ImGuiKey_Escape);
    h.frame();
    EXPECT_FALSE(h.isPopupOpen("File Browser"));
    EXPECT_FALSE(e().shouldQuit);
    EXPECT_EQ(e().flow().pendingAction, Editor::PendingAction::None);
    EXPECT_FALSE(fs::exists(dir / "missing"));
    EXPECT_TRUE(h.document().dirty);

    e().commandSaveAs(Editor::PendingAction::Quit);
    h.frame(2);
    typeIntoPrompt(path("missing/deeper/level"));
    h.press(ImGuiKey_Enter);
    h.frame(2);
    EXPECT_TRUE(fs::is_regular_file(dir / "missing" / "deeper" / "level.orva")) << e().statusLine().message();
    EXPECT_FALSE(h.document().dirty);
    EXPECT_TRUE(e().shouldQuit) << "the waiting action ran after the save";
}

TEST_F(EditorCommands, DroppedFilesThatCannotBeOpenedOnlySetTheStatus) {
    e().handleDroppedFile(path("notes.txt"));
    EXPECT_EQ(e().statusLine().message(), "Cannot open notes.txt: drop a 3D model (.fbx, .obj, .gltf, .glb, .dae, .ply, .stl, .3ds) or .orva file");
}

// A dropped model is imported as one undo step, after the import options, and reported with its
// counts; a damaged one opens the error modal and leaves the scene as it was.
TEST_F(EditorCommands, DroppedModelsAreImportedOrRefused) {
    const auto dropAndImport = [&](const std::string& file) {
        e().handleDroppedFile(file);
        h.frame(2);
        ASSERT_TRUE(h.isPopupOpen("Import Options")) << file;
        ASSERT_TRUE(h.clickItem("Import")) << file;
        ASSERT_TRUE(waitForImport()) << file;
    };
    const size_t before = h.document().state.scene.objects.size();
    dropAndImport(std::string(ORVA_TEST_DATA_DIR) + "/import/flat_cube.obj");
    EXPECT_EQ(e().statusLine().message().rfind("Imported flat_cube.obj: 1 object, ", 0), 0u)
        << e().statusLine().message();
    EXPECT_EQ(h.document().state.scene.objects.size(), before + 2) << "the model's group and its cube";
    EXPECT_EQ(h.document().undoStack.undoLabel(), "Import flat_cube.obj");

    // A binary glTF with its image inside, drawn in the next frame with its texture.
    dropAndImport(std::string(ORVA_ASSIMP_MODELS) + "/glTF2/BoxTextured-glTF-Binary/BoxTextured.glb");
    EXPECT_EQ(e().statusLine().message(), "Imported BoxTextured.glb: 1 object, 1 material");
    ASSERT_EQ(h.document().state.scene.objects.size(), before + 4);
    EXPECT_EQ(h.document().undoStack.undoLabel(), "Import BoxTextured.glb");
    const orva::SceneObject& box = *h.document().state.scene.objects.back();
    ASSERT_GE(box.material, 0);
    EXPECT_GE(h.document().state.scene.materials[size_t(box.material)].baseColorTexture, 0);
    h.frame();

    std::FILE* f = std::fopen(path("broken.obj").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("v 1 2\nf 1 2 3 4 5\n", f);
    std::fclose(f);
    dropAndImport(path("broken.obj"));
    EXPECT_EQ(e().statusLine().errorTitle(), "Import failed");
    EXPECT_EQ(h.document().state.scene.objects.size(), before + 4);
}

// The options chosen are remembered for the file's format; Cancel imports nothing; "Don't ask
// again" imports later files of any format straight away with their remembered options.
TEST_F(EditorCommands, ImportOptionsAreRememberedPerFormat) {
    std::FILE* f = std::fopen(path("tower.obj").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("v 0 0 0\nv 100 0 0\nv 0 0 200\nf 1 2 3\n", f);
    std::fclose(f);
    const size_t before = objectCount();
    e().commandImport(path("tower.obj"));
    h.frame(2);
    ASSERT_TRUE(h.isPopupOpen("Import Options"));
    ASSERT_TRUE(h.clickItem("Cancel"));
    EXPECT_EQ(objectCount(), before);
    EXPECT_TRUE(e().preferences().importOptions.empty()) << "nothing remembered on Cancel";

    e().commandImport(path("tower.obj"));
    h.frame(2);
    EXPECT_EQ(e().importDialog().rememberedFor, "") << "nothing used yet: the defaults";
    e().importDialog().options.scale = 0.01f; // as typed into the field
    ASSERT_TRUE(h.clickItem("Z"));
    ASSERT_TRUE(h.clickItem("Apply transforms"));
    ASSERT_TRUE(h.clickItem("Don't ask again"));
    ASSERT_TRUE(h.clickItem("Import"));
    ASSERT_TRUE(waitForImport());
    ASSERT_EQ(objectCount(), before + 2);
    const orva::Mesh& tower = *h.document().state.scene.objects.back()->mesh;
    EXPECT_NEAR(tower.vertices[2].position.y, 2.0f, 1e-5f) << "Z up, centimetres to metres";
    EXPECT_TRUE(e().preferences().importOptions.at("obj") == (orva::io::ImportOptions{0.01f, 'z', false, true}));
    EXPECT_FALSE(e().preferences().askImportOptions);

    // No dialog now; an OBJ gets the OBJ options, a glTF file its own defaults.
    e().commandImport(path("tower.obj"));
    ASSERT_TRUE(waitForImport());
    h.frame();
    EXPECT_FALSE(h.isPopupOpen("Import Options"));
    ASSERT_EQ(objectCount(), before + 4);
    EXPECT_NEAR(h.document().state.scene.objects.back()->mesh->vertices[2].position.y, 2.0f, 1e-5f);
    e().commandImport(std::string(ORVA_ASSIMP_MODELS) + "/glTF2/BoxTextured-glTF-Binary/BoxTextured.glb");
    ASSERT_TRUE(waitForImport());
    ASSERT_EQ(objectCount(), before + 6);
    EXPECT_EQ(e().preferences().importOptions.count("glb"), 0u);

    // Asked again, the dialog starts from the options last used for the format, and says so.
    e().preferences().askImportOptions = true;
    e().commandImport(path("tower.obj"));
    h.frame(2);
    ASSERT_TRUE(h.isPopupOpen("Import Options"));
    EXPECT_EQ(e().importDialog().rememberedFor, "obj");
    EXPECT_EQ(e().importDialog().options.scale, 0.01f);
    ASSERT_TRUE(h.clickItem("Cancel"));
}

// A slow import shows the progress modal; Cancel there stops the importer and leaves the scene
// and the undo history as they were. A quick import never shows the modal.
TEST_F(EditorCommands, SlowImportShowsProgressAndCancelLeavesTheSceneAsItWas) {
    const size_t objectsBefore = objectCount();
    const std::string undoBefore = h.document().undoStack.undoLabel();
    ASSERT_NO_FATAL_FAILURE(startSlowImport());
    EXPECT_FALSE(h.isPopupOpen("Import Options"));
    // The document is replaced by the import's copy at the end: a drop meanwhile must not change it.
    e().handleDroppedFile(std::string(ORVA_TEST_DATA_DIR) + "/scene_file/checker_2x2.png");
    EXPECT_EQ(e().statusLine().message(), "An import is running: wait for it or cancel it");
    ASSERT_TRUE(h.clickItem("Cancel"));
    ASSERT_TRUE(waitForImport());
    h.frame(2);
    EXPECT_FALSE(h.isPopupOpen("Importing"));
    EXPECT_FALSE(h.isPopupOpen("Import Options"));
    EXPECT_EQ(e().statusLine().message(), "Import cancelled.");
    EXPECT_EQ(objectCount(), objectsBefore);
    EXPECT_EQ(h.document().undoStack.undoLabel(), undoBefore);

    // A small file: imported, and no progress modal afterwards.
    e().commandImport(std::string(ORVA_TEST_DATA_DIR) + "/import/flat_cube.obj");
    h.frame(2);
    ASSERT_TRUE(h.clickItem("Import"));
    ASSERT_TRUE(waitForImport());
    h.frame(2);
    EXPECT_EQ(objectCount(), objectsBefore + 2) << e().statusLine().message();
    EXPECT_FALSE(h.isPopupOpen("Importing"));
    EXPECT_FALSE(h.isPopupOpen("Import Options"));
}

TEST_F(EditorCommands, EscapeCancelsASlowImportLikeTheCancelButton) {
    const size_t objectsBefore = objectCount();
    const std::string undoBefore = h.document().undoStack.undoLabel();
    const bool dirtyBefore = h.document().dirty;
    ASSERT_NO_FATAL_FAILURE(startSlowImport());

    h.press(ImGuiKey_Escape);
    ASSERT_TRUE(waitForImport()) << "Escape did not stop the reader";
    h.frame(2);
    EXPECT_FALSE(h.isPopupOpen("Importing"));
    EXPECT_EQ(e().statusLine().message(), "Import cancelled.");
    EXPECT_EQ(objectCount(), objectsBefore);
    EXPECT_EQ(h.document().undoStack.undoLabel(), undoBefore);
    EXPECT_EQ(h.document().dirty, dirtyBefore);

    // The next import is not held up by the stopped one.
    e().commandImport(std::string(ORVA_TEST_DATA_DIR) + "/import/flat_cube.obj");
    h.frame(2);
    ASSERT_TRUE(h.clickItem("Import"));
    ASSERT_TRUE(waitForImport());
    EXPECT_EQ(objectCount(), objectsBefore + 2) << e().statusLine().message();
}

TEST_F(EditorCommands, NewProjectThroughTheFolderPromptThenScenesAndSaveAs) {
    h.press(ImGuiMod_Ctrl | ImGuiKey_N);
    h.frame();
    ASSERT_TRUE(h.isPopupOpen("Project Folder"));
    EXPECT_NE(h.find("Create Project"), nullptr);
    typeIntoPrompt(path("Game"));
    EXPECT_FALSE(h.isPopupOpen("Project Folder"));

    const fs::path root = dir / "Game";
    EXPECT_TRUE(fs::is_regular_file(root / "project.json"));
    EXPECT_TRUE(fs::is_regular_file(root / "Scenes" / "Main.orva"));
    EXPECT_TRUE(fs::is_directory(root / "Assets" / "Textures"));
    ASSERT_TRUE(e().project().isOpen());
    EXPECT_EQ(e().statusLine().message(), "Created project " + root.string());
    EXPECT_EQ(e().windowTitle(), "ORVA 3D Studio - Game - Main.orva");

    // Save As inside a project asks only for the new scene's name; Escape cancels it.
    h.press(ImGuiMod_Ctrl | ImGuiMod_Shift | ImGuiKey_S);
    h.frame();
    EXPECT_TRUE(h.isPopupOpen("Scene Name"));
    h.press(ImGuiKey_Escape);
    h.frame();
    EXPECT_FALSE(h.isPopupOpen("Scene Name"));
    EXPECT_EQ(e().project().scenes.size(), 1u);

    // Scene > New Scene asks for the name (Enter takes the one offered), adds a second scene file
    // and makes it active; the Scene menu switches back.
    ASSERT_TRUE(h.clickMenu({"Scene", "New Scene..."}));
    h.frame();
    ASSERT_TRUE(h.isPopupOpen("Scene Name"));
    h.press(ImGuiKey_Enter);
    h.frame();
    ASSERT_EQ(e().project().scenes.size(), 2u) << e().statusLine().message();
    const std::string second = e().project().scenes[1];
    EXPECT_EQ(e().statusLine().message(), "Created scene " + io::fileName(second));
    EXPECT_EQ(h.document().path, (root / second).string());
    EXPECT_TRUE(fs::is_regular_file(root / second));

    ASSERT_TRUE(h.clickMenu({"Scene", "Main"}));
    EXPECT_EQ(h.document().path, (root / "Scenes" / "Main.orva").string());
    EXPECT_EQ(e().project().activeScene, "Scenes/Main.orva");
    EXPECT_EQ(e().windowTitle(), "ORVA 3D Studio - Game - Main.orva");

    // Ctrl+S inside the project saves the scene in place.
    dirtyTheScene();
    h.press(ImGuiMod_Ctrl | ImGuiKey_S);
    EXPECT_FALSE(h.document().dirty);
    EXPECT_EQ(e().statusLine().message(), "Saved " + (root / "Scenes" / "Main.orva").string());
}

TEST_F(EditorCommands, OpeningASceneOfAProjectSwitchesProjectAndActiveScene) {
    io::Project made;
    std::string error;
    ASSERT_TRUE(made.create(path("Other"), &error)) << error;
    writeScene((fs::path(made.root) / made.activeScene).string());
    std::string intro;
    ASSERT_TRUE(made.addScene("Intro", intro, &error)) << error;
    writeScene(intro);
    ASSERT_TRUE(made.setActiveScene((fs::path(made.root) / "Scenes" / "Main.orva").string(), &error)) << error;

    e().handleDroppedFile(intro);
    ASSERT_TRUE(e().project().isOpen()) << e().statusLine().message();
    EXPECT_EQ(e().project().root, made.root);
    EXPECT_EQ(e().statusLine().message(), "Opened scene " + intro);
    EXPECT_EQ(h.document().path, intro);
    io::Project reread;
    ASSERT_TRUE(reread.open(made.root, &error)) << error;
    EXPECT_EQ(fs::path(reread.root) / reread.activeScene, fs::path(intro)) << "the manifest names it active";

    // A scene file outside any project closes the project.
    const std::string lone = path("lone.orva");
    writeScene(lone);
    e().handleDroppedFile(lone);
    EXPECT_FALSE(e().project().isOpen());
    EXPECT_EQ(h.document().path, lone);

    // A broken file changes nothing and says why.
    const std::string broken = path("broken.orva");
    std::string bytes = "not a scene";
    ASSERT_TRUE(io::writeFileAtomic(broken, bytes.data(), bytes.size()));
    e().handleDroppedFile(broken);
    EXPECT_EQ(e().statusLine().errorTitle(), "Could not open scene");
    EXPECT_EQ(h.document().path, lone);

    // A project scene that does not load leaves the open project as it was, so a later Save cannot
    // write into the other project.
    e().handleDroppedFile(intro);
    ASSERT_TRUE(e().project().isOpen());
    io::Project brokenProject;
    ASSERT_TRUE(brokenProject.create(path("Broken"), &error)) << error;
    const std::string brokenMain = (fs::path(brokenProject.root) / brokenProject.activeScene).string();
    ASSERT_TRUE(io::writeFileAtomic(brokenMain, bytes.data(), bytes.size()));
    e().handleDroppedFile(brokenMain);
    EXPECT_EQ(e().statusLine().errorTitle(), "Could not open scene");
    EXPECT_EQ(e().project().root, made.root);
    EXPECT_EQ(h.document().path, intro);
}

TEST_F(EditorCommands, OpenProjectThroughTheFolderPrompt) {
    io::Project made;
    std::string error;
    ASSERT_TRUE(made.create(path("Game"), &error)) << error;
    writeScene((fs::path(made.root) / made.activeScene).string());

    // A folder without a project says so and opens nothing.
    h.press(ImGuiMod_Ctrl | ImGuiKey_O);
    h.frame();
    ASSERT_TRUE(h.isPopupOpen("Project Folder"));
    EXPECT_NE(h.find("Open Project"), nullptr);
    typeIntoPrompt(path("Nothing"));
    EXPECT_EQ(e().statusLine().errorTitle(), "Could not open project");
    EXPECT_FALSE(e().project().isOpen());
    h.press(ImGuiKey_Escape);

    h.press(ImGuiMod_Ctrl | ImGuiKey_O);
    h.frame();
    ASSERT_TRUE(h.isPopupOpen("Project Folder"));
    typeIntoPrompt(path("Game"));
    ASSERT_TRUE(e().project().isOpen());
    EXPECT_EQ(e().statusLine().message(), "Opened project " + made.root);
    EXPECT_EQ(h.document().path, (fs::path(made.root) / "Scenes" / "Main.orva").string());
    EXPECT_EQ(e().windowTitle(), "ORVA 3D Studio - Game - Main.orva");
}

TEST_F(EditorCommands, ExportThroughTheTypedPathWritesTheFile) {
    ASSERT_TRUE(h.clickMenu({"File", "Export", "glTF Binary (.glb)", "Entire Scene..."}));
    h.frame(2);
    ASSERT_TRUE(h.isPopupOpen("File Browser")) << e().statusLine().message();
    EXPECT_EQ(io::fileName(e().fileBrowser().pathText()), "Untitled.glb");
    typeIntoPrompt(path("scene"));
    const fs::path glb = dir / "scene.glb";
    ASSERT_TRUE(fs::is_regular_file(glb)) << e().statusLine().message();
    EXPECT_GT(fs::file_size(glb), 20u);
    EXPECT_EQ(e().statusLine().message(), "Exported " + glb.string());

    // The selected Cube alone as OBJ, with its material file beside it.
    ASSERT_TRUE(h.clickMenu({"File", "Export", "OBJ (.obj)", "Selected Objects..."}));
    h.frame(2);
    ASSERT_TRUE(h.isPopupOpen("File Browser"));
    typeIntoPrompt(path("cube.obj"));
    EXPECT_TRUE(fs::is_regular_file(dir / "cube.obj"));
    EXPECT_EQ(e().statusLine().message(), "Exported 1 object(s) to " + path("cube.obj"));
}

// Game > Export Web Package... and Export Single HTML File...: one file each through the typed
// path, the size report kept for the Tools panel; a scene too large for one page asks first.
TEST_F(EditorCommands, ExportWebPackageAndSinglePage) {
    ASSERT_TRUE(h.clickMenu({"Game", "Export Web Package..."}));
    h.frame(2);
    ASSERT_TRUE(h.isPopupOpen("File Browser")) << e().statusLine().message();
    EXPECT_EQ(io::fileName(e().fileBrowser().pathText()), "Untitled.zip");
    typeIntoPrompt(path("game"));
    ASSERT_TRUE(fs::is_regular_file(dir / "game.zip")) << e().statusLine().message();
    EXPECT_EQ(e().statusLine().message().rfind("Packaged web game as " + path("game.zip") + " (", 0), 0u)
        << e().statusLine().message();
    EXPECT_EQ(e().web().lastReportTarget(), path("game.zip"));
    EXPECT_EQ(e().web().lastReport().packageBytes, fs::file_size(dir / "game.zip"));

    ASSERT_TRUE(h.clickMenu({"Game", "Export Single HTML File..."}));
    h.frame(2);
    ASSERT_TRUE(h.isPopupOpen("File Browser"));
    EXPECT_EQ(io::fileName(e().fileBrowser().pathText()), "Untitled.html");
    typeIntoPrompt(path("page"));
    EXPECT_TRUE(fs::is_regular_file(dir / "page.html")) << e().statusLine().message();

    // 60 MB of image file on the cube (never decoded here): the page question comes first, and
    // Cancel writes nothing.
    Scene& scene = h.document().state.scene;
    scene.textures.push_back(Texture{"Huge", makeTextureData("image/jpeg", std::vector<uint8_t>(60u << 20, 0), 1, 1), ""});
    for (auto& object : scene.objects)
        if (object->type == ObjectType::Mesh) {
            object->material = scene.ensureDefaultMaterial();
            scene.materials[size_t(object->material)].baseColorTexture = int32_t(scene.textures.size() - 1);
        }
    ASSERT_TRUE(h.clickMenu({"Game", "Export Single HTML File..."}));
    h.frame(2);
    ASSERT_TRUE(h.isPopupOpen("Export Single HTML File"));
    EXPECT_FALSE(h.isPopupOpen("File Browser"));
    ASSERT_TRUE(h.clickItem("Cancel"));
    h.frame(2);
    EXPECT_FALSE(h.isPopupOpen("Export Single HTML File"));
    EXPECT_FALSE(h.isPopupOpen("File Browser"));
}

// File > Export > glTF Binary > Compress: off by default, and the export follows the tick.
TEST_F(EditorCommands, GlbExportCompressesWhenTicked) {
    EXPECT_FALSE(e().settings().compressGlbExport);
    ASSERT_TRUE(h.clickMenu({"File", "Export", "glTF Binary (.glb)", "Compress"}));
    EXPECT_TRUE(e().settings().compressGlbExport);
    ASSERT_TRUE(h.clickMenu({"File", "Export", "glTF Binary (.glb)", "Entire Scene..."}));
    h.frame(2);
    typeIntoPrompt(path("packed"));
    std::string text;
    ASSERT_TRUE(io::readFile(path("packed.glb"), text)) << e().statusLine().message();
    EXPECT_NE(text.find("EXT_meshopt_compression"), std::string::npos);
}

} // namespace
} // namespace orva::test
