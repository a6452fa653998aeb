#pragma once

#include "io/import_options.h"
#include "scene/scene.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Importing 3D models (FBX, OBJ, glTF, Collada, PLY, STL, 3DS) into a scene as mesh objects with their
// materials and textures.
namespace orva::io {

// The extensions importModel takes, lower case with the dot, in the order the dialogs list them.
inline constexpr const char* kModelExtensions[] = {".fbx", ".obj", ".gltf", ".glb", ".dae", ".ply", ".stl", ".3ds"};
// The same list as a file dialog pattern ("fbx;obj;...").
inline constexpr const char* kModelDialogPattern = "fbx;obj;gltf;glb;dae;ply;stl;3ds";

// What an import is busy with, in order; textures are read while converting.
enum class ImportPhase : uint8_t { Reading, Converting, Textures };
// "reading", "converting", "textures".
const char* importPhaseName(ImportPhase phase);
// Called during an import with the phase and the fraction of it done (0..1; negative when
// unknown), at least every 50 ms; returning false cancels the import.
using ImportProgress = std::function<bool(ImportPhase phase, float fraction)>;

struct ImportResult {
    // The group named after the file that holds the model: every object of the model without a
    // converted ancestor is its child. It is placed at the origin; whoever adopts the import
    // moves it to where the model belongs.
    uint32_t groupId = kInvalidObject;
    std::vector<uint32_t> objectIds; // the objects created (meshes, and glTF cameras and lights), in order
    // Parallel to objectIds: each object's glTF node "extras" as JSON text, empty when none.
    std::vector<std::string> objectExtras;
    int32_t meshObjectCount = 0;     // how many of them are mesh objects
    int32_t materialCount = 0; // materials added to the scene
    int32_t textureCount = 0;  // textures added to the scene
    uint64_t vertexCount = 0;  // over all created meshes
    uint64_t faceCount = 0;
    std::vector<std::string> warnings; // what could not be carried over, in the order found
    // What the model reader logged ("3DS: Skipping TCB animation info"): details of its work for
    // the log, at most kMaxReaderMessages of them and one line for the rest.
    std::vector<std::string> readerMessages;
    // File names of base-colour textures that could not be found, each once, in the order the
    // materials naming them were added (those materials keep the name in Material::missingTexture).
    std::vector<std::string> missingTextures;
};

// One line for the user: "3 objects, 2 materials, 1 texture missing: wood.png" (the last part
// only when something is missing; several names joined by ", ").
std::string importSummary(const ImportResult& result);

// True when the lower-cased extension is exactly one of kModelExtensions (model.FBX yes,
// model.fbx.bak no).
bool isImportableModel(const std::string& path);

// The name an imported object gets: a stand-in the reader makes for an unnamed glTF node or mesh
// ("nodes[1]", "meshes[0]", also with a part suffix as in "nodes[1]_Metal") becomes the file's
// stem and the number ("chair 1", "chair 1_Metal"); every other name stays as it is.
std::string importedObjectName(const std::string& name, const std::string& fileStem);

// Adds the model at `path` (UTF-8) to `scene` as one group named after the file's stem (unique in
// the scene) holding one mesh object per node and material (the node's name, see
// importedObjectName; later parts "node_material" or "node_<part>", children of the first),
// placed at the node's world placement under its nearest converted ancestor, or under the group,
// in metres with +Y up. Materials and textures the model shares are added once; objects without a
// material get the scene's default.
//
// All or nothing: on failure returns false, fills `error` (when given) with one sentence and leaves
// `scene` exactly as it was. On success fills `result` (when given) and returns true; warnings
// (cameras, lights, textures not found, skinned meshes, animations) and the reader's own messages
// do not stop an import.
//
// The file is parsed in a child process: a file that crashes the third-party reader, or keeps it
// busy for more than ten minutes, fails with a message instead of taking the program down.
// `options` (scale, up axis, merging, applied transforms) are applied there too. `progress`, when
// given, hears how far the import got; when it returns false the child is stopped and the import
// fails with "Import cancelled.", the scene untouched.
bool importModel(Scene& scene, const std::string& path, ImportResult* result = nullptr, std::string* error = nullptr,
                 const ImportOptions& options = {}, const ImportProgress& progress = {});

} // namespace orva::io
