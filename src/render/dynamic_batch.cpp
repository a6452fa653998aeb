/*
 * Implements DynamicBatch: one vertex array and one buffer, made on first use, which each draw
 * refills with the whole vertex list and draws in a single call.
 */
#include "render/dynamic_batch.h"

#include <cstddef>

#include "render/gl_functions.h"

namespace orva {

using namespace gl;

DynamicBatch::~DynamicBatch() { destroy(); }

void DynamicBatch::destroy() {
    // A zero vao means nothing was made; a null function pointer means the GL table is not loaded,
    // so no GL call may be made.
    if (!vao || !glDeleteVertexArrays)
        return;
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    vao = vbo = 0;
}

void DynamicBatch::draw(const std::vector<ColorVertex>& vertices, Primitive primitive) {
    if (vertices.empty())
        return;
    if (!vao) {
        // The attribute setup is recorded in the vertex array once and never repeated.
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glEnableVertexAttribArray(0);
        // Attribute 0 is the 3-float position at offset 0 and attribute 1 the 4-float colour at
        // offset 12, both with a 28-byte stride.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                              reinterpret_cast<const void*>(offsetof(ColorVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                              reinterpret_cast<const void*>(offsetof(ColorVertex, color)));
    }
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Example: 100 vertices upload 2800 bytes. The buffer is bound again because glBufferData acts
    // on the GL_ARRAY_BUFFER binding, which the vertex array does not restore.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(ColorVertex)), vertices.data(), GL_DYNAMIC_DRAW);
    // Any value other than Points or Lines draws triangles.
    const GLenum mode = primitive == Primitive::Points  ? GL_POINTS
                        : primitive == Primitive::Lines ? GL_LINES
                                                        : GL_TRIANGLES;
    glDrawArrays(mode, 0, GLsizei(vertices.size()));
    glBindVertexArray(0);
}

} // namespace orva
