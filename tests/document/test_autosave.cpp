#include "document/autosave.h"

#include "document/document.h"
#include "io/file_utils.h"
#include "support/temp_dir.h"

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

namespace orva {
namespace {

namespace fs = std::filesystem;

class AutosaveTest : public test::TempDirTest {
protected:
    void SetUp() override {
        test::TempDirTest::SetUp();
        autosave.setFolder(path("recovery"));
        autosave.setInterval(2.0);
    }

    // Ticks at `now` and, when that started a write, waits for it as the next frames would.
    Autosave::Outcome tickAndWait(double now) {
        Autosave::Outcome outcome = autosave.tick(doc, now);
        if (autosave.writing()) {
            outcome = autosave.wait();
            Autosave::Outcome after = autosave.tick(doc, now);
            EXPECT_EQ(after.event, Autosave::Event::None);
        }
        return outcome;
    }

    void moveCube(float x) {
        doc.checkpoint("Move");
        doc.state.scene.find(2)->transform.position.x = x;
    }

    // The Cube's x in the recovery file; NaN when it does not read.
    float cubeXIn(const std::string& file) {
        io::RecoveryInfo info;
        io::ProjectData data;
        std::string error;
        if (!io::loadRecoveryFile(file, info, data, &error) || !data.scene.find(2)) {
            ADD_FAILURE() << error;
            return std::nanf("");
        }
        return data.scene.find(2)->transform.position.x;
    }

    Document doc;
    Autosave autosave;
};

// Nothing is written while the document is clean; a change is copied once the interval has passed
// since it was first seen, not before; saving the scene removes the copy.
TEST_F(AutosaveTest, CopiesUnsavedChangesAfterTheIntervalAndForgetsThemOnSave) {
    EXPECT_EQ(tickAndWait(0.0).event, Autosave::Event::None);
    EXPECT_EQ(tickAndWait(10.0).event, Autosave::Event::None);
    EXPECT_FALSE(fs::exists(path("recovery")));

    moveCube(5.0f);
    EXPECT_EQ(tickAndWait(11.0).event, Autosave::Event::None) << "the change was only just made";
    EXPECT_NEAR(autosave.secondsUntilDue(doc, 11.0), 2.0, 1e-9);
    const Autosave::Outcome saved = tickAndWait(13.0);
    ASSERT_EQ(saved.event, Autosave::Event::Saved) << saved.message;
    EXPECT_GT(saved.savedUnixMs, 0);
    const std::string file = autosave.currentFile();
    ASSERT_EQ(file, autosave.fileFor(doc));
    EXPECT_EQ(cubeXIn(file), 5.0f);
    EXPECT_FALSE(fs::exists(file + ".tmp"));

    std::string error;
    ASSERT_TRUE(doc.save(path("Level.orva"), &error)) << error;
    tickAndWait(14.0);
    EXPECT_FALSE(fs::exists(file)) << "the saved scene needs no copy";
    EXPECT_TRUE(autosave.currentFile().empty());
}

// The background thread writes the snapshot taken when the copy started: an edit made while it
// writes (in place, or of a mesh the snapshot shares) reaches neither the file nor the snapshot.
TEST_F(AutosaveTest, TheCopyIsTheStateWhenItStarted) {
    moveCube(1.0f);
    const size_t facesBefore = doc.state.scene.find(2)->mesh->faces.size();
    ASSERT_TRUE(autosave.start(doc));
    EXPECT_FALSE(autosave.start(doc)) << "one write at a time, until the last one is taken in";
    doc.state.scene.find(2)->transform.position.x = 2.0f;
    doc.state.scene.find(2)->mutableMesh()->faces.clear();
    ASSERT_EQ(autosave.wait().event, Autosave::Event::Saved);

    io::RecoveryInfo info;
    io::ProjectData data;
    std::string error;
    ASSERT_TRUE(io::loadRecoveryFile(autosave.fileFor(doc), info, data, &error)) << error;
    EXPECT_EQ(data.scene.find(2)->transform.position.x, 1.0f);
    EXPECT_EQ(data.scene.find(2)->mesh->faces.size(), facesBefore);
    EXPECT_TRUE(doc.state.scene.find(2)->mesh->faces.empty());
    EXPECT_EQ(info.sceneName, "Untitled");
}

// A recovery folder that cannot be made (a file stands in its way): the first failure is reported,
// the next ones are not, and the copy is tried again each interval until it works.
TEST_F(AutosaveTest, AFailureIsSaidOnceAndRetried) {
    ASSERT_TRUE(io::writeFileAtomic(path("blocked"), "x", 1));
    autosave.setFolder(path("blocked/recovery"));
    moveCube(4.0f);
    tickAndWait(0.0);
    const Autosave::Outcome first = tickAndWait(2.0);
    EXPECT_EQ(first.event, Autosave::Event::Failed);
    EXPECT_FALSE(first.message.empty());
    EXPECT_EQ(tickAndWait(4.0).event, Autosave::Event::None) << "said once";
    EXPECT_EQ(tickAndWait(6.0).event, Autosave::Event::None);

    autosave.setFolder(path("recovery"));
    EXPECT_EQ(tickAndWait(8.0).event, Autosave::Event::Saved) << "kept trying";
    ASSERT_TRUE(io::writeFileAtomic(path("recovery-blocked"), "x", 1));
    autosave.setFolder(path("recovery-blocked/sub"));
    EXPECT_EQ(tickAndWait(10.0).event, Autosave::Event::Failed) << "a new failure after a success is said again";
}

// Opening another scene (with the changes discarded) leaves no copy of the old one; a clean quit
// (finish) removes this session's copy and an adopted copy of an editor that crashed.
TEST_F(AutosaveTest, DiscardedWorkAndACleanQuitLeaveNoCopies) {
    moveCube(2.0f);
    tickAndWait(0.0);
    ASSERT_EQ(tickAndWait(2.0).event, Autosave::Event::Saved);
    const std::string untitled = autosave.currentFile();

    std::string error;
    ASSERT_TRUE(doc.save(path("Level.orva"), &error)) << error;
    moveCube(3.0f);
    tickAndWait(3.0);
    EXPECT_FALSE(fs::exists(untitled));
    ASSERT_EQ(tickAndWait(5.0).event, Autosave::Event::Saved);
    const std::string level = autosave.currentFile();
    EXPECT_NE(level, untitled);

    const std::string crashed = path("recovery/crashed.autosave");
    ASSERT_TRUE(io::writeFileAtomic(crashed, "x", 1));
    autosave.adopt(crashed);
    autosave.finish();
    EXPECT_FALSE(fs::exists(level));
    EXPECT_FALSE(fs::exists(crashed));
}

// An adopted copy stays until this session has its own copy of the work.
TEST_F(AutosaveTest, AnAdoptedCopyGoesOnceTheWorkHasItsOwnCopy) {
    const std::string crashed = path("recovery/crashed.autosave");
    fs::create_directories(path("recovery"));
    ASSERT_TRUE(io::writeFileAtomic(crashed, "x", 1));
    moveCube(2.0f);
    autosave.adopt(crashed);
    tickAndWait(0.0);
    EXPECT_TRUE(fs::exists(crashed));
    ASSERT_EQ(tickAndWait(2.0).event, Autosave::Event::Saved);
    EXPECT_FALSE(fs::exists(crashed));
}

} // namespace
} // namespace orva
