/*
 * Adjusts a model after it is read: an optional uniform scale and a Z-up to Y-up turn go first,
 * then either all meshes merge into one object or each mesh's placement moves into its vertices.
 * applyImportOptions runs these steps in that order, so merging and baking see placements that are
 * already turned. bakePlacement reverses each face's corner order when a placement mirrors, so
 * fronts stay fronts. Merging keeps non-mesh objects after the merged mesh and clears their
 * parents.
 */
#include "io/model_options.h"

#include <algorithm>
#include <cmath>

namespace orva::io {

namespace {

// The w of 1 makes the matrix's translation apply as well as its linear part.
glm::vec3 transformPoint(const glm::mat4& m, const glm::vec3& p) { return glm::vec3(m * glm::vec4(p, 1.0f)); }

void reverseFaces(ModelMesh& mesh) {
    // Faces lie one after another in corners and uvs, with cornerCounts giving their sizes: counts
    // {3, 4} put the faces at 0..2 and 3..6.
    size_t at = 0;
    for (uint32_t n : mesh.cornerCounts) {
        std::reverse(mesh.corners.begin() + std::ptrdiff_t(at), mesh.corners.begin() + std::ptrdiff_t(at + n));
        std::reverse(mesh.uvs.begin() + std::ptrdiff_t(at), mesh.uvs.begin() + std::ptrdiff_t(at + n));
        at += n;
    }
}

// The mesh's vertices moved by `placement` (mirroring placements reverse the faces).
void bakePlacement(ModelMesh& mesh, const glm::mat4& placement) {
    if (placement == glm::mat4(1.0f))
        return;
    for (glm::vec3& p : mesh.positions)
        p = transformPoint(placement, p);
    // A negative determinant of the linear part means a mirror, so scale(-1, 1, 1) with
    // determinant -1 reverses the faces.
    if (glm::determinant(glm::mat3(placement)) < 0.0f)
        reverseFaces(mesh);
}

void scaleAndTurn(ModelData& model, float scale, const glm::mat3& turn) {
    // The scale goes only into vertices and translations; the placement's linear part is only
    // turned.
    const glm::mat3 linear = turn * scale;
    const glm::mat3 turnBack = glm::transpose(turn);
    for (ModelObject& object : model.objects) {
        const glm::mat3 a(object.world);
        const glm::vec3 t(object.world[3]);
        // Meshes: conjugated, so their own frame turns with the vertices. Cameras and lights
        // look along their own axes: those turn with the world.
        const glm::mat3 placed = object.type == ObjectType::Mesh ? turn * a * turnBack : turn * a;
        object.world = glm::mat4(placed);
        // The translation is scaled and turned: scale 2 with t = (1, 0, 0) and no turn gives (2,
        // 0, 0).
        object.world[3] = glm::vec4(linear * t, 1.0f);
        for (glm::vec3& p : object.mesh.positions)
            p = linear * p;
    }
}

void mergeMeshes(ModelData& model, const std::string& name) {
    ModelObject merged;
    merged.name = name.empty() ? std::string("Model") : name;
    bool first = true;
    bool otherMaterials = false;
    // The totals let each output array be reserved once instead of growing mesh by mesh.
    size_t positions = 0, faces = 0, corners = 0;
    for (const ModelObject& o : model.objects) {
        positions += o.mesh.positions.size();
        faces += o.mesh.cornerCounts.size();
        corners += o.mesh.corners.size();
    }
    ModelMesh& out = merged.mesh;
    out.positions.reserve(positions);
    out.cornerCounts.reserve(faces);
    out.faceFlags.reserve(faces);
    out.corners.reserve(corners);
    out.uvs.reserve(corners);

    std::vector<ModelObject> kept;
    for (ModelObject& o : model.objects) {
        if (o.type != ObjectType::Mesh) {
            o.parent = -1; // its parent may be gone; the placement is a world one anyway
            kept.push_back(std::move(o));
            continue;
        }
        if (first) {
            merged.material = o.material;
            merged.visible = o.visible;
            merged.extras = o.extras;
            first = false;
        } else if (o.material != merged.material) {
            otherMaterials = true;
        }
        // Each mesh is baked before it is appended, so every merged vertex is already in world
        // space.
        bakePlacement(o.mesh, o.world);
        // Corner indices shift past the earlier meshes' positions: after 8 positions, corner 2
        // becomes 10.
        const uint32_t offset = uint32_t(out.positions.size());
        out.positions.insert(out.positions.end(), o.mesh.positions.begin(), o.mesh.positions.end());
        out.cornerCounts.insert(out.cornerCounts.end(), o.mesh.cornerCounts.begin(), o.mesh.cornerCounts.end());
        out.faceFlags.insert(out.faceFlags.end(), o.mesh.faceFlags.begin(), o.mesh.faceFlags.end());
        for (uint32_t c : o.mesh.corners)
            out.corners.push_back(c + offset);
        out.uvs.insert(out.uvs.end(), o.mesh.uvs.begin(), o.mesh.uvs.end());
        o.mesh = ModelMesh();
    }
    if (first)
        return; // no meshes: nothing to merge
    if (otherMaterials)
        model.warnings.push_back("The meshes used several materials; the merged object uses the first one.");
    // The merged mesh comes first, at index 0, ahead of the kept cameras and lights.
    kept.insert(kept.begin(), std::move(merged));
    model.objects = std::move(kept);
}

} // namespace

void applyImportOptions(ModelData& model, const ImportOptions& options, const std::string& mergedName) {
    // A NaN, infinite, zero or negative scale falls back to 1.
    const float scale = std::isfinite(options.scale) && options.scale > 0.0f ? options.scale : 1.0f;
    glm::mat3 turn(1.0f);
    if (options.upAxis == 'z') {
        // +Z up becomes +Y up: (x, y, z) -> (x, z, -y), a proper rotation.
        turn = glm::mat3(glm::vec3(1, 0, 0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
    }
    if (scale != 1.0f || turn != glm::mat3(1.0f))
        scaleAndTurn(model, scale, turn);

    // Merging bakes the placements itself, so applyTransforms adds nothing when mergeMeshes is
    // set.
    if (options.mergeMeshes) {
        mergeMeshes(model, mergedName);
    } else if (options.applyTransforms) {
        for (ModelObject& o : model.objects) {
            if (o.type != ObjectType::Mesh)
                continue;
            bakePlacement(o.mesh, o.world);
            // The placement is now in the vertices, so it is reset to the identity to avoid
            // applying it twice.
            o.world = glm::mat4(1.0f);
        }
    }
}

} // namespace orva::io
