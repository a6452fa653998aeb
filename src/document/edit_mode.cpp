// The Edit Mode members of Document: entering Edit Mode, the per-vertex component selection, the
// mesh commands (a working copy committed as one undo step only when it changed), shading and UV
// mapping. The life, snapshot and object operations are in document.cpp.

// [SECTION] Entering
// [SECTION] Component selection
// [SECTION] Mesh commands
// [SECTION] Modelling
// [SECTION] Shading and UVs

#include "document/document.h"

#include "document/mesh_modelling.h"
#include "document/mesh_ops.h"
#include "document/uv_ops.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace orva {

namespace {

// The edited object of `s` when Edit Mode is on and it exists with a mesh; null otherwise.
const SceneObject* editedObjectOf(const DocumentState& s) {
    // Outside Edit Mode editObjectId is never looked up, so a leftover id there yields no object.
    if (s.mode != InteractionMode::Edit)
        return nullptr;
    const SceneObject* object = s.scene.find(s.editObjectId);
    // An object with an empty mesh pointer counts as no edited object, so every caller can
    // dereference object->mesh without checking it again.
    return object && object->mesh ? object : nullptr;
}

// The mesh commands' shared protocol: run `operation` on copies of the edited mesh and selection;
// when it reports a change, checkpoint `label` (the snapshot keeps the mesh as it was) and put the
// result in as the object's new mesh: the working copy has a fresh uid, so the renderer uploads it.
// Otherwise `unchanged` goes to `error` and nothing changes.
template <typename Operation>
bool runMeshCommand(Document& doc, const char* label, const char* unchanged, std::string* error,
                    Operation&& operation) {
    // editMesh also fits the vertex selection to the mesh, so the selection copied next matches
    // the mesh it is copied with.
    const Mesh* mesh = doc.editMesh();
    if (!mesh) {
        if (error)
            *error = "Not in Edit Mode.";
        return false;
    }
    // The operation works only on copies, so when it refuses, the mesh and the selection are
    // untouched and nothing has to be rolled back.
    Mesh working = *mesh;
    std::vector<uint8_t> selection = doc.state.vertexSelection;
    if (!operation(working, selection)) {
        if (error)
            *error = unchanged;
        return false;
    }
    // The checkpoint must come before the swap: the snapshot copies the state as it still is, so
    // undo returns to the mesh before the command. Swapping first would record the result instead.
    doc.checkpoint(label);
    // A new shared Mesh is installed instead of writing through the old pointer; its different uid
    // is also what editTopology's cache compares.
    doc.editObject()->mesh = std::make_shared<Mesh>(std::move(working));
    doc.state.vertexSelection = std::move(selection);
    return true;
}

// runMeshCommand for the operations that say why they refused: their own sentence replaces the
// generic one.
template <typename Operation>
bool runExplainedCommand(Document& doc, const char* label, std::string* error, Operation&& operation) {
    // Filled only when the operation explains a refusal; left empty, the generic text stays in
    // `error`.
    std::string reason;
    const bool changed =
        runMeshCommand(doc, label, "Nothing changed.", error, [&](Mesh& mesh, std::vector<uint8_t>& selection) {
            return operation(mesh, selection, &reason);
        });
    // When not in Edit Mode the operation never runs, `reason` stays empty and "Not in Edit Mode."
    // is kept.
    if (!changed && error && !reason.empty())
        *error = reason;
    return changed;
}

} // namespace

//-----------------------------------------------------------------------------
// [SECTION] Entering
//-----------------------------------------------------------------------------

bool Document::canEnterEditMode() const {
    const SceneObject* object = activeObject();
    // All three must hold: there is an active object, it is of Mesh type and it has mesh data.
    return object && object->type == ObjectType::Mesh && object->mesh;
}

bool Document::enterEditMode() {
    // Entering again returns true and keeps the current edited object and vertex selection, even
    // if the active object has changed since.
    if (state.mode == InteractionMode::Edit)
        return true;
    if (!canEnterEditMode())
        return false;
    const SceneObject* object = activeObject();
    state.mode = InteractionMode::Edit;
    state.editObjectId = object->id;
    // A fresh, empty selection with one flag per vertex: an 8-vertex cube gets 8 zeros.
    state.vertexSelection.assign(object->mesh->vertices.size(), 0);
    // The object selection is narrowed to the edited object. No checkpoint is taken here.
    selectOnly(object->id);
    return true;
}

