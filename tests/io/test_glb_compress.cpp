/*
 * Tests for compressGlb. Each test builds a plain GLB from a small scene with buildGlb, compresses
 * it, and then judges the result mainly through the reports that inspectGlbFiles returns for files
 * written into the fixture's temporary folder. The helpers read the JSON chunk out of GLB bytes,
 * build meshes that stress the codecs, and turn the loader's decoded arrays into numbers a test
 * can bound. These are triangle lists that ignore corner rotation, error in quantisation steps,
 * and angles between normals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "io/file_utils.h"
#include "io/glb_compress.h"
#include "io/glb_export.h"
#include "io/image.h"
#include "scene/primitives.h"
#include "support/glb_inspect.h"
#include "support/temp_dir.h"

// The compressed GLB is judged by what its consumers see: the Khronos validator, and three.js's
// GLTFLoader with the meshopt decoder (tests/js/inspect_glb.mjs), whose decoded vertices are
// compared with those of the plain file of the same scene.

namespace fs = std::filesystem;
using nlohmann::json;
using orva::Mesh;
using orva::ObjectType;
using orva::Scene;
using orva::io::buildGlb;
using orva::io::compressGlb;
using orva::io::GlbCompressOptions;

namespace {

// Fixture over TempDirTest. write returns the path it wrote so the result can go straight into
// inspectGlbFiles; a failed write is only a non-fatal EXPECT failure, and the path is returned
// anyway.
class GlbCompress : public orva::test::TempDirTest {
protected:
    std::string path(const std::string& name) const { return (dir / name).string(); }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        EXPECT_TRUE(orva::io::writeFileAtomic(path(name), bytes.data(), bytes.size()));
        return path(name);
    }
};

// A GLB starts with a 12-byte header, then the JSON chunk's little-endian length (bytes 12–15) and
// type (16–19), so the JSON text begins at byte 20. Callers here pass only GLBs made by buildGlb,
// compressGlb or exportGlb.
json glbJson(const std::vector<uint8_t>& glb) {
    const uint32_t length = uint32_t(glb[12]) | uint32_t(glb[13]) << 8 | uint32_t(glb[14]) << 16 | uint32_t(glb[15]) << 24;
    return json::parse(glb.begin() + 20, glb.begin() + 20 + length);
}

// A grid of n x n quads with per-corner UVs that run from -3 to +5 (tiling and negative values).
Mesh makeGrid(uint32_t n, float spacing) {
    Mesh m;
    for (uint32_t z = 0; z <= n; ++z)
        for (uint32_t x = 0; x <= n; ++x)
            m.addVertex({float(x) * spacing, 0.3f * std::sin(float(x) * 0.1f), -float(z) * spacing});
    for (uint32_t z = 0; z < n; ++z)
        for (uint32_t x = 0; x < n; ++x) {
            // a is the quad's corner at (x, z); a + 1 is the next column, a + n + 1 the next row,
            // and a + n + 2 the diagonal. For n = 300 and x = z = 0 the face is 0, 1, 302, 301.
            const uint32_t a = z * (n + 1) + x;
            // u runs from -3 at x = 0 to +5 at x = n, which gives the tiled and negative UVs. v
            // stays within 0..1.
            const float u0 = -3.0f + 8.0f * float(x) / float(n), u1 = -3.0f + 8.0f * float(x + 1) / float(n);
            const float v0 = float(z) / float(n), v1 = float(z + 1) / float(n);
            m.addFace({a, a + 1, a + n + 2, a + n + 1}, {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}}, true);
        }
    return m;
}

// The mesh is moved into the scene's single mesh object, so the caller's copy is left moved-from.
Scene sceneWith(Mesh mesh, const std::string& name) {
    Scene scene;
    orva::SceneObject* object = scene.createObject(ObjectType::Mesh, name);
    *object->mutableMesh() = std::move(mesh);
    return scene;
}

// Triangles as sorted corner triples: the index codec may rotate a triangle's corners.
std::vector<std::array<uint32_t, 3>> triangles(const json& index) {
    std::vector<std::array<uint32_t, 3>> out;
    // The i + 2 < size test drops a trailing incomplete triple instead of reading past the end.
    for (size_t i = 0; i + 2 < index.size(); i += 3) {
        std::array<uint32_t, 3> t{index[i].get<uint32_t>(), index[i + 1].get<uint32_t>(), index[i + 2].get<uint32_t>()};
        // Rotating the smallest index to the front keeps the cyclic order, so (5, 2, 9) becomes
        // (2, 9, 5). A triangle whose winding flipped would still compare unequal.
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end()); // keeps the winding
        out.push_back(t);
    }
    return out;
}

// Largest error of `decoded` against `source`, in units of the stated bound max(m, 1) * 2^-(bits-1),
// m the largest magnitude among the vertex's components.
double worstSteps(const json& source, const json& decoded, int width, int bits) {
    // Per vertex the step grows with the largest component, so a result of at most 1 means every
    // component is within one step. Vertices of magnitude below 1 get step 2^-(bits-1), while the
    // far cube's vertices, near 1500, get a step about 1500 times coarser.
    double worst = 0.0;
    for (size_t i = 0; i + size_t(width) <= source.size(); i += size_t(width)) {
        double m = 0.0;
        for (int c = 0; c < width; ++c)
            m = std::max(m, std::abs(source[i + size_t(c)].get<double>()));
        const double step = std::max(m, 1.0) * std::ldexp(1.0, -(bits - 1));
        for (int c = 0; c < width; ++c)
            worst = std::max(worst, std::abs(decoded[i + size_t(c)].get<double>() - source[i + size_t(c)].get<double>()) / step);
    }
    return worst;
}

// The angle comes from the dot product divided by both lengths, so decoded normals need not be
// unit length. The clamp keeps rounding just past ±1 from making acos return NaN.
double worstNormalDegrees(const json& source, const json& decoded) {
    double worst = 0.0;
    for (size_t i = 0; i + 3 <= source.size(); i += 3) {
        double dot = 0.0, a = 0.0, b = 0.0;
        for (size_t c = 0; c < 3; ++c) {
            dot += source[i + c].get<double>() * decoded[i + c].get<double>();
            a += source[i + c].get<double>() * source[i + c].get<double>();
            b += decoded[i + c].get<double>() * decoded[i + c].get<double>();
        }
        worst = std::max(worst, std::acos(std::clamp(dot / std::sqrt(a * b), -1.0, 1.0)) * 180.0 / M_PI);
    }
    return worst;
}

} // namespace

// Each fixture is hard in its own way; the decoded file must match the plain one within the stated
// precision, and pass the validator.
TEST_F(GlbCompress, DecodedGeometryMatchesTheSourceWithinTheStatedPrecision) {
    // The offset makes the cube's 1 cm size tiny against its coordinates, which tests the position
    // bound's dependence on magnitude.
    Mesh farCube = orva::primitives::makeCube(0.01f); // a 1 cm cube 1.5 km away: tiny against its magnitude
    for (orva::Vertex& v : farCube.vertices)
        v.position += glm::vec3(1500.0f, -20.0f, 0.25f);
    struct Case {
        const char* name;
        Mesh mesh;
    };
    std::vector<Case> cases;
    cases.push_back({"flat cube far from the origin", std::move(farCube)});
    cases.push_back({"smooth sphere, normals in every direction", orva::primitives::makeUVSphere(3.0f, 48, 24)});
    // A 300 x 300 grid has 301 * 301 = 90601 vertices, more than 16-bit indices can address.
    cases.push_back({"grid over 65535 vertices: 32-bit indices, tiled and negative UVs", makeGrid(300, 0.5f)});

    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Scene scene = sceneWith(std::move(c.mesh), "Mesh");
        std::vector<uint8_t> plain, packed;
        std::string error;
        ASSERT_TRUE(buildGlb(scene, {}, plain, &error)) << error;
        ASSERT_TRUE(compressGlb(plain, GlbCompressOptions{}, packed, &error)) << error;
        // The size check applies only to large files, where mesh data outweighs the JSON.
        if (plain.size() > 100000) { // small files are mostly JSON
            EXPECT_LT(packed.size(), plain.size() / 3);
        }

        const json gltf = glbJson(packed);
        // Both extension lists must name both extensions, since the compressed data cannot be read
        // without them.
        for (const char* list : {"extensionsUsed", "extensionsRequired"})
            for (const char* name : {"EXT_meshopt_compression", "KHR_mesh_quantization"})
                EXPECT_NE(std::find(gltf[list].begin(), gltf[list].end(), name), gltf[list].end()) << list << " " << name;

        // The reports come back in the order the files were given: index 0 is the plain file,
        // index 1 the compressed one.
        const json reports = orva::test::inspectGlbFiles({write("plain.glb", plain), write("packed.glb", packed)}, &error, true);
        ASSERT_EQ(reports.size(), 2u) << error;
        for (const json& report : reports) {
            EXPECT_EQ(report["validation"]["numErrors"], 0) << report["validation"].dump(1);
            ASSERT_FALSE(report.contains("loadError")) << report["loadError"];
        }
        const json& source = reports[0]["meshes"][0];
        const json& decoded = reports[1]["meshes"][0];
        ASSERT_EQ(decoded["position"].size(), source["position"].size());
        ASSERT_EQ(decoded["uv"].size(), source["uv"].size());
        // The topology must match exactly up to corner rotation; only vertex values may drift.
        EXPECT_TRUE(triangles(decoded["index"]) == triangles(source["index"]));
        EXPECT_LE(worstSteps(source["position"], decoded["position"], 3, orva::io::kGlbPositionBits), 1.0);
        EXPECT_LE(worstSteps(source["uv"], decoded["uv"], 2, orva::io::kGlbUvBits), 1.0);
        EXPECT_LT(worstNormalDegrees(source["normal"], decoded["normal"]), 0.1);
        // The bounding box the loader reports is the box of the decoded positions.
        const json& box = reports[1]["scene"]["children"][0]["mesh"]["boundingBox"];
        const json& plainBox = reports[0]["scene"]["children"][0]["mesh"]["boundingBox"];
        // Only the box's minimum corner is compared, within 0.1.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(box["min"][i].get<double>(), plainBox["min"][i].get<double>(), 0.1);
    }
}

// Only the mesh data changes: nodes (with their extras), materials, cameras and lights come through
// as they were, and images keep their bytes unless texture options are given.
TEST_F(GlbCompress, EverythingButTheMeshDataPassesThrough) {
    // The scene holds a mesh, a camera, a light and a textured material, so every pass-through
    // kind listed above is present.
    Scene scene = sceneWith(orva::primitives::makeCube(1.0f), "Cube");
    scene.createObject(ObjectType::Camera, "Camera");
    scene.createObject(ObjectType::Light, "Lamp");
    scene.objects[0]->material = scene.ensureDefaultMaterial();
    scene.textures.push_back(orva::Texture{"Checker", orva::io::makeCheckerTexture(64, 4), ""});
    scene.materials[size_t(scene.objects[0]->material)].baseColorTexture = 0;

    std::vector<uint8_t> plain, packed;
    ASSERT_TRUE(buildGlb(scene, {}, plain));
    GlbCompressOptions geometryOnly;
    geometryOnly.jpegQuality = 0;
    ASSERT_TRUE(compressGlb(plain, geometryOnly, packed));
    const json a = glbJson(plain), b = glbJson(packed);
    // value with a null default lets a key absent from both files compare equal instead of
    // throwing.
    for (const char* key : {"asset", "scene", "scenes", "nodes", "meshes", "materials", "textures", "samplers", "cameras"})
        EXPECT_EQ(a.value(key, json()), b.value(key, json())) << key;
    EXPECT_EQ(a["extensions"], b["extensions"]);
    EXPECT_EQ(b["images"][0]["mimeType"], "image/png");

    // The image's bytes sit after the 20-byte start, the JSON text, and the 8-byte binary chunk
    // header, at the view's byteOffset, which defaults to 0. This assumes the binary chunk follows
    // the JSON chunk directly.
    const auto imageBytes = [](const std::vector<uint8_t>& glb, const json& gltf) {
        const json& view = gltf["bufferViews"][gltf["images"][0]["bufferView"].get<size_t>()];
        const uint32_t jsonLength = uint32_t(glb[12]) | uint32_t(glb[13]) << 8 | uint32_t(glb[14]) << 16;
        const size_t at = 20 + jsonLength + 8 + view.value("byteOffset", size_t(0));
        return std::vector<uint8_t>(glb.begin() + std::ptrdiff_t(at),
                                    glb.begin() + std::ptrdiff_t(at + view["byteLength"].get<size_t>()));
    };
    EXPECT_TRUE(imageBytes(packed, b) == scene.textures[0].data->bytes);
    std::string error;
    const json reports = orva::test::inspectGlbFiles({write("packed.glb", packed)}, &error);
    ASSERT_EQ(reports.size(), 1u) << error;
    EXPECT_EQ(reports[0]["validation"]["numErrors"], 0) << reports[0]["validation"].dump(1);
}

// Texture options: larger images are halved until they fit; opaque ones become JPEG, images with
// transparency stay PNG, and a JPEG that already fits keeps its bytes.
TEST_F(GlbCompress, TexturesAreHalvedToFitAndOpaqueOnesBecomeJpeg) {
    // The varying red and green channels keep the pixels from being uniform; alpha is the same for
    // the whole image, so 255 means opaque.
    auto image = [](int w, int h, uint8_t alpha) {
        orva::io::RgbaImage img;
        img.width = w;
        img.height = h;
        img.pixels.resize(size_t(w) * size_t(h) * 4);
        for (size_t i = 0; i < img.pixels.size(); i += 4) {
            img.pixels[i] = uint8_t(i * 7);
            img.pixels[i + 1] = uint8_t(i / 4 % 251);
            img.pixels[i + 2] = 90;
            img.pixels[i + 3] = alpha;
        }
        return img;
    };
    std::vector<uint8_t> wide, seeThrough, smallJpeg;
    ASSERT_TRUE(orva::io::encodePng(image(600, 100, 255), wide));
    ASSERT_TRUE(orva::io::encodePng(image(300, 300, 128), seeThrough));
    ASSERT_TRUE(orva::io::encodeJpeg(image(64, 64, 255), 90, smallJpeg));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* mime;
        int width, height; // expected after the build
    };
    // With maxTextureSize 160, 600 x 100 halves to 300 x 50 and then 150 x 25; 300 x 300 halves
    // once to 150 x 150; 64 x 64 already fits.
    const Case cases[] = {
        {"opaque, too wide: halved twice (600 -> 150), JPEG", wide, "image/jpeg", 150, 25},
        {"transparent, too large: halved once, PNG", seeThrough, "image/png", 150, 150},
        {"JPEG that fits: unchanged", smallJpeg, "image/jpeg", 64, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene = sceneWith(orva::primitives::makeCube(1.0f), "Cube");
        scene.objects[0]->material = scene.ensureDefaultMaterial();
        scene.textures.push_back(orva::Texture{"T", orva::io::textureFromEncoded(c.bytes), ""});
        scene.materials[0].baseColorTexture = 0;
        std::vector<uint8_t> plain, packed;
        ASSERT_TRUE(buildGlb(scene, {}, plain));
        GlbCompressOptions options;
        options.maxTextureSize = 160;
        ASSERT_TRUE(compressGlb(plain, options, packed));
        const json gltf = glbJson(packed);
        EXPECT_EQ(gltf["images"][0]["mimeType"], c.mime);
        std::string error;
        const json reports = orva::test::inspectGlbFiles({write("t.glb", packed)}, &error);
        ASSERT_EQ(reports.size(), 1u) << error;
        EXPECT_EQ(reports[0]["validation"]["numErrors"], 0) << reports[0]["validation"].dump(1);
        // The width and height come from the loader's view of the material's map, so they reflect
        // the decoded image, not the JSON.
        const json& map = reports[0]["scene"]["children"][0]["mesh"]["material"]["map"];
        EXPECT_EQ(map["width"], c.width) << map.dump();
        EXPECT_EQ(map["height"], c.height) << map.dump();
    }
}

// The editor's own export stays plain unless asked; with the option the file is compressed.
TEST_F(GlbCompress, EditorExportCompressesOnlyWhenAsked) {
    const Scene scene = sceneWith(orva::primitives::makeUVSphere(1.0f, 32, 16), "Ball");
    for (const bool compress : {false, true}) {
        orva::io::ExportOptions options;
        options.compress = compress;
        const std::string target = path(compress ? "packed.glb" : "plain.glb");
        ASSERT_TRUE(orva::io::exportGlb(scene, target, options));
        std::vector<uint8_t> bytes;
        std::string text;
        // readFile fills a string, which is copied into bytes for glbJson.
        ASSERT_TRUE(orva::io::readFile(target, text));
        bytes.assign(text.begin(), text.end());
        // Presence of extensionsRequired stands in for "compressed", since the plain file built
        // here has none.
        EXPECT_EQ(glbJson(bytes).contains("extensionsRequired"), compress);
    }
}

// Bytes that are not a GLB, or a GLB whose data lives outside it, are refused with a sentence.
TEST_F(GlbCompress, RefusesWhatItCannotReadWithAMessage) {
    // A minimal glTF whose only buffer names an outside file, with no binary chunk in the GLB.
    const std::string external = R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":4,"uri":"data.bin"}]})";
    std::vector<uint8_t> outside = {'g', 'l', 'T', 'F', 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'J', 'S', 'O', 'N'};
    std::string padded = external;
    // GLB chunks must be a multiple of 4 bytes long; (size + 3) & ~3 rounds up, so 81 becomes 84,
    // padded with spaces.
    padded.resize((padded.size() + 3) & ~size_t(3), ' ');
    // Only the low byte of each length field is set, which is enough because the whole file stays
    // under 256 bytes.
    outside[12] = uint8_t(padded.size());
    outside.insert(outside.end(), padded.begin(), padded.end());
    outside[8] = uint8_t(outside.size());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // In the third case the header's total length of 24 matches the bytes, but the JSON chunk
    // claims 200 bytes where only 4 follow.
    const Case cases[] = {
        {"empty", {}, "The data to compress is not a GLB file."},
        {"a PNG signature", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "The data to compress is not a GLB file."},
        {"JSON length past the end", {'g', 'l', 'T', 'F', 2, 0, 0, 0, 24, 0, 0, 0, 200, 0, 0, 0, 'J', 'S', 'O', 'N', '{', '}', ' ', ' '},
         "The data to compress is not a GLB file."},
        {"buffer in an outside file", outside, "Only a GLB whose data is all in its binary chunk can be compressed."},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_FALSE(compressGlb(c.bytes, GlbCompressOptions{}, out, &error)) << c.name;
        EXPECT_EQ(error, c.message) << c.name;
    }
}
