// Inset: a smaller copy of the selected faces inside their border, joined to it by wall quads.

#include "document/mesh_modelling.h"
#include "document/mesh_ops.h"

#include <cmath>
#include <unordered_map>

namespace orva::meshops {
namespace {

struct InsetCorner {
    glm::vec3 inwardSum{0.0f};
    glm::vec3 firstInward{0.0f};
    glm::vec3 normalSum{0.0f};
    uint32_t inwardCount = 0;
    uint32_t newVertex = 0;
    glm::vec3 planePosition{0.0f}; // before the depth offset: where the face's UVs are read
};

} // namespace

bool insetFaces(Mesh& mesh, std::vector<uint8_t>& selection, float thickness, float depth, bool individual,
                std::string* error) {
    auto fail = [&](const char* message) {
        if (error)
            *error = message;
        return false;
    };
    resizeSelection(mesh, selection);
    if (!std::isfinite(thickness) || thickness <= 0.0f)
        return fail("The inset thickness must be a positive number.");
    if (!std::isfinite(depth))
        return fail("The inset depth must be a finite number.");
    if (!mesh.validate())
        return fail("The mesh is damaged; inset needs a valid mesh.");
    const std::vector<uint32_t> faces = selectedFaces(mesh, selection);
    if (faces.empty())
        return fail("Select at least one face to inset.");

    // Step 1: the border. As a region, a side is on the border when no other selected face uses its
    // edge; individually, every side is.
    std::unordered_map<Edge, uint32_t, EdgeHash> uses;
    if (!individual) {
        uses.reserve(faces.size() * 4);
        for (uint32_t f : faces) {
            const FaceIndices& idx = mesh.faces[f].indices;
            for (size_t i = 0; i < idx.size(); ++i)
                ++uses[Edge::make(idx[i], idx[(i + 1) % idx.size()])];
        }
    }
    auto onBorder = [&](uint32_t p, uint32_t q) { return individual || uses[Edge::make(p, q)] == 1; };

    // Step 2: an inset corner per border vertex (per face corner when individual), with the inward
    // directions of the border sides that meet there.
    auto key = [&](uint32_t face, uint32_t corner) {
        return individual ? (uint64_t(face) << 32) | corner : uint64_t(mesh.faces[face].indices[corner]);
    };
    std::unordered_map<uint64_t, InsetCorner> corners;
    bool anyBorder = false;
    for (uint32_t f : faces) {
        const FaceIndices& idx = mesh.faces[f].indices;
        const size_t n = idx.size();
        const glm::vec3 normal = mesh.faceNormal(f);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t p = idx[i], q = idx[(i + 1) % n];
            if (!onBorder(p, q))
                continue;
            anyBorder = true;
            const glm::vec3 dir = mesh.vertices[q].position - mesh.vertices[p].position;
            glm::vec3 inward = glm::cross(normal, dir);
            const float len = glm::length(inward);
            inward = len > 1e-12f ? inward / len : glm::vec3(0.0f);
            for (uint32_t c : {uint32_t(i), uint32_t((i + 1) % n)}) {
                InsetCorner& corner = corners[key(f, c)];
                if (corner.inwardCount == 0)
                    corner.firstInward = inward;
                corner.inwardSum += inward;
                ++corner.inwardCount;
            }
        }
    }
    if (!anyBorder)
        return fail("The selected faces have no border to inset.");
    // Normals for the depth: summed over the selected faces at each corner.
    std::unordered_map<uint32_t, glm::vec3> vertexNormals;
    for (uint32_t f : faces) {
        const glm::vec3 normal = mesh.faceNormal(f);
        const FaceIndices& idx = mesh.faces[f].indices;
        for (uint32_t c = 0; c < idx.size(); ++c) {
            vertexNormals[idx[c]] += normal;
            const auto it = corners.find(key(f, c));
            if (it != corners.end())
                it->second.normalSum += normal;
        }
    }

    // Step 3: place the inset corners. Where two border sides meet, the corner moves along their
    // bisector far enough to keep `thickness` from both.
    const uint32_t firstNew = uint32_t(mesh.vertices.size());
    for (uint32_t f : faces) {
        const FaceIndices& idx = mesh.faces[f].indices;
        for (uint32_t c = 0; c < idx.size(); ++c) {
            auto it = corners.find(key(f, c));
            if (it == corners.end() || it->second.newVertex != 0)
                continue;
            InsetCorner& corner = it->second;
            glm::vec3 dir = corner.inwardSum;
            const float len = glm::length(dir);
            float distance = thickness;
            if (len > 1e-6f) {
                dir /= len;
                distance = thickness / std::max(glm::dot(dir, corner.firstInward), 0.25f);
            } else {
                dir = glm::vec3(0.0f);
            }
            const glm::vec3 origin = mesh.vertices[idx[c]].position;
            corner.planePosition = origin + dir * distance;
            const float nlen = glm::length(corner.normalSum);
            const glm::vec3 normal = nlen > 1e-12f ? corner.normalSum / nlen : glm::vec3(0.0f);
            corner.newVertex = uint32_t(mesh.vertices.size());
            mesh.vertices.push_back(Vertex{corner.planePosition + normal * depth});
        }
    }

    // Step 4: walls along the border and the inset faces on the new corners. UVs are read from the
    // faces before they change.
    std::vector<Face> walls;
    std::vector<Face> rebuilt;
    rebuilt.reserve(faces.size());
    for (uint32_t f : faces) {
        const Face& face = mesh.faces[f];
        const size_t n = face.indices.size();
        const bool uvs = face.hasUVs();
        Face inner = face;
        for (uint32_t c = 0; c < n; ++c) {
            const auto it = corners.find(key(f, c));
            if (it == corners.end())
                continue;
            inner.indices[c] = it->second.newVertex;
            if (uvs)
                inner.uvs[c] = uvAtCorner(mesh, f, c, it->second.planePosition);
        }
        for (uint32_t c = 0; c < n; ++c) {
            const uint32_t d = uint32_t((c + 1) % n);
            if (!onBorder(face.indices[c], face.indices[d]))
                continue;
            Face wall;
            wall.indices = {face.indices[c], face.indices[d], inner.indices[d], inner.indices[c]};
            if (uvs)
                wall.uvs = {face.uvs[c], face.uvs[d], inner.uvs[d], inner.uvs[c]};
            wall.smooth = face.smooth;
            walls.push_back(std::move(wall));
        }
        rebuilt.push_back(std::move(inner));
    }
    for (size_t i = 0; i < faces.size(); ++i)
        mesh.faces[faces[i]] = std::move(rebuilt[i]);
    for (Face& wall : walls)
        mesh.faces.push_back(std::move(wall));

    // Step 5: vertices inside the region (no inset corner of their own) follow the depth.
    selection.assign(mesh.vertices.size(), 0);
    for (uint32_t f : faces)
        for (uint32_t v : mesh.faces[f].indices) {
            if (v < firstNew && depth != 0.0f && selection[v] == 0) {
                const glm::vec3 sum = vertexNormals[v];
                const float len = glm::length(sum);
                if (len > 1e-12f)
                    mesh.vertices[v].position += sum / len * depth;
            }
            selection[v] = 1;
        }
    ++mesh.revision;
    return true;
}

} // namespace orva::meshops
