#pragma once

#include "scene/mesh.h"

#include <cstdint>
#include <vector>

// Queries on a per-vertex selection of a mesh: one byte per vertex, non-zero = selected. Entries
// beyond the end of the selection count as unselected, so a selection shorter than the vertex list
// is read safely. Edit Mode's operations and the renderer's overlay both ask them.
namespace orva {

// Indices of the faces whose corners are all selected, in face order. A face without corners is
// never selected.
std::vector<uint32_t> selectedFaces(const Mesh& mesh, const std::vector<uint8_t>& selection);

} // namespace orva
