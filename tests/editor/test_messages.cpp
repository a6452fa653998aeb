// One way to report: errors open the modal, warnings and information pass over the status bar and
// stay in the Messages window with their time and kind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/editor_harness.h"
#include "document/document.h"
#include "editor/messages_window.h"
#include "io/file_utils.h"
#include "io/image.h"
#include "io/project.h"
#include "support/temp_dir.h"

namespace orva::test {
namespace {

class Messages : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        ASSERT_TRUE(h.ok()) << h.error();
        h.frame(2);
    }
    void write(const std::string& name, const std::string& text) {
        ASSERT_TRUE(io::writeFileAtomic(path(name), text.data(), text.size()));
    }
    bool logged(MessageKind kind, const std::string& text) {
        for (const LogEntry& e : h.editor().statusLine().entries())
            if (e.kind == kind && e.text == text && e.time.size() == 8)
                return true;
        return false;
    }
    EditorHarness h;
};

// A model whose three textures are missing: the status bar's import summary names them, the
// Messages window has all three warnings in full.
TEST_F(Messages, ImportWarningsAreAllInTheMessagesWindow) {
    write("quad.mtl", "newmtl A\nmap_Kd a.png\nnewmtl B\nmap_Kd b.png\nnewmtl C\nmap_Kd c.png\n");
    write("quad.obj", "mtllib quad.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\n"
                      "usemtl A\nf 1 2 3\nusemtl B\nf 1 3 4\nusemtl C\nf 1 5 6\n");
    h.editor().preferences().askImportOptions = false; // straight to the import
    h.editor().handleDroppedFile(path("quad.obj"));
    ASSERT_TRUE(h.finishImports());
    const StatusLine& status = h.editor().statusLine();
    EXPECT_EQ(status.kind(), MessageKind::Warning) << status.message();
    size_t warnings = 0;
    for (const LogEntry& e : status.entries())
        warnings += e.text.rfind("quad.obj: ", 0) == 0;
    ASSERT_GE(warnings, 3u);
    EXPECT_NE(status.message().find("3 textures missing: a.png, b.png, c.png"), std::string::npos)
        << status.message();
    for (const char* texture : {"a.png", "b.png", "c.png"})
        EXPECT_TRUE(logged(MessageKind::Warning, "quad.obj: Texture not found: " + std::string(texture) +
                                                     " (put it next to the model file and import again)."))
            << texture;

    ASSERT_TRUE(h.clickMenu({"View", "Messages"}));
    h.frame();
    ImRect rect;
    EXPECT_TRUE(h.windowRect("Messages", &rect));
    EXPECT_NE(h.find("Copy All"), nullptr);

    // A failed import is an error: the modal, and the log keeps it as one.
    write("broken.obj", "v 1 2\nf 1 2 3 4 5\n");
    h.editor().handleDroppedFile(path("broken.obj"));
    ASSERT_TRUE(h.finishImports());
    h.frame(2);
    EXPECT_TRUE(h.isPopupOpen("Error##modal"));
    EXPECT_EQ(h.editor().statusLine().entries().back().kind, MessageKind::Error);
    EXPECT_EQ(h.editor().statusLine().entries().back().text.rfind("Import failed: ", 0), 0u);

    // The window's close button hides it again.
    h.press(ImGuiKey_Escape);
    ASSERT_TRUE(h.clickMenu({"View", "Messages"}));
    h.frame();
    EXPECT_FALSE(h.windowRect("Messages", &rect));
}

// What the model reader logs about its own work means little to the user: it goes to the Messages
// window only, and the status line keeps to the import's summary.
TEST_F(Messages, ReaderDetailsGoToTheMessagesWindowOnly) {
    // The reader logs the material library it cannot find; the model has no texture to miss.
    write("lone.obj", "mtllib nowhere.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n");
    h.editor().preferences().askImportOptions = false;
    h.editor().handleDroppedFile(path("lone.obj"));
    ASSERT_TRUE(h.finishImports());
    const StatusLine& status = h.editor().statusLine();
    EXPECT_EQ(status.message().rfind("Imported lone.obj: ", 0), 0u) << status.message();
    EXPECT_EQ(status.message().find("nowhere.mtl"), std::string::npos) << status.message();
    EXPECT_EQ(status.kind(), MessageKind::Info) << status.message();
    bool logged = false;
    for (const LogEntry& e : status.entries())
        logged |= e.text.rfind("lone.obj: ", 0) == 0 && e.text.find("nowhere.mtl") != std::string::npos;
    EXPECT_TRUE(logged) << "the reader's words are kept in the Messages window";
}

