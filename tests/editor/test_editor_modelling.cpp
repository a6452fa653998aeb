// The modelling tools driven as a person uses them: Alt+click a loop, Ctrl+R click click a loop cut,
// and adjust an inset's thickness in the Tools panel afterwards.
#include <gtest/gtest.h>

#include <limits>

#include <imgui.h>

#include "document/mesh_ops.h"
#include "editor/editor_harness.h"
#include "editor/viewport.h"

namespace orva::test {
namespace {

// A cylinder of 32 segments alone in the scene (the default Cube would overlap it), open in Edit Mode.
// Its vertices 0-31 are the bottom ring, 32-63 the top ring; both caps are 32-gons.
class ModellingScenario : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.ok()) << h.error();
        h.frame(2);
        Document& doc = h.document();
        doc.selectObjects({2}, SelectOp::Replace); // the Cube
        ASSERT_EQ(doc.deleteSelectedObjects(), 1u);
        ASSERT_TRUE(h.clickMenu({"Object", "Add", "Mesh", "Cylinder"}));
        ASSERT_NE(doc.activeObject(), nullptr);
        cylinder = doc.activeObject()->id;
        h.moveMouse(h.windowCentre(ui::kViewportWindow));
        h.frame();
        h.press(ImGuiKey_Tab);
        ASSERT_EQ(doc.state.mode, InteractionMode::Edit);
        startSteps = doc.undoStack.undoEntries.size();
    }

    const Mesh& mesh() { return *h.document().state.scene.find(cylinder)->mesh; }

    // Screen position of a point of the cylinder (object space).
    ImVec2 screenOf(const glm::vec3& local) {
        Viewport* viewport = h.editor().viewport();
        const glm::vec3 world = glm::vec3(h.document().state.scene.worldMatrix(cylinder) * glm::vec4(local, 1.0f));
        glm::vec2 s(0.0f);
        EXPECT_TRUE(viewport->pickView().project(world, s));
        s += viewport->panelPos;
        return ImVec2(s.x, s.y);
    }

    // Of the edges (i, j(i)) for i in [first, first + 32), the one whose middle is nearest the eye.
    template <typename Other> Edge nearestEdge(uint32_t first, Other other) {
        const glm::vec3 eye = h.document().camera.position();
        const glm::mat4 world = h.document().state.scene.worldMatrix(cylinder);
        Edge best;
        float bestDistance = std::numeric_limits<float>::max();
        for (uint32_t i = first; i < first + 32; ++i) {
            const uint32_t j = other(i);
            const glm::vec3 mid = (mesh().vertices[i].position + mesh().vertices[j].position) * 0.5f;
            const float d = glm::length(glm::vec3(world * glm::vec4(mid, 1.0f)) - eye);
            if (d < bestDistance) {
                bestDistance = d;
                best = Edge::make(i, j);
            }
        }
        return best;
    }
    ImVec2 middleOf(const Edge& e) {
        return screenOf((mesh().vertices[e.a].position + mesh().vertices[e.b].position) * 0.5f);
    }

    EditorHarness h;
    uint32_t cylinder = 0;
    size_t startSteps = 0;
};

TEST_F(ModellingScenario, AltClickSelectsTheWholeRimLoop) {
    h.press(ImGuiKey_2); // edge select
    const Edge rim = nearestEdge(32, [](uint32_t i) { return 32 + (i - 32 + 1) % 32; });
    const float yaw = h.document().camera.yawDeg, pitch = h.document().camera.pitchDeg;
    ImGuiIO& io = ImGui::GetIO();
    io.AddKeyEvent(ImGuiMod_Alt, true);
    h.frame();
    h.click(middleOf(rim));
    io.AddKeyEvent(ImGuiMod_Alt, false);
    h.frame();
    const std::vector<uint8_t>& sel = h.document().state.vertexSelection;
    EXPECT_EQ(meshops::countSelected(sel), 32u);
    for (uint32_t v = 32; v < 64; ++v)
        EXPECT_TRUE(sel[v]) << v;
    EXPECT_EQ(h.document().undoStack.undoEntries.size(), startSteps) << "selecting is no undo step";
    EXPECT_EQ(h.document().camera.yawDeg, yaw) << "a click without moving does not orbit";
    EXPECT_EQ(h.document().camera.pitchDeg, pitch);
}

