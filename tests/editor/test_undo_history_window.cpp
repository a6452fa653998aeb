#include <gtest/gtest.h>

#include "editor/editor_harness.h"

namespace orva::test {
namespace {

// Edit > "Undo History...": a click on a row goes back (or forward) to the state after that step,
// and the rows after it stay there to be redone.
TEST(UndoHistoryWindow, ClickingAStepJumpsToIt) {
    EditorHarness h;
    ASSERT_TRUE(h.ok()) << h.error();
    h.frame(2);
    Document& doc = h.document();
    SceneObject* cube = doc.state.scene.find(2);
    ASSERT_TRUE(cube);
    for (int i = 1; i <= 3; ++i) {
        doc.checkpoint("Move " + std::to_string(i));
        doc.state.scene.find(2)->transform.position.x = float(i);
    }
    ASSERT_TRUE(h.clickMenu({"Edit", "Undo History..."}));
    h.frame();
    ASSERT_TRUE(h.find("Move 3##step3")) << "one row per step";

    ASSERT_TRUE(h.clickItem("Move 1##step1"));
    EXPECT_EQ(doc.state.scene.find(2)->transform.position.x, 1.0f);
    EXPECT_EQ(doc.undoStack.undoLabel(), "Move 1");
    EXPECT_EQ(doc.undoStack.redoLabel(), "Move 2");

    h.frame();
    ASSERT_TRUE(h.clickItem("Move 3##step3")) << "the redo rows are still listed";
    EXPECT_EQ(doc.state.scene.find(2)->transform.position.x, 3.0f);
    EXPECT_TRUE(doc.undoStack.redoLabel().empty());

    h.frame();
    ASSERT_TRUE(h.clickItem("Original##step0"));
    EXPECT_TRUE(doc.undoStack.undoLabel().empty());
    EXPECT_EQ(doc.state.scene.find(2)->transform.position.x, 0.0f);
}

} // namespace
} // namespace orva::test
