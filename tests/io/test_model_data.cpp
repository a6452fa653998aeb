// The byte form in which the model reader hands a model from its process to the editor's, and the
// texture helpers of the reader.
#include <gtest/gtest.h>

#include <assimp/texture.h>

#include <string>
#include <vector>

#include "io/image.h"
#include "io/model_data.h"
#include "io/model_textures.h"

using orva::io::decodeModelData;
using orva::io::encodeModelData;
using orva::io::ModelData;

namespace {

// Two objects (the second under the first), a textured material and a warning.
ModelData sampleModel() {
    ModelData model;
    orva::io::RgbaImage image;
    image.width = 2;
    image.height = 1;
    // Eight bytes make two pixels of four bytes each, which matches the width of 2 times the
    // height of 1.
    image.pixels = {255, 0, 0, 255, 0, 0, 255, 255};
    std::vector<uint8_t> png;
    orva::io::encodePng(image, png);
    // The PNG bytes are wrapped as texture data of 2x1 under the name "red.png", so the round trip
    // can compare the bytes and the texture's id.
    model.textures.push_back({"red.png", orva::makeTextureData("image/png", png, 2, 1), ""});
    orva::Material m;
    m.name = "Painted";
    m.baseColor = {1, 1, 1, 0.5f};
    // Index 0 is the one texture pushed above, so the material refers to a real entry.
    m.baseColorTexture = 0;
    model.materials.push_back(m);
    for (int i = 0; i < 2; ++i) {
        orva::io::ModelObject o;
        o.name = i == 0 ? "Base" : "Top";
        // Base gets -1 for no parent and Top gets 0, so the hierarchy holds exactly one link.
        o.parent = i - 1;
        o.world = glm::mat4(1.0f);
        // The last column is the translation, so Base sits at (1,2,3) and Top at (1,2,4), and each
        // object's matrix differs from the other's.
        o.world[3] = glm::vec4(1, 2, 3 + i, 1);
        // Top has no material (-1) and is hidden, so the round trip also has to carry a negative
        // index and a false flag.
        o.material = i == 0 ? 0 : -1;
        o.visible = i == 0;
        for (int v = 0; v < 4; ++v)
            o.mesh.positions.push_back({float(v & 1), float(v >> 1), 0});
        // There are two faces, a quad and a triangle, so corners and uvs each hold 4 + 3 = 7
        // entries, one per corner.
        o.mesh.cornerCounts = {4, 3};
        // Only the quad is flagged smooth and textured, so the triangle's three UVs in the vector
        // are dropped on conversion, as the checks below show.
        o.mesh.faceFlags = {orva::io::ModelMesh::kSmooth | orva::io::ModelMesh::kHasUvs, 0};
        o.mesh.corners = {0, 1, 3, 2, 0, 1, 2};
        o.mesh.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {0, 0}, {0, 0}};
        model.objects.push_back(std::move(o));
    }
    model.warnings = {"first", "second"};
    model.readerMessages = {"OBJ: third"};
    return model;
}

} // namespace

TEST(ModelData, RoundTrip) {
    const ModelData model = sampleModel();
    std::string bytes;
    encodeModelData(model, bytes);
    ModelData back;
    ASSERT_TRUE(decodeModelData(bytes.data(), bytes.size(), back));
    ASSERT_EQ(back.objects.size(), 2u);
    EXPECT_EQ(back.objects[1].name, "Top");
    EXPECT_EQ(back.objects[1].parent, 0);
    EXPECT_EQ(back.objects[1].world, model.objects[1].world);
    EXPECT_EQ(back.objects[1].material, -1);
    EXPECT_FALSE(back.objects[1].visible);
    // toMesh turns the flat corner lists back into faces, with UVs and smoothing taken from each
    // face's flags.
    const orva::Mesh mesh = back.objects[0].mesh.toMesh();
    ASSERT_EQ(mesh.faces.size(), 2u);
    EXPECT_EQ(mesh.vertices[3].position, glm::vec3(1, 1, 0));
    EXPECT_EQ(mesh.faces[0].indices, (std::vector<uint32_t>{0, 1, 3, 2}));
    EXPECT_EQ(mesh.faces[0].uvs[2], glm::vec2(1, 1));
    EXPECT_TRUE(mesh.faces[0].smooth);
    EXPECT_TRUE(mesh.faces[1].uvs.empty());
    EXPECT_FALSE(mesh.faces[1].smooth);
    EXPECT_EQ(back.materials[0].name, "Painted");
    EXPECT_EQ(back.materials[0].baseColor.a, 0.5f);
    ASSERT_EQ(back.textures.size(), 1u);
    EXPECT_EQ(back.textures[0].data->bytes, model.textures[0].data->bytes);
    EXPECT_NE(back.textures[0].data->id, model.textures[0].data->id); // a texture of this process
    EXPECT_EQ(back.warnings, model.warnings);
    EXPECT_EQ(back.readerMessages, model.readerMessages);
}

