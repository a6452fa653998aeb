#pragma once

#include <cstdint>

#include "document/document.h"
#include "grid_mesh.h"
#include "scene/primitives.h"

namespace orva::bench {

// A document holding an n x n grid mesh (id 1) and a unit cube (id 2), with no undo steps: the
// scene the undo and auto-save benchmarks edit. Made on the heap, to be kept for the whole run.
inline Document* newGridAndCubeDocument(uint32_t n) {
    auto* d = new Document();
    d->state.scene = makeGridScene(n, 0.01f, false);
    SceneObject* cube = d->state.scene.createObject(ObjectType::Mesh, "Cube");
    *cube->mutableMesh() = primitives::makeCube(1.0f);
    d->undoStack.clear();
    return d;
}

} // namespace orva::bench
