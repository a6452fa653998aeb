/*
 * Exercises Document, the editing layer over a scene: its default scene, adding, importing,
 * deleting, duplicating and parenting objects, selection, interactions, materials and textures,
 * and saving and opening files. Each test starts from a freshly constructed Document, whose
 * default scene holds five objects with ids 1 to 5 (Plane, Cube, Spawn Point, Camera, Light) with
 * the Cube selected, and the tests address objects by those ids. Every editing call is checked for
 * the undo step it leaves (or doesn't), its label, the dirty flag and the selection it produces.
 * Undo and redo are checked to restore selection and ids along with the objects. DocumentFiles
 * adds a temporary folder for the file tests.
 */
#include "document/document.h"

#include "io/file_utils.h"
#include "support/temp_dir.h"

#include <cmath>

#include <gtest/gtest.h>

namespace orva {
namespace {

// Names in scene order, so a comparison also checks where new objects were inserted.
std::vector<std::string> names(const Document& doc) {
    std::vector<std::string> out;
    for (const auto& o : doc.state.scene.objects)
        out.push_back(o->name);
    return out;
}

// Returns the first object with that name; when none matches it records a test failure and returns
// 0, an id that names no object.
uint32_t idOf(const Document& doc, const std::string& name) {
    for (const auto& o : doc.state.scene.objects)
        if (o->name == name)
            return o->id;
    ADD_FAILURE() << "no object named " << name;
    return 0;
}

// Compares component-wise within a tolerance, because positions and directions derived from
// matrices, trigonometry or normalisation are not exact.
void expectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Document, DefaultScene) {
    Document doc;
    const Scene& s = doc.state.scene;
    EXPECT_EQ(names(doc), (std::vector<std::string>{"Plane", "Cube", "Spawn Point", "Camera", "Light"}));
    // Ids start at 1 and follow scene order; 0 is used elsewhere for "no object", as with
    // selection.active and parent.
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(s.objects[i]->id, i + 1);
    ASSERT_EQ(s.materials.size(), 2u);
    EXPECT_EQ(s.materials[0].name, "Material");
    EXPECT_EQ(s.materials[1].name, "Ground");
    EXPECT_EQ(s.materials[1].baseColor, glm::vec4(0.2f, 0.26f, 0.18f, 1.0f));
    EXPECT_EQ(s.materials[1].roughness, 0.9f);
    // The Plane uses material 1 (Ground), the Cube material 0.
    EXPECT_EQ(s.objects[0]->material, 1);
    // Vertex 1 sits at (10, 0, 10), a half-width of 10, so the plane spans 20 m.
    EXPECT_EQ(s.objects[0]->mesh->vertices[1].position, glm::vec3(10, 0, 10)) << "a 20 m plane";
    EXPECT_EQ(s.objects[1]->material, 0);
    EXPECT_EQ(s.objects[1]->transform.position, glm::vec3(0, 1, 0));
    EXPECT_EQ(s.objects[2]->transform.position, glm::vec3(0, 0, 7));
    EXPECT_EQ(s.objects[4]->intensity, 80.0f);
    EXPECT_EQ(s.objects[4]->lightType, LightType::Point);

    // The camera sits at its eye and its local -Z points at (0, 1, 0), +Y leaning up.
    const glm::mat4 m = s.objects[3]->transform.matrix();
    // Column 3 of the matrix is the translation; the negated column 2 is the local -Z axis.
    const glm::vec3 eye(7.36f, 5.96f, 6.93f);
    expectNear(glm::vec3(m[3]), eye);
    expectNear(glm::normalize(-glm::vec3(m[2])), glm::normalize(glm::vec3(0, 1, 0) - eye));
    // Column 1 is local +Y; a positive y component means it leans up.
    EXPECT_GT(m[1].y, 0.0f);

    // A new document has the Cube (id 2) selected and active, no undo step and no unsaved change.
    EXPECT_EQ(doc.state.selection.ids, std::vector<uint32_t>{2});
    EXPECT_EQ(doc.state.selection.active, 2u);
    EXPECT_TRUE(doc.undoStack.undoLabel().empty());
    EXPECT_FALSE(doc.dirty);
    EXPECT_EQ(doc.displayName(), "Untitled");
    EXPECT_EQ(doc.camera.target, glm::vec3(0, 1, 0));
    EXPECT_EQ(doc.camera.distance, 16.0f);
    EXPECT_EQ(doc.camera.yawDeg, 40.0f);
    EXPECT_EQ(doc.camera.pitchDeg, 26.0f);
}

TEST(Document, AddUndoRedoKeepsIds) {
    Document doc;
    // With ids 1 to 5 taken the next id is 6, and the name gets the suffix ".001" because "Cube"
    // is already in use.
    SceneObject* cube = doc.addPrimitive(PrimitiveType::Cube);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->name, "Cube.001");
    EXPECT_EQ(cube->id, 6u);
    EXPECT_EQ(cube->material, 0);
    EXPECT_EQ(cube->mesh->faces.size(), 6u);
    EXPECT_EQ(doc.state.selection.ids, std::vector<uint32_t>{6});
    EXPECT_EQ(doc.undoStack.undoLabel(), "Add Cube");
    EXPECT_TRUE(doc.dirty);

