// GLB written by the exporter and read back by the importer: the same objects, names, hierarchy,
// placements, geometry, materials and texture pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "document/document.h"
#include "document/project_templates.h"
#include "io/file_utils.h"
#include "io/game_json.h"
#include "io/glb_export.h"
#include "io/image.h"
#include "io/model_data.h"
#include "io/model_import.h"
#include "io/model_reader.h"
#include "scene/primitives.h"
#include "support/temp_dir.h"
#include "support/vec_text.h"

using orva::ObjectType;
using orva::Scene;
using orva::SceneObject;

namespace {

// Fixture with no members of its own; each test names the files it exports through the inherited
// path().
class GlbRoundTrip : public orva::test::TempDirTest {};

// |a - b| within `relative` of the larger magnitude (and of 1 near zero).
bool closeRelative(float a, float b, float relative) {
    // Example: a = 1000 and b = 1000.0005 differ by about 0.0005, which is within 1e-6 × 1000.0005
    // ≈ 0.001, so they pass. For a = 0 and b = 5e-7, the floor of 1 in the max gives a tolerance
    // of 1e-6, so they also pass.
    return std::abs(a - b) <= relative * std::max({1.0f, std::abs(a), std::abs(b)});
}

// Returns the first object with that name, or nullptr if none has it. A later object with a
// duplicate name is never found, so the round trip needs unique names in the scene it exports.
const SceneObject* byName(const Scene& scene, const std::string& name) {
    for (const auto& o : scene.objects)
        if (o->name == name)
            return o.get();
    return nullptr;
}

// An empty string stands for "no parent found". This lets root objects of the original and of the
// imported scene compare equal.
std::string parentName(const Scene& scene, const SceneObject& object) {
    const SceneObject* parent = scene.find(object.parent);
    return parent ? parent->name : std::string();
}

// Every triangle corner as (position, uv), sorted: the exporter splits vertices per corner and
// the importer welds them again, so only this multiset is comparable.
using Corner = std::tuple<float, float, float, float, float>;
// One tuple per index, so the list holds three corners per triangle. Meshes without UVs get (0, 0)
// in every corner, and expectSameGeometry checks hasUVs separately. Sorting the tuples
// lexicographically makes the order of triangles and vertices irrelevant.
std::vector<Corner> corners(const orva::Mesh& mesh) {
    const orva::TriangleMesh t = mesh.triangulate();
    std::vector<Corner> out;
    for (uint32_t i : t.indices) {
        const glm::vec3 p = t.positions[i];
        const glm::vec2 uv = t.uvs.empty() ? glm::vec2(0.0f) : t.uvs[i];
        out.emplace_back(p.x, p.y, p.z, uv.x, uv.y);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The corner counts must match first, because the loop indexes b with a's indices. An ASSERT
// inside the loop returns from this function at the first differing corner, so only one mismatch
// is reported.
void expectSameGeometry(const orva::Mesh& original, const orva::Mesh& imported, const std::string& name) {
    const std::vector<Corner> a = corners(original), b = corners(imported);
    ASSERT_EQ(a.size(), b.size()) << name;
    EXPECT_EQ(original.hasUVs(), imported.hasUVs()) << name;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto& [ax, ay, az, au, av] = a[i];
        const auto& [bx, by, bz, bu, bv] = b[i];
        // The same relative tolerance of 1e-6 applies to positions and UVs alike. The test expects
        // both to survive the GLB's single-precision storage almost exactly.
        const bool same = closeRelative(ax, bx, 1e-6f) && closeRelative(ay, by, 1e-6f) &&
                          closeRelative(az, bz, 1e-6f) && closeRelative(au, bu, 1e-6f) && closeRelative(av, bv, 1e-6f);
        ASSERT_TRUE(same) << name << " corner " << i << ": (" << ax << " " << ay << " " << az << " | " << au << " "
                          << av << ") vs (" << bx << " " << by << " " << bz << " | " << bu << " " << bv << ")";
    }
}

// Compares decoded RGBA pixels, not encoded bytes. A texture that is re-encoded on the way still
// passes if its width, height and every channel match.
void expectSamePixels(const orva::TextureData& a, const orva::TextureData& b, const std::string& name) {
    orva::io::RgbaImage ia, ib;
    ASSERT_TRUE(orva::io::decodeImage(a.bytes.data(), a.bytes.size(), ia)) << name;
    ASSERT_TRUE(orva::io::decodeImage(b.bytes.data(), b.bytes.size(), ib)) << name;
    EXPECT_EQ(ia.width, ib.width) << name;
    EXPECT_EQ(ia.height, ib.height) << name;
    EXPECT_TRUE(ia.pixels == ib.pixels) << name;
}

// The original's material index is used without a check. The copy's index is asserted to be
// non-negative before both are used to index their scene's materials.
void expectSameMaterial(const Scene& sa, const SceneObject& a, const Scene& sb, const SceneObject& b) {
    ASSERT_GE(b.material, 0) << b.name;
    const orva::Material& ma = sa.materials[size_t(a.material)];
    const orva::Material& mb = sb.materials[size_t(b.material)];
    EXPECT_EQ(ma.name, mb.name) << a.name;
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(ma.baseColor[i], mb.baseColor[i], 1e-6f) << a.name << " base colour " << i;
    EXPECT_NEAR(ma.metallic, mb.metallic, 1e-6f) << a.name;
    EXPECT_NEAR(ma.roughness, mb.roughness, 1e-6f) << a.name;
    // Presence of a base colour texture must agree before either index is used. Without a texture,
    // the UV transform and pixels are not compared at all.
    ASSERT_EQ(ma.baseColorTexture >= 0, mb.baseColorTexture >= 0) << a.name;
    if (ma.baseColorTexture < 0)
        return;
    EXPECT_NEAR(ma.uvScale.x, mb.uvScale.x, 1e-6f) << a.name;
    EXPECT_NEAR(ma.uvScale.y, mb.uvScale.y, 1e-6f) << a.name;
    EXPECT_NEAR(ma.uvOffset.x, mb.uvOffset.x, 1e-6f) << a.name;
    EXPECT_NEAR(ma.uvOffset.y, mb.uvOffset.y, 1e-6f) << a.name;
    EXPECT_NEAR(ma.uvRotationDeg, mb.uvRotationDeg, 1e-4f) << a.name;
    expectSamePixels(*sa.textures[size_t(ma.baseColorTexture)].data, *sb.textures[size_t(mb.baseColorTexture)].data,
                     a.name);
}

// Exports `scene`, imports the file into an empty scene and compares every mesh, camera and light
// (spawn points travel as plain nodes and are not read back); the scene's roots come back under
// the group the import puts the model in.
void expectRoundTrip(const Scene& scene, const std::string& file) {
    // Any importer warning or reader message counts as a failure but does not stop the comparison.
    // This lets one run report every difference.
    std::string error;
    ASSERT_TRUE(orva::io::exportGlb(scene, file, {}, &error)) << error;
    Scene back;
    orva::io::ImportResult result;
    ASSERT_TRUE(orva::io::importModel(back, file, &result, &error)) << error;
    for (const std::string& w : result.warnings)
        ADD_FAILURE() << "warning: " << w;
    for (const std::string& m : result.readerMessages)
        ADD_FAILURE() << "reader: " << m;

    // Counts the objects expected back: every original except spawn points.
    size_t expected = 0;
    for (const auto& original : scene.objects) {
        if (original->type == ObjectType::SpawnPoint)
            continue;
        ++expected;
        // Labels every failure below, including those raised inside the helper functions, with the
        // original object's name.
        SCOPED_TRACE(original->name);
        const SceneObject* copy = byName(back, original->name);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->type, original->type);
        // An object parented directly to the import group counts as a root. It then compares equal
        // to an original whose parent lookup finds nothing.
        const std::string copyParent = copy->parent == result.groupId ? std::string() : parentName(back, *copy);
        EXPECT_EQ(copyParent, parentName(scene, *original));
        EXPECT_EQ(orva::io::gameRoleToJson(copy->game), orva::io::gameRoleToJson(original->game)) << "game role";
        // World matrices are compared because the imported roots sit under the import group. They
        // can match the originals within 1e-5 only while that group adds no transform of its own.
        const glm::mat4 wa = scene.worldMatrix(original->id), wb = back.worldMatrix(copy->id);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                EXPECT_NEAR(wa[c][r], wb[c][r], 1e-5f) << "world[" << c << "][" << r << "]";
        // Meshes, cameras and lights get type-specific checks. Any other type is compared only by
        // name, type, parent, game role and world matrix.
        switch (original->type) {
        case ObjectType::Mesh:
            expectSameGeometry(*original->mesh, *copy->mesh, original->name);
            expectSameMaterial(scene, *original, back, *copy);
            break;
        case ObjectType::Camera:
            EXPECT_NEAR(copy->yfovDeg, original->yfovDeg, 1e-4f);
            EXPECT_NEAR(copy->znear, original->znear, 1e-6f);
            EXPECT_NEAR(copy->zfar, original->zfar, 1e-3f);
            break;
        case ObjectType::Light:
            EXPECT_EQ(copy->lightType, original->lightType);
            orva::test::expectNear(copy->color, original->color, 1e-6f, "colour");
            EXPECT_NEAR(copy->intensity, original->intensity, 1e-5f);
            EXPECT_NEAR(copy->range, original->range, 1e-6f);
            // Cone angles are compared only for spot lights.
            if (original->lightType == orva::LightType::Spot) {
                EXPECT_NEAR(copy->innerConeDeg, original->innerConeDeg, 1e-4f);
                EXPECT_NEAR(copy->outerConeDeg, original->outerConeDeg, 1e-4f);
            }
            break;
        default:
            break;
        }
    }
    // The imported scene holds the non-spawn objects plus the one group added by the import. An
    // extra or missing object fails here even when every named object was found.
    EXPECT_EQ(back.objects.size(), expected + 1);
}

} // namespace

