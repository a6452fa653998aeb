// Auto-save and crash recovery in the editor: the prompt after an editor ended without quitting,
// the File > "Recover Auto-Save..." list, damaged recovery files and what the status line says.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

#include <imgui.h>

#include "editor/editor_harness.h"
#include "io/file_utils.h"
#include "io/recovery_files.h"
#include "io/session_lock.h"
#include "support/temp_dir.h"

namespace orva::test {
namespace {

namespace fs = std::filesystem;

class Recovery : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        dir = fs::canonical(dir);
        folder = path("recovery");
        fs::create_directories(folder);
        scene = path("Level.orva");
        Document saved; // the Cube at x = 0
        std::string error;
        ASSERT_TRUE(saved.save(scene, &error)) << error;
    }
    void TearDown() override {
        h.reset();
        if (liveChild > 0) {
            kill(liveChild, SIGKILL);
            waitpid(liveChild, nullptr, 0);
        }
        TempDirTest::TearDown();
    }

    void startEditor() {
        HarnessOptions options;
        options.recoveryFolder = folder;
        h = std::make_unique<EditorHarness>(options);
        ASSERT_TRUE(h->ok()) << h->error();
        h->editor().startSession();
        h->frame(5);
    }

    // The lock and the copy (the Cube at x = 7) of an editor process `pid` that ran on the scene.
    std::string leaveSession(pid_t pid, const std::string& sceneText = {}) {
        const std::string lock = folder + "/session-" + std::to_string(pid) + ".lock";
        const std::string lockText = std::to_string(pid) + " 0\n";
        EXPECT_TRUE(io::writeFileAtomic(lock, lockText.data(), lockText.size()));
        Document work;
        work.state.scene.find(2)->transform.position.x = 7.0f;
        io::RecoveryInfo info;
        info.scenePath = scene;
        info.sceneName = "Level";
        info.savedUnixMs = io::unixTimeMs() + 1000;
        info.pid = int32_t(pid);
        std::string text = io::encodeRecoveryFile(
            info, sceneText.empty() ? io::serializeOrvaProject(work.state.scene, work.viewState()) : sceneText);
        const std::string file = folder + "/" + io::recoveryFileName(scene, int32_t(pid));
        EXPECT_TRUE(io::writeFileAtomic(file, text.data(), text.size()));
        return file;
    }

    // A process that has ended: its pid is free.
    static pid_t endedProcess() {
        const pid_t child = fork();
        if (child == 0)
            _exit(0);
        waitpid(child, nullptr, 0);
        return child;
    }

    float cubeX() { return h->document().state.scene.find(2)->transform.position.x; }

    size_t logged(const std::string& start) {
        size_t n = 0;
        for (const LogEntry& e : h->editor().statusLine().entries())
            n += e.text.rfind(start, 0) == 0;
        return n;
    }

    std::string folder, scene;
    std::unique_ptr<EditorHarness> h;
    pid_t liveChild = -1;
};