    // Undo restores the selection as well as the objects: back to the Cube alone.
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.state.scene.objects.size(), 5u);
    EXPECT_EQ(doc.state.selection.ids, std::vector<uint32_t>{2});
    EXPECT_EQ(doc.state.selection.active, 2u);
    // Redo brings back the same id 6 and name rather than allocating a new id.
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(doc.state.scene.objects.back()->id, 6u);
    EXPECT_EQ(doc.state.scene.objects.back()->name, "Cube.001");
    EXPECT_EQ(doc.state.selection.active, 6u);
}

TEST(Document, AddedObjectsAndTheirLabels) {
    Document doc;
    SceneObject* spot = doc.addLight(LightType::Spot);
    EXPECT_EQ(spot->name, "Light.001");
    // Default intensities per light type: spot 100, directional 3, point 50 (the default scene's
    // light has 80).
    EXPECT_EQ(spot->intensity, 100.0f);
    EXPECT_EQ(doc.undoStack.undoLabel(), "Add Spot Light");
    expectNear(spot->transform.position, glm::vec3(3, 5, 3));

    SceneObject* sun = doc.addLight(LightType::Directional);
    EXPECT_EQ(sun->intensity, 3.0f);
    EXPECT_EQ(doc.undoStack.undoLabel(), "Add Directional Light");
    const glm::mat4 m = sun->transform.matrix();
    // The directional light points along -(3, 6, 2), normalised, so its light comes down from
    // above.
    expectNear(glm::normalize(-glm::vec3(m[2])), glm::normalize(-glm::vec3(3, 6, 2)));

    SceneObject* point = doc.addLight(LightType::Point);
    EXPECT_EQ(point->intensity, 50.0f);
    EXPECT_EQ(point->transform.position, glm::vec3(0, 3, 0));
    EXPECT_EQ(doc.undoStack.undoLabel(), "Add Point Light");

    SceneObject* camera = doc.addCamera();
    EXPECT_EQ(camera->name, "Camera.001");
    // A new camera is placed at the view camera's eye.
    expectNear(camera->transform.position, doc.camera.position());
    EXPECT_EQ(doc.undoStack.undoLabel(), "Add Camera");

    // The view turned 40 degrees: the spawn point still faces -Z.
    doc.camera.target = glm::vec3(2, 5, -3);
    // With target (2, 5, -3), the spawn point lands on the ground at (2, 0, -3), and the view's
    // yaw does not turn it.
    doc.camera.yawDeg = 40.0f;
    SceneObject* spawn = doc.addSpawnPoint();
    EXPECT_EQ(spawn->transform.position, glm::vec3(2, 0, -3));
    EXPECT_EQ(spawn->transform.rotationEulerDeg, glm::vec3(0.0f));
    EXPECT_EQ(doc.undoStack.undoLabel(), "Add Spawn Point");
    EXPECT_EQ(doc.state.selection.ids, std::vector<uint32_t>{spawn->id});
}