// Large meshes are built in two halves on two threads, whether from a ModelMesh or straight from
// the bytes: faces of 3, 4 and 5 corners in turn, so a half that starts at the wrong corner shows.
TEST(ModelData, LargeMeshesComeOutWholeInBothForms) {
    ModelData model;
    orva::io::ModelObject object;
    orva::io::ModelMesh& m = object.mesh;
    // Corner counts cycle 3, 4, 5, so a face's first corner is not a fixed multiple of its index,
    // and a split at the wrong corner shifts every later face.
    constexpr uint32_t kFaces = 150001;
    // Face f uses corners f .. f+n-1 with n up to 5, so the highest index is kFaces+3 and needs
    // kFaces+4 positions.
    m.positions.resize(kFaces + 4);
    for (uint32_t f = 0; f < kFaces; ++f) {
        const uint32_t n = 3 + f % 3;
        m.cornerCounts.push_back(n);
        // Every seventh face is smooth with no UVs, and all the others carry UVs, so both flag
        // kinds are mixed through both halves.
        m.faceFlags.push_back(f % 7 == 0 ? orva::io::ModelMesh::kSmooth : orva::io::ModelMesh::kHasUvs);
        for (uint32_t c = 0; c < n; ++c) {
            m.corners.push_back(f + c);
            // A UV of (f, c) makes the last UV of face f equal to (f, n-1), which is checked
            // below.
            m.uvs.push_back({float(f), float(c)});
        }
    }
    model.objects.push_back(std::move(object));
    std::string bytes;
    encodeModelData(model, bytes);
    ModelData back;
    // The final true asks the decoder to build the editor mesh directly; it then leaves the
    // ModelMesh positions empty.
    ASSERT_TRUE(decodeModelData(bytes.data(), bytes.size(), back, nullptr, true));
    ASSERT_TRUE(back.objects[0].editorMesh);
    EXPECT_TRUE(back.objects[0].mesh.positions.empty());

    const orva::Mesh fromBytes = *back.objects[0].editorMesh;
    const orva::Mesh fromVectors = model.objects[0].mesh.toMesh();
    for (const orva::Mesh* mesh : {&fromBytes, &fromVectors}) {
        ASSERT_EQ(mesh->faces.size(), kFaces);
        ASSERT_TRUE(mesh->validate());
        size_t wrong = 0;
        // The loop stops after three bad faces so that one broken split does not flood the log.
        for (uint32_t f = 0; f < kFaces && wrong < 3; ++f) {
            const orva::Face& face = mesh->faces[f];
            const uint32_t n = 3 + f % 3;
            bool ok = face.indices.size() == n && face.indices.front() == f && face.indices.back() == f + n - 1 &&
                      face.smooth == (f % 7 == 0) && face.uvs.size() == (f % 7 == 0 ? 0u : n);
            if (ok && !face.uvs.empty())
                ok = face.uvs.back() == glm::vec2(float(f), float(n - 1));
            if (!ok) {
                ++wrong;
                ADD_FAILURE() << "face " << f << " has " << face.indices.size() << " corners from "
                              << (face.indices.empty() ? 0u : face.indices.front());
            }
        }
    }
}

