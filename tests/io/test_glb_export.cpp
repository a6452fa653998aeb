/*
 * Tests the GLB exporter end to end by building scenes, exporting them, and checking the result in
 * three ways: the bytes and JSON read back by readGlb, the validator report, and the scene that
 * three.js loaded, all gathered by inspectAll. Each test builds a Scene, calls write() once per
 * file and then inspectAll() once. write() runs both buildGlb and exportGlb, records the path, and
 * returns the parsed Glb. inspectAll() reports on every recorded path together. findLoaded and trs
 * rebuild world matrices from the loader's node tree so they can be compared with
 * Scene::worldMatrix.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "io/file_utils.h"
#include "io/glb_export.h"
#include "io/image.h"
#include "scene/primitives.h"
#include "support/glb_inspect.h"
#include "support/temp_dir.h"

// Every GLB written here goes through the Khronos glTF validator and three.js's GLTFLoader
// (tests/js/inspect_glb.mjs); the container and the JSON are also read back directly to check what
// the validator does not see: chunk padding, exact bytes, the choices made for the content.

namespace fs = std::filesystem;
using nlohmann::json;
using orva::Mesh;
using orva::ObjectType;
using orva::Scene;
using orva::SceneObject;
using orva::io::buildGlb;
using orva::io::exportGlb;
using orva::io::ExportOptions;

namespace {

// Reads four bytes at `at` as a little-endian unsigned integer; for example bytes {0x02, 0x00,
// 0x00, 0x00} give 2. The caller must ensure at + 3 is in range.
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// A GLB read back, with the container's rules checked on the way.
struct Glb {
    // The parsed JSON chunk; view() and accessor() resolve indices through it.
    json gltf;
    // The JSON chunk exactly as stored, trailing padding included, so the padding can be checked
    // and its size measured.
    std::string jsonChunk;
    std::vector<uint8_t> bin; // padded binary chunk; empty when there is none
    // The length declared in the GLB header, which readGlb expects to equal the byte count.
    size_t totalLength = 0;

    // The bytes of a buffer view.
    std::vector<uint8_t> view(size_t index) const {
        // Throws if the file has no bufferViews or the index is out of range, which makes a bad
        // reference fail the test.
        const json& v = gltf.at("bufferViews").at(index);
        // A view without byteOffset starts at the beginning of the binary chunk.
        const size_t offset = v.value("byteOffset", size_t(0));
        const size_t length = v.at("byteLength").get<size_t>();
        // The slice is taken from the padded chunk, so a view that claims to reach past the data
        // is not caught here.
        return std::vector<uint8_t>(bin.begin() + std::ptrdiff_t(offset),
                                    bin.begin() + std::ptrdiff_t(offset + length));
    }
    // Reads the accessor's entire buffer view as packed T values and ignores the accessor's own
    // offset and count, so it relies on each accessor having its own tightly packed view. For
    // example, 36 indices take 144 bytes and read back as 36 uint32_t values.
    template <class T> std::vector<T> accessor(size_t index) const {
        const json& a = gltf.at("accessors").at(index);
        const std::vector<uint8_t> bytes = view(a.at("bufferView").get<size_t>());
        // Integer division drops a trailing partial element; the memcpy copies only whole
        // elements.
        std::vector<T> out(bytes.size() / sizeof(T));
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
        return out;
    }
};

// Walks the GLB container: first the 12-byte header, then the JSON chunk, then an optional binary
// chunk. It records failures as non-fatal expectations and still returns what it could parse.
Glb readGlb(const std::vector<uint8_t>& bytes) {
    Glb glb;
    // 20 bytes is the 12-byte header plus the JSON chunk's 8-byte length and type fields; anything
    // shorter cannot be read further.
    EXPECT_GE(bytes.size(), 20u);
    if (bytes.size() < 20)
        return glb;
    // The header's magic value, then container version 2.
    EXPECT_EQ(u32(bytes, 0), 0x46546C67u);
    EXPECT_EQ(u32(bytes, 4), 2u);
    // The declared total length must equal the actual file size.
    glb.totalLength = u32(bytes, 8);
    EXPECT_EQ(glb.totalLength, bytes.size());
    // The JSON chunk's length must be a multiple of 4 so that the next chunk stays aligned.
    const size_t jsonLength = u32(bytes, 12);
    EXPECT_EQ(jsonLength % 4, 0u);
    EXPECT_EQ(u32(bytes, 16), 0x4E4F534Au);
    // This assign does not check that 20 + jsonLength fits in the file; a declared length larger
    // than the file would read past the end.
    glb.jsonChunk.assign(bytes.begin() + 20, bytes.begin() + 20 + std::ptrdiff_t(jsonLength));
    // Padding after the JSON text is spaces only.
    const size_t end = glb.jsonChunk.find_last_not_of(' ');
    // Fewer than 4 trailing spaces means only alignment padding was added and no extra whitespace.
    // If the chunk were all spaces, end + 1 wraps to 0 and the check fails.
    EXPECT_LT(glb.jsonChunk.size() - (end + 1), 4u);
    glb.gltf = json::parse(glb.jsonChunk);
    // Any bytes after the JSON chunk must form the binary chunk; a file that ends here is valid
    // and leaves bin empty.
    const size_t binAt = 20 + jsonLength;
    // The chunk header read here needs 8 bytes; this check only proves that one byte follows the
    // JSON chunk.
    if (binAt < bytes.size()) {
        const size_t binLength = u32(bytes, binAt);
        EXPECT_EQ(binLength % 4, 0u);
        EXPECT_EQ(u32(bytes, binAt + 4), 0x004E4942u);
        EXPECT_EQ(binAt + 8 + binLength, bytes.size());
        glb.bin.assign(bytes.begin() + std::ptrdiff_t(binAt + 8), bytes.end());
        // buffers[0].byteLength is the unpadded data size. The padded chunk must hold it and
        // exceed it by less than 4 bytes.
        const size_t used = glb.gltf.at("buffers").at(0).at("byteLength").get<size_t>();
        EXPECT_LE(used, glb.bin.size());
        // For example, 1001 used bytes give a 1004-byte chunk: 1001 + 4 > 1004 passes, while a
        // 1008-byte chunk would fail.
        EXPECT_GT(used + 4, glb.bin.size()) << "the binary chunk pads by fewer than 4 bytes";
        for (size_t i = used; i < glb.bin.size(); ++i)
            EXPECT_EQ(glb.bin[i], 0) << "binary padding byte " << i;
        // Every view must start on a 4-byte boundary, whatever the length of the view before it.
        for (const json& v : glb.gltf.at("bufferViews"))
            EXPECT_EQ(v.value("byteOffset", 0) % 4, 0) << v.dump();
    }
    return glb;
}

// Mirrors tests/js/inspect_glb.mjs's node description into a matrix: T * R * S.
glm::mat4 trs(const json& node) {
    // Reads the loader's node description: position, quaternion as [x, y, z, w], and scale.
    const json& p = node.at("position");
    const json& q = node.at("quaternion");
    const json& s = node.at("scale");
    // glm::quat takes w first, so the stored w (index 3) moves to the front.
    const glm::quat rotation(q[3].get<float>(), q[0].get<float>(), q[1].get<float>(), q[2].get<float>());
    // Translation times rotation times scale: the point is scaled first and translated last, the
    // same order three.js uses.
    return glm::translate(glm::mat4(1.0f), glm::vec3(p[0], p[1], p[2])) * glm::mat4_cast(rotation) *
           glm::scale(glm::mat4(1.0f), glm::vec3(s[0], s[1], s[2]));
}

// Depth-first search of the loaded three.js scene; `world` receives the node's world matrix.
const json* findLoaded(const json& children, const std::string& name, glm::mat4 parentWorld, glm::mat4* world,
                       const json** parent = nullptr, const json* parentNode = nullptr) {
    // Pre-order depth-first search: a node is tested before its children, so the first match in
    // document order wins if a name is repeated.
    for (const json& child : children) {
        // Accumulates the world matrix from the parent's, which is why the roots start from
        // glm::mat4(1).
        const glm::mat4 m = parentWorld * trs(child);
        // Comparing a json value with a std::string is true only when the value is a string equal
        // to the name.
        if (child.at("name") == name) {
            if (world)
                *world = m;
            if (parent)
                *parent = parentNode;
            return &child;
        }
        // Every loaded node must have a "children" array, even an empty one; at() throws if it is
        // missing. The current node becomes the parent reported for any match below it.
        if (const json* hit = findLoaded(child.at("children"), name, m, world, parent, &child))
            return hit;
    }
    return nullptr;
}

// Compares two matrices element by element with tolerance 1e-4. glm indexes column first, so
// [c][r] is column c, row r.
void expectMatrixNear(const glm::mat4& a, const glm::mat4& b, const std::string& what) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(a[c][r], b[c][r], 1e-4f) << what << ": column " << c << " row " << r;
}

// A fixture that writes GLB files into the temporary directory from TempDirTest and collects their
// paths for one batch inspection.
class GlbExport : public orva::test::TempDirTest {
protected:
    // Builds and writes a GLB (through exportGlb, so the file writer is covered too) and reads it back.
    Glb write(const Scene& scene, const std::string& name, const ExportOptions& options = {}) {
        // buildGlb's in-memory output is the reference against which the file on disk is compared.
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(buildGlb(scene, options, bytes, &error)) << error;
        // exportGlb must succeed on the same inputs as buildGlb.
        EXPECT_TRUE(exportGlb(scene, path(name), options, &error)) << error;
        std::string onDisk;
        // The file is read back as a std::string so it can be compared byte for byte with the
        // built bytes.
        EXPECT_TRUE(orva::io::readFile(path(name), onDisk));
        EXPECT_EQ(onDisk, std::string(bytes.begin(), bytes.end())) << "exportGlb writes what buildGlb built";
        // The path is recorded even when an earlier check failed, so inspectAll still reports on
        // it.
        written.push_back(path(name));
        // The returned Glb is parsed from the built bytes, which the check above has already
        // matched to the file.
        return readGlb(bytes);
    }

    // Runs the validator and three.js on every file written so far; fails on any validator error
    // or warning and on any loader failure. Returns the reports by file name.
    std::map<std::string, json> inspectAll() {
        // All recorded files go to the inspector in one call; a non-empty error means the
        // inspection itself failed, separate from any per-file validation issues.
        std::string error;
        // Every entry of the returned array must have "file" and "validation" keys, otherwise at()
        // throws below.
        const json reports = orva::test::inspectGlbFiles(written, &error);
        EXPECT_TRUE(error.empty()) << error;
        std::map<std::string, json> byName;
        for (const json& report : reports) {
            // The map is keyed by bare file name, which is how the tests look reports up. Callers
            // index with operator[], so a missing file yields a null report whose at() throws.
            const std::string file = orva::io::fileName(report.at("file").get<std::string>());
            const json& v = report.at("validation");
            // Both errors and warnings are counted as failures.
            EXPECT_EQ(v.at("numErrors"), 0) << file << ": " << v.dump(1);
            EXPECT_EQ(v.at("numWarnings"), 0) << file << ": " << v.dump(1);
            // A loader failure shows up as a "loadError" key, and its text is printed with the
            // failure.
            EXPECT_FALSE(report.contains("loadError")) << file << ": " << report.value("loadError", "");
            byName[file] = report;
        }
        return byName;
    }

    // Paths in write() order; the list only grows, so later inspectAll calls inspect earlier files
    // again.
    std::vector<std::string> written;
};

// Creates a Mesh object and moves the given mesh into it; the returned pointer lets callers set a
// material or transform.
SceneObject* addMesh(Scene& scene, const std::string& name, Mesh mesh) {
    SceneObject* object = scene.createObject(ObjectType::Mesh, name);
    *object->mutableMesh() = std::move(mesh);
    return object;
}

// Appends a material with fixed metallic 0.25 and roughness 0.75 and returns its index, which is
// the new last position in scene.materials. When no texture is given, -1 is stored as the texture
// index.
int addMaterial(Scene& scene, const std::string& name, glm::vec4 color, int texture = -1) {
    orva::Material m;
    m.name = name;
    m.baseColor = color;
    m.metallic = 0.25f;
    m.roughness = 0.75f;
    m.baseColorTexture = texture;
    scene.materials.push_back(m);
    return int(scene.materials.size() - 1);
}

} // namespace

// No mesh data at all: no buffer, no views, and the container ends after the JSON chunk.
TEST_F(GlbExport, OnlyACameraHasNoBinaryChunk) {
    // A scene holding only a camera, so no object contributes mesh or image data.
    Scene scene;
    SceneObject* camera = scene.createObject(ObjectType::Camera, "Camera");
    camera->yfovDeg = 60.0f;
    camera->znear = 0.5f;
    camera->zfar = 250.0f;
    camera->transform.position = {1, 2, 3};
    camera->transform.rotationEulerDeg = {-20, 30, 0};

    const Glb glb = write(scene, "camera.glb");
    // With no binary data the file is the 12-byte header plus the JSON chunk's 8-byte chunk header
    // and its text, 20 bytes in all besides the text.
    EXPECT_TRUE(glb.bin.empty());
    EXPECT_EQ(glb.totalLength, 20 + glb.jsonChunk.size());
    const json& g = glb.gltf;
    EXPECT_EQ(g.at("asset").at("version"), "2.0");
    EXPECT_EQ(g.at("asset").at("generator"), "ORVA 3D Studio 0.1.0");
    // No empty arrays are written when nothing fills them.
    for (const char* key : {"buffers", "bufferViews", "accessors", "meshes", "materials", "images", "samplers"})
        EXPECT_FALSE(g.contains(key)) << key;
    ASSERT_EQ(g.at("nodes").size(), 1u);
    EXPECT_EQ(g.at("nodes")[0].at("camera"), 0);
    EXPECT_EQ(g.at("scene"), 0);
    EXPECT_EQ(g.at("scenes")[0].at("name"), "Scene");
    const json& perspective = g.at("cameras")[0].at("perspective");
    // The field of view is stored in radians: 60 degrees is about 1.047198.
    EXPECT_NEAR(perspective.at("yfov").get<double>(), 60.0 * 3.14159265358979 / 180.0, 1e-6);
    // Without an aspect ratio, viewers use their own viewport's aspect.
    EXPECT_FALSE(perspective.contains("aspectRatio"));

    auto reports = inspectAll();
    glm::mat4 world;
    // The loader reports fov in degrees, so it is compared with 60 directly.
    const json* loaded = findLoaded(reports["camera.glb"].at("scene").at("children"), "Camera", glm::mat4(1), &world);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->at("type"), "PerspectiveCamera");
    EXPECT_NEAR(loaded->at("camera").at("fov").get<double>(), 60.0, 1e-4);
    EXPECT_NEAR(loaded->at("camera").at("near").get<double>(), 0.5, 1e-6);
    EXPECT_NEAR(loaded->at("camera").at("far").get<double>(), 250.0, 1e-4);
    // The camera's world placement (position {1, 2, 3} and rotation {-20, 30, 0} degrees) must
    // match the scene's.
    expectMatrixNear(world, scene.worldMatrix(camera->id), "camera");
}

// The cube's UVs come out with v flipped, the PNG unchanged, and the tiling as a texture transform.
TEST_F(GlbExport, TexturedCubeWithTiling) {
    Scene scene;
    // The resulting image is 8 pixels wide, as the map width check below expects.
    const auto image = orva::io::makeCheckerTexture(8, 2);
    const int texture = scene.addTexture({"checker.png", image, ""});
    const int material = addMaterial(scene, "Checker", {1, 0.5f, 0.25f, 1}, texture);
    // A uvScale of {2, 2} is exported as the transform's scale rather than baked into the UVs.
    scene.materials[size_t(material)].uvScale = {2, 2};
    // makeCube(2) spans -1 to 1 on every axis, which matches the POSITION min and max below.
    SceneObject* cube = addMesh(scene, "Cube", orva::primitives::makeCube(2));
    cube->material = material;

    const Glb glb = write(scene, "cube.glb");
    const json& g = glb.gltf;
    const json& primitive = g.at("meshes")[0].at("primitives")[0];
    EXPECT_EQ(g.at("meshes")[0].at("name"), "Cube");
    // Mode 4 is the triangle list primitive mode.
    EXPECT_EQ(primitive.at("mode"), 4);
    const json& position = g.at("accessors")[primitive.at("attributes").at("POSITION").get<size_t>()];
    EXPECT_EQ(position.at("min"), json::parse("[-1, -1, -1]"));
    EXPECT_EQ(position.at("max"), json::parse("[1, 1, 1]"));

    // The exported attributes must equal the scene mesh's own triangulation, element by element.
    const orva::TriangleMesh tm = cube->mesh->triangulate();
    const auto uvs = glb.accessor<glm::vec2>(primitive.at("attributes").at("TEXCOORD_0").get<size_t>());
    ASSERT_EQ(uvs.size(), tm.uvs.size());
    for (size_t i = 0; i < uvs.size(); ++i)
        EXPECT_EQ(uvs[i], glm::vec2(tm.uvs[i].x, 1.0f - tm.uvs[i].y)) << "uv " << i;
    // Indices are compared as uint32_t, so the index accessor must use 4-byte components.
    EXPECT_EQ(glb.accessor<uint32_t>(primitive.at("indices").get<size_t>()), tm.indices);
    EXPECT_EQ(glb.accessor<glm::vec3>(primitive.at("attributes").at("POSITION").get<size_t>()), tm.positions);

    ASSERT_EQ(g.at("images").size(), 1u);
    EXPECT_EQ(g.at("images")[0].at("mimeType"), "image/png");
    // The image view must hold the PNG bytes exactly as the scene holds them.
    EXPECT_EQ(glb.view(g.at("images")[0].at("bufferView").get<size_t>()), image->bytes);
    EXPECT_EQ(g.at("samplers"), json::parse(R"([{"magFilter":9729,"minFilter":9987,"wrapS":10497,"wrapT":10497}])"));
    const json& info = g.at("materials")[0].at("pbrMetallicRoughness").at("baseColorTexture");
    EXPECT_EQ(info.at("index"), 0);
    // All three transform fields are written, including the offset of zero and the rotation of
    // zero.
    EXPECT_EQ(info.at("extensions").at("KHR_texture_transform"),
              json::parse(R"({"offset":[0,0],"rotation":0,"scale":[2,2]})"));
    EXPECT_EQ(g.at("extensionsUsed"), json::parse(R"(["KHR_texture_transform"])"));

    auto reports = inspectAll();
    const json* loaded = findLoaded(reports["cube.glb"].at("scene").at("children"), "Cube", glm::mat4(1), nullptr);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->at("type"), "Mesh");
    const json& mesh = loaded->at("mesh");
    // The names of the attributes three.js loaded; a normal attribute is present even though the
    // test only supplied positions and UVs through the cube.
    EXPECT_EQ(mesh.at("attributes"), json::parse(R"(["normal","position","uv"])"));
    // 36 indices is 12 triangles for 6 quad faces.
    EXPECT_EQ(mesh.at("indexCount"), 36);
    const json& m = mesh.at("material");
    EXPECT_EQ(m.at("name"), "Checker");
    // The color has alpha 1, so the three.js material is not transparent.
    EXPECT_EQ(m.at("color"), json::parse("[1, 0.5, 0.25]"));
    EXPECT_EQ(m.at("metalness"), 0.25);
    EXPECT_EQ(m.at("roughness"), 0.75);
    EXPECT_EQ(m.at("transparent"), false);
    // The transform extension reaches three.js as the texture's repeat, offset and rotation.
    EXPECT_EQ(m.at("map").at("repeat"), json::parse("[2, 2]"));
    EXPECT_EQ(m.at("map").at("offset"), json::parse("[0, 0]"));
    EXPECT_EQ(m.at("map").at("rotation"), 0);
    EXPECT_EQ(m.at("map").at("width"), 8);
    // The loaded image has the same byte length as the PNG stored in the scene.
    EXPECT_EQ(m.at("map").at("byteLength"), image->bytes.size());
}

TEST_F(GlbExport, MaterialsAlphaModesAndTextureTransforms) {
    Scene scene;
    // One texture is shared by all four materials.
    const int texture = scene.addTexture({"wood.png", orva::io::makeCheckerTexture(4, 2), ""});
    struct Case {
        const char* name;
        glm::vec4 color;
        glm::vec2 scale, offset;
        float rotationDeg;
        const char* alphaMode;
    };
    // Alpha below 1 gives BLEND, even 0.999; exactly 1 gives OPAQUE. Only the cases with a
    // non-identity scale, offset or rotation should carry a texture transform.
    const Case cases[] = {
        {"Half", {0.2f, 0.4f, 0.6f, 0.5f}, {1, 1}, {0, 0}, 0, "BLEND"},
        {"Opaque", {0.2f, 0.4f, 0.6f, 1}, {1, 1}, {0, 0}, 0, "OPAQUE"},
        {"Shifted", {1, 1, 1, 0.999f}, {1, 1}, {0.25f, -0.5f}, 0, "BLEND"},
        {"Turned", {1, 1, 1, 1}, {3, 0.5f}, {0, 0}, 90, "OPAQUE"},
    };
    // Materials are appended in case order and this scene has no others, so materials[i] in the
    // output corresponds to cases[i].
    for (const Case& c : cases) {
        const int m = addMaterial(scene, c.name, c.color, texture);
        scene.materials[size_t(m)].uvScale = c.scale;
        scene.materials[size_t(m)].uvOffset = c.offset;
        scene.materials[size_t(m)].uvRotationDeg = c.rotationDeg;
        addMesh(scene, std::string(c.name) + "Cube", orva::primitives::makeCube(1))->material = m;
    }
    const Glb glb = write(scene, "materials.glb");
    auto reports = inspectAll();
    const json& loadedScene = reports["materials.glb"].at("scene").at("children");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // This relies on exported materials keeping scene order, since every material here is
        // used.
        const json& material = glb.gltf.at("materials")[i];
        EXPECT_EQ(material.at("alphaMode"), c.alphaMode);
        EXPECT_FALSE(material.contains("alphaCutoff"));
        // For example, "Half" has scale 1, offset 0 and rotation 0, so its texture info has no
        // extensions; "Shifted" has offset {0.25, -0.5}, so it has them.
        const bool transformed = c.scale != glm::vec2(1) || c.offset != glm::vec2(0) || c.rotationDeg != 0;
        EXPECT_EQ(material.at("pbrMetallicRoughness").at("baseColorTexture").contains("extensions"), transformed);

        const json* node = findLoaded(loadedScene, std::string(c.name) + "Cube", glm::mat4(1), nullptr);
        ASSERT_NE(node, nullptr);
        const json& m = node->at("mesh").at("material");
        EXPECT_NEAR(m.at("opacity").get<float>(), c.color.a, 1e-6f);
        // three.js marks a material transparent exactly when alpha is below 1, which matches the
        // BLEND cases above.
        EXPECT_EQ(m.at("transparent"), c.color.a < 1.0f);
        EXPECT_NEAR(m.at("color")[2].get<float>(), c.color.b, 1e-6f);
        EXPECT_NEAR(m.at("map").at("repeat")[0].get<float>(), c.scale.x, 1e-6f);
        EXPECT_NEAR(m.at("map").at("repeat")[1].get<float>(), c.scale.y, 1e-6f);
        EXPECT_NEAR(m.at("map").at("offset")[0].get<float>(), c.offset.x, 1e-6f);
        EXPECT_NEAR(m.at("map").at("offset")[1].get<float>(), c.offset.y, 1e-6f);
        // The 90-degree rotation reaches three.js in radians, about 1.570796.
        EXPECT_NEAR(m.at("map").at("rotation").get<float>(), c.rotationDeg * 3.14159265f / 180.0f, 1e-6f);
    }
    // One image and one texture for the four materials.
    EXPECT_EQ(glb.gltf.at("images").size(), 1u);
    EXPECT_EQ(glb.gltf.at("textures").size(), 1u);
}

// Hierarchy G > P > C (C is a light). Whatever subset is exported, every node's world placement
// matches the scene's, and a node hangs under its nearest exported ancestor.
TEST_F(GlbExport, HierarchyOfExportedSubsets) {
    Scene scene;
    // G is lifted to y = 5 and turned 30 degrees, so every descendant's world matrix differs from
    // its local matrix.
    SceneObject* g = addMesh(scene, "G", orva::primitives::makeCube(1));
    g->transform.position = {0, 5, 0};
    g->transform.rotationEulerDeg = {0, 30, 0};
    SceneObject* p = scene.createObject(ObjectType::SpawnPoint, "P");
    p->transform.position = {1, 0, 0};
    // P is scaled by 2 and rolled 45 degrees, so dropping P from an export must fold its scale and
    // rotation into C's placement.
    p->transform.scale = {2, 2, 2};
    p->transform.rotationEulerDeg = {0, 0, 45};
    SceneObject* child = scene.createObject(ObjectType::Light, "C");
    child->lightType = orva::LightType::Spot;
    child->transform.position = {1, 0, 0};
    child->transform.rotationEulerDeg = {10, 0, 0};
    // The false argument is passed to every setParent call here; the local transforms set above
    // are what the test treats as the children's offsets.
    ASSERT_TRUE(scene.setParent(p->id, g->id, false));
    ASSERT_TRUE(scene.setParent(child->id, p->id, false));
    SceneObject* other = addMesh(scene, "Other", orva::primitives::makeCube(1));
    other->visible = false; // visibility is the caller's choice, not the exporter's

    struct Case {
        const char* file;
        std::vector<uint32_t> ids;
        std::vector<std::pair<std::string, std::string>> parents; // node -> expected parent ("" for root)
    };
    // ExportOptions{true, ids} exports only the listed objects; {false, {}} exports every object.
    // In skip_middle, P is left out, so C must hang directly under G with P's transform baked in.
    const Case cases[] = {
        {"child_only.glb", {child->id}, {{"C", ""}}},
        {"skip_middle.glb", {g->id, child->id}, {{"G", ""}, {"C", "G"}}},
        {"all.glb", {}, {{"G", ""}, {"P", "G"}, {"C", "P"}, {"Other", ""}}},
    };
    std::vector<Glb> glbs;
    for (const Case& c : cases)
        glbs.push_back(write(scene, c.file, ExportOptions{!c.ids.empty(), c.ids}));

    // The child exported alone is a root whose transform is its world transform.
    const json& alone = glbs[0].gltf.at("nodes")[0];
    orva::Transform world;
    // fromMatrix splits the world matrix into the position that the node's translation is compared
    // against.
    world.fromMatrix(scene.worldMatrix(child->id));
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(alone.at("translation")[size_t(i)].get<float>(), world.position[i], 1e-5f);
    EXPECT_EQ(glbs[0].gltf.at("scenes")[0].at("nodes"), json::parse("[0]"));
    // In all.glb the nodes are ordered G, P, C, Other; the roots are G (index 0) and the hidden
    // Other (index 3).
    EXPECT_EQ(glbs[2].gltf.at("scenes")[0].at("nodes"), json::parse("[0, 3]"));
    // G's only child is P at index 1.
    EXPECT_EQ(glbs[2].gltf.at("nodes")[0].at("children"), json::parse("[1]"));

    auto reports = inspectAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const json& children = reports[c.file].at("scene").at("children");
        for (const auto& [name, parentName] : c.parents) {
            glm::mat4 loadedWorld;
            const json* parent = nullptr;
            const json* node = findLoaded(children, name, glm::mat4(1), &loadedWorld, &parent);
            ASSERT_NE(node, nullptr) << name;
            // A root has no parent node and is expected as the empty string.
            EXPECT_EQ(parent ? parent->at("name").get<std::string>() : "", parentName) << name;
            const SceneObject* object = nullptr;
            // Finds the scene object by name to get its world matrix; with duplicate names the
            // last one would win, but the names here are unique.
            for (const auto& o : scene.objects)
                if (o->name == name)
                    object = o.get();
            // The loaded world matrix must match the scene's whatever was left out of the export.
            expectMatrixNear(loadedWorld, scene.worldMatrix(object->id), name);
        }
    }
    const json* light = findLoaded(reports["all.glb"].at("scene").at("children"), "C", glm::mat4(1), nullptr);
    ASSERT_NE(light, nullptr);
    // A Spot light type is loaded by three.js as a SpotLight.
    EXPECT_EQ(light->at("type"), "SpotLight");
}

// A group is a node with children and a transform, nothing else; exported alone it is an empty node.
TEST_F(GlbExport, GroupIsANodeHoldingItsChildren) {
    Scene scene;
    SceneObject* group = scene.createObject(ObjectType::Group, "Chair");
    group->transform.position = {4, 0, 0};
    // The group is moved and turned, so the seat's world matrix depends on the group's transform.
    group->transform.rotationEulerDeg = {0, 90, 0};
    SceneObject* seat = addMesh(scene, "Seat", orva::primitives::makeCube(1));
    seat->transform.position = {0, 0.5f, 0};
    ASSERT_TRUE(scene.setParent(seat->id, group->id, false));

    const Glb glb = write(scene, "group.glb");
    const json& nodes = glb.gltf.at("nodes");
    // Exactly two nodes: the group, then its one child.
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].at("name"), "Chair");
    EXPECT_EQ(nodes[0].at("children"), json::parse("[1]"));
    EXPECT_FALSE(nodes[0].contains("mesh"));
    EXPECT_FALSE(nodes[0].contains("camera"));
    // A group node carries no mesh, no camera and no light extension.
    EXPECT_FALSE(nodes[0].contains("extensions"));
    EXPECT_EQ(nodes[1].at("mesh"), 0);

    auto reports = inspectAll();
    const json& children = reports["group.glb"].at("scene").at("children");
    glm::mat4 loadedWorld;
    const json* loadedGroup = findLoaded(children, "Chair", glm::mat4(1), &loadedWorld);
    ASSERT_NE(loadedGroup, nullptr);
    // three.js loads a node with neither mesh nor camera nor light as a plain Object3D.
    EXPECT_EQ(loadedGroup->at("type"), "Object3D");
    expectMatrixNear(loadedWorld, scene.worldMatrix(group->id), "group");
    const json* parent = nullptr;
    ASSERT_NE(findLoaded(children, "Seat", glm::mat4(1), &loadedWorld, &parent), nullptr);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->at("name"), "Chair");
    // The seat's world matrix combines its {0, 0.5, 0} offset with the group's transform.
    expectMatrixNear(loadedWorld, scene.worldMatrix(seat->id), "seat");
}

// A mesh object without faces (or with only unusable ones) is a plain node: glTF has no empty mesh.
TEST_F(GlbExport, MeshWithoutFacesIsANodeWithoutMesh) {
    Scene scene;
    // A mesh with no vertices or faces that still has a material assigned.
    SceneObject* empty = addMesh(scene, "Empty", Mesh());
    empty->material = scene.ensureDefaultMaterial();
    Mesh lines;
    lines.addVertex({0, 0, 0});
    lines.addVertex({1, 0, 0});
    // A two-vertex face cannot form a triangle, so this mesh has no usable faces.
    lines.addFace({0, 1});
    addMesh(scene, "Line", std::move(lines));
    SceneObject* cube = addMesh(scene, "Cube", orva::primitives::makeCube(1));
    cube->transform.position = {3, 0, 0};

    const Glb glb = write(scene, "empty.glb");
    const json& nodes = glb.gltf.at("nodes");
    // All three objects become nodes, in scene order, even the two without a mesh.
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_FALSE(nodes[0].contains("mesh"));
    EXPECT_FALSE(nodes[1].contains("mesh"));
    // Only the cube has a mesh, so it takes mesh index 0.
    EXPECT_EQ(nodes[2].at("mesh"), 0);
    EXPECT_EQ(glb.gltf.at("meshes").size(), 1u);
    // The empty object's material was never used by a mesh, so it is not exported.
    EXPECT_FALSE(glb.gltf.contains("materials"));
    // The untextured cube still has UVs: they are exported, not invented.
    EXPECT_TRUE(glb.gltf.at("meshes")[0].at("primitives")[0].at("attributes").contains("TEXCOORD_0"));
    // The cube has no material assigned, so its primitive omits "material".
    EXPECT_FALSE(glb.gltf.at("meshes")[0].at("primitives")[0].contains("material"));

    auto reports = inspectAll();
    const json& children = reports["empty.glb"].at("scene").at("children");
    const json* node = findLoaded(children, "Empty", glm::mat4(1), nullptr);
    ASSERT_NE(node, nullptr);
    // The faceless object loads as a plain Object3D.
    EXPECT_EQ(node->at("type"), "Object3D");
    const json* loadedCube = findLoaded(children, "Cube", glm::mat4(1), nullptr);
    ASSERT_NE(loadedCube, nullptr);
    // The cube's bounding box in three.js is its local half size of 0.5; the translation to x = 3
    // is not included.
    EXPECT_EQ(loadedCube->at("mesh").at("boundingBox").at("max"), json::parse("[0.5, 0.5, 0.5]"));
}

// One texture on three materials is stored once; a texture without image data gives none.
TEST_F(GlbExport, SharedTextureIsStoredOnce) {
    Scene scene;
    // The image used by three materials; its width of 16 is checked against the loaded map below.
    const auto image = orva::io::makeCheckerTexture(16, 4);
    const int shared = scene.addTexture({"shared.png", image, ""});
    // A texture whose image data is null and which has only a path string; the exporter is
    // expected to write no image for it.
    const int missing = scene.addTexture({"missing.png", nullptr, "missing.png"});
    for (int i = 0; i < 3; ++i) {
        const int m = addMaterial(scene, "M" + std::to_string(i), {1, 1, 1, 1}, shared);
        SceneObject* cube = addMesh(scene, "Cube" + std::to_string(i), orva::primitives::makeCube(1));
        cube->material = m;
        // The cubes sit 2 apart along x so that their nodes differ.
        cube->transform.position = {float(i) * 2, 0, 0};
    }
    Mesh plainQuad; // no UVs, but its material names a texture: TEXCOORD_0 is still written
    plainQuad.addVertex({0, 0, 0});
    plainQuad.addVertex({1, 0, 0});
    plainQuad.addVertex({1, 0, -1});
    plainQuad.addFace({0, 1, 2});
    addMesh(scene, "NoImage", std::move(plainQuad))->material = addMaterial(scene, "Gone", {1, 0, 0, 1}, missing);

    const Glb glb = write(scene, "shared.glb");
    const json& g = glb.gltf;
    // Three materials point at one scene texture, which gives one image and one texture.
    ASSERT_EQ(g.at("images").size(), 1u);
    ASSERT_EQ(g.at("textures").size(), 1u);
    // The texture takes its name from the scene texture's name.
    EXPECT_EQ(g.at("textures")[0].at("name"), "shared.png");
    EXPECT_EQ(g.at("textures")[0].at("sampler"), 0);
    EXPECT_EQ(g.at("samplers").size(), 1u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(g.at("materials")[size_t(i)].at("pbrMetallicRoughness").at("baseColorTexture").at("index"), 0);
    // The "Gone" material is the fourth one; its texture has no image, so it gets no
    // baseColorTexture.
    EXPECT_FALSE(g.at("materials")[3].at("pbrMetallicRoughness").contains("baseColorTexture"));
    // The quad's mesh is the fourth mesh, after the three cubes.
    EXPECT_TRUE(g.at("meshes")[3].at("primitives")[0].at("attributes").contains("TEXCOORD_0"));
    EXPECT_EQ(glb.view(g.at("images")[0].at("bufferView").get<size_t>()), image->bytes);

    auto reports = inspectAll();
    const json& children = reports["shared.glb"].at("scene").at("children");
    std::string imageId;
    for (int i = 0; i < 3; ++i) {
        const json* node = findLoaded(children, "Cube" + std::to_string(i), glm::mat4(1), nullptr);
        ASSERT_NE(node, nullptr);
        const json& map = node->at("mesh").at("material").at("map");
        EXPECT_EQ(map.at("width"), 16);
        // The first cube's image id is the reference that the other two must match.
        if (i == 0)
            imageId = map.at("imageId");
        EXPECT_EQ(map.at("imageId"), imageId) << "three.js shares one image source";
    }
    const json* noImage = findLoaded(children, "NoImage", glm::mat4(1), nullptr);
    ASSERT_NE(noImage, nullptr);
    // The material whose texture was dropped loads with no map.
    EXPECT_TRUE(noImage->at("mesh").at("material").at("map").is_null());
}

TEST_F(GlbExport, LightsAndUnusualValues) {
    Scene scene;
    struct Case {
        const char* name;
        orva::LightType type;
        float range;
        float inner, outer;
        const char* threeType;
    };
    // The range cases: a positive range is written as is, while 0 and negative values are left
    // out. The Spot case has inner 15 and outer 30 degrees.
    const Case cases[] = {
        {"Point", orva::LightType::Point, 10, 0, 45, "PointLight"},
        {"Unlimited", orva::LightType::Point, 0, 0, 45, "PointLight"},
        {"Negative", orva::LightType::Point, -3, 0, 45, "PointLight"},
        {"Sun", orva::LightType::Directional, 0, 0, 45, "DirectionalLight"},
        {"Spot", orva::LightType::Spot, 20, 15, 30, "SpotLight"},
    };
    for (const Case& c : cases) {
        SceneObject* light = scene.createObject(ObjectType::Light, c.name);
        light->lightType = c.type;
        light->range = c.range;
        light->innerConeDeg = c.inner;
        light->outerConeDeg = c.outer;
        light->color = {1, 0.5f, 0.25f};
        // Every light gets the same color and intensity, so those checks do not depend on the
        // case.
        light->intensity = 7;
    }
    // Names are user text: invalid UTF-8 must not make the JSON fail.
    scene.createObject(ObjectType::SpawnPoint, "Spawn \xff\xfe");

    const Glb glb = write(scene, "lights.glb");
    const json& lights = glb.gltf.at("extensions").at("KHR_lights_punctual").at("lights");
    // The spawn point is not a light, so there are exactly five lights, one per case, in case
    // order.
    ASSERT_EQ(lights.size(), std::size(cases));
    EXPECT_EQ(glb.gltf.at("extensionsUsed"), json::parse(R"(["KHR_lights_punctual"])"));
    EXPECT_EQ(lights[0].at("range"), 10);
    EXPECT_FALSE(lights[1].contains("range")) << "range 0 means unlimited";
    EXPECT_FALSE(lights[2].contains("range")) << "a negative range means unlimited too";
    // The Sun case is written as "directional" and carries no spot block.
    EXPECT_EQ(lights[3].at("type"), "directional");
    EXPECT_FALSE(lights[3].contains("spot"));
    // Nodes 0 to 4 are the lights, so the spawn point is node 5; its name is expected with the
    // invalid bytes replaced, as written out here.
    EXPECT_EQ(glb.gltf.at("nodes")[5].at("name"), "Spawn \xef\xbf\xbd\xef\xbf\xbd");

    auto reports = inspectAll();
    const json& children = reports["lights.glb"].at("scene").at("children");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const json* node = findLoaded(children, c.name, glm::mat4(1), nullptr);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->at("type"), c.threeType);
        const json& l = node->at("light");
        EXPECT_EQ(l.at("color"), json::parse("[1, 0.5, 0.25]"));
        EXPECT_EQ(l.at("intensity"), 7);
        if (c.type != orva::LightType::Directional) {
            // Without a range, three.js gets distance 0; range 10 gives distance 10.
            EXPECT_NEAR(l.at("distance").get<float>(), c.range > 0 ? c.range : 0.0f, 1e-6f);
        }
        if (c.type == orva::LightType::Spot) {
            // The outer cone becomes three.js's angle in radians: 30 degrees is about 0.523599.
            EXPECT_NEAR(l.at("angle").get<float>(), c.outer * 3.14159265f / 180.0f, 1e-6f);
            // The penumbra is 1 - inner / outer: 15 / 30 gives 0.5.
            EXPECT_NEAR(l.at("penumbra").get<float>(), 1.0f - c.inner / c.outer, 1e-6f);
        }
    }
}

// The editor allows a 90 degree spot cone, equal inner and outer cones and equal clip distances;
// glTF does not (the float nearest pi/2 is above it, and the inequalities are strict). Such values,
// and out-of-range ones from hand-edited files, move to the nearest valid value.
TEST_F(GlbExport, ValuesOutsideGltfLimitsAreMovedInside) {
    Scene scene;
    struct Cone {
        const char* name;
        float inner, outer;
    };
    // The Wide, Equal, Closed and Inverted cases: each pair breaks a different glTF cone rule.
    const Cone cones[] = {{"Wide", 90, 90}, {"Equal", 30, 30}, {"Closed", 0, 0}, {"Inverted", 40, 20}};
    for (const Cone& c : cones) {
        SceneObject* light = scene.createObject(ObjectType::Light, c.name);
        light->lightType = orva::LightType::Spot;
        light->innerConeDeg = c.inner;
        light->outerConeDeg = c.outer;
    }
    SceneObject* negative = scene.createObject(ObjectType::Light, "Negative");
    // This light keeps its default light type; only its negative intensity and out-of-range color
    // are tested.
    negative->intensity = -1;
    negative->color = {1.5f, -0.5f, 0.5f};
    SceneObject* camera = scene.createObject(ObjectType::Camera, "Flat");
    camera->znear = 5;
    // Equal near and far, plus a zero field of view, must be moved to values the glTF rules
    // accept.
    camera->zfar = 5;
    camera->yfovDeg = 0;
    // The base color has components above 1 and below 0, including alpha 1.5.
    const int material = addMaterial(scene, "Hot", {2, 0.5f, -1, 1.5f});
    scene.materials[size_t(material)].metallic = -0.5f;
    scene.materials[size_t(material)].roughness = 3;
    addMesh(scene, "Cube", orva::primitives::makeCube(1))->material = material;

    const Glb glb = write(scene, "limits.glb");
    const json& lights = glb.gltf.at("extensions").at("KHR_lights_punctual").at("lights");
    // The first four lights are the cones in order, and each must satisfy 0 <= inner < outer <=
    // pi/2.
    for (size_t i = 0; i < std::size(cones); ++i) {
        const float inner = lights[i].at("spot").at("innerConeAngle");
        const float outer = lights[i].at("spot").at("outerConeAngle");
        EXPECT_LE(double(outer), 3.14159265358979 / 2) << cones[i].name;
        EXPECT_GT(outer, 0.0f) << cones[i].name;
        EXPECT_GE(inner, 0.0f) << cones[i].name;
        EXPECT_LT(inner, outer) << cones[i].name;
    }
    // In the Equal case, outer stays at 30 degrees, so it is inner that moves below it.
    EXPECT_NEAR(lights[1].at("spot").at("outerConeAngle").get<float>(), 30 * 3.14159265f / 180, 1e-6f);
    EXPECT_EQ(lights[4].at("intensity"), 0);
    // Each color component is clamped to [0, 1]: 1.5 becomes 1 and -0.5 becomes 0.
    EXPECT_EQ(lights[4].at("color"), json::parse("[1, 0, 0.5]"));
    const json& perspective = glb.gltf.at("cameras")[0].at("perspective");
    EXPECT_GT(perspective.at("zfar").get<float>(), 5.0f);
    EXPECT_GT(perspective.at("yfov").get<float>(), 0.0f);
    const json& pbr = glb.gltf.at("materials")[0].at("pbrMetallicRoughness");
    // The base color is clamped the same way, alpha included: {2, 0.5, -1, 1.5} becomes [1, 0.5,
    // 0, 1].
    EXPECT_EQ(pbr.at("baseColorFactor"), json::parse("[1, 0.5, 0, 1]"));
    EXPECT_EQ(pbr.at("metallicFactor"), 0);
    // A metallic value of -0.5 becomes 0 and a roughness of 3 becomes 1.
    EXPECT_EQ(pbr.at("roughnessFactor"), 1);
    // The adjusted values must also pass the validator with no warnings.
    inspectAll();
}

// [SECTION] Failures and the container

TEST_F(GlbExport, NothingChosenFailsAndWritesNothing) {
    // A scene with no objects at all.
    Scene scene;
    struct Case {
        const Scene* scene;
        ExportOptions options;
        const char* message;
    };
    Scene withCube;
    // Taking the cube's id lets cube + 100 name an id that no object has.
    const uint32_t cube = addMesh(withCube, "Cube", orva::primitives::makeCube(1))->id;
    // Three cases: an empty scene, and a selection-only export whose selection is empty or names
    // only an id that is not in the scene.
    const Case cases[] = {
        {&scene, {}, "The scene is empty."},
        {&withCube, {true, {}}, "No objects are selected."},
        {&withCube, {true, {cube + 100}}, "No objects are selected."}, // an id naming no object
    };
    for (const Case& c : cases) {
        std::string error;
        std::vector<uint8_t> out;
        // buildGlb and exportGlb must each fail with the same message for the same case.
        EXPECT_FALSE(buildGlb(*c.scene, c.options, out, &error));
        EXPECT_EQ(error, c.message);
        // The error is cleared so that exportGlb's own message is the one checked.
        error.clear();
        EXPECT_FALSE(exportGlb(*c.scene, path("out.glb"), c.options, &error));
        EXPECT_EQ(error, c.message);
    }
    // None of the failed exports left a file in the test directory.
    EXPECT_TRUE(fs::is_empty(dir));

    std::string error;
    // The folder does not exist, so opening the file fails.
    const std::string target = path("no-such-folder/out.glb");
    EXPECT_FALSE(exportGlb(withCube, target, {}, &error));
    // The message quotes the target path and then gives the system's reason.
    EXPECT_EQ(error, "Could not write \"" + target + "\": No such file or directory");
}

// Views of odd lengths: each view still starts on a multiple of 4, the JSON pads with spaces and
// the binary chunk with zeros (readGlb checks the padding rules on every file).
TEST_F(GlbExport, ViewsAndChunksAreAligned) {
    Scene scene;
    std::shared_ptr<const orva::TextureData> odd;
    // Tries sizes 1 to 64 until the checker PNG's length is not a multiple of 4, so the next view
    // needs padding.
    for (int size = 1; size <= 64 && !odd; ++size) {
        auto candidate = orva::io::makeCheckerTexture(size, 1);
        if (candidate->bytes.size() % 4 != 0)
            odd = candidate;
    }
    ASSERT_TRUE(odd) << "no checker PNG of a length that is not a multiple of 4";
    // The odd-length image comes first, so the view after it must be padded up to a 4-byte
    // boundary.
    const int first = scene.addTexture({"odd.png", odd, ""});
    const auto even = orva::io::makeCheckerTexture(8, 8);
    const int second = scene.addTexture({"even.png", even, ""});
    addMesh(scene, "A", orva::primitives::makeCube(1))->material = addMaterial(scene, "A", {1, 1, 1, 1}, first);
    addMesh(scene, "B", orva::primitives::makeCube(1))->material = addMaterial(scene, "B", {1, 1, 1, 1}, second);
    // A cylinder with a negative x scale: the node must keep the mirroring scale.
    SceneObject* mirrored = addMesh(scene, "Mirrored", orva::primitives::makeCylinder(1, 2, 7));
    mirrored->transform.scale = {-1, 1, 1};

    const Glb glb = write(scene, "aligned.glb");
    const json& views = glb.gltf.at("bufferViews");
    // Both images must come back intact despite the padding inserted between them.
    EXPECT_EQ(glb.view(glb.gltf.at("images")[0].at("bufferView").get<size_t>()), odd->bytes);
    EXPECT_EQ(glb.view(glb.gltf.at("images")[1].at("bufferView").get<size_t>()), even->bytes);
    // Images follow all mesh data, so the first image view comes after the last mesh view.
    EXPECT_GT(views[views.size() - 2].at("byteOffset").get<size_t>(),
              views[views.size() - 3].at("byteOffset").get<size_t>());
    // The last view holds an image, and image views have no target.
    EXPECT_FALSE(views.back().contains("target"));
    // The mirrored cylinder is the third node, and its scale is written exactly as given,
    // including the -1.
    EXPECT_EQ(glb.gltf.at("nodes")[2].at("scale"), json::parse("[-1, 1, 1]"));

    // A JSON chunk far longer than usual (the binary data is laid out before the JSON's size is
    // known) still comes out whole, followed by intact mesh data.
    Scene named;
    // The 50000-character name appears in both the node and the mesh, so the JSON chunk exceeds
    // 100000 characters.
    SceneObject* cube = addMesh(named, std::string(50000, 'x'), orva::primitives::makeCube(1));
    const Glb long_ = write(named, "long_names.glb");
    EXPECT_GT(long_.jsonChunk.size(), 100000u);
    const json& primitive = long_.gltf.at("meshes")[0].at("primitives")[0];
    // Positions read through the accessor must equal the triangulated cube, which shows the binary
    // offsets survived the long JSON.
    EXPECT_EQ(long_.accessor<glm::vec3>(primitive.at("attributes").at("POSITION").get<size_t>()),
              cube->mesh->triangulate().positions);
    // Validates both files written in this test.
    inspectAll();
}