TEST_F(ModellingScenario, CtrlRThenClickClickCutsAroundTheCylinder) {
    // A side edge: its ring runs round all 32 side quads, so the cut adds a ring of 32 vertices.
    const Edge side = nearestEdge(0, [](uint32_t i) { return i + 32; });
    const ImVec2 at = middleOf(side);
    h.moveMouse(at);
    h.frame();
    h.press(ImGuiMod_Ctrl | ImGuiKey_R);
    h.frame();
    ASSERT_TRUE(h.editor().viewport()->loopCut.active());
    EXPECT_EQ(h.editor().viewport()->loopCut.previewLines().size(), 32u * 2u) << "one preview line per quad";
    h.click(at);
    EXPECT_EQ(h.editor().viewport()->loopCut.phase(), LoopCutTool::Phase::Slide);
    EXPECT_EQ(mesh().vertices.size(), 64u) << "nothing is cut before the second click";
    h.click(at);
    EXPECT_FALSE(h.editor().viewport()->loopCut.active());
    EXPECT_EQ(mesh().vertices.size(), 96u);
    EXPECT_EQ(h.document().undoStack.undoLabel(), "Loop Cut");
    EXPECT_EQ(h.document().undoStack.undoEntries.size(), startSteps + 1);
    // Not slid: the new ring sits half way up.
    for (uint32_t v = 64; v < 96; ++v)
        EXPECT_NEAR(mesh().vertices[v].position.y, 0.0f, 1e-4f) << v;
    std::string error;
    EXPECT_TRUE(mesh().validate(&error)) << error;
}

TEST_F(ModellingScenario, InsetThicknessInTheToolsPanelRerunsTheInsetAsOneStep) {
    h.press(ImGuiKey_3); // face select
    std::vector<uint32_t> top;
    for (uint32_t v = 32; v < 64; ++v)
        top.push_back(v);
    h.document().selectVertices(top, SelectOp::Replace);
    h.press(ImGuiKey_I);
    ASSERT_EQ(h.document().undoStack.undoLabel(), "Inset");
    ASSERT_EQ(mesh().vertices.size(), 96u);
    const float radiusBefore = glm::length(glm::vec2(mesh().vertices[64].position.x, mesh().vertices[64].position.z));

    // The Tools panel's last section shows the inset's values; fold the sections above it away so
    // that it is in view.
    for (const char* section : {"Add Object", "Game", "Transform", "UV Mapping"}) {
        const UiItem* header = h.findIn(ui::kToolsWindow, section);
        ASSERT_NE(header, nullptr) << section;
        h.click(header->rect.GetCenter());
    }
    const UiItem* thickness = h.findIn(ui::kToolsWindow, "Thickness##lastop");
    ASSERT_NE(thickness, nullptr);
    // Dragging to the right thickens the inset, live, frame after frame.
    const ImVec2 from = thickness->rect.GetCenter();
    h.drag(from, ImVec2(from.x + 40.0f, from.y), 8);
    h.frame();
    const float radiusAfter = glm::length(glm::vec2(mesh().vertices[64].position.x, mesh().vertices[64].position.z));
    EXPECT_LT(radiusAfter, radiusBefore - 0.05f) << "a thicker inset pulls the inner ring in";
    EXPECT_EQ(mesh().vertices.size(), 96u) << "re-run from the state before, not inset again";
    EXPECT_EQ(h.document().undoStack.undoEntries.size(), startSteps + 1);
    EXPECT_EQ(h.document().undoStack.undoLabel(), "Inset");
    ASSERT_TRUE(h.document().undo());
    EXPECT_EQ(mesh().vertices.size(), 64u) << "one undo takes the adjusted inset back whole";
}

