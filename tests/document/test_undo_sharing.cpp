#include "document/document.h"

#include "io/scene_file.h"
#include "scene/primitives.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orva {
namespace {

constexpr uint32_t kPlane = 1;
constexpr uint32_t kCube = 2;

// Everything undo restores, as text: the scene file (without its save time), the selection and
// the Edit Mode state. Two states with the same text are the same to the user.
std::string fingerprint(const Document& doc) {
    std::string text = io::serializeOrvaProject(doc.state.scene, io::ProjectViewState{});
    const size_t saved = text.find("\"savedUtc\"");
    if (saved != std::string::npos)
        text.erase(saved, text.find('\n', saved) - saved);
    text += "\nselection";
    for (uint32_t id : doc.state.selection.ids)
        text += " " + std::to_string(id);
    text += " active " + std::to_string(doc.state.selection.active);
    text += " mode " + std::to_string(int(doc.state.mode)) + " edit " + std::to_string(doc.state.editObjectId);
    text += " component " + std::to_string(int(doc.state.componentType)) + " vertices ";
    for (uint8_t flag : doc.state.vertexSelection)
        text += flag ? '1' : '0';
    return text;
}

void move(Document& doc, uint32_t id, glm::vec3 by) {
    doc.checkpoint("Move");
    doc.state.scene.find(id)->transform.position += by;
}

// Edit Mode, UV and material edits interleaved with object moves: each change is one step, and
// undoing all of them and redoing all of them walks back and forth through exactly the states
// seen on the way (and undo restores the very mesh objects, never copies).
TEST(UndoSharing, InterleavedEditsUndoAndRedoToTheSameStates) {
    Document doc;
    auto meshesOf = [&] {
        std::vector<const Mesh*> out;
        for (const auto& object : doc.state.scene.objects)
            out.push_back(object->mesh.get());
        return out;
    };
    // Selection changes are no steps of their own, so each step keeps the state just before it
    // (what undo gives back) and just after it (what redo gives back).
    struct Seen {
        std::string what, before, after;
        std::vector<const Mesh*> meshesBefore, meshesAfter;
    };
    std::vector<Seen> steps;
    auto step = [&](const char* what, auto&& change) {
        Seen seen{what, fingerprint(doc), {}, meshesOf(), {}};
        ASSERT_TRUE(change()) << what;
        seen.after = fingerprint(doc);
        seen.meshesAfter = meshesOf();
        ASSERT_NE(seen.after, seen.before) << what << " changed nothing";
        for (const auto& object : doc.state.scene.objects)
            if (object->mesh) {
                std::string error;
                EXPECT_TRUE(object->mesh->validate(&error)) << what << ": " << error;
            }
        steps.push_back(std::move(seen));
    };
    auto moveBy = [&](uint32_t id, glm::vec3 by) {
        return [&doc, id, by] {
            move(doc, id, by);
            return true;
        };
    };

    step("move", moveBy(kCube, {1, 0, 0}));
    doc.selectObjects({kCube}, SelectOp::Replace);
    ASSERT_TRUE(doc.enterEditMode());
    doc.setComponentType(ComponentType::Face);
    doc.selectVertices({2, 3, 6, 7}, SelectOp::Replace); // the top face
    step("extrude", [&] { return doc.extrude(0.5f); });
    step("uv in edit mode", [&] { return doc.applyUv(Document::UvOp::PlanarY, 1.0f); });
    step("flip", [&] { return doc.flipNormals(); });
    doc.exitEditMode();
    step("move plane", moveBy(kPlane, {0, -1, 0}));
    step("material", [&] {
        doc.checkpoint("Edit Material");
        doc.state.scene.materials[0].baseColor = {0.1f, 0.2f, 0.3f, 1.0f};
        return true;
    });
    doc.selectObjects({kCube, kPlane}, SelectOp::Replace);
    step("uv in object mode", [&] { return doc.applyUv(Document::UvOp::Box, 2.0f); });
    step("shade", [&] { return doc.setShading(true); });
    step("move again", moveBy(kCube, {0, 0, 2}));

    for (size_t i = steps.size(); i-- > 0;) {
        ASSERT_TRUE(doc.undo()) << steps[i].what;
        EXPECT_TRUE(fingerprint(doc) == steps[i].before) << "undo of " << steps[i].what;
        EXPECT_EQ(meshesOf(), steps[i].meshesBefore) << "undo restores the mesh objects themselves: " << steps[i].what;
    }
    EXPECT_FALSE(doc.undo());
    // Redo gives back the state that undo left: the one just before the next step (with its
    // selection), or after the last step.
    for (size_t i = 0; i < steps.size(); ++i) {
        const bool last = i + 1 == steps.size();
        ASSERT_TRUE(doc.redo()) << steps[i].what;
        EXPECT_TRUE(fingerprint(doc) == (last ? steps[i].after : steps[i + 1].before)) << "redo of " << steps[i].what;
        EXPECT_EQ(meshesOf(), last ? steps[i].meshesAfter : steps[i + 1].meshesBefore) << steps[i].what;
    }
    EXPECT_FALSE(doc.redo());

    // The history window's jump goes the same way: to the very first state and back.
    const int count = int(steps.size());
    ASSERT_TRUE(doc.jumpInHistory(-count));
    EXPECT_TRUE(fingerprint(doc) == steps.front().before);
    EXPECT_FALSE(doc.jumpInHistory(-1)) << "nothing older";
    EXPECT_FALSE(doc.jumpInHistory(count + 1)) << "beyond the newest";
    ASSERT_TRUE(doc.jumpInHistory(count));
    EXPECT_TRUE(fingerprint(doc) == steps.back().after);
}

// A big mesh beside a cube: moving the cube must not copy the big mesh into the history.
TEST(UndoSharing, MovesShareEveryMeshWithTheHistory) {
    Document doc;
    const Mesh* plane = doc.state.scene.find(kPlane)->mesh.get();
    for (int i = 0; i < 100; ++i)
        move(doc, kCube, {0.01f, 0, 0});
    EXPECT_EQ(doc.state.scene.find(kPlane)->mesh.get(), plane);
    for (const auto& entry : doc.undoStack.undoEntries)
        EXPECT_EQ(entry.state.scene.find(kPlane)->mesh.get(), plane);
    EXPECT_EQ(doc.undoStack.memoryBytes(doc.state), 0u) << "no mesh is held by the history alone";
}

// Counting: a mesh replaced by an edit counts once, in the newest step that still holds it; a
// mesh that comes back by undo counts nothing; redo steps count too.
TEST(UndoSharing, MemoryCountsEachUnsharedMeshOnce) {
    Document doc;
    doc.selectObjects({kCube}, SelectOp::Replace);
    const size_t cubeBytes = meshMemoryBytes(*doc.state.scene.find(kCube)->mesh);
    ASSERT_TRUE(doc.setShading(true)); // replaces the cube's mesh: the old one is history-only
    EXPECT_EQ(doc.undoStack.memoryBytes(doc.state), cubeBytes);
    move(doc, kCube, {1, 0, 0}); // shares the new mesh: nothing more
    EXPECT_EQ(doc.undoStack.memoryBytes(doc.state), cubeBytes);
    ASSERT_TRUE(doc.undo());
    ASSERT_TRUE(doc.undo()); // the old mesh is live again; the shaded one is held by redo alone
    EXPECT_EQ(doc.undoStack.memoryBytes(doc.state),
              meshMemoryBytes(*doc.undoStack.redoEntries.front().state.scene.find(kCube)->mesh));
}

// The limit drops the oldest steps first and always keeps the newest.
TEST(UndoSharing, MemoryLimitDropsTheOldestStepsFirst) {
    Document doc;
    doc.selectObjects({kCube}, SelectOp::Replace);
    const Mesh copy = *doc.state.scene.find(kCube)->mesh; // the steps hold copies: sized to fit
    const size_t cubeBytes = meshMemoryBytes(copy);
    doc.undoStack.memoryLimit = cubeBytes * 3 + cubeBytes / 2; // room for three replaced cubes
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(doc.setShading(i % 2 == 0));
    move(doc, kCube, {1, 0, 0}); // weighs the last shading step
    EXPECT_LE(doc.undoStack.memoryBytes(doc.state), doc.undoStack.memoryLimit);
    ASSERT_EQ(doc.undoStack.undoEntries.size(), 4u) << "three shading steps and the move";
    EXPECT_EQ(doc.undoStack.undoEntries.front().label, "Shade Flat");
    EXPECT_EQ(doc.undoStack.undoLabel(), "Move");

    // Steps bigger than the limit go, the newest stays undoable, and the move (sharing every
    // mesh) costs nothing.
    doc.undoStack.memoryLimit = 1;
    ASSERT_TRUE(doc.setShading(true));
    ASSERT_TRUE(doc.setShading(false));
    ASSERT_EQ(doc.undoStack.undoEntries.size(), 1u);
    EXPECT_EQ(doc.undoStack.undoLabel(), "Shade Flat");
    EXPECT_TRUE(doc.undo());
}

} // namespace
} // namespace orva
