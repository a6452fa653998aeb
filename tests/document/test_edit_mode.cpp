/*
 * Tests how a Document behaves in Edit Mode on its default scene. The tests cover entering and
 * leaving, vertex selection under each SelectOp, mesh commands with their refusals and undo steps,
 * smooth and flat shading, and UV mapping. Most tests start from CubeEdit, which enters Edit Mode
 * on the Cube with a component type and a vertex selection already set. Results are checked
 * through four things: geometryOf, the undo label, the dirty flag and the per-vertex selection
 * flags. Table-driven tests build a fresh Document for each case, so no case sees another's
 * changes.
 */
#include "document/document.h"
#include "document/mesh_ops.h"
#include "document/uv_ops.h"

#include <functional>
#include <limits>

#include <gtest/gtest.h>

namespace orva {
namespace {

// Ids and indices of the default scene: the Cube (size 2, object space) has its top face (+Y) as
// face 4, made of vertices 2, 3, 6 and 7.
constexpr uint32_t kPlane = 1;
constexpr uint32_t kCube = 2;
// Spawn, Camera and Light serve as objects without a mesh: Edit Mode refuses them as the active
// object, and shading skips them.
constexpr uint32_t kSpawn = 3;
constexpr uint32_t kCamera = 4;
constexpr uint32_t kLight = 5;
constexpr uint32_t kTopFace = 4;
// Selecting all four of these in Face mode selects exactly face 4, while any three of them select
// no face, and several tests rely on that difference.
const std::vector<uint32_t> kTopVertices{2, 3, 6, 7};

// Dereferences both the find result and the mesh pointer, so the id must exist and must hold a
// mesh. The reference names whatever mesh the object holds at call time, which lets tests tell the
// old mesh from the one a command installs.
const Mesh& meshOf(Document& doc, uint32_t id) { return *doc.state.scene.find(id)->mesh; }
// The object's own mesh, for changing a fixture in place.
Mesh& ownMeshOf(Document& doc, uint32_t id) { return *doc.state.scene.find(id)->mutableMesh(); }

// Builds a 0/1 flag per vertex, for example flags(8, {0, 1}) gives 1,1,0,0,0,0,0,0. Every listed
// index must be below count, because out is indexed without a check.
std::vector<uint8_t> flags(size_t count, const std::vector<uint32_t>& selected) {
    std::vector<uint8_t> out(count, 0);
    for (uint32_t v : selected)
        out[v] = 1;
    return out;
}

// The vertices and faces of a mesh, for comparing geometry without uid and revision.
struct Geometry {
    std::vector<glm::vec3> positions;
    std::vector<std::vector<uint32_t>> indices;
    std::vector<std::vector<glm::vec2>> uvs;
    std::vector<bool> smooth;
    // The defaulted comparison checks floats with ==, so a reference projection must produce
    // exactly the same values, not merely close ones, and it must keep vertex order and face
    // order.
    bool operator==(const Geometry&) const = default;
};

// Leaves out uid and revision, so a freshly built mesh with the same content compares equal to the
// original.
Geometry geometryOf(const Mesh& mesh) {
    Geometry g;
    for (const Vertex& v : mesh.vertices)
        g.positions.push_back(v.position);
    for (const Face& f : mesh.faces) {
        g.indices.emplace_back(f.indices);
        g.uvs.emplace_back(f.uvs);
        g.smooth.push_back(f.smooth);
    }
    return g;
}

// Non-fatal, so a test continues after a failure; it reports the text that validate wrote.
void expectValid(const Mesh& mesh) {
    std::string error;
    EXPECT_TRUE(mesh.validate(&error)) << error;
}

// A document in Edit Mode on the Cube with the given vertices selected.
struct CubeEdit {
    Document doc;
    // Relies on the default document having the Cube active. If entering fails, the failure is
    // recorded but construction continues, and the later selection calls then act outside Edit
    // Mode and do nothing.
    CubeEdit(ComponentType type, const std::vector<uint32_t>& selected) {
        EXPECT_TRUE(doc.enterEditMode());
        doc.setComponentType(type);
        doc.selectVertices(selected, SelectOp::Replace);
    }
};

// [SECTION] Entering and leaving

TEST(EditMode, EnterRefusals) {
    struct Case {
        const char* what;
        std::function<void(Document&)> setup;
    };
    const Case cases[] = {
        {"no active object", [](Document& d) { d.selectObjects({}, SelectOp::Replace); }},
        {"camera active",
         [](Document& d) {
             // The last id listed becomes the active one, so here the Camera, not the Cube, is
             // what Edit Mode checks.
             d.selectObjects({kCube, kCamera}, SelectOp::Replace);
         }},
        {"light active", [](Document& d) { d.selectObjects({kLight}, SelectOp::Replace); }},
        {"spawn point active", [](Document& d) { d.selectObjects({kSpawn}, SelectOp::Replace); }},
        {"mesh object without a mesh", [](Document& d) { d.state.scene.find(kCube)->mesh.reset(); }},
        {"active id names no object", [](Document& d) { d.state.selection.active = 99; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own Document, so one setup's damage does not leak into the next case.
        Document doc;
        c.setup(doc);
        // Taken before the attempt, so the test can prove that a refused enter leaves the object
        // selection alone.
        const ObjectSelection before = doc.state.selection;
        EXPECT_FALSE(doc.canEnterEditMode());
        EXPECT_FALSE(doc.enterEditMode());
        EXPECT_EQ(doc.state.mode, InteractionMode::Object);
        EXPECT_EQ(doc.state.editObjectId, kInvalidObject);
        EXPECT_TRUE(doc.state.vertexSelection.empty());
        EXPECT_EQ(doc.state.selection.ids, before.ids);
        EXPECT_EQ(doc.state.selection.active, before.active);
        EXPECT_EQ(doc.editObject(), nullptr);
        EXPECT_EQ(doc.editMesh(), nullptr);
        // An empty undo label is how these tests detect that no undo step was pushed.
        EXPECT_TRUE(doc.undoStack.undoLabel().empty());
        EXPECT_FALSE(doc.dirty);
    }
}

TEST(EditMode, EnterSelectsOnlyTheObjectAndNoVertex) {
    Document doc;
    doc.selectObjects({kPlane, kCamera, kCube}, SelectOp::Replace); // Cube active
    ASSERT_TRUE(doc.enterEditMode());
    EXPECT_EQ(doc.state.mode, InteractionMode::Edit);
    EXPECT_EQ(doc.state.editObjectId, kCube);
    // Entering narrows the object selection to just the edited object, so the Plane and the Camera
    // are dropped.
    EXPECT_EQ(doc.state.selection.ids, std::vector<uint32_t>{kCube});
    EXPECT_EQ(doc.state.selection.active, kCube);
    // The flags are sized to the Cube's 8 vertices and all cleared, one byte per vertex.
    EXPECT_EQ(doc.state.vertexSelection, std::vector<uint8_t>(8, 0));
    EXPECT_EQ(doc.editObject(), doc.state.scene.find(kCube));
    EXPECT_EQ(doc.editMesh(), &meshOf(doc, kCube));
    EXPECT_EQ(doc.selectedVertexCount(), 0u);
    EXPECT_TRUE(doc.undoStack.undoLabel().empty()) << "entering is not an undo step";
    EXPECT_FALSE(doc.dirty);

    // Entering again keeps the vertex selection.
    doc.selectVertices({1}, SelectOp::Replace);
    // A second enter while already in Edit Mode still returns true and does not reset the flags.
    EXPECT_TRUE(doc.enterEditMode());
    EXPECT_EQ(doc.selectedVertexCount(), 1u);

    // Leaving empties the flag vector instead of zeroing it, and clears the edit object id.
    doc.exitEditMode();
    EXPECT_EQ(doc.state.mode, InteractionMode::Object);
    EXPECT_EQ(doc.state.editObjectId, kInvalidObject);
    EXPECT_TRUE(doc.state.vertexSelection.empty());
    EXPECT_EQ(doc.editObject(), nullptr);
}

TEST(EditMode, ComponentTypeLeavesSelectionAndIgnoresUnknownValues) {
    CubeEdit e(ComponentType::Vertex, {0, 1});
    e.doc.setComponentType(ComponentType::Face);
    EXPECT_EQ(e.doc.state.componentType, ComponentType::Face);
    EXPECT_EQ(e.doc.state.vertexSelection, flags(8, {0, 1}));
    // A value outside the enumerators is ignored, and the previous type, Face, stays in place.
    e.doc.setComponentType(static_cast<ComponentType>(7));
    EXPECT_EQ(e.doc.state.componentType, ComponentType::Face);
}

// [SECTION] Component selection

TEST(EditMode, SelectVerticesOps) {
    struct Case {
        const char* what;
        std::vector<uint32_t> before;
        std::vector<uint32_t> indices;
        SelectOp op;
        std::vector<uint32_t> after;
    };
    // Toggle selects every given index if any of them is unselected, and clears them only when all
    // are selected. An out-of-range index counts as unselected, so {0} toggled with {0, 99} stays
    // {0} instead of clearing, and 99 itself is dropped.
    const Case cases[] = {
        {"replace clears the rest", {0, 5}, {1, 2}, SelectOp::Replace, {1, 2}},
        {"replace with nothing clears", {0, 5}, {}, SelectOp::Replace, {}},
        {"add keeps the rest", {0}, {1, 2}, SelectOp::Add, {0, 1, 2}},
        {"remove", {0, 1, 2}, {1, 7}, SelectOp::Remove, {0, 2}},
        {"toggle, one unselected: select both", {0}, {0, 1}, SelectOp::Toggle, {0, 1}},
        {"toggle, both selected: clear both", {0, 1, 4}, {0, 1}, SelectOp::Toggle, {4}},
        {"toggle with an out-of-range index selects", {0}, {0, 99}, SelectOp::Toggle, {0}},
        {"toggle of nothing changes nothing", {3}, {}, SelectOp::Toggle, {3}},
        {"add beyond the vertex count changes nothing", {3}, {99}, SelectOp::Add, {3}},
        {"replace ignores out-of-range indices", {3}, {8, 2}, SelectOp::Replace, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The starting selection is set through Replace in CubeEdit, so each case begins from
        // exactly its before list.
        CubeEdit e(ComponentType::Vertex, c.before);
        e.doc.selectVertices(c.indices, c.op);
        EXPECT_EQ(e.doc.state.vertexSelection, flags(8, c.after));
        // The after lists hold distinct in-range indices, so their size equals the number of set
        // flags.
        EXPECT_EQ(e.doc.selectedVertexCount(), c.after.size());
        // No selection change ever pushes an undo step.
        EXPECT_TRUE(e.doc.undoStack.undoLabel().empty());
    }
}

TEST(EditMode, SelectAllAndInvert) {
    CubeEdit e(ComponentType::Vertex, {0, 6});
    // {0, 6} inverted over 8 vertices leaves the other six selected.
    e.doc.invertComponentSelection();
    EXPECT_EQ(e.doc.state.vertexSelection, flags(8, {1, 2, 3, 4, 5, 7}));
    e.doc.selectAllComponents(true);
    EXPECT_EQ(e.doc.selectedVertexCount(), 8u);
    // Inverting a full selection clears it.
    e.doc.invertComponentSelection();
    EXPECT_EQ(e.doc.selectedVertexCount(), 0u);
    e.doc.selectAllComponents(false);
    EXPECT_EQ(e.doc.state.vertexSelection, std::vector<uint8_t>(8, 0));
    EXPECT_TRUE(e.doc.undoStack.undoLabel().empty());
}

// The selection may be left with the wrong length (an outside change of the mesh); every reader
// fits it to the mesh, missing entries count as unselected and extra ones are dropped.
TEST(EditMode, StaleSelectionIsFittedBeforeUse) {
    CubeEdit e(ComponentType::Vertex, {});
    // Three flags are padded with zeros to 8, so vertices 0 and 2 are selected, and inverting
    // yields 1, 3, 4, 5, 6 and 7.
    e.doc.state.vertexSelection = {1, 0, 1};
    e.doc.invertComponentSelection();
    EXPECT_EQ(e.doc.state.vertexSelection, flags(8, {1, 3, 4, 5, 6, 7}));

    // Only the first 8 of these 12 flags are read, and they are all zero, so flags 9 to 11 select
    // nothing.
    e.doc.state.vertexSelection = flags(12, {9, 10, 11});
    EXPECT_EQ(e.doc.selectedVertexCount(), 0u) << "flags beyond the 8 vertices are not selections";
    std::string error;
    EXPECT_FALSE(e.doc.deleteComponents(&error));
    EXPECT_EQ(error, "No vertices selected.");
    // Even a refused command leaves the selection trimmed to the mesh's 8 vertices.
    EXPECT_EQ(e.doc.state.vertexSelection.size(), 8u);
}

TEST(EditMode, SelectionOutsideEditModeDoesNothing) {
    // No Edit Mode, so every selection call is a no-op and the vector stays empty.
    Document doc;
    doc.selectVertices({0, 1}, SelectOp::Replace);
    doc.selectAllComponents(true);
    doc.invertComponentSelection();
    EXPECT_TRUE(doc.state.vertexSelection.empty());
    EXPECT_EQ(doc.selectedVertexCount(), 0u);
}

// [SECTION] Mesh commands

using Command = std::function<bool(Document&, std::string*)>;

// Each command is wrapped to the same signature so that the tables below can loop over them; a
// command returns false and writes a message when it refuses.
const Command kDelete = [](Document& d, std::string* e) { return d.deleteComponents(e); };
const Command kMergeAtCenter = [](Document& d, std::string* e) { return d.mergeAtCenter(e); };
// The 0.001 threshold is far below the Cube's edge length of 2, so no two Cube corners ever merge.
const Command kMergeByDistance = [](Document& d, std::string* e) { return d.mergeByDistance(0.001f, e); };
// Moves the extruded part by 0.5 units.
const Command kExtrude = [](Document& d, std::string* e) { return d.extrude(0.5f, e); };
const Command kSplit = [](Document& d, std::string* e) { return d.splitEdges(e); };
const Command kFlip = [](Document& d, std::string* e) { return d.flipNormals(e); };

TEST(EditMode, RefusedCommandsGiveTheirMessageAndNoUndoStep) {
    struct Case {
        const char* message;
        ComponentType type;
        std::vector<uint32_t> selected;
        Command command;
    };
    // Vertices 2, 3 and 6 are three corners of the top face, so they complete no face. Vertex 4
    // alone cannot merge. Corners 0 to 3 are at least 2 apart, beyond 0.001. A single vertex gives
    // neither a face nor an edge to extrude.
    const Case cases[] = {
        {"No vertices selected.", ComponentType::Vertex, {}, kDelete},
        {"No edges selected.", ComponentType::Edge, {0, 6}, kDelete}, // a diagonal is no edge
        {"No faces selected.", ComponentType::Face, {2, 3, 6}, kDelete},
        {"Select at least two vertices to merge.", ComponentType::Vertex, {4}, kMergeAtCenter},
        {"No selected vertices are close enough to merge.", ComponentType::Vertex, {0, 1, 2, 3}, kMergeByDistance},
        {"Select faces or boundary edges to extrude.", ComponentType::Vertex, {0}, kExtrude},
        // All six faces form a closed surface: there is no boundary to extrude from.
        {"Select faces or boundary edges to extrude.", ComponentType::Face, {0, 1, 2, 3, 4, 5, 6, 7}, kExtrude},
        {"The extrude distance must be a finite number.", ComponentType::Face, kTopVertices,
         [](Document& d, std::string* e) { return d.extrude(std::numeric_limits<float>::quiet_NaN(), e); }},
        {"Select at least one edge (two connected vertices).", ComponentType::Edge, {0, 6}, kSplit},
        {"Select at least one face.", ComponentType::Face, {2, 3, 6}, kFlip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        CubeEdit e(c.type, c.selected);
        // Held as a reference to the current mesh, so any in-place change or replacement would
        // show up below.
        const Mesh& mesh = meshOf(e.doc, kCube);
        const Geometry before = geometryOf(mesh);
        const uint64_t uid = mesh.uid;
        const uint64_t revision = mesh.revision;
        std::string error;
        EXPECT_FALSE(c.command(e.doc, &error));
        EXPECT_EQ(error, c.message);
        // A refusal must leave the geometry, the uid and the revision untouched, so the renderer
        // sees nothing new.
        EXPECT_EQ(geometryOf(mesh), before);
        EXPECT_EQ(mesh.uid, uid);
        EXPECT_EQ(mesh.revision, revision);
        // The selection already had 8 flags, so after a refusal it matches the case's flags
        // exactly.
        EXPECT_EQ(e.doc.state.vertexSelection, flags(8, c.selected));
        EXPECT_TRUE(e.doc.undoStack.undoLabel().empty());
        EXPECT_FALSE(e.doc.dirty);
        // A second call with a null error pointer must also refuse without writing anything.
        EXPECT_FALSE(c.command(e.doc, nullptr)) << "no error string is fine";
    }
}

TEST(EditMode, CommandsOutsideEditModeAreRefused) {
    // A default Document is in Object Mode, so every command refuses before looking at any
    // selection.
    for (const Command& command : {kDelete, kMergeAtCenter, kMergeByDistance, kExtrude, kSplit, kFlip}) {
        Document doc;
        std::string error;
        EXPECT_FALSE(command(doc, &error));
        EXPECT_EQ(error, "Not in Edit Mode.");
        EXPECT_TRUE(doc.undoStack.undoLabel().empty());
    }
    // In Edit Mode, but the edited object has lost its mesh.
    CubeEdit e(ComponentType::Vertex, {0, 1});
    // The mesh is dropped after entering; commands then report the same message, and editMesh
    // returns null.
    e.doc.state.scene.find(kCube)->mesh.reset();
    std::string error;
    EXPECT_FALSE(e.doc.mergeAtCenter(&error));
    EXPECT_EQ(error, "Not in Edit Mode.");
    EXPECT_EQ(e.doc.editMesh(), nullptr);
}

// Each command that changes the mesh: one labelled undo step holding the state before it, a new
// mesh for the object (a fresh uid, so the renderer uploads it) while the snapshot keeps the old
// one untouched, a valid mesh and the selection the operation produced; undo then puts the very
// same old mesh back with the selection exactly as it was.
TEST(EditMode, CommandsCommitOneValidUndoStep) {
    struct Case {
        const char* label;
        ComponentType type;
        std::vector<uint32_t> selected;
        Command command;
        size_t vertices;
        size_t faces;
        size_t selectedAfter;
    };
    // Counts traced on the 8-vertex, 6-face Cube. Deleting vertex 0 removes it and the 3 faces
    // that use it. Deleting edge 2–3 removes its 2 faces. Deleting the top face leaves 5. Merging
    // the top four corners gives 8 − 4 + 1 = 5 vertices. Extruding the top face adds 4 vertices
    // and 4 side faces. Extruding edge 2–3 adds 2 vertices and 1 face. Splitting edge 2–3 adds one
    // vertex, so 3 end up selected.
    const Case cases[] = {
        {"Delete", ComponentType::Vertex, {0}, kDelete, 7, 3, 0},
        {"Delete", ComponentType::Edge, {2, 3}, kDelete, 8, 4, 0},
        {"Delete", ComponentType::Face, kTopVertices, kDelete, 8, 5, 0},
        {"Merge at Center", ComponentType::Vertex, kTopVertices, kMergeAtCenter, 5, 5, 1},
        {"Extrude", ComponentType::Face, kTopVertices, kExtrude, 12, 10, 4},
        {"Extrude", ComponentType::Edge, {2, 3}, kExtrude, 10, 7, 2},
        {"Split Edges", ComponentType::Edge, {2, 3}, kSplit, 9, 6, 3},
        {"Flip Normals", ComponentType::Face, kTopVertices, kFlip, 8, 6, 4},
    };
    for (const Case& c : cases) {
        // The component type is in the trace because Delete and Extrude appear under several
        // types.
        SCOPED_TRACE(std::string(c.label) + ", " + std::to_string(int(c.type)));
        CubeEdit e(c.type, c.selected);
        // A raw pointer to the mesh held before the command, used to check that undo brings back
        // that very mesh.
        const Mesh* old = &meshOf(e.doc, kCube);
        const Geometry before = geometryOf(*old);
        const uint64_t uid = old->uid;
        std::string error;
        ASSERT_TRUE(c.command(e.doc, &error)) << error;
        EXPECT_TRUE(error.empty());
        EXPECT_EQ(e.doc.undoStack.undoLabel(), c.label);
        EXPECT_TRUE(e.doc.dirty);
        const Mesh& mesh = meshOf(e.doc, kCube);
        // The command installs a different mesh object with a new uid, and leaves the old one as
        // it was.
        EXPECT_NE(&mesh, old);
        EXPECT_NE(mesh.uid, uid);
        EXPECT_EQ(geometryOf(*old), before) << "the snapshot's mesh is never edited";
        EXPECT_EQ(mesh.vertices.size(), c.vertices);
        EXPECT_EQ(mesh.faces.size(), c.faces);
        expectValid(mesh);
        // The flags are resized to the new vertex count, for example 12 after extruding the top
        // face.
        EXPECT_EQ(e.doc.state.vertexSelection.size(), c.vertices);
        EXPECT_EQ(e.doc.selectedVertexCount(), c.selectedAfter);
        EXPECT_EQ(e.doc.state.mode, InteractionMode::Edit);

        ASSERT_TRUE(e.doc.undo());
        // Undo restores the identical mesh object, not a copy, along with the component type and
        // the flags.
        EXPECT_EQ(&meshOf(e.doc, kCube), old);
        EXPECT_EQ(geometryOf(meshOf(e.doc, kCube)), before);
        EXPECT_EQ(e.doc.state.vertexSelection, flags(8, c.selected));
        EXPECT_EQ(e.doc.state.componentType, c.type);
    }
}

// Two quads side by side whose shared side is stored twice (vertices 1 = 4 and 2 = 7).
TEST(EditMode, MergeByDistanceJoinsCoincidentSelectedVertices) {
    Document doc;
    Mesh strip;
    // Vertex 4 repeats vertex 1 at (1, 0, 0), and vertex 7 repeats vertex 2 at (1, 1, 0).
    for (const glm::vec3& p : {glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(1, 1, 0), glm::vec3(0, 1, 0),
                               glm::vec3(1, 0, 0), glm::vec3(2, 0, 0), glm::vec3(2, 1, 0), glm::vec3(1, 1, 0)})
        strip.addVertex(p);
    strip.addFace({0, 1, 2, 3});
    strip.addFace({4, 5, 6, 7});
    // Writes through the Cube's own mesh, so the document then edits this strip instead of the
    // Cube.
    ownMeshOf(doc, kCube) = strip;
    ASSERT_TRUE(doc.enterEditMode());
    doc.selectVertices({1, 2, 4}, SelectOp::Replace); // 7 is not selected: it must stay apart

    std::string error;
    ASSERT_TRUE(doc.mergeByDistance(0.001f, &error)) << error;
    const Mesh& mesh = meshOf(doc, kCube);
    EXPECT_EQ(doc.undoStack.undoLabel(), "Merge by Distance");
    // Of the two coincident pairs only 1 and 4 are both selected, so 8 vertices become 7, while 2
    // and 7 stay apart.
    EXPECT_EQ(mesh.vertices.size(), 7u);
    // Face 1 started with index 4, which now maps to vertex 1.
    EXPECT_EQ(mesh.faces[1].indices[0], 1u) << "the second quad now uses the first quad's vertex";
    // Vertices 1 and 4 merged into one selected vertex, plus vertex 2, gives 2.
    EXPECT_EQ(doc.selectedVertexCount(), 2u);
    expectValid(mesh);
}

TEST(EditMode, ExtrudeUndoRedoRestoresSelections) {
    CubeEdit e(ComponentType::Face, kTopVertices);
    // Called without an error pointer, which is allowed.
    ASSERT_TRUE(e.doc.extrude(0.5f));
    const Mesh& extruded = meshOf(e.doc, kCube);
    ASSERT_EQ(extruded.vertices.size(), 12u);
    // The new vertices are the selected ones, and they carry the moved top face.
    const std::vector<uint8_t> newTop = flags(12, {8, 9, 10, 11});
    EXPECT_EQ(e.doc.state.vertexSelection, newTop);
    // The Cube's top is at y = 1, so moving it out by 0.5 puts the new vertices at 1.5.
    for (uint32_t v = 8; v < 12; ++v)
        EXPECT_FLOAT_EQ(extruded.vertices[v].position.y, 1.5f);
    // The extruded face keeps index 4, and the new vertices select exactly that face.
    EXPECT_EQ(meshops::selectedFaces(extruded, e.doc.state.vertexSelection), std::vector<uint32_t>{kTopFace});
    const Geometry after = geometryOf(extruded);

    ASSERT_TRUE(e.doc.undo());
    // Undo restores the 8-vertex mesh and the original top selection, and stays in Edit Mode.
    EXPECT_EQ(meshOf(e.doc, kCube).vertices.size(), 8u);
    EXPECT_EQ(e.doc.state.vertexSelection, flags(8, kTopVertices));
    EXPECT_EQ(e.doc.state.mode, InteractionMode::Edit);
    EXPECT_EQ(e.doc.undoStack.redoLabel(), "Extrude");

    // Redo reproduces identical geometry and the selection the extrude produced.
    ASSERT_TRUE(e.doc.redo());
    EXPECT_EQ(geometryOf(meshOf(e.doc, kCube)), after);
    EXPECT_EQ(e.doc.state.vertexSelection, newTop);
}

// [SECTION] Shading

bool allSmooth(const Mesh& mesh, bool smooth) {
    for (const Face& f : mesh.faces)
        if (f.smooth != smooth)
            return false;
    // A faceless mesh returns false, so a true result also proves the mesh has faces.
    return !mesh.faces.empty();
}

TEST(EditMode, ShadingSkipsObjectsWithoutMesh) {
    Document doc;
    // The Camera has no mesh and is skipped; the Plane is not selected and stays flat.
    doc.selectObjects({kCamera, kCube}, SelectOp::Replace);
    ASSERT_TRUE(doc.setShading(true));
    EXPECT_EQ(doc.undoStack.undoLabel(), "Shade Smooth");
    EXPECT_TRUE(allSmooth(meshOf(doc, kCube), true));
    EXPECT_TRUE(allSmooth(meshOf(doc, kPlane), false));
    ASSERT_TRUE(doc.undo());
    EXPECT_TRUE(allSmooth(meshOf(doc, kCube), false));
    // The whole shading change was a single step, so one undo empties the stack.
    EXPECT_TRUE(doc.undoStack.undoLabel().empty()) << "one step";

    doc.selectObjects({kCamera, kLight}, SelectOp::Replace);
    // No selected object has a mesh, so nothing changes and no step is pushed.
    EXPECT_FALSE(doc.setShading(true));
    EXPECT_TRUE(doc.undoStack.undoLabel().empty());
}

TEST(EditMode, ShadingInEditModeTargetsOnlyTheEditedMesh) {
    CubeEdit e(ComponentType::Face, {}); // every face, whatever is selected
    // Adding the Plane to the object selection does not make it a shading target while editing the
    // Cube.
    e.doc.selectObjects({kPlane}, SelectOp::Add);
    // The result of this first call is not checked; it only makes the Cube smooth so that the next
    // call has something to flatten.
    e.doc.setShading(true);
    ASSERT_TRUE(e.doc.setShading(false));
    EXPECT_EQ(e.doc.undoStack.undoLabel(), "Shade Flat");
    // Undo reverts only the flat step, so the Cube goes back to smooth and the Plane was never
    // touched.
    ASSERT_TRUE(e.doc.undo());
    EXPECT_TRUE(allSmooth(meshOf(e.doc, kCube), true));
    EXPECT_TRUE(allSmooth(meshOf(e.doc, kPlane), false));
}

// [SECTION] UV mapping

TEST(EditMode, UvTargetFaces) {
    Document doc;
    const SceneObject& cube = *doc.state.scene.find(kCube);
    EXPECT_TRUE(doc.uvTargetFaces(cube).empty()) << "Object Mode: all faces";
    // Vertex 0 completes no further face, so only face 4 is fully selected and targeted.
    CubeEdit e(ComponentType::Vertex, {2, 3, 6, 7, 0});
    EXPECT_EQ(e.doc.uvTargetFaces(*e.doc.state.scene.find(kCube)), std::vector<uint32_t>{kTopFace});
    EXPECT_TRUE(e.doc.uvTargetFaces(*e.doc.state.scene.find(kPlane)).empty()) << "not the edited object";
}

TEST(EditMode, ApplyUvInObjectModeMapsEverySelectedMeshInOneStep) {
    Document doc;
    // A non-uniform scale, to show that the object's scale reaches the box projection.
    doc.state.scene.find(kCube)->transform.scale = glm::vec3(2, 1, 1);
    doc.selectObjects({kPlane, kLight, kCube}, SelectOp::Replace);
    // Copies of the meshes, projected directly with the uv functions to serve as expected results;
    // an empty face list means all faces.
    Mesh cube = meshOf(doc, kCube);
    Mesh plane = meshOf(doc, kPlane);
    // The Cube gets the object's scale (2, 1, 1), while the Plane uses unit scale.
    uv::projectBox(cube, {}, 2.0f, glm::vec3(2, 1, 1));
    uv::projectBox(plane, {}, 2.0f, glm::vec3(1));
    const Geometry cubeBefore = geometryOf(meshOf(doc, kCube));
    const Geometry planeBefore = geometryOf(meshOf(doc, kPlane));

    std::string error;
    ASSERT_TRUE(doc.applyUv(Document::UvOp::Box, 2.0f, &error)) << error;
    EXPECT_EQ(geometryOf(meshOf(doc, kCube)), geometryOf(cube)) << "the object's scale reaches the projection";
    EXPECT_EQ(geometryOf(meshOf(doc, kPlane)), geometryOf(plane));
    EXPECT_EQ(doc.undoStack.undoLabel(), "UV Mapping");
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(geometryOf(meshOf(doc, kCube)), cubeBefore);
    EXPECT_EQ(geometryOf(meshOf(doc, kPlane)), planeBefore);
    // A single undo restores both meshes, so they were changed in one step.
    EXPECT_TRUE(doc.undoStack.undoLabel().empty()) << "both meshes in one step";
}

TEST(EditMode, ApplyUvInEditModeMapsSelectedFacesOrTheWholeMesh) {
    using Op = Document::UvOp;
    struct Case {
        Op op;
        std::function<void(Mesh&, const std::vector<uint32_t>&)> reference;
    };
    const glm::vec3 one(1.0f);
    // Box and Planar get size 0.5 and unit scale, Cylinder, Sphere, ResetPerFace and FitToUnit
    // take no size, and the flips and the rotation are uv::transform calls with the arguments
    // shown.
    const Case cases[] = {
        {Op::Box, [&](Mesh& m, const auto& f) { uv::projectBox(m, f, 0.5f, one); }},
        {Op::PlanarX, [&](Mesh& m, const auto& f) { uv::projectPlanar(m, f, uv::Axis::X, 0.5f, one); }},
        {Op::PlanarY, [&](Mesh& m, const auto& f) { uv::projectPlanar(m, f, uv::Axis::Y, 0.5f, one); }},
        {Op::PlanarZ, [&](Mesh& m, const auto& f) { uv::projectPlanar(m, f, uv::Axis::Z, 0.5f, one); }},
        {Op::Cylinder, [](Mesh& m, const auto& f) { uv::projectCylinder(m, f); }},
        {Op::Sphere, [](Mesh& m, const auto& f) { uv::projectSphere(m, f); }},
        {Op::ResetPerFace, [](Mesh& m, const auto& f) { uv::resetPerFace(m, f); }},
        {Op::FitToUnit, [](Mesh& m, const auto& f) { uv::fitToUnit(m, f); }},
        {Op::FlipU,
         [](Mesh& m, const auto& f) {
             uv::transform(m, f, {0, 0}, {-1, 1}, 0);
         }},
        {Op::FlipV,
         [](Mesh& m, const auto& f) {
             uv::transform(m, f, {0, 0}, {1, -1}, 0);
         }},
        {Op::Rotate90,
         [](Mesh& m, const auto& f) {
             uv::transform(m, f, {0, 0}, {1, 1}, 90);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.op));
        // Skewed UVs so that every operation changes something visible.
        Document doc;
        // Each UV becomes (3u + 0.25, 0.5v); for example (1, 1) becomes (3.25, 0.5).
        for (Face& face : ownMeshOf(doc, kCube).faces)
            for (glm::vec2& uv : face.uvs)
                uv = uv * glm::vec2(3.0f, 0.5f) + glm::vec2(0.25f, 0.0f);
        ASSERT_TRUE(doc.enterEditMode());

        // No face fully selected (three of the top four vertices): the whole mesh.
        doc.selectVertices({2, 3, 6}, SelectOp::Replace);
        Mesh whole = meshOf(doc, kCube);
        // An empty face list makes the reference cover the whole mesh, which is what applyUv does
        // when no face is fully selected.
        c.reference(whole, {});
        ASSERT_TRUE(doc.applyUv(c.op, 0.5f));
        EXPECT_EQ(geometryOf(meshOf(doc, kCube)), geometryOf(whole));
        EXPECT_EQ(doc.undoStack.undoLabel(), "UV Mapping");
        // Undo so that the second half starts again from the skewed UVs.
        ASSERT_TRUE(doc.undo());

        // The top face fully selected: only that face.
        doc.selectVertices({7}, SelectOp::Add);
        Mesh top = meshOf(doc, kCube);
        c.reference(top, {kTopFace});
        ASSERT_TRUE(doc.applyUv(c.op, 0.5f));
        EXPECT_EQ(geometryOf(meshOf(doc, kCube)), geometryOf(top));
        expectValid(meshOf(doc, kCube));
    }
}

TEST(EditMode, ApplyUvWithoutTargetIsRefused) {
    struct Case {
        const char* what;
        std::function<void(Document&)> setup;
        Document::UvOp op;
        const char* message;
    };
    const char* noTarget = "Select a mesh object (or faces in Edit Mode) first.";
    const Case cases[] = {
        {"only a light", [](Document& d) { d.selectObjects({kLight}, SelectOp::Replace); }, Document::UvOp::Box,
         noTarget},
        {"a mesh without faces",
         [](Document& d) {
             // Cleared to no faces, so the Cube offers nothing to map and counts as no target.
             d.state.scene.find(kCube)->mutableMesh()->clear();
             d.selectObjects({kCube}, SelectOp::Replace);
         },
         Document::UvOp::Sphere, noTarget},
        {"Edit Mode on an object that lost its mesh",
         [](Document& d) {
             // The Plane joins the object selection while editing, yet once the Cube loses its
             // mesh there is still no target.
             d.enterEditMode();
             d.selectObjects({kPlane}, SelectOp::Add);
             d.state.scene.find(kCube)->mesh.reset();
         },
         Document::UvOp::Box, noTarget},
        {"unknown operation", [](Document&) {}, static_cast<Document::UvOp>(11), "Unknown UV operation."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        c.setup(doc);
        // The Plane's geometry is recorded before each attempt to confirm that a refusal does not
        // change it.
        const Geometry plane = geometryOf(meshOf(doc, kPlane));
        std::string error;
        EXPECT_FALSE(doc.applyUv(c.op, 1.0f, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(geometryOf(meshOf(doc, kPlane)), plane);
        EXPECT_TRUE(doc.undoStack.undoLabel().empty());
        EXPECT_FALSE(doc.dirty);
    }
}

} // namespace
} // namespace orva
