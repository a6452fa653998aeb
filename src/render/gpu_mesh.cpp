/*
 * Turns a polygon mesh into GPU buffers in two steps. prepareGpuMesh builds plain arrays without
 * touching GL, and GpuMesh::upload sends them into two vertex arrays: one for the shaded
 * triangulation, one for the wireframe edges. The Mesh overload of upload runs both steps at once,
 * while the GpuMeshData overload does only the GL half. drawSolid and drawWire draw whatever the
 * last upload left. destroy returns the objects and zeroes every name and count, so a later upload
 * generates fresh names.
 */
#include "render/gpu_mesh.h"

#include <vector>

#include "render/gl_functions.h"
#include "scene/mesh.h"

namespace orva {

using namespace gl;

namespace {

// Eight 4-byte floats make a 32-byte record: position at byte 0, normal at 12, UV at 24.
constexpr GLsizei kShadedStride = 8 * sizeof(float); // position, normal, UV

// With a buffer bound, GL takes buffer offsets in pointer form; this turns a byte count into that
// form.
const void* byteOffset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

} // namespace

GpuMesh::~GpuMesh() { destroy(); }

void GpuMesh::destroy() {
    // upload creates all six names together, so vao being 0 means there is nothing to delete. A
    // null function pointer means the GL table is not loaded.
    if (!vao || !glDeleteVertexArrays)
        return;
    const GLuint arrays[2] = {vao, wireVao};
    const GLuint buffers[4] = {vbo, ebo, wireVbo, wireEbo};
    glDeleteVertexArrays(2, arrays);
    glDeleteBuffers(4, buffers);
    // Zeroing makes a second destroy do nothing and makes the next upload generate new names.
    vao = vbo = ebo = wireVao = wireVbo = wireEbo = 0;
    indexCount = wireIndexCount = 0;
}

GpuMeshData prepareGpuMesh(const Mesh& mesh) {
    GpuMeshData data;
    // Shaded version: the triangulation's parallel lists interleaved into one record per vertex.
    {
        // The loop indexes normals[i] and uvs[i] for every position, so both lists must be at
        // least as long as positions.
        TriangleMesh tri = mesh.triangulate();
        const size_t count = tri.positions.size();
        // Eight floats per vertex; for example, 4 triangulated vertices give 32 floats.
        data.vertices.resize(count * 8);
        float* out = data.vertices.data();
        for (size_t i = 0; i < count; ++i, out += 8) {
            out[0] = tri.positions[i].x;
            out[1] = tri.positions[i].y;
            out[2] = tri.positions[i].z;
            out[3] = tri.normals[i].x;
            out[4] = tri.normals[i].y;
            out[5] = tri.normals[i].z;
            out[6] = tri.uvs[i].x;
            out[7] = tri.uvs[i].y;
        }
        // Moved rather than copied, since the triangulation is discarded at the end of this block.
        data.indices = std::move(tri.indices);
    }
    // Wireframe version: the mesh's own vertices and its unique edges.
    {
        // The mesh's own vertex order is kept, so edge endpoints from collectEdges index these
        // positions directly.
        data.wirePositions.resize(mesh.vertices.size() * 3);
        for (size_t i = 0; i < mesh.vertices.size(); ++i) {
            data.wirePositions[i * 3 + 0] = mesh.vertices[i].position.x;
            data.wirePositions[i * 3 + 1] = mesh.vertices[i].position.y;
            data.wirePositions[i * 3 + 2] = mesh.vertices[i].position.z;
        }
        std::vector<Edge> edges;
        mesh.collectEdges(edges);
        // Two indices per edge; skipped edges only leave spare capacity.
        data.wireIndices.reserve(edges.size() * 2);
        const size_t vertexCount = mesh.vertices.size();
        for (const Edge& e : edges) {
            if (e.b >= vertexCount)
                continue; // never let GL read past the positions (a mesh breaking its invariants)
            data.wireIndices.push_back(e.a);
            data.wireIndices.push_back(e.b);
        }
    }
    return data;
}

void GpuMesh::upload(const Mesh& mesh) { upload(prepareGpuMesh(mesh)); }

void GpuMesh::upload(const GpuMeshData& data) {
    // Names are generated on the first upload only; later uploads re-specify the same buffers'
    // storage with glBufferData.
    if (!vao) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ebo);
        glGenVertexArrays(1, &wireVao);
        glGenBuffers(1, &wireVbo);
        glGenBuffers(1, &wireEbo);
    }

    // The element-buffer binding is stored in the bound vertex array, so vao must be bound before
    // ebo. Each attribute pointer captures the array buffer bound when it is set.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(float)), data.vertices.data(),
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)), data.indices.data(),
                 GL_DYNAMIC_DRAW);
    // Locations 0, 1 and 2 read position, normal and UV at offsets 0, 12 and 24 of each record.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kShadedStride, byteOffset(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kShadedStride, byteOffset(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kShadedStride, byteOffset(24));
    // drawSolid draws this many indices; for example, two triangles give 6.
    indexCount = uint32_t(data.indices.size());

    glBindVertexArray(wireVao);
    glBindBuffer(GL_ARRAY_BUFFER, wireVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.wirePositions.size() * sizeof(float)), data.wirePositions.data(),
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, wireEbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.wireIndices.size() * sizeof(uint32_t)),
                 data.wireIndices.data(), GL_DYNAMIC_DRAW);
    // Only location 0 is enabled in wireVao, so a shader reading location 1 gets the constant that
    // drawWireframe sets with glVertexAttrib4f.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), byteOffset(0));
    wireIndexCount = uint32_t(data.wireIndices.size());

    // Unbinding stops later GL_ELEMENT_ARRAY_BUFFER binds from changing these arrays' element
    // buffers.
    glBindVertexArray(0);
}

void GpuMesh::drawSolid() const {
    // Before any upload, or for an empty triangulation, nothing is bound or drawn.
    if (!indexCount)
        return;
    glBindVertexArray(vao);
    // A null offset means indices start at byte 0 of the element buffer recorded in vao.
    glDrawElements(GL_TRIANGLES, GLsizei(indexCount), GL_UNSIGNED_INT, nullptr);
}

void GpuMesh::drawWire() const {
    if (!wireIndexCount)
        return;
    glBindVertexArray(wireVao);
    glDrawElements(GL_LINES, GLsizei(wireIndexCount), GL_UNSIGNED_INT, nullptr);
}

} // namespace orva
