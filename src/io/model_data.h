#pragma once

#include "scene/mesh.h"
#include "scene/scene.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What a model file becomes before it meets a scene, and the byte form in which the model reader
// hands it from its own process to the editor's.
namespace orva::io {

// A polygon mesh in flat arrays, cheap to fill and to hand over: no allocation per face. Face f
// has cornerCounts[f] (3 or more) corners, stored one face after another in `corners` (vertex
// indices) and `uvs` (one per corner; (0, 0) for faces without UVs).
struct ModelMesh {
    static constexpr uint8_t kSmooth = 1;
    static constexpr uint8_t kHasUvs = 2;

    std::vector<glm::vec3> positions;
    std::vector<uint32_t> cornerCounts;
    std::vector<uint8_t> faceFlags; // kSmooth | kHasUvs per face
    std::vector<uint32_t> corners;
    std::vector<glm::vec2> uvs;

    size_t faceCount() const { return cornerCounts.size(); }
    // The editor's form of the same mesh.
    Mesh toMesh() const;
};

// One object to create: a mesh, or a camera or light from a glTF file. World space is the
// scene's: metres, right-handed, +Y up.
struct ModelObject {
    std::string name;      // the base name; the scene makes it unique
    ObjectType type = ObjectType::Mesh; // Mesh, Camera or Light
    int32_t parent = -1;   // index of an earlier object in ModelData::objects; -1: the top level
    glm::mat4 world{1.0f}; // the object's world placement, whatever its parent
    ModelMesh mesh;        // Mesh objects only
    // The same mesh in the editor's form, when decoded with `editorMeshes` (then `mesh` is empty).
    std::shared_ptr<Mesh> editorMesh;
    int32_t material = -1; // index into ModelData::materials; -1: the scene's default material
    bool visible = true;
    // Camera and Light objects: the SceneObject fields of the same names.
    float yfovDeg = 50.0f, znear = 0.1f, zfar = 1000.0f;
    LightType lightType = LightType::Point;
    glm::vec3 color{1.0f};
    float intensity = 50.0f, range = 0.0f, innerConeDeg = 0.0f, outerConeDeg = 45.0f;
    // The node's glTF "extras" as compact JSON text (ORVA writes its game data there); empty when
    // the node has none or the file is not glTF.
    std::string extras;
};

// Materials and textures appear in the order the objects first use them, so that adding them to
// a scene in that order gives the same indices as converting them one object at a time.
struct ModelData {
    std::vector<Material> materials;  // baseColorTexture indexes `textures` (or is -1)
    std::vector<Texture> textures;    // each with an image and an empty path
    std::vector<ModelObject> objects; // parents before their children
    std::vector<std::string> warnings;
    // What the third-party reader logged while loading (details for the log, not for the user's
    // summary of the import).
    std::vector<std::string> readerMessages;
};

// Replaces `out` with the byte form of `model` (native byte order: both ends are this program on
// this machine).
void encodeModelData(const ModelData& model, std::string& out);
// The same written to `out`, which has room for exactly encodedModelDataSize(model) bytes.
size_t encodedModelDataSize(const ModelData& model);
void encodeModelData(const ModelData& model, char* out);
// Replaces `out` with the model in `data`. Refuses, with one sentence in `error`, bytes that are
// truncated or inconsistent: an index out of range, a face with fewer than 3 corners, a parent
// after its child, corner arrays that do not add up, an image that is neither PNG nor JPEG or
// outside 1..16384 pixels. Textures get fresh TextureData ids of this process.
// With `editorMeshes`, mesh objects get ModelObject::editorMesh, built straight from `data`
// without a copy in between (a large mesh's fresh memory mapped in on two threads), and an empty
// ModelObject::mesh.
bool decodeModelData(const char* data, size_t size, ModelData& out, std::string* error = nullptr,
                     bool editorMeshes = false);

} // namespace orva::io
