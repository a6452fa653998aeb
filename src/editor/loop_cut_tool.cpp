/*
 * Runs the loop cut as a state machine driven once per frame: start enters Preview, a left click
 * on a ring moves to Slide, and a second left click passes edge, cut count and factor to the
 * caller's callback and returns to Off. Cut lines come from meshops in mesh-local space and are
 * moved to world space for previewLines and screenLines. Escape, a right click over the image or a
 * missing mesh cancels and clears both line buffers.
 */
#include "editor/loop_cut_tool.h"

#include <algorithm>

#include <imgui.h>

#include "document/document.h"
#include "document/mesh_modelling.h"

namespace orva {

namespace {
constexpr int kMaxPreviewCuts = 32;
}

void LoopCutTool::start(int cuts) {
    phase_ = Phase::Preview;
    cuts_ = std::clamp(cuts, 1, kMaxPreviewCuts);
    factor_ = 0.0f;
    localLines_.clear();
    worldLines_.clear();
}

void LoopCutTool::cancel() {
    phase_ = Phase::Off;
    localLines_.clear();
    worldLines_.clear();
}

void LoopCutTool::frame(const FrameInput& input, const std::function<void(Edge, int, float)>& cut) {
    if (phase_ == Phase::Off)
        return;
    Document* doc = input.document;
    const Mesh* mesh = doc ? doc->editMesh() : nullptr;
    if (!mesh || ImGui::IsKeyPressed(ImGuiKey_Escape, false) ||
        (input.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right))) {
        cancel();
        return;
    }
    // The uid and revision pair catches both a different mesh and an edit to the same one, so the
    // topology is rebuilt only then.
    if (mesh->uid != topologyUid_ || mesh->revision != topologyRevision_) {
        if (!mesh->validate()) { // the ring walk indexes vertices through the faces
            cancel();
            return;
        }
        topology_.build(*mesh);
        topologyUid_ = mesh->uid;
        topologyRevision_ = mesh->revision;
    }

    // The number of cuts: the wheel steps it, a digit sets it.
    if (input.hovered && ImGui::GetIO().MouseWheel != 0.0f)
        cuts_ = std::clamp(cuts_ + (ImGui::GetIO().MouseWheel > 0.0f ? 1 : -1), 1, kMaxPreviewCuts);
    // Digits are read after the wheel, so a digit wins in the same frame; row and keypad digits
    // both count, without key repeat.
    for (int digit = 1; digit <= 9; ++digit)
        if (ImGui::IsKeyPressed(ImGuiKey(ImGuiKey_1 + digit - 1), false) ||
            ImGui::IsKeyPressed(ImGuiKey(ImGuiKey_Keypad1 + digit - 1), false))
            cuts_ = digit;

    if (phase_ == Phase::Preview) {
        if (input.edgeUnderMouse)
            edge_ = *input.edgeUnderMouse;
        // The last hovered edge is kept in edge_, but a ring is previewed only while some edge is
        // under the mouse, always with slide factor 0.
        const bool hasRing =
            input.edgeUnderMouse && meshops::loopCutPreview(*mesh, topology_, edge_, cuts_, 0.0f, localLines_);
        if (!hasRing)
            localLines_.clear();
        if (hasRing && input.hovered && input.mouseValid && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
            phase_ = Phase::Slide;
            slideStart_ = input.mouse;
            factor_ = 0.0f;
        }
    } else {
        // Sliding: the mouse's travel along the edge's on-screen direction, where half the edge's
        // length on screen is a factor of 1.
        const meshops::EdgeRingPath ring = meshops::walkEdgeRing(topology_, *mesh, edge_);
        size_t index = 0;
        while (index < ring.from.size() && Edge::make(ring.from[index], ring.to[index]) != Edge::make(edge_.a, edge_.b))
            ++index;
        if (index < ring.from.size() && input.mouseValid) {
            const glm::mat4 world = doc->state.scene.worldMatrix(doc->state.editObjectId);
            glm::vec2 a(0.0f), b(0.0f);
            const bool ok =
                input.view.project(glm::vec3(world * glm::vec4(mesh->vertices[ring.from[index]].position, 1.0f)), a) &&
                input.view.project(glm::vec3(world * glm::vec4(mesh->vertices[ring.to[index]].position, 1.0f)), b);
            const float half = glm::length(b - a) * 0.5f;
            // Example: the edge projects 200 px long, so half is 100; moving the mouse 50 px along
            // its direction gives 50 / 100 = 0.5, and 150 px clamps to 1. A failed projection or a
            // near-zero length leaves the factor unchanged.
            if (ok && half > 1e-3f)
                factor_ = std::clamp(glm::dot(input.mouse - slideStart_, (b - a) / (2.0f * half)) / half, -1.0f, 1.0f);
        }
        meshops::loopCutPreview(*mesh, topology_, edge_, cuts_, factor_, localLines_);
        if (input.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
            // The values are copied before cancel resets the state; returning here skips the
            // world-line update, so the preview stays empty.
            const Edge edge = edge_;
            const int cuts = cuts_;
            const float factor = factor_;
            cancel();
            if (cut)
                cut(edge, cuts, factor);
            return;
        }
    }
    const glm::mat4 world = doc->state.scene.worldMatrix(doc->state.editObjectId);
    worldLines_.resize(localLines_.size());
    for (size_t i = 0; i < localLines_.size(); ++i)
        worldLines_[i] = glm::vec3(world * glm::vec4(localLines_[i], 1.0f));
}

std::vector<glm::vec2> LoopCutTool::screenLines(const FrameInput& input) const {
    std::vector<glm::vec2> out;
    out.reserve(worldLines_.size());
    // Points are read in pairs; a segment with either end failing to project is dropped whole,
    // which keeps the output paired.
    for (size_t i = 0; i + 1 < worldLines_.size(); i += 2) {
        glm::vec2 a(0.0f), b(0.0f);
        if (input.view.project(worldLines_[i], a) && input.view.project(worldLines_[i + 1], b)) {
            out.push_back(a + input.panelPos);
            out.push_back(b + input.panelPos);
        }
    }
    return out;
}

} // namespace orva