// The editor's default scene: plane, cube, spawn point, camera and light.
TEST_F(GlbRoundTrip, DefaultSceneComesBack) {
    orva::Document document;
    // The scene comes from a freshly constructed Document's state.
    expectRoundTrip(document.state.scene, path("default.glb"));
}

// The example level: every game role comes back from the node extras the export wrote.
TEST_F(GlbRoundTrip, TemplateLevelComesBackWithItsGameRoles) {
    const Scene level = orva::makeCollectTheStarsScene();
    size_t roles = 0;
    // Each bool comparison adds 0 or 1, counting the objects that have any game role.
    for (const auto& object : level.objects)
        roles += object->game.type != orva::GameRoleType::None;
    // Without this guard, a template that lost its roles would pass the role comparison trivially.
    ASSERT_GE(roles, 7u);
    expectRoundTrip(level, path("collect the stars.glb"));
}

// Every primitive, textured with a transformed checker, placed in a chain of parents with
// rotations and non-uniform scales, with a child spot light and a directional light.
TEST_F(GlbRoundTrip, EveryPrimitiveInAHierarchyComesBack) {
    Scene scene;
    orva::Material checker;
    checker.name = "Checker";
    checker.baseColor = {0.9f, 0.5f, 0.25f, 1.0f};
    checker.metallic = 0.3f;
    checker.roughness = 0.7f;
    // addTexture returns the texture's index, which the material stores. makeCheckerTexture(16, 4)
    // gives a 16 × 16 image with 4-pixel cells.
    checker.baseColorTexture = scene.addTexture({"checker.png", orva::io::makeCheckerTexture(16, 4), ""});
    checker.uvScale = {2.0f, 3.0f};
    checker.uvOffset = {0.25f, -0.5f};
    checker.uvRotationDeg = 30.0f;
    scene.materials.push_back(checker);
    orva::Material plain;
    plain.name = "Plain";
    plain.baseColor = {0.1f, 0.2f, 0.3f, 0.5f};
    scene.materials.push_back(plain);

    uint32_t parent = orva::kInvalidObject;
    // Five primitive types, 0 to 4. Each one is parented to the one made before it, forming a
    // chain of five.
    for (int t = 0; t < 5; ++t) {
        const auto type = orva::PrimitiveType(t);
        SceneObject* o = scene.createObject(ObjectType::Mesh, orva::primitiveName(type));
        *o->mutableMesh() = orva::primitives::make(type);
        // Alternates materials by index. t = 0, 2 and 4 use Checker (index 0), and t = 1 and 3 use
        // Plain (index 1).
        o->material = t % 2;
        // On the first pass, parent is still kInvalidObject, so the first primitive stays a root.
        scene.setParent(o->id, parent, false);
        // Example for t = 2: position (0.5, 1, −1), rotation (20, 25, −30) degrees, scale (1.2,
        // 0.8, 1.2). The scale is non-uniform on every level.
        o->transform.position = {float(t) - 1.5f, 0.5f * float(t), -1.0f};
        o->transform.rotationEulerDeg = {10.0f * float(t), 25.0f, -15.0f * float(t)};
        o->transform.scale = {1.0f + 0.1f * float(t), 0.8f, 1.2f};
        parent = o->id;
    }
    SceneObject* spot = scene.createObject(ObjectType::Light, "Spot");
    spot->lightType = orva::LightType::Spot;
    spot->color = {1.0f, 0.5f, 0.25f};
    spot->intensity = 12.0f;
    spot->range = 30.0f;
    spot->innerConeDeg = 10.0f;
    spot->outerConeDeg = 35.0f;
    spot->transform.position = {0.0f, 3.0f, 0.0f};
    // scene.objects[1] is the second object added, so the light sits inside the rotated and scaled
    // chain rather than at the root.
    scene.setParent(spot->id, scene.objects[1]->id, false);
    SceneObject* sun = scene.createObject(ObjectType::Light, "Sun");
    sun->lightType = orva::LightType::Directional;
    sun->intensity = 3.0f;
    // The sun has only a rotation; its placement comes from orientation alone.
    sun->transform.rotationEulerDeg = {-45.0f, 30.0f, 0.0f};
    expectRoundTrip(scene, path("primitives.glb"));
}

