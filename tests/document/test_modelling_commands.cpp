#include "document/document.h"
#include "document/last_operation.h"
#include "document/mesh_ops.h"

#include <string>

#include <gtest/gtest.h>

namespace orva {
namespace {

// The default scene's Cube (id 2, size 2): its top face is [7, 6, 2, 3].
constexpr uint32_t kCube = 2;
const std::vector<uint32_t> kTopVertices{2, 3, 6, 7};

const Mesh& cubeMesh(Document& doc) { return *doc.state.scene.find(kCube)->mesh; }

struct CubeEdit {
    Document doc;
    CubeEdit(ComponentType type, const std::vector<uint32_t>& selected) {
        EXPECT_TRUE(doc.enterEditMode());
        doc.setComponentType(type);
        doc.selectVertices(selected, SelectOp::Replace);
    }
};

// Each modelling command is one undo step that undo takes back whole; a refusal takes none.
TEST(ModellingCommands, EachCommandIsOneUndoStepAndRefusalsTakeNone) {
    struct Case {
        const char* label;
        ComponentType type;
        std::vector<uint32_t> selected;
        bool (*run)(Document&, std::string*);
        size_t vertices, faces;
    };
    const Case cases[] = {
        {"Loop Cut",
         ComponentType::Edge,
         {},
         [](Document& d, std::string* e) { return d.loopCut(Edge::make(4, 5), 1, 0.0f, e); },
         12,
         10},
        {"Inset", ComponentType::Face, kTopVertices,
         [](Document& d, std::string* e) { return d.insetFaces(0.2f, 0.0f, false, e); }, 12, 10},
        {"Bevel",
         ComponentType::Edge,
         {6, 7},
         [](Document& d, std::string* e) { return d.bevelEdges(0.2f, 1, e); },
         10,
         7},
        {"Subdivide",
         ComponentType::Face,
         {0, 1, 2, 3, 4, 5, 6, 7},
         [](Document& d, std::string* e) { return d.subdivideFaces(1, e); },
         26,
         24},
        {"Dissolve",
         ComponentType::Edge,
         {6, 7},
         [](Document& d, std::string* e) { return d.dissolveComponents(e); },
         8,
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CubeEdit edit(c.type, c.selected);
        std::string error;
        ASSERT_TRUE(c.run(edit.doc, &error)) << error;
        EXPECT_EQ(edit.doc.undoStack.undoLabel(), c.label);
        EXPECT_EQ(edit.doc.undoStack.undoEntries.size(), 1u);
        EXPECT_EQ(cubeMesh(edit.doc).vertices.size(), c.vertices);
        EXPECT_EQ(cubeMesh(edit.doc).faces.size(), c.faces);
        EXPECT_TRUE(cubeMesh(edit.doc).validate());
        ASSERT_TRUE(edit.doc.undo());
        EXPECT_EQ(cubeMesh(edit.doc).vertices.size(), 8u);
        EXPECT_EQ(cubeMesh(edit.doc).faces.size(), 6u);
    }

    // Nothing selected: the operation's own sentence, no step, the document still clean.
    CubeEdit empty(ComponentType::Face, {});
    std::string error;
    EXPECT_FALSE(empty.doc.insetFaces(0.2f, 0.0f, false, &error));
    EXPECT_EQ(error, "Select at least one face to inset.");
    EXPECT_FALSE(empty.doc.bridgeEdgeLoops(&error));
    EXPECT_EQ(error, "Select two edge loops with the same number of edges to bridge.");
    EXPECT_TRUE(empty.doc.undoStack.undoEntries.empty());
    EXPECT_FALSE(empty.doc.dirty);

    Document objectMode;
    EXPECT_FALSE(objectMode.fillFaces(&error));
    EXPECT_EQ(error, "Not in Edit Mode.");
}

TEST(ModellingCommands, LoopSelectionReplacesOrAddsAndGrowShrinkFollowTheComponentType) {
    CubeEdit edit(ComponentType::Edge, {0});
    // The cube's side ring: four parallel edges, eight vertices.
    EXPECT_EQ(edit.doc.selectEdgeRing(Edge::make(4, 5), SelectOp::Replace), 4u);
    EXPECT_EQ(edit.doc.selectedVertexCount(), 8u);
    EXPECT_EQ(edit.doc.selectEdgeLoop(Edge::make(0, 99), SelectOp::Replace), 0u);
    EXPECT_EQ(edit.doc.selectedVertexCount(), 8u) << "a missing edge changes nothing";
    edit.doc.selectVertices({0}, SelectOp::Replace);
    EXPECT_EQ(edit.doc.selectEdgeLoop(Edge::make(6, 7), SelectOp::Add), 1u);
    EXPECT_EQ(edit.doc.selectedVertexCount(), 3u);
    EXPECT_TRUE(edit.doc.undoStack.undoEntries.empty()) << "selection is no undo step";

    edit.doc.selectVertices({0}, SelectOp::Replace);
    EXPECT_TRUE(edit.doc.growSelection());
    EXPECT_EQ(edit.doc.selectedVertexCount(), 4u); // 0 and its three neighbours
    edit.doc.setComponentType(ComponentType::Face);
    edit.doc.selectVertices({0}, SelectOp::Replace);
    EXPECT_TRUE(edit.doc.growSelection());
    EXPECT_EQ(edit.doc.selectedVertexCount(), 7u); // every corner of the three faces at 0
    EXPECT_TRUE(edit.doc.shrinkSelection());
    EXPECT_EQ(edit.doc.selectedVertexCount(), 1u);
    edit.doc.selectVertices({}, SelectOp::Replace);
    EXPECT_TRUE(edit.doc.selectLinkedFrom(3));
    EXPECT_EQ(edit.doc.selectedVertexCount(), 8u);
}

// Changing an inset's thickness after the fact replaces the inset: one step, from the state before.
TEST(ModellingCommands, AdjustingTheLastOperationReplacesItsStep) {
    CubeEdit edit(ComponentType::Face, kTopVertices);
    LastOperation last;
    AdjustableParams p;
    p.thickness = 0.2f;
    ASSERT_TRUE(last.run(edit.doc, AdjustableOp::Inset, p));
    ASSERT_TRUE(last.adjustable(edit.doc));
    p.thickness = 0.5f;
    ASSERT_TRUE(last.adjust(edit.doc, p));
    ASSERT_TRUE(last.adjust(edit.doc, p));
    EXPECT_EQ(edit.doc.undoStack.undoEntries.size(), 1u);
    EXPECT_EQ(edit.doc.undoStack.undoLabel(), "Inset");
    EXPECT_EQ(cubeMesh(edit.doc).vertices.size(), 12u) << "run once from the state before, not inset twice";
    EXPECT_NEAR(std::fabs(cubeMesh(edit.doc).vertices[8].position.x), 0.5f, 1e-5f);

    // A failing value keeps the previous result and its step.
    p.thickness = -1.0f;
    std::string error;
    EXPECT_FALSE(last.adjust(edit.doc, p, &error));
    EXPECT_EQ(error, "The inset thickness must be a positive number.");
    EXPECT_EQ(cubeMesh(edit.doc).vertices.size(), 12u);
    EXPECT_EQ(last.params.thickness, 0.5f);
    EXPECT_TRUE(last.adjustable(edit.doc));

    // Anything done since ends the record: here a selection change, then an undo.
    edit.doc.selectAllComponents(true);
    EXPECT_FALSE(last.adjustable(edit.doc));
    EXPECT_FALSE(last.adjust(edit.doc, p, &error));
    EXPECT_EQ(error, "The last operation can no longer be adjusted.");
    EXPECT_EQ(edit.doc.undoStack.undoEntries.size(), 1u);

    CubeEdit merge(ComponentType::Vertex, {});
    AdjustableParams cut;
    cut.edge = Edge::make(4, 5);
    ASSERT_TRUE(last.run(merge.doc, AdjustableOp::LoopCut, cut));
    cut.cuts = 3;
    ASSERT_TRUE(last.adjust(merge.doc, cut));
    EXPECT_EQ(cubeMesh(merge.doc).vertices.size(), 8u + 12u);
    merge.doc.undo();
    EXPECT_FALSE(last.adjustable(merge.doc));
}

} // namespace
} // namespace orva

namespace orva {
namespace {

// Stairs: three copies of the Cube, each 1 up and 2 along, as objects or in the Cube's own mesh.
TEST(ArrayCommand, CopiesAsObjectsOrMergedIntoTheMeshInOneStep) {
    Document doc; // the default scene, the Cube (id 2, at (0, 1, 0)) selected
    Document::ArrayOptions options;
    options.count = 3;
    options.offset = {2.0f, 1.0f, 0.0f};
    const size_t objects = doc.state.scene.objects.size();
    ASSERT_TRUE(doc.arraySelectedObjects(options));
    EXPECT_EQ(doc.state.scene.objects.size(), objects + 3);
    EXPECT_EQ(doc.state.selection.ids.size(), 4u);
    EXPECT_EQ(doc.state.selection.active, kCube);
    const SceneObject* last = doc.state.scene.find(doc.state.selection.ids.back());
    EXPECT_EQ(last->transform.position, glm::vec3(6.0f, 4.0f, 0.0f));
    EXPECT_EQ(doc.undoStack.undoLabel(), "Array");
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.state.scene.objects.size(), objects);

