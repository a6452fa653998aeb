/*
 * Keeps every undoable edit to one pattern: copy `state` as the snapshot (directly, through
 * checkpoint, or at beginInteraction), then change `state`, so an undo step holds the state from
 * before the change. Operations that may be refused (adding, duplicating, importing) change a
 * working copy or hold their snapshot back and push it only once the change has happened. Loading
 * and recovery share openData, which replaces the whole state, clears the history and takes the
 * view camera from the file. Two helpers keep Edit Mode out of snapshots and turn an eye/target
 * pair into an object transform.
 */
#include "document/document.h"

#include "document/uv_ops.h"
#include "io/file_utils.h"
#include "io/scene_backups.h"
#include "io/scene_file.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <utility>

// [SECTION] Life and files
// [SECTION] Snapshots
// [SECTION] Objects
// [SECTION] Edit Mode

namespace orva {

namespace {

// Cameras, lights and spawn points look along their local -Z: the object sits at `eye` with -Z
// towards `target` and +Y as close to world +Y as possible.
void placeLookAt(SceneObject& object, const glm::vec3& eye, const glm::vec3& target) {
    // lookAtRH builds the world-to-eye view matrix; its inverse is the eye's placement in the
    // world, which fromMatrix turns back into position and rotation.
    object.transform.fromMatrix(glm::inverse(glm::lookAtRH(eye, target, glm::vec3(0.0f, 1.0f, 0.0f))));
}

// Does nothing in Object Mode. Callers run it on both the new state and the snapshot they push, so
// undoing that step returns to Object Mode instead of reopening an object whose mesh may have
// changed.
void leaveEditMode(DocumentState& s) {
    if (s.mode != InteractionMode::Edit)
        return;
    s.mode = InteractionMode::Object;
    s.editObjectId = kInvalidObject;
    s.vertexSelection.clear();
}

// Reads the camera fields as they stand; openData reads them back with distance clamped and yaw
// and pitch passed through setView.
io::ProjectViewState viewStateOf(const OrbitCamera& camera) {
    io::ProjectViewState view;
    view.target = camera.target;
    view.distance = camera.distance;
    view.yawDeg = camera.yawDeg;
    view.pitchDeg = camera.pitchDeg;
    view.fovDeg = camera.fovDeg;
    view.orthographic = camera.orthographic;
    return view;
}

} // namespace

Document::Document() { newScene(); }

// [SECTION] Life and files

void Document::newScene() {
    // The state is emptied first because setupDefaultScene adds to whatever scene is there.
    // Clearing interactionStart also drops any snapshot an open drag held.
    state = DocumentState{};
    undoStack.clear();
    path.clear();
    dirty = false;
    interacting = false;
    interactionStart = DocumentState{};
    setupDefaultScene();
    resetViewCamera();
}

void Document::setupDefaultScene() {
    Scene& scene = state.scene;
    // The cube uses this material; the ground material is pushed after it, so its index is the
    // last one (with this material at 0, the ground is 1).
    const int material = scene.ensureDefaultMaterial();
    Material ground;
    ground.name = "Ground";
    ground.baseColor = glm::vec4(0.2f, 0.26f, 0.18f, 1.0f);
    ground.metallic = 0.0f;
    ground.roughness = 0.9f;
    scene.materials.push_back(ground);
    const int groundMaterial = int(scene.materials.size()) - 1;

    // Generated meshes are moved into the objects' own meshes, which keep their uids.
    SceneObject* plane = scene.createObject(ObjectType::Mesh, "Plane");
    plane->mesh = std::make_shared<Mesh>(primitives::makePlane(20.0f));
    plane->material = groundMaterial;

    SceneObject* cube = scene.createObject(ObjectType::Mesh, "Cube");
    cube->mesh = std::make_shared<Mesh>(primitives::makeCube(2.0f));
    cube->material = material;
    cube->transform.position = glm::vec3(0.0f, 1.0f, 0.0f);

    SceneObject* spawn = scene.createObject(ObjectType::SpawnPoint, "Spawn Point");
    spawn->transform.position = glm::vec3(0.0f, 0.0f, 7.0f);

    SceneObject* camera = scene.createObject(ObjectType::Camera, "Camera");
    // Aimed at (0, 1, 0), where the cube's position is set, and where resetViewCamera centres the
    // view.
    placeLookAt(*camera, glm::vec3(7.36f, 5.96f, 6.93f), glm::vec3(0.0f, 1.0f, 0.0f));

    SceneObject* light = scene.createObject(ObjectType::Light, "Light");
    light->lightType = LightType::Point;
    light->transform.position = glm::vec3(4.08f, 5.9f, -1.0f);
    light->intensity = 80.0f;

    state.selection.clear();
    state.selection.add(cube->id);
}

void Document::resetViewCamera() {
    camera.target = glm::vec3(0.0f, 1.0f, 0.0f);
    camera.distance = 16.0f;
    camera.yawDeg = 45.0f;
    camera.pitchDeg = 28.0f;
    camera.fovDeg = 50.0f;
    camera.orthographic = false;
    // Yaw and pitch go through setView, as they do in openData.
    camera.setView(40.0f, 26.0f);
}

std::string Document::displayName() const { return path.empty() ? std::string("Untitled") : io::fileName(path); }

bool Document::open(const std::string& filePath, std::string* error, std::vector<std::string>* warnings) {
    io::ProjectData data;
    // The file is read into a local ProjectData, so a failed read leaves the document as it was.
    if (!io::loadOrvaProject(filePath, data, error, warnings))
        return false;
    openData(std::move(data), filePath);
    dirty = false;
    return true;
}

void Document::openRecovered(io::ProjectData data, const std::string& filePath) {
    openData(std::move(data), filePath);
    // The recovered content is not what is on disk at filePath, so it counts as unsaved.
    dirty = true;
}

io::ProjectViewState Document::viewState() const { return viewStateOf(camera); }

void Document::openData(io::ProjectData&& data, const std::string& filePath) {
    // A default DocumentState gives Object Mode, no selection and no edit object; only the scene
    // comes from the file.
    DocumentState fresh;
    fresh.scene = std::move(data.scene);
    state = std::move(fresh);
    // Cleared so that no undo step can bring back the previous document's scene.
    undoStack.clear();
    interacting = false;
    interactionStart = DocumentState{};

    // The file's camera, held to the ranges the camera's own operations keep (a distance of 0
    // or a pitch of 90 degrees would make the view matrix degenerate).
    camera.target = data.view.target;
    // For example, a stored distance of 0 becomes 0.01 and 1e6 becomes 100000.
    camera.distance = std::clamp(data.view.distance, 0.01f, 100000.0f);
    camera.fovDeg = data.view.fovDeg;
    camera.orthographic = data.view.orthographic;
    camera.setView(data.view.yawDeg, data.view.pitchDeg);

    path = filePath;
}

bool Document::save(const std::string& filePath, std::string* error) {
    // saveKeepingBackups calls this writer with its own error pointer; it captures filePath by
    // reference and reads the scene and camera when it runs.
    const auto write = [&](std::string* writeError) {
        return io::saveOrvaProject(filePath, state.scene, viewStateOf(camera), writeError);
    };
    if (!io::saveKeepingBackups(filePath, backupCount, write, error))
        return false;
    // Reached only when the write and backup rotation succeeded.
    path = filePath;
    dirty = false;
    return true;
}

// [SECTION] Snapshots

void Document::checkpoint(const std::string& label) {
    undoStack.push(label, state);
    // Counted now, while the new step still shares everything: this weighs the earlier steps.
    undoStack.trimToMemoryLimit(state);
    dirty = true;
}

bool Document::jumpInHistory(int steps) {
    if (interacting)
        return false;
    // Widened to 64 bits before negating, so the smallest int gives a positive count. For example,
    // -3 gives three undos.
    const size_t count = size_t(steps < 0 ? -int64_t(steps) : int64_t(steps));
    // The whole range is checked before any step is taken, so the jump happens in full or not at
    // all; the return values in the loop can then be ignored.
    if (count > (steps < 0 ? undoStack.undoEntries.size() : undoStack.redoEntries.size()))
        return false;
    for (size_t i = 0; i < count; ++i)
        steps < 0 ? undoStack.undo(state) : undoStack.redo(state);
    // A jump of zero steps succeeds without marking the document dirty.
    if (count > 0)
        dirty = true;
    return true;
}

void Document::beginInteraction() {
    if (interacting)
        return;
    // A full copy; the drag then edits `state` directly, and this copy becomes the undo step at
    // the end.
    interactionStart = state;
    interacting = true;
}

void Document::endInteraction(const std::string& label, bool changed) {
    if (!interacting)
        return;
    interacting = false;
    if (changed) {
        // The pushed snapshot is the state from the begin, not the current one. The trim weighs
        // the history against the current state.
        undoStack.push(label, std::move(interactionStart));
        undoStack.trimToMemoryLimit(state);
        dirty = true;
    }
    // Releases the copy whether or not it was pushed.
    interactionStart = DocumentState{};
}

bool Document::undo() {
    // The interacting test comes first, so an open drag's partly changed state is never swapped
    // out.
    if (interacting || !undoStack.undo(state))
        return false;
    dirty = true;
    return true;
}

bool Document::redo() {
    if (interacting || !undoStack.redo(state))
        return false;
    dirty = true;
    return true;
}

// [SECTION] Objects

// The snapshot is taken before the object exists, but pushed only once the scene could make it
// (a scene whose ids are used up makes none): a refused add leaves no undo step and no change.
SceneObject* Document::addObject(const std::string& label, ObjectType type, const std::string& baseName) {
    DocumentState before = state;
    SceneObject* object = state.scene.createObject(type, baseName);
    if (!object)
        return nullptr;
    // Run on both the new state and the snapshot: the new object opens in Object Mode, and undoing
    // it does too.
    leaveEditMode(state);
    leaveEditMode(before);
    undoStack.push(label, std::move(before));
    dirty = true;
    return object;
}

void Document::selectOnly(uint32_t id) {
    state.selection.clear();
    state.selection.add(id);
}

SceneObject* Document::addPrimitive(PrimitiveType type) {
    const std::string name = primitiveName(type);
    SceneObject* object = addObject("Add " + name, ObjectType::Mesh, name);
    if (!object)
        return nullptr;
    // Set after addObject pushed its snapshot, so the mesh and any material ensureDefaultMaterial
    // creates are both part of the step's change.
    object->mesh = std::make_shared<Mesh>(primitives::make(type));
    object->material = state.scene.ensureDefaultMaterial();
    selectOnly(object->id);
    return object;
}

SceneObject* Document::addCamera() {
    SceneObject* object = addObject("Add Camera", ObjectType::Camera, "Camera");
    if (!object)
        return nullptr;
    // The new camera takes the view camera's eye and target, so it sees what the viewport shows.
    placeLookAt(*object, camera.position(), camera.target);
    selectOnly(object->id);
    return object;
}

SceneObject* Document::addLight(LightType type) {
    SceneObject* object = addObject(std::string("Add ") + lightTypeName(type) + " Light", ObjectType::Light, "Light");
    if (!object)
        return nullptr;
    object->lightType = type;
    // Directional and spot lights are aimed at the origin from fixed points. Point and any other
    // type only get a position and keep the intensity createObject gave them.
    switch (type) {
    case LightType::Directional:
        placeLookAt(*object, glm::vec3(3.0f, 6.0f, 2.0f), glm::vec3(0.0f));
        object->intensity = 3.0f;
        break;
    case LightType::Spot:
        placeLookAt(*object, glm::vec3(3.0f, 5.0f, 3.0f), glm::vec3(0.0f));
        object->intensity = 100.0f;
        break;
    default:
        object->transform.position = glm::vec3(0.0f, 3.0f, 0.0f);
        break;
    }
    selectOnly(object->id);
    return object;
}

SceneObject* Document::addSpawnPoint() {
    SceneObject* object = addObject("Add Spawn Point", ObjectType::SpawnPoint, "Spawn Point");
    if (!object)
        return nullptr;
    // Under the view's centre, unrotated: the player starts looking along -Z, the way a level
    // without a spawn point starts too, whatever way the editor's view happens to turn.
    object->transform.position = glm::vec3(camera.target.x, 0.0f, camera.target.z);
    selectOnly(object->id);
    return object;
}

bool Document::importModel(const std::string& filePath, io::ImportResult* result, std::string* error,
                           const io::ImportOptions& options, const io::ImportProgress& progress) {
    // The importer works on a copy of the scene, so a failed or partial import never touches
    // `state`; on success the copy is handed to adoptImport.
    Scene scene = state.scene;
    io::ImportResult imported;
    if (!io::importModel(scene, filePath, &imported, error, options, progress))
        return false; // the importer left the scene as it was
    adoptImport(std::move(scene), filePath, imported);
    if (result)
        *result = std::move(imported);
    return true;
}

void Document::adoptImport(Scene imported, const std::string& filePath, const io::ImportResult& result) {
    DocumentState before = state;
    state.scene = std::move(imported);
    leaveEditMode(state);
    leaveEditMode(before);
    undoStack.push("Import " + io::fileName(filePath), std::move(before));
    dirty = true;
    // The group is moved after the snapshot was pushed, so the placement is part of the import
    // step. Without a group, the imported ids are selected, and any id that names no object is
    // skipped.
    if (SceneObject* group = state.scene.find(result.groupId); group && group->type == ObjectType::Group) {
        group->transform.position = camera.target;
        selectObjects({group->id}, SelectOp::Replace);
        return;
    }
    selectObjects(result.objectIds, SelectOp::Replace);
}

uint32_t Document::deleteSelectedObjects() {
    // Copied because removing objects and clearing the selection would change the list being
    // walked.
    const std::vector<uint32_t> ids = state.selection.ids;
    // A selection made only of ids that name no object is refused before any checkpoint.
    const bool any = std::any_of(ids.begin(), ids.end(), [&](uint32_t id) { return state.scene.find(id); });
    if (state.mode == InteractionMode::Edit || !any)
        return 0;
    checkpoint("Delete");
    uint32_t removed = 0;
    for (uint32_t id : ids)
        removed += state.scene.removeObject(id) ? 1 : 0;
    state.selection.clear();
    return removed;
}

uint32_t Document::duplicateSelectedObjects() {
    const std::vector<uint32_t> ids = state.selection.ids;
    if (state.mode == InteractionMode::Edit || ids.empty())
        return 0;
    // As for adding: the snapshot is pushed only when at least one copy could be made.
    DocumentState before = state;
    // The copy of the old active object becomes active. For example, with selection {4, 7}, active
    // 7 and copies 9 and 10, 10 is active. With no copy of the active object, the last copy is
    // active.
    const uint32_t previousActive = state.selection.active;
    std::vector<uint32_t> copies;
    uint32_t activeCopy = kInvalidObject;
    for (uint32_t id : ids) {
        const SceneObject* copy = state.scene.duplicateObject(id);
        if (!copy)
            continue;
        copies.push_back(copy->id);
        if (id == previousActive)
            activeCopy = copy->id;
    }
    // A selection of only ids that could not be duplicated leaves no undo step and no change.
    if (copies.empty())
        return 0;
    undoStack.push("Duplicate", std::move(before));
    dirty = true;
    state.selection.ids = copies;
    state.selection.active = activeCopy != kInvalidObject ? activeCopy : copies.back();
    return uint32_t(copies.size());
}

void Document::selectObjects(const std::vector<uint32_t>& ids, SelectOp op) {
    ObjectSelection& selection = state.selection;
    // Replace clears first, so a list whose ids all name no object leaves the selection empty.
    if (op == SelectOp::Replace)
        selection.clear();
    for (uint32_t id : ids) {
        if (!state.scene.find(id))
            continue;
        switch (op) {
        case SelectOp::Replace:
        case SelectOp::Add:
            selection.add(id);
            break;
        case SelectOp::Toggle:
            // Unselected: select it. Selected: first make it active, then deselect it.
            if (!selection.contains(id) || selection.active != id)
                selection.add(id);
            else
                selection.remove(id);
            break;
        case SelectOp::Remove:
            selection.remove(id);
            break;
        }
    }
}

void Document::selectAllObjects() {
    const uint32_t previousActive = state.selection.active;
    state.selection.clear();
    for (const auto& object : state.scene.objects)
        state.selection.add(object->id);
    // Restored only if the old active object is still in the scene; otherwise the active object is
    // whatever the adds left.
    if (state.selection.contains(previousActive))
        state.selection.active = previousActive;
}

bool Document::setParent(uint32_t child, uint32_t parent) {
    const SceneObject* object = state.scene.find(child);
    // Giving an object the parent it already has is refused as a no-op, so it takes no checkpoint.
    if (!object || parent == child || object->parent == parent)
        return false;
    // A missing parent is refused here, before the checkpoint, rather than by the scene after it.
    if (parent != kInvalidObject && (!state.scene.find(parent) || state.scene.isAncestor(child, parent)))
        return false;
    checkpoint(parent == kInvalidObject ? "Clear Parent" : "Set Parent");
    return state.scene.setParent(child, parent, true);
}

SceneObject* Document::activeObject() { return state.scene.find(state.selection.active); }

const SceneObject* Document::activeObject() const { return state.scene.find(state.selection.active); }

int Document::activeMaterialIndex(bool create) {
    SceneObject* object = activeObject();
    if (!object || object->type != ObjectType::Mesh)
        return -1;
    // A valid index is returned as it is: no checkpoint and no new material.
    if (object->material >= 0 && size_t(object->material) < state.scene.materials.size())
        return object->material;
    if (!create)
        return -1;
    checkpoint("New Material");
    Material material;
    material.name = object->name + " Material";
    state.scene.materials.push_back(std::move(material));
    // The new material is the last one. For example, with two materials already, the object gets
    // index 2.
    object->material = int32_t(state.scene.materials.size()) - 1;
    return object->material;
}

bool Document::setMaterialTexture(int materialIndex, std::shared_ptr<const TextureData> data, const std::string& name) {
    Scene& scene = state.scene;
    if (materialIndex < 0 || size_t(materialIndex) >= scene.materials.size())
        return false;
    if (!data) {
        // Removing a texture the material does not have changes nothing: no undo step.
        if (scene.materials[size_t(materialIndex)].baseColorTexture != -1) {
            checkpoint("Remove Texture");
            scene.materials[size_t(materialIndex)].baseColorTexture = -1;
        }
        return true;
    }
    checkpoint("Set Texture");
    // The texture is added and its index stored after the checkpoint, so undo removes both.
    scene.materials[size_t(materialIndex)].baseColorTexture = scene.addTexture(Texture{name, std::move(data), {}});
    // Meshes without UVs would show one texel of the image: give them a box projection.
    for (const auto& object : scene.objects) {
        if (object->material != materialIndex || !object->mesh || object->mesh->faces.empty() || object->mesh->hasUVs())
            continue;
        // mutableMesh gives the object its own mesh before the projection, so a mesh still shared
        // with undo snapshots keeps its old UVs. The empty face list projects every face.
        uv::projectBox(*object->mutableMesh(), {}, 1.0f, object->transform.scale);
    }
    return true;
}

int Document::relinkTexture(int textureIndex, std::shared_ptr<const TextureData> data, const std::string& name) {
    std::vector<Texture>& textures = state.scene.textures;
    // Only a texture without an image can be relinked; this refuses one that still has data.
    if (textureIndex < 0 || size_t(textureIndex) >= textures.size() || textures[size_t(textureIndex)].data || !data)
        return 0;
    checkpoint("Relink Texture");
    // The whole Texture is replaced, so nothing of the old entry but its index survives; materials
    // pointing at that index see the new image with no change of their own.
    textures[size_t(textureIndex)] = Texture{name, std::move(data), {}};
    int users = 0;
    for (const Material& m : state.scene.materials)
        users += m.baseColorTexture == textureIndex ? 1 : 0;
    return users;
}

int Document::relinkMissingTexture(const std::string& missingName, std::shared_ptr<const TextureData> data,
                                   const std::string& name) {
    // Only A to Z are folded, so names differing in non-ASCII case do not match.
    const auto lower = [](std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return text;
    };
    const std::string wanted = lower(missingName);
    // Tested after lowering, so an empty name never matches materials whose missing name is empty.
    if (wanted.empty() || !data)
        return 0;
    std::vector<size_t> matching;
    for (size_t i = 0; i < state.scene.materials.size(); ++i)
        if (lower(state.scene.materials[i].missingTexture) == wanted)
            matching.push_back(i);
    if (matching.empty())
        return 0;
    checkpoint("Relink Texture");
    Scene& scene = state.scene;
    // One texture is added and shared by every matching material, rather than one copy each.
    const int32_t texture = scene.addTexture(Texture{name, std::move(data), {}});
    for (size_t i : matching) {
        Material& m = scene.materials[i];
        m.baseColorTexture = texture;
        m.baseColor = glm::vec4(1.0f, 1.0f, 1.0f, m.baseColor.a);
        m.missingTexture.clear();
    }
    return int(matching.size());
}

// [SECTION] Edit Mode

void Document::exitEditMode() { leaveEditMode(state); }

} // namespace orva