TEST(Document, AddingLeavesEditMode) {
    Document doc;
    // Edit Mode with a vertex selection on the Cube; adding an object must end it.
    doc.state.mode = InteractionMode::Edit;
    doc.state.editObjectId = 2;
    doc.state.vertexSelection.assign(8, 1);
    doc.addPrimitive(PrimitiveType::Sphere);
    EXPECT_EQ(doc.state.mode, InteractionMode::Object);
    EXPECT_EQ(doc.state.editObjectId, 0u);
    EXPECT_TRUE(doc.state.vertexSelection.empty());
    ASSERT_TRUE(doc.undo());
    // The undo snapshot is taken after leaving Edit Mode, so undo does not return to it.
    EXPECT_EQ(doc.state.mode, InteractionMode::Object) << "the snapshot is taken after leaving Edit Mode";
}

// The model arrives as one group named after the file, standing where the view looks (not at the
// origin, inside the default cube), selected alone so that one move places all of it.
TEST(Document, ImportIsOneStepThatSelectsTheModelsGroupAtTheViewTarget) {
    Document doc;
    // The view target decides where the imported group stands.
    doc.camera.target = glm::vec3(6.0f, 0.5f, -4.0f);
    doc.state.mode = InteractionMode::Edit;
    doc.state.editObjectId = 2;
    doc.state.vertexSelection.assign(8, 1);
    io::ImportResult result;
    std::string error;
    ASSERT_TRUE(doc.importModel(std::string(ORVA_TEST_DATA_DIR) + "/import/two_materials.fbx", &result, &error))
        << error;
    // The whole import is a single undo step labelled with the file name.
    EXPECT_EQ(doc.undoStack.undoEntries.size(), 1u);
    EXPECT_EQ(doc.undoStack.undoLabel(), "Import two_materials.fbx");
    EXPECT_TRUE(doc.dirty);
    EXPECT_EQ(doc.state.mode, InteractionMode::Object);
    EXPECT_TRUE(doc.state.vertexSelection.empty());
    // Five objects plus their group: the group takes id 6 and the objects follow from 7, so the
    // scene has 5 + 1 + 5 = 11 names.
    ASSERT_EQ(result.objectIds.size(), 5u);
    EXPECT_EQ(result.groupId, 6u);
    EXPECT_EQ(result.objectIds.front(), 7u);
    const SceneObject* group = doc.state.scene.find(result.groupId);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->type, ObjectType::Group);
    EXPECT_EQ(group->name, "two_materials");
    EXPECT_EQ(group->transform.position, glm::vec3(6.0f, 0.5f, -4.0f));
    EXPECT_EQ(doc.state.selection.ids, std::vector<uint32_t>{result.groupId});
    EXPECT_EQ(doc.state.selection.active, result.groupId);
    EXPECT_EQ(names(doc).size(), 11u);
    // The crate stood 2 m along x in the file: now 2 m along x from the view target.
    const glm::vec3 crate(doc.state.scene.worldMatrix(result.objectIds.front())[3]);
    EXPECT_NEAR(glm::distance(crate, glm::vec3(8.0f, 0.5f, -4.0f)), 0.0f, 1e-5f);

    // One undo removes the group and all five objects and restores the Cube selection.
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(names(doc), (std::vector<std::string>{"Plane", "Cube", "Spawn Point", "Camera", "Light"}));
    EXPECT_EQ(doc.state.selection.ids, std::vector<uint32_t>{2});
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(doc.state.selection.ids, std::vector<uint32_t>{result.groupId});
    EXPECT_EQ(doc.state.scene.find(result.groupId)->transform.position, glm::vec3(6.0f, 0.5f, -4.0f));
}

