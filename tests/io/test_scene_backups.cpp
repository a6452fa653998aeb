#include "io/scene_backups.h"

#include "document/document.h"
#include "io/file_utils.h"
#include "support/permissions.h"
#include "support/temp_dir.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace orva {
namespace {

std::string contentOf(const std::string& path) {
    std::string text;
    return io::readFile(path, text) ? text : std::string("<missing>");
}

TEST(SceneBackups, NamesAndWhatCountsAsABackup) {
    EXPECT_EQ(io::backupPath("/p/a.orva", 1), "/p/a.orva.bak");
    EXPECT_EQ(io::backupPath("/p/a.orva", 3), "/p/a.orva.bak3");
    const struct {
        const char* path;
        bool backup;
    } cases[] = {
        {"a.orva.bak", true}, {"a.orva.BAK2", true}, {"a.orva.bak9", true}, {"a.orva.bak10", false},
        {"a.orva", false},    {"a.bakery", false},   {".bak", false},       {"a.orva.bak1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(io::isBackupFile(c.path), c.backup) << c.path;
}

// What a save killed part-way may leave beside the scene, and the explorer hides: the atomic
// write's temporary file and the copy of the old scene put aside before the replace.
TEST(SceneBackups, LeftoversOfASaveCutShort) {
    const struct {
        const char* path;
        bool temporary;
        bool pending;
    } cases[] = {
        {"/p/a.orva.tmp", true, false},      {"/p/a.orva.bak.new", false, true}, {"/p/a.orva.bak.new.tmp", true, false},
        {"/p/a.orva", false, false},         {"/p/.tmp", false, false},          {"/p/a.orva.bak", false, false},
        {"/p/x.tmp/a.orva", false, false},   {"/p/.bak.new", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(io::isAtomicWriteTemporary(c.path), c.temporary) << c.path;
        EXPECT_EQ(io::isPendingBackup(c.path), c.pending) << c.path;
    }
}

// Three saves with two backups kept: .bak holds the bytes before the last save, .bak2 those
// before the one before; the oldest version drops off.
using SceneBackupFiles = test::TempDirTest;

TEST_F(SceneBackupFiles, SavesRotateTheBackups) {
    const std::string scene = path("a.orva");
    Document doc;
    doc.backupCount = 2;
    std::vector<std::string> versions;
    for (int i = 0; i < 4; ++i) {
        doc.checkpoint("Move");
        doc.state.scene.find(2)->transform.position.x = float(i);
        std::string error;
        ASSERT_TRUE(doc.save(scene, &error)) << error;
        versions.push_back(contentOf(scene));
    }
    EXPECT_EQ(contentOf(scene + ".bak"), versions[2]);
    EXPECT_EQ(contentOf(scene + ".bak2"), versions[1]);
    EXPECT_FALSE(std::filesystem::exists(scene + ".bak3"));
    EXPECT_FALSE(std::filesystem::exists(scene + ".bak.new"));

    // A backup opens like any scene file.
    Document reopened;
    std::string error;
    ASSERT_TRUE(reopened.open(scene + ".bak", &error)) << error;
    EXPECT_EQ(reopened.state.scene.find(2)->transform.position.x, 2.0f);
}

// A save that fails (a full disk, by a fault injected into the writer; a read-only folder) says
// so in one sentence and leaves the scene file, its backup and the document as they were.
TEST_F(SceneBackupFiles, AFailedSaveLeavesSceneAndBackupAlone) {
    const std::string scene = path("a.orva");
    Document doc;
    doc.backupCount = 1;
    ASSERT_TRUE(doc.save(scene));
    doc.checkpoint("Move");
    doc.state.scene.find(2)->transform.position.x = 5.0f;
    ASSERT_TRUE(doc.save(scene));
    const std::string sceneBytes = contentOf(scene), backupBytes = contentOf(scene + ".bak");
    doc.checkpoint("Move");
    doc.state.scene.find(2)->transform.position.x = 9.0f;

    struct Case {
        const char* what;
        std::function<void()> arrange, restore;
        const char* reason; // the system's words the message ends with
    };
    const Case cases[] = {
        {"full disk on the scene file",
         [&] { io::setWriteFaultForTesting([&](const std::string& p) { return p == scene; }); },
         [] { io::setWriteFaultForTesting({}); }, "No space left on device"},
        {"full disk on every file", [] { io::setWriteFaultForTesting([](const std::string&) { return true; }); },
         [] { io::setWriteFaultForTesting({}); }, "No space left on device"},
        {"read-only folder", [&] { ::chmod(dir.c_str(), 0555); }, [&] { ::chmod(dir.c_str(), 0755); },
         "Permission denied"},
    };
    for (const Case& c : cases) {
        // Root writes anywhere unless it gives up the capabilities that let it.
        std::optional<test::PermissionsApply> permissions;
        if (std::string(c.what) == "read-only folder" && !permissions.emplace().active())
            continue;
        SCOPED_TRACE(c.what);
        c.arrange();
        std::string error;
        const bool saved = doc.save(scene, &error);
        c.restore();
        EXPECT_FALSE(saved);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one sentence: " << error;
        // The scene the user saved, never the copy of its old bytes put aside first.
        EXPECT_EQ(error.rfind("Could not write \"" + scene + "\"", 0), 0u) << error;
        EXPECT_EQ(error.substr(error.size() - std::strlen(c.reason)), c.reason) << error;
        EXPECT_TRUE(doc.dirty);
        EXPECT_EQ(contentOf(scene), sceneBytes);
        EXPECT_EQ(contentOf(scene + ".bak"), backupBytes);
        for (const char* leftover : {".bak.new", ".tmp", ".bak.new.tmp", ".bak2"})
            EXPECT_FALSE(std::filesystem::exists(scene + leftover)) << leftover;
    }
}

} // namespace
} // namespace orva
