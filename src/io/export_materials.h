#pragma once

#include "scene/scene.h"

#include <cstdint>

// What the GLB and OBJ exporters both ask of a scene's materials and textures. An object's
// material index and a material's texture index may name nothing (negative, or past the list in a
// damaged scene); such a reference exports as no material or no texture.
namespace orva::io {

inline bool validMaterial(const Scene& scene, int32_t index) {
    return index >= 0 && size_t(index) < scene.materials.size();
}

inline bool validTexture(const Scene& scene, int32_t index) {
    return index >= 0 && size_t(index) < scene.textures.size();
}

// A texture without image bytes (its file was never found) is left out of exports.
inline bool hasImage(const Texture& texture) { return texture.data && !texture.data->bytes.empty(); }

// The base colour texture an export writes for `material`: null when the index names no texture
// or the texture has no image.
inline const Texture* exportedBaseColorTexture(const Scene& scene, const Material& material) {
    const int32_t t = material.baseColorTexture;
    if (!validTexture(scene, t) || !hasImage(scene.textures[size_t(t)]))
        return nullptr;
    return &scene.textures[size_t(t)];
}

} // namespace orva::io
