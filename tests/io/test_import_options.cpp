// Import options: scale, up axis, merging and applied transforms on a model once it is read, the
// file units shown beside the scale, and the options reaching the reader's process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "document/document.h"
#include "io/file_utils.h"
#include "io/import_options.h"
#include "io/model_import.h"
#include "io/model_options.h"
#include "support/temp_dir.h"
#include "support/vec_text.h"

using orva::io::ImportOptions;
using orva::io::ModelData;
using orva::io::ModelObject;

namespace {

const std::string kModels = ORVA_ASSIMP_MODELS;

glm::vec3 worldPoint(const ModelObject& o, size_t vertex) {
    return glm::vec3(o.world * glm::vec4(o.mesh.positions[vertex], 1.0f));
}

void expectNear(const glm::vec3& a, const glm::vec3& b, const std::string& what) {
    orva::test::expectNear(a, b, 1e-5f, what);
}

// A triangle (0,0,0) (1,0,0) (0,1,0) with UVs, placed by `world`.
ModelObject triangle(const std::string& name, const glm::mat4& world, int32_t material) {
    ModelObject o;
    o.name = name;
    o.world = world;
    o.material = material;
    o.mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    o.mesh.cornerCounts = {3};
    o.mesh.faceFlags = {orva::io::ModelMesh::kHasUvs};
    o.mesh.corners = {0, 1, 2};
    o.mesh.uvs = {{0, 0}, {1, 0}, {0, 1}};
    return o;
}

// A child placed with a turn and an offset, and a camera looking down -Z: the mesh's world points
// and the camera's view direction must both turn with the world, while placements stay free of
// the scale (so the objects' own gizmos and numbers read in scene units).
ModelData placedModel() {
    ModelData model;
    const glm::mat4 turned = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)), 0.7f, glm::vec3(0, 0, 1));
    model.objects.push_back(triangle("Root", glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 5)), 0));
    model.objects.push_back(triangle("Child", turned, 1));
    model.objects.back().parent = 0;
    ModelObject camera;
    camera.name = "Camera";
    camera.type = orva::ObjectType::Camera;
    camera.parent = 1;
    camera.world = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 10));
    model.objects.push_back(camera);
    return model;
}

} // namespace

TEST(ImportOptions, ScaleAndZUpMoveWorldPointsButKeepPlacementsUnscaled) {
    ModelData model = placedModel();
    const ModelData before = model;
    orva::io::applyImportOptions(model, ImportOptions{0.5f, 'z', false, false}, "m");
    // Z up becomes Y up: (x, y, z) -> (x, z, -y), then halved.
    const auto expected = [](glm::vec3 p) { return 0.5f * glm::vec3(p.x, p.z, -p.y); };
    for (size_t o = 0; o < 2; ++o)
        for (size_t v = 0; v < 3; ++v)
            expectNear(worldPoint(model.objects[o], v), expected(worldPoint(before.objects[o], v)),
                       model.objects[o].name + " vertex " + std::to_string(v));
    for (const ModelObject& o : model.objects)
        EXPECT_NEAR(glm::length(glm::vec3(o.world[0])), 1.0f, 1e-6f) << o.name << ": no scale in the placement";
    const ModelObject& camera = model.objects[2];
    expectNear(glm::vec3(camera.world[3]), glm::vec3(0, 5, 0), "camera position");
    expectNear(glm::vec3(camera.world * glm::vec4(0, 0, -1, 0)), glm::vec3(0, -1, 0),
               "a camera looking down the file's -Z looks down the scene's -Y");
}

// Mirrored placements (negative scale, common in FBX) turn faces inside out once they are in the
// vertices unless the corner order is reversed with them.
TEST(ImportOptions, ApplyTransformsPutsPlacementsIntoVerticesAndKeepsFrontsOnMirrors) {
    ModelData model = placedModel();
    model.objects[0].world = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 5)), glm::vec3(-1, 1, 1));
    const ModelData before = model;
    orva::io::applyImportOptions(model, ImportOptions{1.0f, 'y', false, true}, "m");
    ASSERT_EQ(model.objects.size(), 3u);
    for (size_t o = 0; o < 2; ++o) {
        EXPECT_EQ(model.objects[o].world, glm::mat4(1.0f)) << o;
        for (size_t v = 0; v < 3; ++v)
            expectNear(model.objects[o].mesh.positions[v], worldPoint(before.objects[o], v), "baked vertex");
    }
    EXPECT_EQ(model.objects[0].mesh.corners, (std::vector<uint32_t>{2, 1, 0})) << "mirrored: corners reversed";
    EXPECT_EQ(model.objects[0].mesh.uvs[0], glm::vec2(0, 1)) << "UVs follow their corners";
    EXPECT_EQ(model.objects[1].mesh.corners, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(model.objects[2].world, before.objects[2].world) << "a camera keeps its placement";
    EXPECT_EQ(model.objects[1].parent, 0) << "the hierarchy stays";
}

