/*
 * Scans the faces in order and keeps a face's index only when every corner vertex has a non-zero
 * selection byte; the first unselected corner ends that face's check.
 */
#include "scene/mesh_selection.h"

namespace orva {

std::vector<uint32_t> selectedFaces(const Mesh& mesh, const std::vector<uint8_t>& selection) {
    std::vector<uint32_t> result;
    for (size_t f = 0; f < mesh.faces.size(); ++f) {
        const FaceIndices& idx = mesh.faces[f].indices;
        if (idx.empty())
            continue;
        bool all = true;
        for (uint32_t v : idx) {
            // The size test comes before the read, so selection[v] is only read for indices inside
            // the selection.
            if (v >= selection.size() || selection[v] == 0) {
                all = false;
                break;
            }
        }
        if (all)
            result.push_back(uint32_t(f));
    }
    return result;
}

} // namespace orva
