// Menus as desktop applications have them: Escape closes an open menu and does nothing else, and
// the press that closes a menu by clicking elsewhere only closes it (the next click acts).
#include <gtest/gtest.h>

#include <imgui.h>

#include "editor/editor_harness.h"
#include "editor/outliner.h"

namespace orva::test {
namespace {

TEST(Menus, EscapeClosesTheFileMenuWithoutSideEffects) {
    EditorHarness h;
    ASSERT_TRUE(h.ok()) << h.error();
    h.frame(2);
    const std::vector<uint32_t> selection = h.document().state.selection.ids;
    ASSERT_TRUE(h.openMenu({"File"}));
    ASSERT_NE(h.find("Open..."), nullptr);
    h.press(ImGuiKey_Escape);
    h.frame();
    EXPECT_EQ(h.find("Open..."), nullptr) << "the menu is closed";
    EXPECT_EQ(h.document().state.selection.ids, selection);
    EXPECT_FALSE(h.document().dirty);

    // A submenu closes with its menu.
    ASSERT_TRUE(h.openMenu({"Object", "Add"}));
    ASSERT_TRUE(h.isPopupOpen("##Menu_"));
    h.press(ImGuiKey_Escape);
    h.frame();
    EXPECT_FALSE(h.isPopupOpen("##Menu_"));
}

TEST(Menus, TheClickThatClosesAMenuDoesNotReachTheItemBelow) {
    EditorHarness h;
    ASSERT_TRUE(h.ok()) << h.error();
    h.frame(2);
    // An Outliner row far from the open menu: clicking it while the menu is open only closes the
    // menu; the next click selects.
    h.document().selectObjects({}, SelectOp::Replace);
    h.frame();
    const std::vector<const UiItem*> rows = h.findAll("Cube");
    ASSERT_FALSE(rows.empty());
    const ImVec2 row = rows.back()->rect.GetCenter();
    ASSERT_TRUE(h.openMenu({"Help"}));
    h.click(row);
    h.frame();
    EXPECT_FALSE(h.isPopupOpen("##Menu_")) << "the menu closed on the press";
    EXPECT_TRUE(h.document().state.selection.ids.empty()) << "the closing click selected nothing";
    h.click(row);
    h.frame();
    EXPECT_FALSE(h.document().state.selection.ids.empty()) << "the next click acts";
}

} // namespace
} // namespace orva::test
