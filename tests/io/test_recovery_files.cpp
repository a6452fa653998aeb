#include "io/recovery_files.h"
#include "io/session_lock.h"

#include "document/document.h"
#include "io/file_utils.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace orva {
namespace {

namespace fs = std::filesystem;

TEST(RecoveryFiles, NamesNeverCollideAcrossProjectsEditorsOrUntitledScenes) {
    // Same scene name in two projects, the same scene in two editors, a new scene, odd bytes.
    const std::string a = io::recoveryFileName("/home/u/Game A/Scenes/Level.orva", 100);
    const std::string b = io::recoveryFileName("/home/u/Game B/Scenes/Level.orva", 100);
    const std::string c = io::recoveryFileName("/home/u/Game A/Scenes/Level.orva", 101);
    const std::string untitled = io::recoveryFileName("", 100);
    const std::set<std::string> names{a, b, c, untitled};
    EXPECT_EQ(names.size(), 4u) << a << " " << b << " " << c << " " << untitled;
    EXPECT_EQ(a.rfind("Level_", 0), 0u) << a;
    EXPECT_EQ(untitled.rfind("Untitled_", 0), 0u) << untitled;
    EXPECT_EQ(io::recoveryFileName("/p/my level (2).orva", 7).rfind("my_level__2__", 0), 0u);
    // The same file named two ways is one scene.
    EXPECT_EQ(io::recoveryFileName("/p/x/../Level.orva", 5), io::recoveryFileName("/p/Level.orva", 5));
    for (const std::string& name : names)
        EXPECT_EQ(io::fileName(name), name) << "no folder part";
}

class RecoveryFileTest : public test::TempDirTest {
protected:
    // A recovery file for a scene whose Cube stands at x = 7.
    std::string writeRecovery(const std::string& name, int64_t savedUnixMs = 1000) {
        Document doc;
        doc.state.scene.find(2)->transform.position.x = 7.0f;
        io::RecoveryInfo info;
        info.scenePath = path("Level.orva");
        info.sceneName = "Level";
        info.savedUnixMs = savedUnixMs;
        info.pid = 4242;
        info.processStart = 99;
        const std::string text = io::encodeRecoveryFile(info, io::serializeOrvaProject(doc.state.scene, doc.viewState()));
        const std::string file = path(name);
        EXPECT_TRUE(io::writeFileAtomic(file, text.data(), text.size()));
        return file;
    }
};

TEST_F(RecoveryFileTest, HeaderAndSceneReadBack) {
    const std::string file = writeRecovery("a.autosave", 1234567);
    io::RecoveryInfo info;
    std::string error;
    ASSERT_TRUE(io::readRecoveryInfo(file, info, &error)) << error;
    EXPECT_EQ(info.scenePath, path("Level.orva"));
    EXPECT_EQ(info.sceneName, "Level");
    EXPECT_EQ(info.savedUnixMs, 1234567);
    EXPECT_EQ(info.pid, 4242);
    EXPECT_EQ(info.processStart, 99u);

    io::ProjectData data;
    ASSERT_TRUE(io::loadRecoveryFile(file, info, data, &error)) << error;
    ASSERT_NE(data.scene.find(2), nullptr);
    EXPECT_EQ(data.scene.find(2)->transform.position.x, 7.0f);
}

// Damaged files: each is one sentence naming the file, reading changes nothing, and a listing
// skips it with one problem while it lists the good file beside it.
TEST_F(RecoveryFileTest, DamagedFilesAreReportedAndSkipped) {
    const std::string good = writeRecovery("good.autosave");
    std::string whole;
    ASSERT_TRUE(io::readFile(good, whole));
    const size_t headerEnd = whole.find('\n');
    const struct {
        const char* name;
        std::string bytes;
        bool headerReads; // the header alone is fine; only the scene after it is damaged
    } cases[] = {
        {"empty.autosave", "", false},
        {"no-newline.autosave", whole.substr(0, headerEnd), false},
        {"header-cut.autosave", whole.substr(0, headerEnd / 2), false},
        {"not-json.autosave", "garbage\n{}", false},
        {"wrong-kind.autosave", "{\"format\":\"ORVA\"}\n{}", false},
        {"scene-cut.autosave", whole.substr(0, headerEnd + (whole.size() - headerEnd) / 2), true},
        {"scene-missing.autosave", whole.substr(0, headerEnd + 1), true},
    };
    for (const auto& c : cases) {
        const std::string file = path(c.name);
        ASSERT_TRUE(io::writeFileAtomic(file, c.bytes.data(), c.bytes.size()));
        io::RecoveryInfo info;
        info.sceneName = "unchanged";
        std::string error;
        EXPECT_EQ(io::readRecoveryInfo(file, info, &error), c.headerReads) << c.name;
        io::ProjectData data;
        data.scene.nextId = 77;
        info.sceneName = "unchanged";
        error.clear();
        EXPECT_FALSE(io::loadRecoveryFile(file, info, data, &error)) << c.name;
        EXPECT_NE(error.find(c.name), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(info.sceneName, "unchanged") << c.name;
        EXPECT_EQ(data.scene.nextId, 77u) << c.name;
    }
    std::vector<std::string> problems;
    const std::vector<io::RecoveryEntry> listed = io::listRecoveryFiles(dir.string(), &problems);
    size_t headerProblems = 0;
    for (const auto& c : cases)
        headerProblems += !c.headerReads;
    EXPECT_EQ(problems.size(), headerProblems);
    // Damaged scenes behind good headers are listed; opening them is what fails.
    EXPECT_EQ(listed.size(), 1 + (std::size(cases) - headerProblems));
    EXPECT_TRUE(fs::exists(path("empty.autosave"))) << "a damaged file is left alone";
}

TEST_F(RecoveryFileTest, ListingIsNewestFirstAndKnowsWhetherTheSceneIsNewer) {
    const int64_t now = io::unixTimeMs();
    writeRecovery("old.autosave", now - 60000);
    writeRecovery("new.autosave", now + 60000);
    // The scene file was written between the two copies.
    const std::string scene = path("Level.orva");
    ASSERT_TRUE(io::writeFileAtomic(scene, "x", 1));
    const std::vector<io::RecoveryEntry> listed = io::listRecoveryFiles(dir.string());
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(io::fileName(listed[0].file), "new.autosave");
    EXPECT_TRUE(listed[0].newerThanScene);
    EXPECT_FALSE(listed[1].newerThanScene) << "the scene was saved after this copy";
    fs::remove(scene);
    EXPECT_TRUE(io::listRecoveryFiles(dir.string())[1].newerThanScene) << "no scene file at all";
    EXPECT_TRUE(io::listRecoveryFiles(path("missing")).empty());
}

// A lock names a live editor only while that process runs: this process's lock is not stale; the
// lock of a process that has ended, and a lock cut to nothing, are.
TEST_F(RecoveryFileTest, SessionLocksOfEndedProcessesAreStale) {
    std::string lock;
    ASSERT_TRUE(io::writeSessionLock(path("recovery"), &lock));
    EXPECT_TRUE(fs::exists(lock));
    EXPECT_TRUE(io::staleSessionLocks(path("recovery")).empty());

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    const std::string dead = "session-" + std::to_string(child) + ".lock";
    const std::string text = std::to_string(child) + " 1\n";
    ASSERT_TRUE(io::writeFileAtomic(path("recovery/" + dead), text.data(), text.size()));
    ASSERT_TRUE(io::writeFileAtomic(path("recovery/session-1.lock"), "", 0));

    std::set<std::string> stale;
    for (const io::StaleLock& s : io::staleSessionLocks(path("recovery")))
        stale.insert(io::fileName(s.file));
    EXPECT_EQ(stale, (std::set<std::string>{dead, "session-1.lock"}));
    EXPECT_TRUE(io::processAlive(io::currentProcess()));
    // The same pid with another start time is another process.
    io::ProcessIdentity reused = io::currentProcess();
    ASSERT_NE(reused.start, 0u) << "/proc gives the start time";
    reused.start += 1;
    EXPECT_FALSE(io::processAlive(reused));
}

// A kill during an atomic write leaves "<name>.tmp" beside the final name. At start only the temps
// of processes that are gone go: another editor running at once may be writing its own right now.
TEST_F(RecoveryFileTest, TemporaryFilesOfEndedProcessesAreRemovedLiveOnesStay) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    const std::string dead = std::to_string(child);
    const io::ProcessIdentity self = io::currentProcess();
    const std::string live = std::to_string(self.pid);
    fs::create_directories(path("recovery"));
    // This process's lock, and one that names this pid with another start time (a crashed editor
    // whose pid the system gave again): only the lock of the folder the temp is in counts.
    fs::create_directories(path("reused"));
    const std::string reusedLock = live + " " + std::to_string(self.start + 1) + "\n";
    ASSERT_TRUE(io::writeFileAtomic(path("reused/session-" + live + ".lock"), reusedLock.data(), reusedLock.size()));
    const std::string liveLock = live + " " + std::to_string(self.start) + "\n";
    ASSERT_TRUE(io::writeFileAtomic(path("recovery/session-" + live + ".lock"), liveLock.data(), liveLock.size()));

    struct Case {
        std::string folder, name;
        bool removed;
    };
    // (Written in this order: the atomic write of a finished copy goes through its own ".tmp".)
    const std::vector<Case> cases = {
        {"recovery", io::recoveryFileName(path("Level.orva"), child), false}, // a finished copy: offered back
        {"recovery", io::recoveryFileName(path("Level.orva"), child) + ".tmp", true},
        {"recovery", "session-" + dead + ".lock.tmp", true},
        {"recovery", io::recoveryFileName(path("Level.orva"), self.pid) + ".tmp", false}, // live editor
        {"recovery", "session-" + live + ".lock.tmp", false},
        {"recovery", "notes.tmp", false},                                     // names no process
        {"recovery", "x_12345678901.autosave.tmp", false},                    // no pid has that many digits
        {"reused", io::recoveryFileName("", self.pid) + ".tmp", true},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(io::writeFileAtomic(path(c.folder + "/" + c.name), "x", 1)) << c.name;
    fs::create_directories(path("recovery/folder_" + dead + ".tmp")); // not a file

    std::set<std::string> removed;
    for (const char* folder : {"recovery", "reused"})
        for (const std::string& file : io::removeStaleTemporaryFiles(path(folder)))
            removed.insert(io::fileName(file));
    for (const Case& c : cases) {
        EXPECT_EQ(removed.count(c.name), c.removed ? 1u : 0u) << c.folder << "/" << c.name;
        EXPECT_EQ(fs::exists(path(c.folder + "/" + c.name)), !c.removed) << c.folder << "/" << c.name;
    }
    EXPECT_TRUE(fs::is_directory(path("recovery/folder_" + dead + ".tmp")));
    EXPECT_TRUE(io::removeStaleTemporaryFiles(path("missing")).empty());
}

} // namespace
} // namespace orva
