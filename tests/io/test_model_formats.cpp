// Importing the formats beyond FBX and OBJ (glTF, Collada, PLY, STL, 3DS) on Debian's
// assimp-testmodels: each file checked against what it holds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "io/file_utils.h"
#include "io/model_import.h"
#include "support/temp_dir.h"
#include "support/vec_text.h"

using orva::Scene;
using orva::SceneObject;
using orva::io::importModel;
using orva::io::ImportResult;

namespace {

const std::string kModels = ORVA_ASSIMP_MODELS;

uint64_t triangleCount(const Scene& scene) {
    uint64_t count = 0;
    for (const auto& o : scene.objects)
        if (o->mesh)
            for (const orva::Face& f : o->mesh->faces)
                count += f.indices.size() - 2;
    return count;
}

// Whether some vertex of some mesh object lies at `p` in world space.
bool hasWorldVertex(const Scene& scene, const glm::vec3& p, float tolerance) {
    for (const auto& o : scene.objects) {
        if (!o->mesh)
            continue;
        const glm::mat4 world = scene.worldMatrix(o->id);
        for (const orva::Vertex& v : o->mesh->vertices)
            if (glm::length(glm::vec3(world * glm::vec4(v.position, 1.0f)) - p) <= tolerance)
                return true;
    }
    return false;
}

} // namespace