// The non-const overload reuses the const lookup; the object lives in this non-const document's
// scene, so casting away const gives write access to it.
SceneObject* Document::editObject() { return const_cast<SceneObject*>(editedObjectOf(state)); }

const SceneObject* Document::editObject() const { return editedObjectOf(state); }

// Not const, because it fits the selection to the mesh before returning it.
const Mesh* Document::editMesh() {
    SceneObject* object = editObject();
    if (!object)
        return nullptr;
    // This runs on every access, so the flags have one entry per vertex before any caller indexes
    // them; selectVertices and selectThroughEdge rely on that.
    meshops::resizeSelection(*object->mesh, state.vertexSelection);
    return object->mesh.get();
}

// Goes through editMesh first, so the selection is fitted before the caller edits the mesh in
// place.
Mesh* Document::mutableEditMesh() {
    if (!editMesh())
        return nullptr;
    return editObject()->mutableMesh();
}

//-----------------------------------------------------------------------------
// [SECTION] Component selection
//-----------------------------------------------------------------------------

void Document::setComponentType(ComponentType type) {
    // Only the three known values are stored; any other value falls through the switch and leaves
    // componentType as it was.
    switch (type) {
    case ComponentType::Vertex:
    case ComponentType::Edge:
    case ComponentType::Face:
        state.componentType = type;
        break;
    }
}

// Indices at or past the vertex count are skipped without error, for every op.
void Document::selectVertices(const std::vector<uint32_t>& vertexIndices, SelectOp op) {
    if (!editMesh())
        return;
    std::vector<uint8_t>& flags = state.vertexSelection;
    const size_t count = flags.size();
    // `value` is the flag written to every listed index; Replace first clears all flags and then
    // sets the list.
    uint8_t value = 1;
    switch (op) {
    case SelectOp::Replace:
        std::fill(flags.begin(), flags.end(), uint8_t(0));
        break;
    case SelectOp::Add:
        break;
    case SelectOp::Remove:
        value = 0;
        break;
    case SelectOp::Toggle: {
        // An index out of range is not "already selected", so the list is then selected.
        const bool allSelected = std::all_of(vertexIndices.begin(), vertexIndices.end(),
                                             [&](uint32_t v) { return v < count && flags[v] != 0; });
        // Example: with list {2, 5} and both selected, value is 0 and both are deselected; if 5 is
        // unselected, both become 1. An empty list gives 1, but the loop then writes nothing.
        value = allSelected && !vertexIndices.empty() ? 0 : 1;
        break;
    }
    default:
        // An unknown op changes nothing, not even the clearing that Replace does.
        return;
    }
    for (uint32_t v : vertexIndices)
        if (v < count)
            flags[v] = value;
}

void Document::selectAllComponents(bool select) {
    if (!editMesh())
        return;
    std::fill(state.vertexSelection.begin(), state.vertexSelection.end(), uint8_t(select ? 1 : 0));
}

void Document::invertComponentSelection() {
    if (!editMesh())
        return;
    // Any non-zero flag counts as selected and becomes 0; each zero becomes 1.
    for (uint8_t& flag : state.vertexSelection)
        flag = flag != 0 ? 0 : 1;
}

// Entries beyond the edited mesh's vertex count (a stale selection) are not counted.
size_t Document::selectedVertexCount() const {
    // Being const, it cannot call editMesh to fit the flags, so it trims the count instead.
    const SceneObject* object = editObject();
    // Outside Edit Mode, or when there are no more flags than vertices, every flag counts. With 10
    // flags on an 8-vertex mesh only the first 8 are counted.
    if (!object || state.vertexSelection.size() <= object->mesh->vertices.size())
        return meshops::countSelected(state.vertexSelection);
    const auto end = state.vertexSelection.begin() + std::ptrdiff_t(object->mesh->vertices.size());
    return size_t(std::count_if(state.vertexSelection.begin(), end, [](uint8_t flag) { return flag != 0; }));
}

//-----------------------------------------------------------------------------
// [SECTION] Mesh commands
//-----------------------------------------------------------------------------

bool Document::deleteComponents(std::string* error) {
    // The component type picks the deleter and the refusal text; Vertex and any other value delete
    // vertices.
    switch (state.componentType) {
    case ComponentType::Edge:
        return runMeshCommand(*this, "Delete", "No edges selected.", error, meshops::deleteEdges);
    case ComponentType::Face:
        return runMeshCommand(*this, "Delete", "No faces selected.", error, meshops::deleteFaces);
    default:
        return runMeshCommand(*this, "Delete", "No vertices selected.", error, meshops::deleteVertices);
    }
}