// Every cut-off length and a set of single-byte changes fail cleanly or decode to a valid model.
TEST(ModelData, DamagedBytesAreRefusedOrStayConsistent) {
    std::string bytes;
    encodeModelData(sampleModel(), bytes);
    // Every length short of the full size must fail with the same fixed message, down to zero
    // bytes.
    for (size_t size = 0; size < bytes.size(); ++size) {
        ModelData out;
        std::string error;
        EXPECT_FALSE(decodeModelData(bytes.data(), size, out, &error)) << size;
        EXPECT_EQ(error, "the model data is damaged");
    }
    for (size_t at = 0; at < bytes.size(); ++at) {
        std::string changed = bytes;
        // The mask is nonzero, so the byte always changes.
        changed[at] = char(changed[at] ^ 0x5A);
        ModelData out;
        // A refusal is acceptable; only the decodes that succeed are checked for consistency.
        if (!decodeModelData(changed.data(), changed.size(), out))
            continue;
        ModelData built; // the same bytes decoded straight into the editor's meshes
        // When the plain decode accepts the bytes, the editor-mesh decode must accept them too.
        ASSERT_TRUE(decodeModelData(changed.data(), changed.size(), built, nullptr, true)) << at;
        for (size_t i = 0; i < out.objects.size(); ++i) {
            EXPECT_TRUE(out.objects[i].mesh.toMesh().validate()) << at;
            // editorMesh may be absent for an object, so it is only validated when it was built.
            if (built.objects[i].editorMesh) {
                EXPECT_TRUE(built.objects[i].editorMesh->validate()) << at;
            }
            // A parent must come before its child, which rules out cycles, and a material index
            // must lie below the number of materials.
            EXPECT_LT(out.objects[i].parent, int32_t(i)) << at;
            EXPECT_LT(out.objects[i].material, int32_t(out.materials.size())) << at;
        }
    }
}

// Images inside a model file: raw BGRA texels (some formats store them) become PNG.
TEST(ModelTextures, RawEmbeddedTexelsBecomePng) {
    // The texels are stored as b, g, r, a, and the PNG must come out as r, g, b, a, so
    // (10,20,30,255) becomes (30,20,10,255).
    aiTexel texels[2] = {{10, 20, 30, 255}, {1, 2, 3, 4}}; // b, g, r, a
    aiTexture texture;
    // A nonzero mHeight means pcData holds mWidth*mHeight raw texels, not compressed file bytes.
    texture.mWidth = 2;
    texture.mHeight = 1;
    texture.pcData = texels;
    auto data = orva::io::textureFromEmbedded(texture);
    texture.pcData = nullptr; // owned by the test, not by the texture
    ASSERT_TRUE(data);
    EXPECT_EQ(data->mimeType, "image/png");
    orva::io::RgbaImage image;
    ASSERT_TRUE(orva::io::decodeImage(data->bytes.data(), data->bytes.size(), image));
    EXPECT_EQ(image.pixels, (std::vector<uint8_t>{30, 20, 10, 255, 3, 2, 1, 4}));

    aiTexel one{0, 0, 0, 0};
    aiTexture tooWide;
    // Here a width of 16385 is refused, and the error names the size as WxH.
    tooWide.mWidth = 16385;
    tooWide.mHeight = 1;
    tooWide.pcData = &one;
    std::string error;
    EXPECT_FALSE(orva::io::textureFromEmbedded(tooWide, &error));
    // aiTexture frees pcData when it is destroyed, so the stack texel is detached here.
    tooWide.pcData = nullptr;
    EXPECT_EQ(error, "image size 16385x1 is not supported");
}

TEST(ModelTextures, CandidatePathsInOrder) {
    using orva::io::textureCandidatePaths;
    // The candidates come in order: the given path joined to the folder, the bare file name there,
    // then the textures, Textures and tex subfolders; backslashes become slashes.
    EXPECT_EQ(textureCandidatePaths("/m", ".\\maps\\wood.png"),
              (std::vector<std::string>{"/m/./maps/wood.png", "/m/wood.png", "/m/textures/wood.png",
                                        "/m/Textures/wood.png", "/m/tex/wood.png"}));
    // A drive-letter path is not treated as absolute, so it is joined under the folder like any
    // relative path.
    EXPECT_EQ(textureCandidatePaths("/m", "D:\\art\\wood.png"),
              (std::vector<std::string>{"/m/D:/art/wood.png", "/m/wood.png", "/m/textures/wood.png",
                                        "/m/Textures/wood.png", "/m/tex/wood.png"}));
    // A path starting with a slash is tried as it stands before the folder fallbacks.
    EXPECT_EQ(
        textureCandidatePaths("/m", "/abs/wood.png"),
        (std::vector<std::string>{"/abs/wood.png", "/m/wood.png", "/m/textures/wood.png", "/m/Textures/wood.png",
                                  "/m/tex/wood.png"}));
    // A bare name and its joined form are the same, so that path is listed once and four
    // candidates remain.
    EXPECT_EQ(textureCandidatePaths("/m", "wood.png"),
              (std::vector<std::string>{"/m/wood.png", "/m/textures/wood.png", "/m/Textures/wood.png",
                                        "/m/tex/wood.png"}));
    // An empty name yields no candidates at all.
    EXPECT_TRUE(textureCandidatePaths("/m", "").empty());
}