// Node extras travel as JSON text beside each object (game data written by the exporter's callers).
TEST_F(GlbRoundTrip, NodeExtrasAreKeptAsJsonText) {
    // A hand-written glTF with a mesh node carrying game extras and a camera node carrying other
    // extras. The camera has no zfar, and the buffer is embedded as a data URI.
    const std::string gltf = R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0,1]}],
      "nodes":[{"name":"Door","mesh":0,"extras":{"game":{"role":"door","locked":true}}},
               {"name":"Eye","camera":0,"extras":{"note":"x"}}],
      "cameras":[{"type":"perspective","perspective":{"yfov":0.5,"znear":0.05}}],
      "meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],
      "accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]}],
      "bufferViews":[{"buffer":0,"byteLength":36}],
      "buffers":[{"byteLength":36,"uri":"data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}]})";
    ASSERT_TRUE(orva::io::writeFileAtomic(path("door.gltf"), gltf.data(), gltf.size()));
    orva::io::ModelData model;
    std::string error;
    ASSERT_TRUE(orva::io::readModel(path("door.gltf"), model, &error)) << error;
    ASSERT_EQ(model.objects.size(), 2u);
    EXPECT_EQ(model.objects[0].name, "Door");
    // The extras come back re-serialized. The file lists "role" before "locked", but the stored
    // text has its keys in sorted order.
    EXPECT_EQ(model.objects[0].extras, R"({"game":{"locked":true,"role":"door"}})");
    EXPECT_EQ(model.objects[1].type, ObjectType::Camera);
    // yfov is 0.5 radians in the file. Multiplied by 57.2957795 that is about 28.65 degrees.
    EXPECT_NEAR(model.objects[1].yfovDeg, 0.5f * 57.2957795f, 1e-4f);
    EXPECT_FLOAT_EQ(model.objects[1].znear, 0.05f);
    EXPECT_FLOAT_EQ(model.objects[1].zfar, 1000.0f); // infinite in the file

    Scene scene;
    orva::io::ImportResult result;
    ASSERT_TRUE(orva::io::importModel(scene, path("door.gltf"), &result, &error)) << error;
    // objectExtras runs parallel to objectIds, so index 1 is the camera's extras.
    ASSERT_EQ(result.objectExtras.size(), result.objectIds.size());
    EXPECT_EQ(result.objectExtras[1], R"({"note":"x"})");
    // Only the Door node references a mesh; the camera node does not.
    EXPECT_EQ(result.meshObjectCount, 1);
}