// The three answers to "ORVA closed unexpectedly": what the document holds, and what is left of
// the copy and of the crashed editor's lock.
TEST_F(Recovery, ThePromptsThreeChoices) {
    const struct {
        const char* button;
        bool copyKept;   // right after the choice
        float cubeX;     // in the document
        bool dirty;
        std::string path; // the document's
    } cases[] = {
        {"Recover", true, 7.0f, true, "scene"},
        {"Open Saved Version", true, 0.0f, false, "scene"},
        {"Discard", false, 0.0f, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        fs::remove_all(folder);
        fs::create_directories(folder);
        Document saved;
        ASSERT_TRUE(saved.save(scene));
        const pid_t crashed = endedProcess();
        const std::string copy = leaveSession(crashed);
        startEditor();
        ASSERT_TRUE(h->isPopupOpen("Recover Work"));
        ASSERT_TRUE(h->clickItem(c.button));
        h->frame(2);
        EXPECT_FALSE(h->isPopupOpen("Recover Work"));
        EXPECT_EQ(fs::exists(copy), c.copyKept);
        EXPECT_FALSE(fs::exists(folder + "/session-" + std::to_string(crashed) + ".lock"));
        EXPECT_TRUE(fs::exists(folder + "/session-" + std::to_string(getpid()) + ".lock")) << "this editor's lock";
        EXPECT_EQ(cubeX(), c.cubeX);
        EXPECT_EQ(h->document().dirty, c.dirty);
        EXPECT_EQ(h->document().path, c.path.empty() ? std::string() : scene);
        if (std::string(c.button) == "Recover") {
            EXPECT_EQ(h->editor().windowTitle(), "ORVA 3D Studio - Level.orva *");
            // Saving goes to the scene's own file, and the copy is no longer needed.
            h->press(ImGuiMod_Ctrl | ImGuiKey_S);
            h->frame(2);
            Document reread;
            ASSERT_TRUE(reread.open(scene));
            EXPECT_EQ(reread.state.scene.find(2)->transform.position.x, 7.0f);
            EXPECT_FALSE(fs::exists(copy));
        }
        h.reset();
        EXPECT_FALSE(fs::exists(folder + "/session-" + std::to_string(getpid()) + ".lock")) << "a clean quit";
    }
}

// A copy of an editor that still runs is that editor's: no prompt, and it stays, as do its lock
// and the copy it is writing.
TEST_F(Recovery, AnotherRunningEditorsCopyIsLeftAlone) {
    liveChild = fork();
    ASSERT_GE(liveChild, 0);
    if (liveChild == 0) {
        pause();
        _exit(0);
    }
    const std::string copy = leaveSession(liveChild);
    // Its copy being written right now, beside the half-written copy of an editor killed mid-write.
    ASSERT_TRUE(io::writeFileAtomic(copy + ".tmp.keep", "x", 1));
    fs::rename(copy + ".tmp.keep", copy + ".tmp");
    const std::string killedMidWrite = folder + "/" + io::recoveryFileName(scene, endedProcess()) + ".tmp";
    ASSERT_TRUE(io::writeFileAtomic(killedMidWrite + ".keep", "x", 1));
    fs::rename(killedMidWrite + ".keep", killedMidWrite);
    startEditor();
    EXPECT_FALSE(h->isPopupOpen("Recover Work"));
    EXPECT_FALSE(fs::exists(killedMidWrite));
    h.reset();
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_TRUE(fs::exists(copy + ".tmp"));
    EXPECT_TRUE(fs::exists(folder + "/session-" + std::to_string(liveChild) + ".lock"));
}

// Damaged copies: a header cut short is reported once and skipped (no prompt); a good header over
// a scene cut short is offered, and recovering it says why it failed while the document stays.
TEST_F(Recovery, DamagedCopiesAreReportedAndReplaceNothing) {
    const pid_t crashed = endedProcess();
    const std::string copy = leaveSession(crashed);
    std::string bytes;
    ASSERT_TRUE(io::readFile(copy, bytes));
    ASSERT_TRUE(io::writeFileAtomic(copy, bytes.data(), 20));
    startEditor();
    EXPECT_FALSE(h->isPopupOpen("Recover Work"));
    EXPECT_EQ(logged("The auto-save " + io::fileName(copy) + " could not be read"), 1u);
    EXPECT_TRUE(fs::exists(copy)) << "left for the user to look at";
    h.reset();

    const pid_t crashedAgain = endedProcess();
    Document work;
    const std::string whole = io::serializeOrvaProject(work.state.scene, work.viewState());
    const std::string cut = leaveSession(crashedAgain, whole.substr(0, whole.size() / 2));
    startEditor();
    ASSERT_TRUE(h->isPopupOpen("Recover Work"));
    ASSERT_TRUE(h->clickItem("Recover"));
    h->frame(3);
    EXPECT_EQ(h->editor().statusLine().errorTitle(), "Could not recover the auto-save");
    EXPECT_NE(h->editor().statusLine().errorDetail().find(io::fileName(cut)), std::string::npos)
        << h->editor().statusLine().errorDetail();
    EXPECT_EQ(h->document().path, "");
    EXPECT_FALSE(h->document().dirty);
    EXPECT_TRUE(fs::exists(cut));
}

// File > Recover Auto-Save... lists every copy with its time and scene and opens the one clicked.
TEST_F(Recovery, TheListOpensACopy) {
    const std::string copy = leaveSession(endedProcess());
    // No prompt without a lock: the list is the way back.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".lock")
            fs::remove(entry.path());
    startEditor();
    EXPECT_FALSE(h->isPopupOpen("Recover Work"));
    ASSERT_TRUE(h->clickMenu({"File", "Recover Auto-Save..."}));
    h->frame(2);
    ASSERT_NE(h->find("Open"), nullptr);
    ASSERT_TRUE(h->clickItem("Open"));
    h->frame(2);
    EXPECT_EQ(cubeX(), 7.0f);
    EXPECT_TRUE(h->document().dirty);
    EXPECT_EQ(h->document().path, scene);
}

// An auto-save that cannot be written says so once, however often it is tried; one that works says
// "Auto-saved" with the time, and its copy holds the edit.
TEST_F(Recovery, AutosaveStatusAndAFailureSaidOnce) {
    ASSERT_TRUE(io::writeFileAtomic(path("blocked"), "x", 1));
    folder = path("blocked/recovery");
    HarnessOptions options;
    options.recoveryFolder = folder;
    // Two intervals of frames: a small window keeps them quick on the software renderer.
    options.width = 800;
    options.height = 500;
    h = std::make_unique<EditorHarness>(options);
    ASSERT_TRUE(h->ok()) << h->error();
    h->editor().startSession(1);
    h->frame(2);
    EXPECT_EQ(logged("Crash recovery is off"), 1u);
    ASSERT_TRUE(h->clickMenu({"Object", "Add", "Mesh", "Cube"}));
    // Frames until `done` or a little more than an interval of ImGui time has passed; a write in
    // progress is waited for (bounded), since its end is seen by a frame.
    const auto framesUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < int(1.2f / EditorHarness::kFrameSeconds) && !done(); ++i) {
            h->frame();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (h->editor().autosave().writing() && !h->editor().autosave().writeEnded() &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    framesUntil([&] { return logged("Auto-save failed") > 0; });
    ASSERT_EQ(logged("Auto-save failed"), 1u);
    framesUntil([] { return false; }); // the next interval fails quietly
    EXPECT_EQ(logged("Auto-save failed"), 1u);

    h->editor().autosave().setFolder(path("recovery"));
    framesUntil([&] { return logged("Auto-saved ") > 0; });
    ASSERT_EQ(logged("Auto-saved "), 1u);
    io::RecoveryInfo info;
    io::ProjectData data;
    ASSERT_TRUE(io::loadRecoveryFile(h->editor().autosave().currentFile(), info, data));
    EXPECT_NE(data.scene.find(6), nullptr) << "the added cube";
}

} // namespace
} // namespace orva::test