// One row per file: what the file holds, counted by hand from its text or by the library's own
// viewer. The glTF box comes three ways (external files, data URIs, binary) and must arrive the same.
TEST(ModelImportFormats, RealFilesArriveWithWhatTheyHold) {
    struct Case {
        const char* file;
        int objects;
        uint64_t triangles;
        glm::vec3 vertex; // one corner, world space
        const char* texture; // the name of a texture that must be found; empty for none
    } cases[] = {
        {"glTF2/BoxTextured-glTF/BoxTextured.gltf", 1, 12, {-0.5f, 0.5f, 0.5f}, "CesiumLogoFlat.png"},
        {"glTF2/BoxTextured-glTF-Embedded/BoxTextured.gltf", 1, 12, {-0.5f, 0.5f, 0.5f}, "Texture"},
        {"glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", 1, 12, {-0.5f, 0.5f, 0.5f}, "Texture"},
        {"glTF2/textureTransform/TextureTransformTest.gltf", 12, 24, {-1.6f, 1.05f, 0.0f}, "Arrow.png"},
        {"Collada/duck.dae", 1, 4212, {0.350226f, 0.893874f, 0.233732f}, "duckCM.tga"},
        {"PLY/cube.ply", 1, 12, {0, 0, 0}, ""},
        {"PLY/cube_binary.ply", 1, 12, {0, 0, 0}, ""},
        {"STL/Spider_binary.stl", 1, 1368, {0.907128f, 0.646165f, 0.795193f}, ""},
        {"STL/triangle.stl", 1, 1, {-1.0f, 1.0f, 0.0f}, ""},
        {"3DS/fels.3ds", 1, 768, {-2.18193f, -1.28691f, 1.56426f}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Scene scene;
        ImportResult result;
        std::string error;
        ASSERT_TRUE(importModel(scene, kModels + "/" + c.file, &result, &error)) << error;
        EXPECT_EQ(result.meshObjectCount, c.objects);
        EXPECT_EQ(triangleCount(scene), c.triangles);
        EXPECT_TRUE(hasWorldVertex(scene, c.vertex, 1e-4f)) << orva::test::str(c.vertex);
        for (const auto& o : scene.objects) {
            if (!o->mesh) {
                EXPECT_EQ(o->id, result.groupId) << o->name << ": only the model's group has no mesh";
                continue;
            }
            std::string invalid;
            EXPECT_TRUE(o->mesh->validate(&invalid)) << o->name << ": " << invalid;
        }
        if (*c.texture) {
            bool found = false;
            for (const orva::Texture& t : scene.textures)
                found = found || (t.name == c.texture && t.data && t.data->width > 0);
            EXPECT_TRUE(found) << "texture " << c.texture << " of " << scene.textures.size();
        }
    }
}

// The library's invalid glTF samples, a PLY of points only and truncated copies: one sentence
// each, the scene untouched.
TEST(ModelImportFormats, InvalidSamplesAreRefusedWithOneMessage) {
    struct Case {
        const char* file;
        const char* start; // how the message begins
    } cases[] = {
        {"glTF2/IndexOutOfRange/AllIndicesOutOfRange.gltf", "Could not read AllIndicesOutOfRange.gltf: "},
        {"glTF2/MissingBin/BoxTextured.gltf", "Could not read BoxTextured.gltf: "},
        {"glTF2/RecursiveNodes/RecursiveNodes.gltf", "Could not read RecursiveNodes.gltf: "},
        {"glTF2/SchemaFailures/sceneWrongType.gltf", "Could not read sceneWrongType.gltf: "},
        {"glTF2/TestNoRootNode/NoScene.gltf", "Could not read NoScene.gltf: "},
        {"glTF2/TestNoRootNode/SceneWithoutNodes.gltf", "SceneWithoutNodes.gltf contains no polygon meshes."},
        {"glTF2/wrongTypes/badNumber.gltf", "Could not read badNumber.gltf: "},
        {"glTF2/wrongTypes/badArray.gltf", "Could not read badArray.gltf: "},
        {"glTF2/wrongTypes/badObject.gltf", "Could not read badObject.gltf: "},
        {"glTF2/wrongTypes/badString.gltf", "Could not read badString.gltf: "},
        {"glTF2/wrongTypes/badUint.gltf", "Could not read badUint.gltf: "},
        {"PLY/points.ply", "points.ply contains no polygon meshes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Scene scene;
        scene.createObject(orva::ObjectType::Light, "Keep");
        std::string error;
        EXPECT_FALSE(importModel(scene, kModels + "/" + c.file, nullptr, &error));
        EXPECT_EQ(error.rfind(c.start, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        ASSERT_EQ(scene.objects.size(), 1u);
        EXPECT_EQ(scene.objects[0]->name, "Keep");
        EXPECT_TRUE(scene.materials.empty());
    }
}

class ModelImportFormatFiles : public orva::test::TempDirTest {};

// A binary glTF cut short at every interesting place: inside the header, the JSON and the binary
// chunk. The reader must say so, not read past the end.
TEST_F(ModelImportFormatFiles, TruncatedBinaryGltfIsRefused) {
    std::string bytes;
    ASSERT_TRUE(orva::io::readFile(kModels + "/glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", bytes));
    for (size_t size : {size_t(0), size_t(11), size_t(20), bytes.size() / 3, bytes.size() - 100}) {
        SCOPED_TRACE(size);
        const std::string file = path("cut.glb");
        ASSERT_TRUE(orva::io::writeFileAtomic(file, bytes.data(), size));
        Scene scene;
        std::string error;
        EXPECT_FALSE(importModel(scene, file, nullptr, &error));
        EXPECT_EQ(error.rfind("Could not read cut.glb: ", 0), 0u) << error;
        EXPECT_TRUE(scene.objects.empty());
    }
}

// KHR_texture_transform becomes the material's tiling, offset and rotation (degrees); a
// perspective camera becomes an ORVA camera, an orthographic one is reported as not imported.
TEST(ModelImportFormats, GltfTextureTransformsAndCameras) {
    Scene scene;
    ImportResult result;
    std::string error;
    ASSERT_TRUE(importModel(scene, kModels + "/glTF2/textureTransform/TextureTransformTest.gltf", &result, &error))
        << error;
    struct Case {
        const char* material;
        glm::vec2 offset, scale;
        float rotationDeg;
    } cases[] = {
        {"Offset U", {0.5f, 0.0f}, {1, 1}, 0.0f},
        {"Offset UV", {0.5f, 0.5f}, {1, 1}, 0.0f},
        {"Rotation", {0, 0}, {1, 1}, 22.5f},
        {"All", {-0.2f, -0.1f}, {1.5f, 1.5f}, 17.188733f},
        {"Correct", {0, 0}, {1, 1}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material);
        const orva::Material* m = nullptr;
        for (const orva::Material& candidate : scene.materials)
            if (candidate.name == c.material)
                m = &candidate;
        ASSERT_NE(m, nullptr);
        EXPECT_GE(m->baseColorTexture, 0);
        EXPECT_NEAR(m->uvOffset.x, c.offset.x, 1e-6f);
        EXPECT_NEAR(m->uvOffset.y, c.offset.y, 1e-6f);
        EXPECT_NEAR(m->uvScale.x, c.scale.x, 1e-6f);
        EXPECT_NEAR(m->uvScale.y, c.scale.y, 1e-6f);
        EXPECT_NEAR(m->uvRotationDeg, c.rotationDeg, 1e-4f);
    }

    Scene cameras;
    ASSERT_TRUE(importModel(cameras, kModels + "/glTF2/cameras/Cameras.gltf", &result, &error)) << error;
    EXPECT_EQ(result.meshObjectCount, 1);
    ASSERT_EQ(result.objectIds.size(), 2u);
    const SceneObject* camera = cameras.find(result.objectIds[1]);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->type, orva::ObjectType::Camera);
    EXPECT_NEAR(camera->yfovDeg, 40.107045f, 1e-4f);
    EXPECT_FLOAT_EQ(camera->znear, 0.01f);
    EXPECT_FLOAT_EQ(camera->zfar, 100.0f);
    ASSERT_FALSE(result.warnings.empty());
    EXPECT_EQ(result.warnings[0], "1 camera(s) were not imported.");
}