// Right after the inset its values float over the viewport's lower left, where the user is looking,
// however the Tools panel is scrolled or folded; they adjust the same single step, and leave once
// the inset is undone.
TEST_F(ModellingScenario, AdjustPanelInTheViewportAppearsAfterTheInsetAndAdjustsIt) {
    const auto inViewport = [&]() -> const UiItem* {
        ImRect view;
        if (!h.windowRect(ui::kViewportWindow, &view))
            return nullptr;
        for (const UiItem* item : h.findAll("Thickness##lastop"))
            if (view.Contains(item->rect))
                return item;
        return nullptr;
    };
    EXPECT_EQ(inViewport(), nullptr) << "nothing to adjust yet";
    h.press(ImGuiKey_3);
    std::vector<uint32_t> top;
    for (uint32_t v = 32; v < 64; ++v)
        top.push_back(v);
    h.document().selectVertices(top, SelectOp::Replace);
    h.press(ImGuiKey_I);
    ASSERT_EQ(h.document().undoStack.undoLabel(), "Inset");
    h.frame();

    const UiItem* thickness = inViewport();
    ASSERT_NE(thickness, nullptr);
    ImRect view;
    ASSERT_TRUE(h.windowRect(ui::kViewportWindow, &view));
    EXPECT_LT(thickness->rect.Min.x - view.Min.x, view.GetWidth() * 0.5f) << "on the left";
    EXPECT_GT(thickness->rect.Min.y - view.Min.y, view.GetHeight() * 0.5f) << "in the lower half";
    std::string error;
    EXPECT_TRUE(h.saveScreenshot(ORVA_TEST_ARTIFACT_DIR "/editor_adjust_last_operation.png", &error)) << error;

    const float radiusBefore = glm::length(glm::vec2(mesh().vertices[64].position.x, mesh().vertices[64].position.z));
    const ImVec2 from = thickness->rect.GetCenter();
    const size_t selectedBefore = meshops::countSelected(h.document().state.vertexSelection);
    h.drag(from, ImVec2(from.x + 40.0f, from.y), 8);
    h.frame();
    const float radiusAfter = glm::length(glm::vec2(mesh().vertices[64].position.x, mesh().vertices[64].position.z));
    EXPECT_LT(radiusAfter, radiusBefore - 0.05f);
    EXPECT_EQ(mesh().vertices.size(), 96u);
    EXPECT_EQ(h.document().undoStack.undoEntries.size(), startSteps + 1);
    EXPECT_EQ(meshops::countSelected(h.document().state.vertexSelection), selectedBefore)
        << "the drag over the panel selected nothing in the view";

    ASSERT_TRUE(h.document().undo());
    h.frame();
    EXPECT_EQ(inViewport(), nullptr) << "an undone inset is no longer adjustable";
}

} // namespace
} // namespace orva::test

namespace orva::test {
namespace {

// Object > "Array..." with its default values: three copies of the Cube, two metres apart.
TEST(ArrayDialog, OkMakesTheCopiesAsOneStep) {
    EditorHarness h;
    ASSERT_TRUE(h.ok()) << h.error();
    h.frame(2);
    const size_t objects = h.document().state.scene.objects.size();
    ASSERT_TRUE(h.clickMenu({"Object", "Array..."}));
    h.frame();
    ASSERT_TRUE(h.isPopupOpen("Array"));
    ASSERT_TRUE(h.clickItem("OK"));
    EXPECT_EQ(h.document().state.scene.objects.size(), objects + 3);
    EXPECT_EQ(h.document().undoStack.undoLabel(), "Array");
    EXPECT_EQ(h.editor().statusLine().message(), "Array: 3 copies");
    EXPECT_FALSE(h.isPopupOpen("Array"));
}

} // namespace
} // namespace orva::test