// Without a system file dialog the built-in browser stands in; the Messages window says what that
// means in plain words before the system's own.
TEST_F(Messages, AMissingFileDialogIsExplainedInPlainWords) {
    ASSERT_TRUE(h.clickMenu({"File", "Open..."}));
    h.frame(2);
    ASSERT_TRUE(h.isPopupOpen("File Browser"));
    const std::vector<LogEntry>& entries = h.editor().statusLine().entries();
    ASSERT_FALSE(entries.empty());
    const std::string& text = entries.back().text;
    EXPECT_EQ(entries.back().kind, MessageKind::Info);
    EXPECT_EQ(text.rfind("The system's file dialog could not be opened, so files are opened and saved in the "
                         "built-in file browser instead",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("The system said: no file dialog backend in tests"), std::string::npos) << text;
}

// A project scene whose texture file was deleted: opening it gives one status note and the warning
// in the Messages window; saving keeps the link; relinking a file fills the texture in and the next
// save writes it into the project again.
TEST_F(Messages, MissingProjectTextureIsReportedKeptAndRelinked) {
    io::Project project;
    ASSERT_TRUE(project.create(path("Game")));
    const std::string scene = path("Game/Scenes/Main.orva");
    {
        Document textured;
        textured.setMaterialTexture(0, io::makeCheckerTexture(8, 2), "wood.png");
        std::string error;
        ASSERT_TRUE(textured.save(scene, &error)) << error;
    }
    for (const auto& entry : std::filesystem::directory_iterator(path("Game/Assets/Textures")))
        std::filesystem::remove(entry.path());

    ASSERT_TRUE(h.editor().openSceneFile(scene));
    const StatusLine& status = h.editor().statusLine();
    EXPECT_EQ(status.kind(), MessageKind::Warning) << status.message();
    EXPECT_NE(status.message().find("Texture \"wood.png\" is missing (../Assets/Textures/wood_"), std::string::npos)
        << status.message();
    size_t warnings = 0;
    for (const LogEntry& e : status.entries())
        warnings += e.kind == MessageKind::Warning && e.text.rfind("Main.orva: Texture \"wood.png\" is missing", 0) == 0;
    EXPECT_EQ(warnings, 1u);

    const Scene& opened = h.document().state.scene;
    const int32_t link = opened.materials[0].baseColorTexture;
    ASSERT_GE(link, 0);
    ASSERT_EQ(opened.textures[size_t(link)].data, nullptr);
    for (int save = 0; save < 2; ++save) {
        h.document().dirty = true;
        ASSERT_TRUE(h.editor().commandSave()) << status.message();
        std::string text;
        ASSERT_TRUE(io::readFile(scene, text));
        EXPECT_NE(text.find("\"path\": \"" + opened.textures[size_t(link)].path + "\""), std::string::npos);
    }

    {
        std::vector<uint8_t> png;
        io::RgbaImage image;
        image.width = image.height = 2;
        image.pixels.assign(16, 255);
        ASSERT_TRUE(io::encodePng(image, png));
        ASSERT_TRUE(io::writeFileAtomic(path("planks.png"), png.data(), png.size()));
    }
    h.editor().relinkTextureFile(0, path("planks.png"));
    EXPECT_EQ(h.document().undoStack.undoLabel(), "Relink Texture");
    ASSERT_NE(opened.textures[size_t(opened.materials[0].baseColorTexture)].data, nullptr);
    ASSERT_TRUE(h.editor().commandSave()) << status.message();
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(path("Game/Assets/Textures")))
        files += entry.path().filename().string().rfind("planks_", 0) == 0;
    EXPECT_EQ(files, 1u) << "the relinked image is copied into the project";
}

} // namespace
} // namespace orva::test