bool Document::mergeAtCenter(std::string* error) {
    return runMeshCommand(*this, "Merge at Center", "Select at least two vertices to merge.", error,
                          meshops::mergeAtCenter);
}

bool Document::mergeByDistance(float threshold, std::string* error) {
    return runMeshCommand(*this, "Merge by Distance", "No selected vertices are close enough to merge.", error,
                          [threshold](Mesh& mesh, std::vector<uint8_t>& selection) {
                              // Zero merges count as no change, so no undo step is recorded.
                              return meshops::mergeByDistance(mesh, selection, threshold) > 0;
                          });
}

// Outside Edit Mode the finiteness check is skipped, so a NaN distance there still reports "Not in
// Edit Mode." from runMeshCommand.
bool Document::extrude(float distance, std::string* error) {
    // The geometry operation refuses an infinite or NaN distance too, but "select faces" would
    // then name the wrong cause.
    if (editObject() && !std::isfinite(distance)) {
        if (error)
            *error = "The extrude distance must be a finite number.";
        return false;
    }
    return runMeshCommand(*this, "Extrude", "Select faces or boundary edges to extrude.", error,
                          [distance](Mesh& mesh, std::vector<uint8_t>& selection) {
                              return meshops::extrude(mesh, selection, distance);
                          });
}

bool Document::splitEdges(std::string* error) {
    return runMeshCommand(
        *this, "Split Edges", "Select at least one edge (two connected vertices).", error,
        [](Mesh& mesh, std::vector<uint8_t>& selection) { return meshops::splitEdges(mesh, selection) > 0; });
}

bool Document::flipNormals(std::string* error) {
    return runMeshCommand(
        *this, "Flip Normals", "Select at least one face.", error,
        [](Mesh& mesh, std::vector<uint8_t>& selection) { return meshops::flipFaces(mesh, selection); });
}

//-----------------------------------------------------------------------------
// [SECTION] Modelling
//-----------------------------------------------------------------------------

struct Document::TopologyCache {
    // The cache key is uid, revision and both counts; `valid` records whether the mesh passed
    // validate, and `topology` is built only then.
    uint64_t uid = 0;
    uint64_t revision = 0;
    size_t vertexCount = 0;
    size_t faceCount = 0;
    bool valid = false;
    meshops::MeshTopology topology;
};

const meshops::MeshTopology* Document::editTopology() {
    const Mesh* mesh = editMesh();
    if (!mesh)
        return nullptr;
    // Created on first use and then reused for every later call.
    if (!topologyCache_)
        topologyCache_ = std::make_shared<TopologyCache>();
    TopologyCache& c = *topologyCache_;
    // The sizes are compared too, so a change in vertex or face count rebuilds the topology even
    // when uid and revision are the same.
    if (c.uid != mesh->uid || c.revision != mesh->revision || c.vertexCount != mesh->vertices.size() ||
        c.faceCount != mesh->faces.size()) {
        c.uid = mesh->uid;
        c.revision = mesh->revision;
        c.vertexCount = mesh->vertices.size();
        c.faceCount = mesh->faces.size();
        c.valid = mesh->validate();
        // Cleared before the build, so a mesh that fails validate leaves no old topology behind.
        c.topology = meshops::MeshTopology{};
        if (c.valid)
            c.topology.build(*mesh);
    }
    // Null for a mesh that failed validate, so the loop and ring walks never run on it.
    return c.valid ? &c.topology : nullptr;
}

namespace {

// Loop and ring selection share everything but the walk.
template <typename Select> size_t selectThroughEdge(Document& doc, SelectOp op, Select&& select) {
    // Both calls go through editMesh, so `flags` below has one entry per vertex, the same length
    // as `picked`.
    const meshops::MeshTopology* topology = doc.editTopology();
    const Mesh* mesh = doc.editMesh();
    if (!topology || !mesh)
        return 0;
    // The walk writes into a scratch vector, so Replace clears the selection only after a walk
    // that found something.
    std::vector<uint8_t> picked(mesh->vertices.size(), 0);
    const size_t edges = select(*mesh, *topology, picked);
    // A walk that finds no edges leaves the selection as it was, even with Replace.
    if (edges == 0)
        return 0;
    std::vector<uint8_t>& flags = doc.state.vertexSelection;
    if (op == SelectOp::Replace)
        std::fill(flags.begin(), flags.end(), uint8_t(0));
    for (size_t v = 0; v < picked.size(); ++v)
        if (picked[v])
            flags[v] = op == SelectOp::Remove ? 0 : 1;
    return edges;
}

} // namespace