    // Merged, with a quarter turn per step: 4 cubes in one mesh, the last one's centre where its
    // object would have been, in the Cube's own space (the Cube sits at y = 1).
    doc.selectObjects({kCube}, SelectOp::Replace);
    options.rotationStep = {0.0f, 90.0f, 0.0f};
    options.merge = true;
    ASSERT_TRUE(doc.arraySelectedObjects(options));
    const Mesh& mesh = cubeMesh(doc);
    EXPECT_EQ(mesh.vertices.size(), 32u);
    EXPECT_EQ(mesh.faces.size(), 24u);
    EXPECT_TRUE(mesh.validate());
    glm::vec3 centre(0.0f);
    for (uint32_t v = 24; v < 32; ++v)
        centre += mesh.vertices[v].position / 8.0f;
    EXPECT_NEAR(centre.x, 6.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 3.0f, 1e-4f);
    EXPECT_EQ(doc.state.scene.objects.size(), objects);

    // Refusals change nothing.
    std::string error;
    options.count = 0;
    EXPECT_FALSE(doc.arraySelectedObjects(options, &error));
    EXPECT_EQ(error, "The number of copies must be between 1 and 1000.");
    options.count = 2;
    doc.selectObjects({4}, SelectOp::Replace); // the Camera: nothing to merge into
    EXPECT_FALSE(doc.arraySelectedObjects(options, &error));
    EXPECT_EQ(error, "Select at least one mesh object to merge an array into.");
    doc.selectObjects({kCube}, SelectOp::Replace);
    ASSERT_TRUE(doc.enterEditMode());
    EXPECT_FALSE(doc.arraySelectedObjects(options, &error));
    EXPECT_EQ(error, "Leave Edit Mode to make an array.");
    EXPECT_EQ(doc.undoStack.undoEntries.size(), 1u);
}

// A damaged mesh (a face naming a missing vertex) is never walked: loop selection finds nothing and
// the cut is refused with a message.
// Loop and ring clicks keep the mesh's adjacency between clicks; after an edit, an undo or damage
// they must walk the mesh as it is now, never the one the adjacency was built from.
TEST(ModellingCommands, LoopSelectionWalksTheMeshAsItIsNow) {
    CubeEdit edit(ComponentType::Edge, {});
    Document& doc = edit.doc;
    EXPECT_EQ(doc.selectEdgeRing(Edge::make(4, 5), SelectOp::Replace), 4u);
    EXPECT_EQ(doc.selectEdgeRing(Edge::make(4, 5), SelectOp::Replace), 4u) << "a second click, same answer";

    // Subdivided once, every side is cut in two: the ring through half of the old side 4-5 runs
    // round the cube through twice as many quads.
    doc.selectVertices({0, 1, 2, 3, 4, 5, 6, 7}, SelectOp::Replace);
    ASSERT_TRUE(doc.subdivideFaces(1));
    const Mesh& mesh = cubeMesh(doc);
    const glm::vec3 middle = (mesh.vertices[4].position + mesh.vertices[5].position) * 0.5f;
    uint32_t mid = 0;
    for (uint32_t v = 8; v < mesh.vertices.size(); ++v)
        if (glm::length(mesh.vertices[v].position - middle) < 1e-5f)
            mid = v;
    ASSERT_NE(mid, 0u) << "no vertex in the middle of side 4-5";
    EXPECT_EQ(doc.selectEdgeRing(Edge::make(4, mid), SelectOp::Replace), 8u);

    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.selectEdgeRing(Edge::make(4, 5), SelectOp::Replace), 4u) << "the cube again after undo";

    // Damaged in place by an edit that says so (a new revision): refused, not walked.
    Mesh* damaged = doc.state.scene.find(kCube)->mutableMesh();
    damaged->faces[0].indices[0] = 99;
    ++damaged->revision;
    EXPECT_EQ(doc.selectEdgeRing(Edge::make(4, 5), SelectOp::Replace), 0u);
}

TEST(ModellingCommands, DamagedMeshesAreRefusedNotRead) {
    CubeEdit edit(ComponentType::Edge, {});
    edit.doc.state.scene.find(kCube)->mutableMesh()->faces[0].indices[0] = 99;
    EXPECT_EQ(edit.doc.selectEdgeLoop(Edge::make(5, 6), SelectOp::Replace), 0u);
    std::string error;
    EXPECT_FALSE(edit.doc.loopCut(Edge::make(5, 6), 1, 0.0f, &error));
    EXPECT_EQ(error, "The mesh is damaged; loop cut needs a valid mesh.");
    EXPECT_TRUE(edit.doc.undoStack.undoEntries.empty());
}

} // namespace
} // namespace orva
