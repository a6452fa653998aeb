// The editor shell's own logic, without a window: the title, the shortcut labels, status ageing,
// error reporting, the pending action behind quitting, the dispatch of dropped files and what the
// idle loop watches.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <imgui.h>

#include "editor/editor.h"
#include "editor/idle_watch.h"
#include "io/file_utils.h"
#include "support/temp_dir.h"

namespace orva {
namespace {

// An ImGui context with a font and no backend, whose clock advances one second per frame.
class ImGuiClock {
public:
    ImGuiClock() {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(800, 600);
        io.DeltaTime = 1.0f;
        io.Fonts->AddFontDefault();
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
        ImGui::NewFrame();
    }
    ~ImGuiClock() {
        ImGui::EndFrame();
        ImGui::DestroyContext(context_);
    }
    void advance(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            ImGui::EndFrame();
            ImGui::NewFrame();
        }
    }

private:
    ImGuiContext* context_ = nullptr;
};

bool bright(const ImVec4& c) { return c.x > 0.8f; }

class EditorShell : public test::TempDirTest {
protected:
    Editor editor;
};

TEST_F(EditorShell, WindowTitleNamesTheDocumentAndMarksUnsavedChanges) {
    EXPECT_EQ(editor.windowTitle(), "ORVA 3D Studio - Untitled");
    editor.document().addPrimitive(PrimitiveType::Cube);
    EXPECT_EQ(editor.windowTitle(), "ORVA 3D Studio - Untitled *");

    const std::string file = path("level one.orva");
    ASSERT_TRUE(editor.document().save(file));
    EXPECT_EQ(editor.windowTitle(), "ORVA 3D Studio - level one.orva");
    editor.document().undo();
    EXPECT_EQ(editor.windowTitle(), "ORVA 3D Studio - level one.orva *") << "undo is a change too";
    editor.document().newScene();
    EXPECT_EQ(editor.windowTitle(), "ORVA 3D Studio - Untitled");
}

TEST_F(EditorShell, WindowTitleNamesTheProjectFolderFirst) {
    ASSERT_TRUE(editor.project().create(path("My Game")));
    const std::string scene = io::pathToUtf8(io::pathFromUtf8(editor.project().root) / editor.project().activeScene);
    ASSERT_TRUE(editor.document().save(scene));
    EXPECT_EQ(editor.windowTitle(), "ORVA 3D Studio - My Game - Main.orva");
    editor.document().addLight(LightType::Spot);
    EXPECT_EQ(editor.windowTitle(), "ORVA 3D Studio - My Game - Main.orva *");
}

TEST_F(EditorShell, ShortcutLabelsUseThePlatformsPrimaryModifier) {
#ifdef __APPLE__
    const std::string modifier = "Cmd+";
#else
    const std::string modifier = "Ctrl+";
#endif
    // What the menus show beside their items.
    const CommandRegistry& table = editor.commandRegistry();
    const std::pair<const char*, const char*> cases[] = {
        {"file.new_project", "N"}, {"file.open_project", "O"},  {"file.save", "S"},
        {"file.save_as", "Shift+S"}, {"file.exit", "Q"},         {"edit.undo", "Z"},
        {"edit.invert_selection", "I"}, {"view.back", "Numpad 1"}, {"edit.redo", "Shift+Z / "},
    };
    for (const auto& [id, key] : cases) {
        ASSERT_NE(table.find(id), nullptr) << id;
        EXPECT_EQ(table.shortcutText(*table.find(id)).substr(0, modifier.size() + std::strlen(key)), modifier + key)
            << id;
    }
}

TEST_F(EditorShell, StatusStaysBrightForEightSeconds) {
    // Without an ImGui context the time is 0.
    editor.status("Saved");
    EXPECT_EQ(editor.statusLine().time(), 0.0);

    ImGuiClock clock;
    clock.advance(5);
    editor.status("Saved");
    EXPECT_EQ(editor.statusLine().time(), ImGui::GetTime());
    EXPECT_GT(editor.statusLine().time(), 0.0);
    clock.advance(7);
    EXPECT_TRUE(bright(editor.statusLine().color())) << "7 seconds old";
    clock.advance(1);
    EXPECT_FALSE(bright(editor.statusLine().color())) << "8 seconds old";
    editor.status("Saved");
    EXPECT_TRUE(bright(editor.statusLine().color())) << "the same text again is a new message";
    EXPECT_EQ(editor.statusLine().message(), "Saved");
}

// A message passes over the status bar for a few seconds; in Edit Mode the hint for the
// component type then comes back.
TEST_F(EditorShell, InEditModeTheHintReplacesAMessageAfterTenSeconds) {
    ImGuiClock clock;
    editor.document().selectObjects({1}, SelectOp::Replace); // the Plane
    editor.commandToggleEditMode();
    EXPECT_EQ(editor.statusBarMessage(), editModeHint(ComponentType::Vertex));
    editor.statusLine().warn("Texture not found");
    clock.advance(9);
    EXPECT_EQ(editor.statusBarMessage(), "Texture not found");
    clock.advance(1);
    EXPECT_EQ(editor.statusBarMessage(), editModeHint(ComponentType::Vertex));
    editor.statusLine().warn("Texture not found");
    clock.advance(10);
    editor.commandToggleEditMode();
    EXPECT_EQ(editor.statusBarMessage(), "") << "leaving Edit Mode clears the line";
    EXPECT_EQ(editor.statusLine().entries().back().text, "Texture not found") << "the log keeps it";
    EXPECT_EQ(editor.statusLine().entries().back().kind, MessageKind::Warning);
}

TEST_F(EditorShell, ErrorOpensTheModalAndRepeatsItOnTheStatusLine) {
    editor.error("Save failed", "The folder is read-only.");
    EXPECT_TRUE(editor.statusLine().errorPending());
    EXPECT_EQ(editor.statusLine().errorTitle(), "Save failed");
    EXPECT_EQ(editor.statusLine().errorDetail(), "The folder is read-only.");
    EXPECT_EQ(editor.statusLine().message(), "Save failed: The folder is read-only.");
}

TEST_F(EditorShell, UvLayoutToggleAsksForANewLayout) {
    editor.toggleUvLayout();
    EXPECT_TRUE(editor.layout().uvLayout);
    EXPECT_TRUE(editor.layout().reset);
    EXPECT_EQ(editor.statusLine().message(), "UV Editing layout: View > Reset Layout (or Small View) goes back");
    editor.layout().reset = false;
    editor.toggleUvLayout();
    EXPECT_FALSE(editor.layout().uvLayout);
    EXPECT_TRUE(editor.layout().reset);
    EXPECT_EQ(editor.statusLine().message(), "Default layout");
}

TEST_F(EditorShell, QuitIsImmediateOnlyWithoutUnsavedChanges) {
    editor.requestQuit();
    EXPECT_TRUE(editor.shouldQuit);
    EXPECT_FALSE(editor.flow().openUnsavedPrompt);

    Editor changed;
    changed.document().addPrimitive(PrimitiveType::Cone);
    changed.requestQuit();
    EXPECT_FALSE(changed.shouldQuit);
    EXPECT_TRUE(changed.flow().openUnsavedPrompt);
    EXPECT_EQ(changed.flow().pendingAction, Editor::PendingAction::Quit);
    // "Don't Save" continues the action.
    changed.continuePendingAction();
    EXPECT_TRUE(changed.shouldQuit);
    EXPECT_EQ(changed.flow().pendingAction, Editor::PendingAction::None);
}

TEST_F(EditorShell, DroppedFilesGoWhereTheirKindSays) {
    const std::string png = std::string(ORVA_TEST_DATA_DIR) + "/scene_file/checker_2x2.png";

    editor.handleDroppedFile(path("notes.txt"));
    EXPECT_EQ(editor.statusLine().message(), "Cannot open notes.txt: drop a 3D model (.fbx, .obj, .gltf, .glb, .dae, .ply, .stl, .3ds) or .orva file");

    // An image needs an active mesh object.
    editor.document().selectObjects({5}, SelectOp::Replace); // the Light
    editor.handleDroppedFile(png);
    EXPECT_EQ(editor.statusLine().message(), "Select a mesh object, then drop the image to use it as its texture");
    EXPECT_TRUE(editor.document().undoStack.undoEntries.empty());

    editor.document().selectObjects({2}, SelectOp::Replace); // the Cube, material 0 "Material"
    editor.handleDroppedFile(png);
    EXPECT_EQ(editor.statusLine().message(), "Texture checker_2x2.png (2x2) applied to material \"Material\"");
    EXPECT_EQ(editor.document().state.scene.materials[0].baseColorTexture, 0);

    // An image file that does not decode: the error modal, nothing changed.
    const std::string broken = path("broken.png");
    ASSERT_TRUE(io::writeFileAtomic(broken, "not a png", 9));
    const size_t steps = editor.document().undoStack.undoEntries.size();
    editor.handleDroppedFile(broken);
    EXPECT_TRUE(editor.statusLine().errorPending());
    EXPECT_EQ(editor.statusLine().errorTitle(), "Could not load the texture");
    EXPECT_EQ(editor.document().undoStack.undoEntries.size(), steps);

    // A scene file waits behind the prompt while there are unsaved changes.
    editor.handleDroppedFile(path("Level.ORVA"));
    EXPECT_EQ(editor.flow().pendingAction, Editor::PendingAction::OpenFile);
    EXPECT_EQ(editor.flow().pendingPath, path("Level.ORVA"));
    EXPECT_TRUE(editor.flow().openUnsavedPrompt);
}

TEST_F(EditorShell, DeleteAndEditModeReportOnTheStatusLine) {
    editor.commandDelete(); // the Cube
    EXPECT_EQ(editor.statusLine().message(), "Deleted 1 object(s)");
    editor.status("");
    editor.commandDelete(); // nothing selected: nothing to say
    EXPECT_EQ(editor.statusLine().message(), "");

    editor.commandToggleEditMode();
    EXPECT_EQ(editor.statusLine().message(), "Select a mesh object to enter Edit Mode");
    editor.document().selectObjects({1}, SelectOp::Replace); // the Plane
    editor.commandToggleEditMode();
    EXPECT_EQ(editor.document().state.mode, InteractionMode::Edit);
    editor.commandDelete();
    EXPECT_EQ(editor.statusLine().message(), "No vertices selected.");
    editor.document().selectAllComponents(true);
    editor.commandDelete();
    EXPECT_EQ(editor.statusLine().message(), "Deleted");
    editor.commandToggleEditMode();
    EXPECT_EQ(editor.statusLine().message(), "");
}

// An idle editor sleeps until watchOutside reports a change. The folder's time is set an hour
// back first: a file added within the same clock tick as the folder's creation would leave the
// folder's time as it was, and the test would pass or fail by chance.
TEST_F(EditorShell, IdleWatchSeesTheServerAndFilesAddedToTheFolder) {
    namespace fs = std::filesystem;
    const fs::path other = dir / "other";
    fs::create_directories(other);
    fs::last_write_time(dir, fs::file_time_type::clock::now() - std::chrono::hours(1));
    IdleWatch watch;
    EXPECT_FALSE(watchOutside(watch, false, dir.string())) << "a folder seen for the first time is no change";
    EXPECT_FALSE(watchOutside(watch, false, dir.string()));
    EXPECT_TRUE(watchOutside(watch, true, dir.string())) << "the server started";
    EXPECT_TRUE(watchOutside(watch, false, dir.string())) << "the server stopped";
    std::ofstream(dir / "added.txt") << "x";
    EXPECT_TRUE(watchOutside(watch, false, dir.string())) << "a file was added";
    EXPECT_FALSE(watchOutside(watch, false, dir.string()));
    EXPECT_FALSE(watchOutside(watch, false, other.string())) << "another folder is shown; it did not change";
}

} // namespace
} // namespace orva
