// Object > Array: repeated copies of the selected objects at a fixed offset and rotation step, as
// new objects or merged into each object's own mesh.

#include "document/document.h"

#include <cmath>

namespace orva {

bool Document::arraySelectedObjects(const ArrayOptions& options, std::string* error) {
    auto fail = [&](const char* message) {
        if (error)
            *error = message;
        return false;
    };
    if (state.mode == InteractionMode::Edit)
        return fail("Leave Edit Mode to make an array.");
    if (options.count < 1 || options.count > 1000)
        return fail("The number of copies must be between 1 and 1000.");
    for (int axis = 0; axis < 3; ++axis)
        if (!std::isfinite(options.offset[axis]) || !std::isfinite(options.rotationStep[axis]))
            return fail("The offset and rotation must be finite numbers.");
    std::vector<uint32_t> targets;
    for (uint32_t id : state.selection.ids) {
        const SceneObject* object = state.scene.find(id);
        if (object && (!options.merge || (object->mesh && object->type == ObjectType::Mesh)))
            targets.push_back(id);
    }
    if (targets.empty())
        return fail(options.merge ? "Select at least one mesh object to merge an array into."
                                  : "Select the objects to repeat.");

    checkpoint("Array");
    // Copy k's placement: the original's position and rotation stepped k times.
    auto stepped = [&](const Transform& base, int k) {
        Transform t = base;
        t.position += options.offset * float(k);
        t.rotationEulerDeg += options.rotationStep * float(k);
        return t;
    };
    std::vector<uint32_t> copies;
    for (uint32_t id : targets) {
        if (options.merge) {
            SceneObject* object = state.scene.find(id);
            Mesh& mesh = *object->mutableMesh();
            const Mesh original = mesh;
            const glm::mat4 toLocal = glm::inverse(object->transform.matrix());
            for (int k = 1; k <= options.count; ++k) {
                // Into the object's own space: out through copy k's placement, back through the original's.
                const glm::mat4 m = toLocal * stepped(object->transform, k).matrix();
                const uint32_t base = uint32_t(mesh.vertices.size());
                for (const Vertex& v : original.vertices)
                    mesh.vertices.push_back(Vertex{glm::vec3(m * glm::vec4(v.position, 1.0f))});
                for (const Face& f : original.faces) {
                    Face copy = f;
                    for (uint32_t& i : copy.indices)
                        i += base;
                    mesh.faces.push_back(std::move(copy));
                }
            }
            ++mesh.revision;
            continue;
        }
        for (int k = 1; k <= options.count; ++k) {
            SceneObject* copy = state.scene.duplicateObject(id);
            if (!copy)
                break;
            const SceneObject* original = state.scene.find(id);
            copy->transform = stepped(original->transform, k);
            copies.push_back(copy->id);
        }
    }
    // The copies join the selection; the active object stays the one the user had.
    const uint32_t active = state.selection.active;
    for (uint32_t id : copies)
        state.selection.add(id);
    state.selection.active = state.scene.find(active) ? active : targets.front();
    return true;
}

} // namespace orva