size_t Document::selectEdgeLoop(Edge edge, SelectOp op) {
    return selectThroughEdge(*this, op,
                             [edge](const Mesh& mesh, const meshops::MeshTopology& topo, std::vector<uint8_t>& s) {
                                 return meshops::selectEdgeLoop(mesh, topo, edge, s);
                             });
}

size_t Document::selectEdgeRing(Edge edge, SelectOp op) {
    return selectThroughEdge(*this, op,
                             [edge](const Mesh& mesh, const meshops::MeshTopology& topo, std::vector<uint8_t>& s) {
                                 return meshops::selectEdgeRing(mesh, topo, edge, s);
                             });
}

bool Document::selectLinked() {
    const Mesh* mesh = editMesh();
    // Grows the live selection in place; no undo step is taken.
    return mesh && meshops::selectLinked(*mesh, state.vertexSelection);
}

bool Document::selectLinkedFrom(uint32_t vertex) {
    const Mesh* mesh = editMesh();
    // An out-of-range seed vertex changes nothing.
    if (!mesh || vertex >= mesh->vertices.size())
        return false;
    std::vector<uint8_t> linked(mesh->vertices.size(), 0);
    linked[vertex] = 1;
    meshops::selectLinked(*mesh, linked);
    bool changed = false;
    // Only adds: selected vertices stay selected and nothing is cleared. `changed` is true when at
    // least one new flag was set.
    for (size_t v = 0; v < linked.size(); ++v)
        if (linked[v] && !state.vertexSelection[v]) {
            state.vertexSelection[v] = 1;
            changed = true;
        }
    return changed;
}

bool Document::growSelection() {
    const Mesh* mesh = editMesh();
    // The last argument is true only in Face mode; shrinkSelection below is called the same way.
    return mesh && meshops::growSelection(*mesh, state.vertexSelection, state.componentType == ComponentType::Face);
}

bool Document::shrinkSelection() {
    const Mesh* mesh = editMesh();
    return mesh && meshops::shrinkSelection(*mesh, state.vertexSelection, state.componentType == ComponentType::Face);
}

bool Document::loopCut(Edge edge, int cuts, float factor, std::string* error) {
    // Captures by reference, which works because the lambda runs before loopCut returns.
    return runExplainedCommand(*this, "Loop Cut", error, [&](Mesh& mesh, std::vector<uint8_t>& s, std::string* why) {
        return meshops::loopCut(mesh, s, edge, cuts, factor, why);
    });
}

bool Document::insetFaces(float thickness, float depth, bool individual, std::string* error) {
    return runExplainedCommand(*this, "Inset", error, [&](Mesh& mesh, std::vector<uint8_t>& s, std::string* why) {
        return meshops::insetFaces(mesh, s, thickness, depth, individual, why);
    });
}

bool Document::bevelEdges(float width, int segments, std::string* error) {
    return runExplainedCommand(*this, "Bevel", error, [&](Mesh& mesh, std::vector<uint8_t>& s, std::string* why) {
        return meshops::bevelEdges(mesh, s, width, segments, why);
    });
}

bool Document::subdivideFaces(int cuts, std::string* error) {
    return runExplainedCommand(*this, "Subdivide", error, [&](Mesh& mesh, std::vector<uint8_t>& s, std::string* why) {
        return meshops::subdivideFaces(mesh, s, cuts, why);
    });
}

bool Document::bridgeEdgeLoops(std::string* error) {
    // Passed directly, so meshops::bridgeEdgeLoops must take (Mesh&, selection, std::string*) and
    // return something usable as bool; fillFaces below is passed the same way.
    return runExplainedCommand(*this, "Bridge Edge Loops", error, meshops::bridgeEdgeLoops);
}

bool Document::fillFaces(std::string* error) { return runExplainedCommand(*this, "Fill", error, meshops::fillFaces); }

bool Document::dissolveComponents(std::string* error) {
    // Face selects Faces, Edge selects Edges, and any other type selects Vertices.
    const meshops::DissolveMode mode = state.componentType == ComponentType::Face   ? meshops::DissolveMode::Faces
                                       : state.componentType == ComponentType::Edge ? meshops::DissolveMode::Edges
                                                                                    : meshops::DissolveMode::Vertices;
    return runExplainedCommand(*this, "Dissolve", error, [mode](Mesh& mesh, std::vector<uint8_t>& s, std::string* why) {
        return meshops::dissolve(mesh, s, mode, why);
    });
}

