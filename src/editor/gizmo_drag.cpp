// What a gizmo drag does to the document: the gizmo's matrix over the selection, the record taken
// when a drag starts, and the drag applied to the recorded objects or vertices.
//
// Index of this file:
// [SECTION] Helpers
// [SECTION] Gizmo matrix
// [SECTION] Drag record
// [SECTION] Applying a drag

#include "editor/gizmo_drag.h"

#include <algorithm>
#include <cmath>

#include "document/document.h"
#include "editor/editor_settings.h"

namespace orva {

//-----------------------------------------------------------------------------
// [SECTION] Helpers
//-----------------------------------------------------------------------------

namespace {

// A column normalised, or `fallback` when it has no usable length (a zero scale).
glm::vec3 unitColumn(const glm::mat4& m, int column, const glm::vec3& fallback) {
    const glm::vec3 c(m[column]);
    const float length = glm::length(c);
    return length > 1e-12f && std::isfinite(length) ? c / length : fallback;
}

// A matrix whose inverse is usable: finite entries and a determinant clear of zero (an object scaled
// to zero on some axis has none, and its inverse would spread infinities into the scene).
bool isInvertible(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r]))
                return false;
    const float det = glm::determinant(m);
    return std::isfinite(det) && std::abs(det) > 1e-12f;
}

} // namespace

//-----------------------------------------------------------------------------
// [SECTION] Gizmo matrix
//-----------------------------------------------------------------------------