TEST(ImportOptions, MergeMakesOneWorldSpaceMeshAndKeepsCamerasOnTop) {
    ModelData model = placedModel();
    const ModelData before = model;
    orva::io::applyImportOptions(model, ImportOptions{1.0f, 'y', true, false}, "chair");
    ASSERT_EQ(model.objects.size(), 2u);
    const ModelObject& merged = model.objects[0];
    EXPECT_EQ(merged.name, "chair");
    EXPECT_EQ(merged.parent, -1);
    EXPECT_EQ(merged.world, glm::mat4(1.0f));
    EXPECT_EQ(merged.material, 0);
    ASSERT_EQ(merged.mesh.positions.size(), 6u);
    EXPECT_EQ(merged.mesh.corners, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5})) << "second mesh's indices offset";
    expectNear(merged.mesh.positions[4], worldPoint(before.objects[1], 1), "child vertex in world space");
    EXPECT_EQ(model.objects[1].type, orva::ObjectType::Camera);
    EXPECT_EQ(model.objects[1].parent, -1) << "its parent was merged away";
    ASSERT_EQ(model.warnings.size(), 1u) << "two materials, one kept";
}

TEST(ImportOptions, FileUnitsAreReadFromTheFileStart) {
    struct Case {
        const char* file;
        bool known;
        double metres;
    } cases[] = {
        {"FBX/global_settings.fbx", true, 5.0},        // binary, 500 cm per unit
        {"FBX/box.fbx", true, 1.0},                    // binary, 100 cm
        {"FBX/embedded_ascii/box.FBX", true, 1.0},     // ASCII; OriginalUnitScaleFactor 2.54 is not it
        {"Collada/COLLADA.dae", true, 0.01},           // <unit meter="0.01" .../>
        {"glTF2/BoxTextured-glTF/BoxTextured.gltf", true, 1.0},
        {"OBJ/box.obj", false, 1.0},
        {"FBX/does_not_exist.fbx", false, 1.0},
    };
    for (const Case& c : cases) {
        double metres = -1.0;
        EXPECT_EQ(orva::io::probeFileUnit(kModels + "/" + c.file, metres), c.known) << c.file;
        EXPECT_NEAR(metres, c.metres, 1e-9) << c.file;
    }
    EXPECT_EQ(orva::io::unitLabel(0.01), "centimetres -> metres: 0.01");
    EXPECT_EQ(orva::io::unitLabel(1.0), "metres");
    EXPECT_EQ(orva::io::unitLabel(0.0254), "inches -> metres: 0.0254");
    EXPECT_EQ(orva::io::unitLabel(5.0), "file units -> metres: 5");
}

class ImportOptionsFile : public orva::test::TempDirTest {};

// The options reach the reader's own process: a Z-up centimetre OBJ arrives Y-up in metres.
TEST_F(ImportOptionsFile, OptionsTravelToTheReader) {
    std::ofstream(dir / "tower.obj") << "v 0 0 0\nv 100 0 0\nv 0 0 200\nf 1 2 3\n";
    orva::Scene scene;
    orva::io::ImportResult result;
    std::string error;
    ASSERT_TRUE(orva::io::importModel(scene, orva::io::pathToUtf8(dir / "tower.obj"), &result, &error,
                                      ImportOptions{0.01f, 'z', false, true}))
        << error;
    ASSERT_EQ(result.objectIds.size(), 1u);
    const orva::SceneObject* o = scene.find(result.objectIds[0]);
    ASSERT_NE(o, nullptr);
    expectNear(o->mesh->vertices[2].position, glm::vec3(0, 2, 0), "top of the tower");
    expectNear(o->mesh->vertices[1].position, glm::vec3(1, 0, 0), "its foot");
}

// A large model: the reader reports its phases, and a cancel in the middle leaves the document as
// it was: no objects, materials or undo step, not even marked as changed.
TEST_F(ImportOptionsFile, ProgressIsReportedAndCancelLeavesTheDocumentAsItWas) {
    {
        std::ofstream obj(dir / "grid.obj");
        obj << "mtllib none.mtl\nusemtl Grid\n";
        const int n = 200;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                obj << "v " << x << " 0 " << y << "\n";
        for (int y = 0; y + 1 < n; ++y)
            for (int x = 0; x + 1 < n; ++x) {
                const int a = y * n + x + 1;
                obj << "f " << a << " " << a + 1 << " " << a + n + 1 << " " << a + n << "\n";
            }
    }
    const std::string file = orva::io::pathToUtf8(dir / "grid.obj");
    std::vector<orva::io::ImportPhase> phases;
    const auto record = [&](orva::io::ImportPhase phase, float) {
        if (phases.empty() || phases.back() != phase)
            phases.push_back(phase);
        return true;
    };
    orva::Document document;
    std::string error;
    ASSERT_TRUE(document.importModel(file, nullptr, &error, {}, record)) << error;
    ASSERT_GE(phases.size(), 2u);
    EXPECT_EQ(phases.front(), orva::io::ImportPhase::Reading);
    EXPECT_EQ(phases.back(), orva::io::ImportPhase::Converting);

    document.undo();
    document.dirty = false;
    const size_t objects = document.state.scene.objects.size(), materials = document.state.scene.materials.size();
    const uint32_t nextId = document.state.scene.nextId;
    const std::string undoLabel = document.undoStack.undoLabel();
    for (orva::io::ImportPhase stopAt : {orva::io::ImportPhase::Reading, orva::io::ImportPhase::Converting}) {
        const auto cancel = [&](orva::io::ImportPhase phase, float) { return phase != stopAt; };
        EXPECT_FALSE(document.importModel(file, nullptr, &error, {}, cancel));
        EXPECT_EQ(error, "Import cancelled.");
        EXPECT_EQ(document.state.scene.objects.size(), objects);
        EXPECT_EQ(document.state.scene.materials.size(), materials);
        EXPECT_EQ(document.state.scene.nextId, nextId);
        EXPECT_EQ(document.undoStack.undoLabel(), undoLabel);
        EXPECT_FALSE(document.dirty);
    }
}