TEST(Document, FailedImportChangesNothing) {
    Document doc;
    doc.state.mode = InteractionMode::Edit;
    doc.state.editObjectId = 2;
    std::string error;
    // Two failures: a file holding only a camera and a light, and a path that does not exist;
    // neither may change mode, selection, history or dirty flag.
    EXPECT_FALSE(doc.importModel(std::string(ORVA_TEST_DATA_DIR) + "/import/camera_light_only.fbx", nullptr, &error));
    EXPECT_EQ(error, "camera_light_only.fbx contains no polygon meshes.");
    EXPECT_FALSE(doc.importModel("/nowhere/model.gltf", nullptr, &error));
    EXPECT_TRUE(doc.undoStack.undoEntries.empty());
    EXPECT_FALSE(doc.dirty);
    EXPECT_EQ(doc.state.mode, InteractionMode::Edit);
    EXPECT_EQ(names(doc).size(), 5u);
    EXPECT_EQ(doc.state.selection.ids, std::vector<uint32_t>{2});
}

// A scene whose ids are used up (read from a file holding id 0xFFFFFFFE) can make no object:
// the add and duplicate operations then refuse without an undo step.
TEST(Document, RefusesToAddWhenIdsAreUsedUp) {
    Document doc;
    // The largest 32-bit value as the next id; every add and duplicate must refuse and leave the
    // five objects untouched.
    doc.state.scene.nextId = 0xFFFFFFFFu;
    EXPECT_EQ(doc.addPrimitive(PrimitiveType::Cube), nullptr);
    EXPECT_EQ(doc.addCamera(), nullptr);
    EXPECT_EQ(doc.duplicateSelectedObjects(), 0u);
    EXPECT_TRUE(doc.undoStack.undoLabel().empty());
    EXPECT_FALSE(doc.dirty);
    EXPECT_EQ(doc.state.scene.objects.size(), 5u);
}

TEST(Document, DeleteRules) {
    Document doc;
    doc.state.mode = InteractionMode::Edit;
    // Deleting does nothing in Edit Mode, and records no step.
    EXPECT_EQ(doc.deleteSelectedObjects(), 0u);
    EXPECT_TRUE(doc.undoStack.undoLabel().empty());
    doc.state.mode = InteractionMode::Object;

    // In Object Mode the selected Cube is deleted and the selection is emptied, active included.
    EXPECT_EQ(doc.deleteSelectedObjects(), 1u);
    EXPECT_EQ(doc.state.selection.active, 0u);
    EXPECT_TRUE(doc.state.selection.ids.empty());
    EXPECT_EQ(doc.undoStack.undoLabel(), "Delete");
    EXPECT_EQ(doc.deleteSelectedObjects(), 0u) << "nothing selected";
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.state.scene.objects.size(), 5u);
}

TEST(Document, DeletingAParentKeepsTheChildInPlace) {
    Document doc;
    // Camera (4) becomes a child of the Cube (2); deleting the Cube moves it to the top level with
    // its world position kept.
    ASSERT_TRUE(doc.setParent(4, 2)); // Camera under Cube
    const glm::mat4 before = doc.state.scene.worldMatrix(4);
    doc.selectObjects({2}, SelectOp::Replace);
    EXPECT_EQ(doc.deleteSelectedObjects(), 1u);
    EXPECT_EQ(doc.state.scene.find(4)->parent, 0u);
    expectNear(glm::vec3(doc.state.scene.worldMatrix(4)[3]), glm::vec3(before[3]));
}

TEST(Document, DuplicateSelectsTheCopies) {
    Document doc;
    // Replace makes the last listed id active: here the Cube.
    doc.selectObjects({1, 2}, SelectOp::Replace); // Cube active
    EXPECT_EQ(doc.duplicateSelectedObjects(), 2u);
    // Each copy is inserted right after its original, and the copies replace the selection in the
    // same order.
    EXPECT_EQ(names(doc),
              (std::vector<std::string>{"Plane", "Plane.001", "Cube", "Cube.001", "Spawn Point", "Camera", "Light"}));
    EXPECT_EQ(doc.state.selection.ids, (std::vector<uint32_t>{idOf(doc, "Plane.001"), idOf(doc, "Cube.001")}));
    EXPECT_EQ(doc.state.selection.active, idOf(doc, "Cube.001"));
    EXPECT_EQ(doc.undoStack.undoLabel(), "Duplicate");

    Document other;
    other.selectObjects({2, 1}, SelectOp::Replace);
    // Adding the already selected Cube makes it active again without changing the order.
    other.selectObjects({2}, SelectOp::Add); // Cube active again, order [Cube, Plane]
    EXPECT_EQ(other.duplicateSelectedObjects(), 2u);
    EXPECT_EQ(other.state.selection.active, idOf(other, "Cube.001"));

    doc.state.mode = InteractionMode::Edit;
    // Duplicating, like deleting, does nothing in Edit Mode.
    EXPECT_EQ(doc.duplicateSelectedObjects(), 0u);
}