bool computeGizmoMatrix(Document& document, GizmoOrientation gizmoOrientation, glm::mat4* matrix,
                        GizmoOperation gizmoOperation, PivotPoint pivotPoint) {
    DocumentState& state = document.state;
    if (state.mode == InteractionMode::Object) {
        const uint32_t active = state.selection.active;
        if (active == kInvalidObject || !state.selection.contains(active) || !state.scene.find(active))
            return false;
        glm::mat4 result = state.scene.worldMatrix(active);
        // Moving keeps the gizmo on the active object, so a snapped move puts that object on the
        // target; turning and scaling about the centre need the gizmo at the centre.
        const bool aboutMedian = pivotPoint != PivotPoint::IndividualOrigins &&
                                 (gizmoOperation == GizmoOperation::Rotate || gizmoOperation == GizmoOperation::Scale);
        if (aboutMedian && state.selection.ids.size() > 1) {
            glm::vec3 sum(0.0f);
            size_t count = 0;
            for (uint32_t id : state.selection.ids) {
                if (!state.scene.find(id))
                    continue;
                sum += glm::vec3(state.scene.worldMatrix(id)[3]);
                ++count;
            }
            result[3] = glm::vec4(sum / float(count), 1.0f); // count >= 1: the active object is there
        }
        *matrix = result;
        return true;
    }

    const Mesh* mesh = document.editMesh(); // also fits vertexSelection to the vertex count
    if (!mesh)
        return false;
    const glm::mat4 world = state.scene.worldMatrix(state.editObjectId);
    glm::vec3 sum(0.0f);
    size_t count = 0;
    for (size_t i = 0; i < mesh->vertices.size(); ++i) {
        if (!state.vertexSelection[i])
            continue;
        sum += glm::vec3(world * glm::vec4(mesh->vertices[i].position, 1.0f));
        ++count;
    }
    if (count == 0)
        return false;

    glm::mat4 result(1.0f);
    if (gizmoOrientation == GizmoOrientation::Local) {
        result[0] = glm::vec4(unitColumn(world, 0, glm::vec3(1, 0, 0)), 0.0f);
        result[1] = glm::vec4(unitColumn(world, 1, glm::vec3(0, 1, 0)), 0.0f);
        result[2] = glm::vec4(unitColumn(world, 2, glm::vec3(0, 0, 1)), 0.0f);
    }
    result[3] = glm::vec4(sum / float(count), 1.0f);
    *matrix = result;
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Drag record
//-----------------------------------------------------------------------------

GizmoDragRecord recordGizmoDrag(Document& document) {
    GizmoDragRecord record;
    DocumentState& state = document.state;
    if (state.mode == InteractionMode::Edit) {
        record.editMode = true;
        const Mesh* mesh = document.editMesh();
        if (!mesh)
            return record;
        for (size_t i = 0; i < mesh->vertices.size(); ++i)
            if (state.vertexSelection[i])
                record.vertices.emplace_back(uint32_t(i), mesh->vertices[i].position);
        return record;
    }

    const std::vector<uint32_t>& ids = state.selection.ids;
    for (uint32_t id : ids) {
        if (!state.scene.find(id))
            continue;
        const bool followsParent = std::any_of(
            ids.begin(), ids.end(), [&](uint32_t other) { return other != id && state.scene.isAncestor(other, id); });
        if (!followsParent)
            record.objects.emplace_back(id, state.scene.worldMatrix(id));
    }
    return record;
}

//-----------------------------------------------------------------------------
// [SECTION] Applying a drag
//-----------------------------------------------------------------------------

void applyGizmoDrag(Document& document, const GizmoDragRecord& record, GizmoOperation gizmoOperation,
                    const glm::mat4& start, const glm::mat4& current, PivotPoint pivotPoint) {
    DocumentState& state = document.state;
    // A change that cannot be expressed (degenerate or non-finite matrices) moves nothing rather than
    // writing infinities into the scene.
    const bool moveOnly =
        !record.editMode && gizmoOperation != GizmoOperation::Rotate && gizmoOperation != GizmoOperation::Scale;
    if (moveOnly) {
        if (state.mode != InteractionMode::Object)
            return;
        const glm::vec3 offset = glm::vec3(current[3]) - glm::vec3(start[3]);
        if (!std::isfinite(offset.x) || !std::isfinite(offset.y) || !std::isfinite(offset.z))
            return;
        for (const auto& [id, startWorld] : record.objects) {
            SceneObject* object = state.scene.find(id);
            const glm::mat4 parentWorld = state.scene.parentWorldMatrix(id);
            if (!object || !isInvertible(parentWorld))
                continue;
            // The object the gizmo sits on goes exactly where the gizmo is (a snapped target),
            // without the rounding of start + offset.
            const glm::vec3 target =
                glm::vec3(startWorld[3]) == glm::vec3(start[3]) ? glm::vec3(current[3]) : glm::vec3(startWorld[3]) + offset;
            object->transform.position = glm::vec3(glm::inverse(parentWorld) * glm::vec4(target, 1.0f));
        }
        return;
    }

    if (!isInvertible(start) || !isInvertible(current))
        return;
    const glm::mat4 delta = current * glm::inverse(start);

    if (record.editMode) {
        if (state.mode != InteractionMode::Edit)
            return;
        if (!document.editMesh())
            return;
        const glm::mat4 world = state.scene.worldMatrix(state.editObjectId);
        if (!isInvertible(world))
            return;
        const glm::mat4 toLocal = glm::inverse(world) * delta * world;
        Mesh* mesh = document.mutableEditMesh();
        for (const auto& [index, position] : record.vertices)
            if (index < mesh->vertices.size())
                mesh->vertices[index].position = glm::vec3(toLocal * glm::vec4(position, 1.0f));
        ++mesh->revision;
        return;
    }

    if (state.mode != InteractionMode::Object)
        return;
    const bool individual = pivotPoint == PivotPoint::IndividualOrigins;
    // The change without its translation: the turn and scale about the world origin, which each
    // object then gets about its own origin.
    const glm::mat4 turn = glm::mat4(glm::mat3(delta));
    for (const auto& [id, startWorld] : record.objects) {
        if (!state.scene.find(id) || !isInvertible(startWorld))
            continue;
        if (!individual) {
            state.scene.setWorldMatrix(id, delta * startWorld);
            continue;
        }
        glm::mat4 world = turn * startWorld;
        world[3] = startWorld[3];
        state.scene.setWorldMatrix(id, world);
    }
}

} // namespace orva
