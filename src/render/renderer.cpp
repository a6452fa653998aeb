/*
 * Draws a viewport frame into offscreen GL targets and manages the caches that drawing needs.
 * render runs a fixed pass order: meshes with polygon offset, wireframe, grid, helpers, Edit Mode
 * overlay, the multisample resolve into mainTarget, then the selection outline built from a mask.
 * frameCounter advances once per drawn frame and stamps each mesh, texture and prepared-data entry
 * on use. purgeUnusedMeshes then drops, at frame end, entries idle for kCacheFrames frames.
 * gpuMeshFor re-uploads a mesh when its revision changes, preferring data handed over through
 * providePrepared.
 */
#include "render/renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>

#include "io/image.h"
#include "render/gl_functions.h"
#include "render/helper_markers.h"
#include "render/overlay_colors.h"
#include "render/renderer_shaders.h"
#include "scene/mesh.h"

// [SECTION] Set-up and shut-down
// [SECTION] Caches
// [SECTION] Frame
// [SECTION] Passes

namespace orva {

using namespace gl;

namespace {

constexpr float kPi = 3.14159265f;
// The sample count is capped at 4 whatever the driver allows.
constexpr int kMaxSamples = 4;
constexpr uint64_t kCacheFrames = 3; // entries unused for this many renders are dropped

} // namespace

float gridScale(float cameraHeight) {
    const float a = std::fabs(cameraHeight);
    float scale = 1.0f;
    // For height 700: 700 > 60 gives scale 10 and limit 600; 700 > 600 gives 100 and limit 6000;
    // the loop stops. The scale never passes 100000.
    for (float limit = 60.0f; scale < 100000.0f && a > limit; limit *= 10.0f)
        scale *= 10.0f;
    return scale;
}

// Height 2 gives 24, raised to 60; height 10 gives 120.
float gridExtent(float cameraHeight) { return std::max(12.0f * std::fabs(cameraHeight), 60.0f); }

glm::mat3 normalMatrix(const glm::mat4& modelView) {
    const glm::mat3 m(modelView);
    const float det = glm::determinant(m);
    if (std::fabs(det) > 1e-20f)
        return glm::inverseTranspose(m);
    // Cofactors: det x inverse transpose where that exists, and still finite for a flattened
    // object, whose remaining face normals then keep their direction.
    glm::mat3 cofactor;
    // Each column is the cross product of the other two. For scale (1, 1, 0), columns 0 and 1
    // become zero and column 2 is (0, 0, 1), so normals along Z keep their direction.
    cofactor[0] = glm::cross(m[1], m[2]);
    cofactor[1] = glm::cross(m[2], m[0]);
    cofactor[2] = glm::cross(m[0], m[1]);
    return cofactor;
}

// [SECTION] Set-up and shut-down

Renderer::~Renderer() { shutdown(); }

bool Renderer::initialize(std::string* error) {
    // Short-circuiting stops at the first failing program, leaving its message in error. All five
    // are then destroyed, including those that were never created.
    if (!meshShader.create("mesh", kMeshVertexSource, kMeshFragmentSource, error) ||
        !colorShader.create("color", kColorVertexSource, kColorFragmentSource, error) ||
        !gridShader.create("grid", kGridVertexSource, kGridFragmentSource, error) ||
        !maskShader.create("mask", kMaskVertexSource, kMaskFragmentSource, error) ||
        !outlineShader.create("outline", kOutlineVertexSource, kOutlineFragmentSource, error)) {
        meshShader.destroy();
        colorShader.destroy();
        gridShader.destroy();
        maskShader.destroy();
        outlineShader.destroy();
        return false;
    }
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A driver maximum of 8 gives 4; a maximum of 0 or 1 gives 1, which means no multisampling.
    msaaSamples = std::min(int(maxSamples), kMaxSamples);
    if (msaaSamples < 2)
        msaaSamples = 1;
    // Gives the attribute-less grid and outline draws a vertex array to bind.
    glGenVertexArrays(1, &emptyVao);
    initialized = true;
    return true;
}

void Renderer::shutdown() {
    // This guard lets the destructor run after an explicit shutdown, or when initialize never
    // succeeded.
    if (!initialized)
        return;
    meshes.clear(); // each GpuMesh releases its buffers
    // When the GL table is not loaded, texture entries are dropped without deletion.
    if (glDeleteTextures) {
        for (auto& [id, entry] : textures) {
            if (entry.texture)
                glDeleteTextures(1, &entry.texture);
        }
    }
    textures.clear();
    batch.destroy();
    msaaTarget.destroy();
    mainTarget.destroy();
    maskTarget.destroy();
    meshShader.destroy();
    colorShader.destroy();
    gridShader.destroy();
    maskShader.destroy();
    outlineShader.destroy();
    if (emptyVao && glDeleteVertexArrays)
        glDeleteVertexArrays(1, &emptyVao);
    emptyVao = 0;
    initialized = false;
}

bool Renderer::ensureTargets(int width, int height) {
    // The mask target counts too: a frame must never draw its mask into whatever happens to be bound.
    if (mainTarget.fbo && maskTarget.fbo && mainTarget.desc.width == width && mainTarget.desc.height == height)
        return true;
    // Framebuffer::create releases the old objects first, so a resize rebuilds all three targets;
    // msaaTarget follows mainTarget's size.
    if (!mainTarget.create({width, height, 1, true, Framebuffer::ColorFormat::Rgba8}))
        return false;
    if (!maskTarget.create({width, height, 1, false, Framebuffer::ColorFormat::R8}))
        return false;
    // Setting msaaSamples to 1 stops later resizes from trying multisampling again.
    if (msaaSamples > 1 && !msaaTarget.create({width, height, msaaSamples, true, Framebuffer::ColorFormat::Rgba8}))
        msaaSamples = 1; // for the rest of the run
    return true;
}

// [SECTION] Caches

GpuMesh& Renderer::gpuMeshFor(const Mesh& mesh) {
    // operator[] creates an entry with revision 0 the first time, so any non-zero revision
    // triggers the first upload.
    CachedMesh& entry = meshes[mesh.uid];
    if (entry.revision != mesh.revision) {
        const auto ready = prepared.find(mesh.uid);
        // Prepared data is used only for exactly this revision and only when non-null; otherwise
        // the mesh is prepared within the frame.
        if (ready != prepared.end() && ready->second.revision == mesh.revision && ready->second.data)
            entry.gpu.upload(*ready->second.data);
        else
            entry.gpu.upload(mesh);
        // The prepared entry is erased whether or not it was used.
        if (ready != prepared.end())
            prepared.erase(ready);
        entry.revision = mesh.revision;
        ++uploadCount;
    }
    // Stamped on every call, so drawing a mesh in any pass keeps it cached.
    entry.lastUsed = frameCounter;
    return entry.gpu;
}

void Renderer::providePrepared(uint64_t uid, uint64_t revision, std::shared_ptr<const GpuMeshData> data) {
    // Null data is ignored; a second call for the same uid replaces the first.
    if (data)
        prepared[uid] = PreparedMesh{revision, frameCounter, std::move(data)};
}

uint32_t Renderer::textureHandle(const std::shared_ptr<const TextureData>& data) {
    if (!data)
        return 0;
    CachedTexture& entry = textures[data->id];
    entry.lastUsed = frameCounter;
    // A failed decode is remembered as texture 0, so a bad image is not decoded again every frame.
    if (entry.attempted)
        return entry.texture;
    entry.attempted = true;

    io::RgbaImage image;
    // The size check means glTexImage2D never reads past the pixels; a 2 x 2 image needs 16 bytes.
    if (!io::decodeImage(data->bytes.data(), data->bytes.size(), image) || image.width < 1 || image.height < 1 ||
        image.pixels.size() < size_t(image.width) * size_t(image.height) * 4)
        return 0; // drawn untextured; not retried while the entry lives
    glGenTextures(1, &entry.texture);
    glBindTexture(GL_TEXTURE_2D, entry.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // sRGB storage: sampling returns linear values for the lighting.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    // The GL_LINEAR_MIPMAP_LINEAR minification filter set below needs these mip levels to sample.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    return entry.texture;
}

void Renderer::purgeUnusedMeshes() {
    for (auto it = textures.begin(); it != textures.end();) {
        // lastUsed is always an earlier or the current frameCounter. An entry used at frame 10 is
        // dropped by the purge at frame 13.
        if (frameCounter - it->second.lastUsed >= kCacheFrames) {
            if (it->second.texture)
                glDeleteTextures(1, &it->second.texture);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
    // Erasing a CachedMesh runs the GpuMesh destructor, which deletes its buffers.
    std::erase_if(meshes, [this](const auto& item) { return frameCounter - item.second.lastUsed >= kCacheFrames; });
    // Data for a mesh that was not drawn (a hidden object, say) is not kept for long.
    std::erase_if(prepared,
                  [this](const auto& item) { return frameCounter - item.second.providedAt >= kCacheFrames; });
}

void Renderer::bindMaterial(const Scene& scene, int materialIndex) {
    // The default material is used for a negative or out-of-range index.
    static const Material kDefaultMaterial;
    const Material& material = materialIndex >= 0 && size_t(materialIndex) < scene.materials.size()
                                   ? scene.materials[size_t(materialIndex)]
                                   : kDefaultMaterial;
    meshShader.set("uBaseColor", material.baseColor);
    meshShader.set("uMetallic", material.metallic);
    meshShader.set("uRoughness", material.roughness);
    uint32_t texture = 0;
    if (material.baseColorTexture >= 0 && size_t(material.baseColorTexture) < scene.textures.size())
        texture = textureHandle(scene.textures[size_t(material.baseColorTexture)].data);
    meshShader.set("uHasTexture", texture != 0 ? 1 : 0);
    // Unit 0 is bound even for texture 0, which clears the previous mesh's texture; uHasTexture
    // tells the shader which case applies.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    meshShader.set("uBaseColorTexture", 0);
    meshShader.set("uUvScale", material.uvScale);
    meshShader.set("uUvOffset", material.uvOffset);
    // Degrees are converted to radians for the shader.
    meshShader.set("uUvRotation", material.uvRotationDeg * kPi / 180.0f);
}

// [SECTION] Frame

void Renderer::render(const ViewportRenderParams& params) {
    // Returning before the increment means skipped frames do not age the caches.
    if (!initialized || !params.scene || params.width < 1 || params.height < 1)
        return;
    ++frameCounter;
    // If the targets fail, the frame is counted but nothing is drawn or purged.
    if (!ensureTargets(params.width, params.height))
        return;

    // With multisampling, everything up to the resolve is drawn into msaaTarget.
    if (msaaSamples > 1)
        msaaTarget.bind();
    else
        mainTarget.bind();

    // Each frame sets the state that the passes rely on rather than depending on what the context
    // holds.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    // Colour uses normal over blending. The alpha factors give srcA + 1 * (1 - srcA) = 1 over the
    // opaque clear, so the target's alpha stays 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glClearColor(0.188f, 0.188f, 0.196f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // drawMeshes sets this to the Edit Mode object; the wireframe then skips that object and the
    // overlay draws it.
    const SceneObject* edited = nullptr;
    drawMeshes(params, edited);

    // drawWireframe sets only uDepthBias and uMVP, so the other colorShader defaults are set here.
    colorShader.bind();
    colorShader.set("uRoundPoints", 0);
    colorShader.set("uPointSize", 1.0f);
    if (params.showWireframe)
        drawWireframe(params, edited);
    // drawMeshes enabled the offset for surfaces; turning it off keeps it away from the grid,
    // helpers and overlay triangles.
    glDisable(GL_POLYGON_OFFSET_FILL);

    if (params.showGrid)
        drawGrid(params);
    drawHelpers(params);
    if (edited)
        drawEditOverlay(params, *edited);

    glBindVertexArray(0);
    // blitTo resolves the samples into mainTarget and leaves framebuffer 0 bound.
    if (msaaSamples > 1)
        msaaTarget.blitTo(mainTarget);

    // The outline runs after the resolve, on the single-sampled mainTarget.
    drawOutline(params);

    glUseProgram(0);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_DEPTH_TEST);
    // The purge comes last, after every pass has stamped this frame's uses.
    purgeUnusedMeshes();
}

// [SECTION] Passes

void Renderer::drawMeshes(const ViewportRenderParams& params, const SceneObject*& edited) {
    const Scene& scene = *params.scene;
    meshShader.bind();
    meshShader.set("uView", params.view);
    meshShader.set("uProj", params.proj);
    meshShader.set("uOrtho", params.orthographic ? 1 : 0);
    // World up rotated into view space.
    meshShader.set("uSkyUp", glm::normalize(glm::mat3(params.view) * glm::vec3(0.0f, 1.0f, 0.0f)));
    // Lines and points drawn later win the depth test against the surfaces they lie on.
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Filled polygons are pushed back by their depth slope plus one depth unit.
    glPolygonOffset(1.0f, 1.0f);
    for (const auto& object : scene.objects) {
        if (object->type != ObjectType::Mesh || !object->mesh || !object->visible)
            continue;
        // The kInvalidObject check stops an object whose id equals that value from counting as
        // edited.
        if (object->id == params.editObject && params.editObject != kInvalidObject) {
            // The object is recorded even in x-ray, so the overlay still draws it.
            edited = object.get();
            if (params.xray)
                continue; // drawn see-through by the Edit Mode overlay
        }
        const glm::mat4 world = scene.worldMatrix(object->id);
        meshShader.set("uModel", world);
        meshShader.set("uNormalView", normalMatrix(params.view * world));
        bindMaterial(scene, object->material);
        // Opaque here; the x-ray overlay draws the same mesh at 0.35.
        meshShader.set("uAlpha", 1.0f);
        gpuMeshFor(*object->mesh).drawSolid();
    }
}

void Renderer::drawWireframe(const ViewportRenderParams& params, const SceneObject* edited) {
    const Scene& scene = *params.scene;
    colorShader.set("uDepthBias", 0.0f);
    // The wireframe vertex arrays have no colour attribute: GL uses this constant instead.
    glVertexAttrib4f(1, 0.0f, 0.0f, 0.0f, 0.45f);
    const glm::mat4 viewProj = params.proj * params.view;
    for (const auto& object : scene.objects) {
        if (object->type != ObjectType::Mesh || !object->mesh || !object->visible || object.get() == edited)
            continue;
        // The same cache entry as the solid pass, so no second upload.
        colorShader.set("uMVP", viewProj * scene.worldMatrix(object->id));
        gpuMeshFor(*object->mesh).drawWire();
    }
}

void Renderer::drawGrid(const ViewportRenderParams& params) {
    // The extent, 12 times the camera height but at least 60, also serves as the fade distance.
    const float extent = gridExtent(params.cameraPos.y);
    gridShader.bind();
    gridShader.set("uViewProj", params.proj * params.view);
    // The square is centred under the camera at ground level.
    gridShader.set("uCenter", glm::vec3(params.cameraPos.x, 0.0f, params.cameraPos.z));
    gridShader.set("uExtent", extent);
    gridShader.set("uCameraPos", params.cameraPos);
    gridShader.set("uFadeDistance", extent);
    gridShader.set("uScale", gridScale(params.cameraPos.y));
    // Depth writes are off, so the grid is still depth-tested against meshes but does not hide
    // what is drawn after it.
    glDepthMask(GL_FALSE);
    glBindVertexArray(emptyVao);
    // Six vertices make two triangles, with no attributes.
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glDepthMask(GL_TRUE);
}

void Renderer::drawHelpers(const ViewportRenderParams& params) {
    // Rebuilt each frame into a reused vector.
    buildHelperLines(params, helperLines);
    if (helperLines.empty())
        return;
    colorShader.bind();
    colorShader.set("uMVP", params.proj * params.view);
    colorShader.set("uDepthBias", 0.0f);
    colorShader.set("uRoundPoints", 0);
    // Helper vertices are already in world space, so the MVP is just projection times view.
    batch.draw(helperLines, DynamicBatch::Primitive::Lines);
}

void Renderer::drawEditOverlay(const ViewportRenderParams& params, const SceneObject& object) {
    const Scene& scene = *params.scene;
    const glm::mat4 world = scene.worldMatrix(object.id);
    const Mesh& mesh = *object.mesh;

    // X-ray shows a translucent surface at alpha 0.35 with depth writes off, so the overlay below
    // is not hidden by it.
    if (params.xray) {
        meshShader.bind();
        meshShader.set("uModel", world);
        meshShader.set("uNormalView", normalMatrix(params.view * world));
        bindMaterial(scene, object.material);
        meshShader.set("uAlpha", 0.35f);
        glDepthMask(GL_FALSE);
        gpuMeshFor(mesh).drawSolid();
        glDepthMask(GL_TRUE);
    }

    colorShader.bind();
    colorShader.set("uMVP", params.proj * params.view * world);
    // In x-ray, depth testing stays off for the whole overlay and is turned back on at the end.
    if (params.xray)
        glDisable(GL_DEPTH_TEST);

    buildEditOverlay(mesh, params.editSelection, params.componentMode, overlayLists);
    // Rising depth biases keep dots over edges over face tint over the surface itself.
    colorShader.set("uDepthBias", 5e-5f);
    colorShader.set("uRoundPoints", 0);
    batch.draw(overlayLists.faceTint, DynamicBatch::Primitive::Triangles);
    colorShader.set("uDepthBias", 2e-4f);
    batch.draw(overlayLists.edges, DynamicBatch::Primitive::Lines);
    colorShader.set("uDepthBias", 4e-4f);
    colorShader.set("uRoundPoints", 1);
    // Dots are 6 px in vertex mode and 4 px otherwise, scaled by the pixel ratio.
    colorShader.set("uPointSize", params.pixelRatio * (params.componentMode == ComponentType::Vertex ? 6.0f : 4.0f));
    batch.draw(overlayLists.dots, DynamicBatch::Primitive::Points);

    // Restores the defaults that render set for the color shader.
    colorShader.set("uRoundPoints", 0);
    colorShader.set("uPointSize", 1.0f);
    glEnable(GL_DEPTH_TEST);
}

void Renderer::drawOutline(const ViewportRenderParams& params) {
    // With a null or empty selection, there is no mask pass.
    if (!params.selection || params.selection->empty())
        return;
    const Scene& scene = *params.scene;

    maskTarget.bind();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // The mask is cleared to 0; it has no depth buffer, so only colour is cleared.
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    // With blending off, uValue is written as it is; where selected objects overlap, the later one
    // wins.
    glDisable(GL_BLEND);
    maskShader.bind();
    const glm::mat4 viewProj = params.proj * params.view;
    bool drawn = false;
    for (uint32_t id : *params.selection) {
        const SceneObject* object = scene.find(id);
        if (!object || object->type != ObjectType::Mesh || !object->mesh || !object->visible ||
            (params.editObject != kInvalidObject && id == params.editObject))
            continue;
        maskShader.set("uMVP", viewProj * scene.worldMatrix(id));
        // The values 1.0 and 0.6 let the outline shader tell the active object from the other
        // selected ones.
        maskShader.set("uValue", id == params.activeObject ? 1.0f : 0.6f);
        GpuMesh& gpu = gpuMeshFor(*object->mesh);
        // Checked before drawing, and gpuMeshFor may upload here, so this reflects the current
        // revision.
        drawn = drawn || gpu.indexCount > 0;
        gpu.drawSolid();
    }
    // Blending is turned back on before the early return.
    glEnable(GL_BLEND);
    if (!drawn)
        return;

    mainTarget.bind();
    outlineShader.bind();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, maskTarget.colorTexture);
    outlineShader.set("uMask", 0);
    outlineShader.set("uTexel", glm::vec2(1.0f / float(params.width), 1.0f / float(params.height)));
    // Pixel ratio 1 gives round(1.5) = 2; ratio 2 gives 3; ratio 0.5 gives round(0.75) = 1, held
    // at a minimum of 1.
    outlineShader.set("uRadius", std::max(std::round(params.pixelRatio * 1.5f), 1.0f));
    outlineShader.set("uSelectedColor", kSelectedOrange);
    outlineShader.set("uActiveColor", kActiveOrange);
    glBindVertexArray(emptyVao);
    // One triangle with no attributes.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindTexture(GL_TEXTURE_2D, 0);
}

} // namespace orva