TEST(Document, DuplicateLeavesChildrenBehind) {
    Document doc;
    ASSERT_TRUE(doc.setParent(4, 2));
    doc.selectObjects({2}, SelectOp::Replace);
    EXPECT_EQ(doc.duplicateSelectedObjects(), 1u);
    // Only the selected object is copied: the copy has no children and the Camera stays under the
    // original Cube.
    EXPECT_EQ(doc.state.scene.childrenOf(idOf(doc, "Cube.001")).size(), 0u);
    EXPECT_EQ(doc.state.scene.childrenOf(2), std::vector<uint32_t>{4});
}

TEST(Document, SelectionOperations) {
    Document doc;
    doc.selectObjects({2, 1}, SelectOp::Replace); // Plane active
    // Toggling a selected but inactive object makes it active instead of deselecting it.
    doc.selectObjects({2}, SelectOp::Toggle);
    EXPECT_EQ(doc.state.selection.ids, (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(doc.state.selection.active, 2u) << "a selected but inactive object becomes active";
    doc.selectObjects({2}, SelectOp::Toggle);
    EXPECT_EQ(doc.state.selection.ids, std::vector<uint32_t>{1});
    EXPECT_EQ(doc.state.selection.active, 1u) << "deselecting the active object activates the last one left";
    doc.selectObjects({3}, SelectOp::Toggle);
    EXPECT_EQ(doc.state.selection.ids, (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(doc.state.selection.active, 3u);

    // Ids naming no object (99) are ignored by Remove.
    doc.selectObjects({3, 99}, SelectOp::Remove);
    EXPECT_EQ(doc.state.selection.ids, std::vector<uint32_t>{1});
    EXPECT_EQ(doc.state.selection.active, 1u);
    doc.selectObjects({1}, SelectOp::Remove);
    EXPECT_EQ(doc.state.selection.active, 0u);

    // Replace skips ids naming no object, 0 included.
    doc.selectObjects({99, 4, 0}, SelectOp::Replace);
    EXPECT_EQ(doc.state.selection.ids, std::vector<uint32_t>{4}) << "ids naming no object are skipped";
    // Add appends the new id 5 and makes the last listed id (4) active.
    doc.selectObjects({5, 4}, SelectOp::Add);
    EXPECT_EQ(doc.state.selection.ids, (std::vector<uint32_t>{4, 5}));
    EXPECT_EQ(doc.state.selection.active, 4u);

    // Select all keeps the current active object; with nothing selected the last object (5)
    // becomes active.
    doc.selectAllObjects();
    EXPECT_EQ(doc.state.selection.ids, (std::vector<uint32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(doc.state.selection.active, 4u) << "the active object stays active";
    doc.selectObjects({}, SelectOp::Replace);
    doc.selectAllObjects();
    EXPECT_EQ(doc.state.selection.active, 5u);
    EXPECT_TRUE(doc.undoStack.undoLabel().empty()) << "selection changes are not undo steps";
}

TEST(Document, ParentingRefusals) {
    Document doc;
    // Refused without an undo step: parenting to itself, a missing child, a missing parent, and
    // clearing the parent of a top-level object.
    EXPECT_FALSE(doc.setParent(2, 2));
    EXPECT_FALSE(doc.setParent(99, 2));
    EXPECT_FALSE(doc.setParent(2, 99)) << "a missing parent is refused before any undo step";
    EXPECT_FALSE(doc.setParent(2, 0)) << "already at the top level";
    EXPECT_TRUE(doc.undoStack.undoLabel().empty());

    const glm::mat4 world = doc.state.scene.worldMatrix(4);
    // Setting a parent keeps the child's world position.
    ASSERT_TRUE(doc.setParent(4, 2));
    EXPECT_EQ(doc.undoStack.undoLabel(), "Set Parent");
    expectNear(glm::vec3(doc.state.scene.worldMatrix(4)[3]), glm::vec3(world[3]));
    EXPECT_FALSE(doc.setParent(4, 2)) << "already its parent";
    // Parenting the Cube under its own child would make a cycle and is refused.
    EXPECT_FALSE(doc.setParent(2, 4)) << "under its own child";
    EXPECT_EQ(doc.undoStack.undoEntries.size(), 1u);
    // Parent 0 clears the parent, under its own label.
    ASSERT_TRUE(doc.setParent(4, 0));
    EXPECT_EQ(doc.undoStack.undoLabel(), "Clear Parent");
}

TEST(Document, InteractionsRecordOneStepOrNone) {
    Document doc;
    // The state at the first begin is what undo returns to; the nested begin does not replace it.
    doc.beginInteraction();
    doc.state.scene.find(2)->transform.position.x = 5;
    doc.beginInteraction(); // nested: ignored
    // Undo and redo are refused while an interaction is open.
    EXPECT_FALSE(doc.undo());
    EXPECT_FALSE(doc.redo());
    doc.state.scene.find(2)->transform.position.x = 6;
    // Ending with true records one step for the whole interaction, however many changes it held.
    doc.endInteraction("Move", true);
    EXPECT_FALSE(doc.interacting);
    EXPECT_EQ(doc.undoStack.undoEntries.size(), 1u);
    EXPECT_EQ(doc.undoStack.undoLabel(), "Move");
    EXPECT_TRUE(doc.dirty);
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.state.scene.find(2)->transform.position.x, 0.0f) << "the state from the first begin";

    doc.beginInteraction();
    // Ending with false records nothing, so the redo branch from the earlier undo survives.
    doc.endInteraction("Nothing", false);
    EXPECT_EQ(doc.undoStack.undoEntries.size(), 0u);
    EXPECT_EQ(doc.undoStack.redoLabel(), "Move") << "an unchanged interaction keeps the redo branch";
    doc.endInteraction("Stray", true); // none open: nothing
    EXPECT_EQ(doc.undoStack.undoEntries.size(), 0u);
}

TEST(Document, ActiveMaterialIndex) {
    Document doc;
    // With false it only reports the index; -1 when the active object's material is not valid.
    EXPECT_EQ(doc.activeMaterialIndex(false), 0);
    doc.state.scene.find(2)->material = -1;
    EXPECT_EQ(doc.activeMaterialIndex(false), -1);
    EXPECT_TRUE(doc.undoStack.undoLabel().empty());
    // With true it creates "Cube Material" at index 2 (after the two defaults), assigns it, and
    // records one step.
    EXPECT_EQ(doc.activeMaterialIndex(true), 2);
    EXPECT_EQ(doc.state.scene.materials[2].name, "Cube Material");
    EXPECT_EQ(doc.state.scene.materials[2].roughness, 0.5f);
    EXPECT_EQ(doc.undoStack.undoEntries.size(), 1u);
    EXPECT_EQ(doc.undoStack.undoLabel(), "New Material");
    EXPECT_EQ(doc.activeMaterialIndex(true), 2) << "now valid: nothing new";
    EXPECT_EQ(doc.undoStack.undoEntries.size(), 1u);

    // A camera, or no selection, gives -1 and nothing is created.
    doc.selectObjects({4}, SelectOp::Replace);
    EXPECT_EQ(doc.activeMaterialIndex(true), -1) << "a camera has no material";
    doc.selectObjects({}, SelectOp::Replace);
    EXPECT_EQ(doc.activeMaterialIndex(true), -1);
}

TEST(Document, SetMaterialTextureProjectsMeshesWithoutUVs) {
    Document doc;
    auto image = makeTextureData("image/png", {1, 2, 3}, 1, 1);
    // The mesh revision shows whether the mesh was rewritten.
    const uint64_t planeRevision = doc.state.scene.find(1)->mesh->revision;
    ASSERT_TRUE(doc.setMaterialTexture(1, image, "grass.png"));
    EXPECT_EQ(doc.undoStack.undoLabel(), "Set Texture");
    // The first texture added is index 0 in the scene's texture list.
    EXPECT_EQ(doc.state.scene.materials[1].baseColorTexture, 0);
    EXPECT_EQ(doc.state.scene.find(1)->mesh->revision, planeRevision) << "the Plane has UVs: not re-projected";

    // A Cube without UVs on material 0 gets a box projection.
    Mesh& cube = *doc.state.scene.find(2)->mutableMesh();
    for (Face& f : cube.faces)
        f.uvs.clear();
    ASSERT_FALSE(cube.hasUVs());
    ASSERT_TRUE(doc.setMaterialTexture(0, image, "grass.png"));
    EXPECT_TRUE(doc.state.scene.find(2)->mesh->hasUVs());
    // Passing the same image data again reuses the existing texture entry.
    EXPECT_EQ(doc.state.scene.textures.size(), 1u) << "the same image data is reused";
    EXPECT_EQ(doc.state.scene.materials[0].baseColorTexture, 0);

    // A null image removes the texture from the material: index -1, while the scene's texture
    // entry is kept.
    ASSERT_TRUE(doc.setMaterialTexture(0, nullptr, ""));
    EXPECT_EQ(doc.undoStack.undoLabel(), "Remove Texture");
    EXPECT_EQ(doc.state.scene.materials[0].baseColorTexture, -1);
    EXPECT_EQ(doc.state.scene.textures.size(), 1u) << "the texture entry stays";
    const size_t steps = doc.undoStack.undoEntries.size();
    // Removing when there is nothing to remove still succeeds but records no step.
    EXPECT_TRUE(doc.setMaterialTexture(0, nullptr, "")) << "nothing to remove";
    EXPECT_EQ(doc.undoStack.undoEntries.size(), steps);

    // Only indexes 0 and 1 exist, so 2 and -1 are refused without a step.
    EXPECT_FALSE(doc.setMaterialTexture(2, image, "x"));
    EXPECT_FALSE(doc.setMaterialTexture(-1, image, "x"));
    EXPECT_EQ(doc.undoStack.undoEntries.size(), steps);
}

// Gives each test its own temporary folder for path().
class DocumentFiles : public test::TempDirTest {};

TEST_F(DocumentFiles, SaveAndOpen) {
    Document doc;
    // One added cone makes six objects with ids 1 to 6; the view camera is orbited and made
    // orthographic to check it is stored too.
    doc.addPrimitive(PrimitiveType::Cone);
    doc.camera.orbit(10, 5);
    doc.camera.orthographic = true;
    const glm::vec3 eye = doc.camera.position();
    std::string error;
    ASSERT_TRUE(doc.save(path("level.orva"), &error)) << error;
    EXPECT_FALSE(doc.dirty);
    EXPECT_EQ(doc.displayName(), "level.orva");
    // Saving clears the dirty flag and sets the display name but keeps the undo history.
    EXPECT_EQ(doc.undoStack.undoEntries.size(), 1u) << "saving keeps the history";

    Document other;
    other.addPrimitive(PrimitiveType::Sphere);
    std::vector<std::string> warnings;
    // Opening replaces the other document's own changes entirely: its added sphere is gone, with
    // no selection and no history.
    ASSERT_TRUE(other.open(path("level.orva"), &error, &warnings)) << error;
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(names(other), names(doc));
    EXPECT_TRUE(other.state.selection.ids.empty());
    EXPECT_EQ(other.state.selection.active, 0u);
    EXPECT_TRUE(other.undoStack.undoLabel().empty());
    EXPECT_FALSE(other.dirty);
    EXPECT_EQ(other.path, path("level.orva"));
    expectNear(other.camera.position(), eye);
    EXPECT_TRUE(other.camera.orthographic);
    // New objects continue after the highest id read.
    EXPECT_EQ(other.addSpawnPoint()->id, 7u);
}

TEST_F(DocumentFiles, FailedOpenChangesNothing) {
    Document doc;
    doc.addPrimitive(PrimitiveType::Cube);
    // The saved file holds 6 objects; the Plane added afterwards makes 7 and leaves the document
    // dirty.
    ASSERT_TRUE(doc.save(path("keep.orva")));
    doc.addPrimitive(PrimitiveType::Plane);
    const std::string bad = path("bad.orva");
    // Two objects share id 7, which makes the file unreadable.
    const std::string text = R"({"format": "ORVA", "formatVersion": {"major": 1},
        "objects": [{"id": 7, "type": "spawn"}, {"id": 7, "type": "spawn"}]})";
    ASSERT_TRUE(io::writeFileAtomic(bad, text.data(), text.size()));

    for (const std::string& file : {bad, path("missing.orva")}) {
        std::string error;
        EXPECT_FALSE(doc.open(file, &error));
        EXPECT_FALSE(error.empty());
        // After either failure the document keeps its 7 objects, its path, its two steps and its
        // dirty flag.
        EXPECT_EQ(doc.state.scene.objects.size(), 7u);
        EXPECT_EQ(doc.path, path("keep.orva"));
        EXPECT_EQ(doc.undoStack.undoEntries.size(), 2u);
        EXPECT_EQ(doc.undoStack.undoLabel(), "Add Plane");
        EXPECT_TRUE(doc.dirty);
    }
}

// A camera state the camera's own controls never reach (distance 0, pitch 90) is held to their
// ranges on opening, so the view matrix stays usable.
TEST_F(DocumentFiles, OpenKeepsTheViewCameraUsable) {
    const std::string text = R"({"format": "ORVA", "formatVersion": {"major": 1},
        "viewport": {"camera": {"distance": 0, "pitchDeg": 90, "yawDeg": 400}}})";
    ASSERT_TRUE(io::writeFileAtomic(path("odd.orva"), text.data(), text.size()));
    Document doc;
    ASSERT_TRUE(doc.open(path("odd.orva")));
    // Distance 0 is raised to 0.01 and pitch 90 lowered to 89.5; yaw 400 is left as read.
    EXPECT_EQ(doc.camera.distance, 0.01f);
    EXPECT_EQ(doc.camera.pitchDeg, 89.5f);
    EXPECT_EQ(doc.camera.yawDeg, 400.0f);
    // A finite view matrix shows the clamped camera produces no division by zero.
    EXPECT_TRUE(std::isfinite(doc.camera.view()[0][0]));
}

TEST_F(DocumentFiles, FailedSaveChangesNothing) {
    Document doc;
    doc.addPrimitive(PrimitiveType::Cube);
    std::string error;
    // Saving into a folder that does not exist fails; the document keeps no path and stays dirty.
    EXPECT_FALSE(doc.save(path("no/such/folder/x.orva"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(doc.path.empty());
    EXPECT_TRUE(doc.dirty);
}

TEST(Document, NewSceneStartsOver) {
    Document doc;
    doc.addPrimitive(PrimitiveType::Cube);
    doc.path = "/tmp/x.orva";
    // An interaction left open is closed by starting over.
    doc.beginInteraction();
    doc.newScene();
    EXPECT_EQ(doc.state.scene.objects.size(), 5u);
    EXPECT_TRUE(doc.undoStack.undoLabel().empty());
    EXPECT_TRUE(doc.path.empty());
    EXPECT_FALSE(doc.dirty);
    EXPECT_FALSE(doc.interacting);
    // The fresh default scene again uses ids 1 to 5, so the next id is 6.
    EXPECT_EQ(doc.state.scene.nextId, 6u);
}

} // namespace
} // namespace orva
