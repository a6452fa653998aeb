#pragma once

#include "scene/scene.h"

#include <map>
#include <string>

// What a glTF file holds that the model reader library does not hand over faithfully: node extras,
// the cameras and KHR_lights_punctual lights placed on nodes, and KHR_texture_transform on base
// colour textures. Read straight from the file's JSON (.gltf, or the JSON chunk of a .glb).
namespace orva::io {

// A glTF JSON text (or .glb JSON chunk) larger than this is not read for these details.
inline constexpr size_t kMaxGltfJsonBytes = size_t(64) << 20;

struct GltfNodeInfo {
    std::string extras; // the node's "extras" as compact JSON text; empty when it has none
    bool hasCamera = false; // a perspective camera: yfovDeg, znear, zfar are set
    float yfovDeg = 50.0f;
    float znear = 0.1f;
    float zfar = 1000.0f; // a camera without zfar (infinite) gets 1000
    bool hasLight = false;
    LightType lightType = LightType::Point;
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
    float range = 0.0f; // 0: unlimited
    float innerConeDeg = 0.0f;
    float outerConeDeg = 45.0f;
};

struct GltfTextureTransform {
    glm::vec2 offset{0.0f};
    glm::vec2 scale{1.0f};
    float rotationDeg = 0.0f;
};

struct GltfDetails {
    // Keyed by the name the reader library gives each node: its "name", or "nodes[i]" when it has
    // none (the library's own fallback). With two nodes of one name the first counts.
    std::map<std::string, GltfNodeInfo> nodes;
    // Keyed by material name (the reader library does not keep the file's material order); only
    // named materials whose base colour texture carries a transform. With two materials of one name
    // the first counts.
    std::map<std::string, GltfTextureTransform> textureTransforms;
};

// Reads the details of the glTF file at `path` (.gltf or .glb). Values of the wrong type, out of
// range or not finite are left at their defaults; a file that is not readable JSON gives empty
// details and false (the model reader library reports the real problem).
bool readGltfDetails(const std::string& path, GltfDetails& out);

} // namespace orva::io
