#pragma once

#include "game/web_build.h"

#include <cstdint>
#include <string>
#include <vector>

// Textures stored once however many levels use them: each image inside a level's GLB moves to a
// file of its own named by its content, so two levels with the same image refer to one file.
namespace orva::game {

// Rewrites the GLB `glb` so that every image held in its binary chunk becomes an external file
// "textures/<hash>.<png|jpg>" (relative to the build folder) referred to by `uriPrefix` +
// that path (the GLB's folder relative to the build folder's root, "../" for "levels/"). The
// images' bytes leave the binary chunk; the other buffer views keep their data, renumbered.
// A file already in `textures` with the same bytes is reused, so each image is appended at most
// once. Returns false with one sentence in `error` when `glb` is not a GLB this build wrote
// (nothing is changed then).
bool moveGlbImagesOut(std::vector<uint8_t>& glb, const std::string& uriPrefix, std::vector<WebBuildFile>& textures,
                      std::string* error = nullptr);

} // namespace orva::game