//-----------------------------------------------------------------------------
// [SECTION] Shading and UVs
//-----------------------------------------------------------------------------

bool Document::setShading(bool smooth) {
    // In Edit Mode the target is the edited object; otherwise it is each selected object that
    // still exists and has mesh data.
    std::vector<SceneObject*> targets;
    if (SceneObject* object = editObject()) {
        targets.push_back(object);
    } else {
        for (uint32_t id : state.selection.ids) {
            SceneObject* selected = state.scene.find(id);
            if (selected && selected->mesh)
                targets.push_back(selected);
        }
    }
    if (targets.empty())
        return false;
    // One checkpoint covers all targets, so shading several objects is a single undo step. It is
    // taken even when the shading already matches.
    checkpoint(smooth ? "Shade Smooth" : "Shade Flat");
    for (SceneObject* object : targets)
        object->mutableMesh()->setSmooth(smooth);
    return true;
}

std::vector<uint32_t> Document::uvTargetFaces(const SceneObject& object) const {
    // Only the edited object in Edit Mode gets a face list; an empty list means the whole mesh.
    if (state.mode != InteractionMode::Edit || object.id != state.editObjectId || !object.mesh)
        return {};
    // selectedFaces reads entries beyond the selection as unselected, so no fitting is needed.
    return meshops::selectedFaces(*object.mesh, state.vertexSelection);
}

bool Document::applyUv(UvOp op, float value, std::string* error) {
    // An out-of-range value is rejected before any checkpoint, so it leaves no empty undo step.
    if (op < UvOp::Box || op > UvOp::Rotate90) {
        if (error)
            *error = "Unknown UV operation.";
        return false;
    }
    std::vector<SceneObject*> targets;
    // In Edit Mode only the edited object is a target, even with no faces selected; otherwise only
    // selected objects with at least one face.
    if (state.mode == InteractionMode::Edit) {
        if (SceneObject* object = editObject())
            targets.push_back(object);
    } else {
        for (uint32_t id : state.selection.ids) {
            SceneObject* selected = state.scene.find(id);
            if (selected && selected->mesh && !selected->mesh->faces.empty())
                targets.push_back(selected);
        }
    }
    if (targets.empty()) {
        if (error)
            *error = "Select a mesh object (or faces in Edit Mode) first.";
        return false;
    }

    // A single undo step for every target object.
    checkpoint("UV Mapping");
    for (SceneObject* object : targets) {
        // Computed before the mesh changes; an empty list maps the whole mesh.
        const std::vector<uint32_t> faces = uvTargetFaces(*object);
        Mesh& mesh = *object->mutableMesh();
        // `value` and `scale` reach only the Box and Planar projections; the other cases ignore
        // both.
        const glm::vec3 scale = object->transform.scale;
        switch (op) {
        case UvOp::Box:
            uv::projectBox(mesh, faces, value, scale);
            break;
        case UvOp::PlanarX:
            uv::projectPlanar(mesh, faces, uv::Axis::X, value, scale);
            break;
        case UvOp::PlanarY:
            uv::projectPlanar(mesh, faces, uv::Axis::Y, value, scale);
            break;
        case UvOp::PlanarZ:
            uv::projectPlanar(mesh, faces, uv::Axis::Z, value, scale);
            break;
        case UvOp::Cylinder:
            uv::projectCylinder(mesh, faces);
            break;
        case UvOp::Sphere:
            uv::projectSphere(mesh, faces);
            break;
        case UvOp::ResetPerFace:
            uv::resetPerFace(mesh, faces);
            break;
        case UvOp::FitToUnit:
            uv::fitToUnit(mesh, faces);
            break;
        case UvOp::FlipU:
            // FlipU, FlipV and Rotate90 share uv::transform and differ only in the last two
            // arguments: (-1, 1) and (1, -1) for the flips, (1, 1) with 90 for the turn.
            uv::transform(mesh, faces, glm::vec2(0.0f), glm::vec2(-1.0f, 1.0f), 0.0f);
            break;
        case UvOp::FlipV:
            uv::transform(mesh, faces, glm::vec2(0.0f), glm::vec2(1.0f, -1.0f), 0.0f);
            break;
        case UvOp::Rotate90:
            uv::transform(mesh, faces, glm::vec2(0.0f), glm::vec2(1.0f, 1.0f), 90.0f);
            break;
        }
    }
    return true;
}

} // namespace orva
