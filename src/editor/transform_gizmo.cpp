/*
 * Draws the move, rotate and scale gizmo into the current window's draw list and carries its drag
 * from frame to frame. One GizmoState per ImGui context holds the hovered handle and the drag in
 * progress, and every static TransformGizmo call reads or resets it. manipulate first advances a
 * drag that its own ID owns, using updateGizmoDrag and then the optional aim callback. It then
 * lays the gizmo out with computeGizmoLayout, picks a handle and may begin a new drag, and finally
 * draws through drawGizmo. Call beginFrame once per frame before manipulate so a stale hover or a
 * released drag does not carry over.
 */
#include "editor/transform_gizmo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/gtc/matrix_transform.hpp>
#include <imgui.h>

#include "editor/gizmo_math.h"

// [SECTION] State
// [SECTION] Drawing
// [SECTION] TransformGizmo

namespace orva {

namespace {

//-----------------------------------------------------------------------------
// [SECTION] State
//-----------------------------------------------------------------------------

constexpr float kGizmoSizePoints = 100.0f; // axis length on screen at font scale 1

// The single store behind every TransformGizmo call; gizmoState wipes it whenever the current
// ImGui context changes.
struct GizmoState {
    ImGuiContext* context = nullptr; // the state belongs to this context; another one starts afresh
    GizmoHandle hovered = GizmoHandle::None;
    // isOver checks this against ImGui::GetFrameCount, so a hover left over from an earlier frame
    // reads as none even if beginFrame was skipped.
    int hoveredFrame = -1; // `hovered` holds for this ImGui frame only
    GizmoDrag drag;        // handle None: no drag in progress
    ImGuiID owner = 0;     // ID of the manipulate call (window and ID stack) that started the drag
};

// Returns the one static state, reset to defaults when the current context differs from the one it
// last served, so a drag begun under one context never appears under another; each caller here
// checks that a context exists before calling.
GizmoState& gizmoState() {
    static GizmoState state;
    ImGuiContext* context = ImGui::GetCurrentContext();
    if (state.context != context) {
        state = GizmoState{};
        state.context = context;
    }
    return state;
}

//-----------------------------------------------------------------------------
// [SECTION] Drawing
//-----------------------------------------------------------------------------

// The axis colours match the viewport's axis indicator.
constexpr ImU32 kAxisColors[3] = {IM_COL32(230, 70, 80, 255), IM_COL32(120, 200, 60, 255), IM_COL32(70, 130, 235, 255)};
constexpr ImU32 kHighlightColor = IM_COL32(255, 210, 50, 255);
constexpr ImU32 kScreenColor = IM_COL32(225, 225, 225, 255);
constexpr const char* kAxisNames[3] = {"X", "Y", "Z"};

ImU32 withAlpha(ImU32 color, float alpha) {
    const ImU32 a = ImU32(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
    return (color & ~IM_COL32_A_MASK) | (a << IM_COL32_A_SHIFT);
}

ImVec2 toIm(const glm::vec2& v) { return ImVec2(v.x, v.y); }

// References to manipulate's locals for a single drawGizmo call; it must not outlive that frame.
struct DrawContext {
    ImDrawList* list;
    const GizmoLayout& layout;
    const GizmoCamera& camera;
    const GizmoDrag& drag;
    GizmoHandle hot; // hovered or dragged
    // sizePx / kGizmoSizePoints, which is the font scale; at scale 1.5 a 3-unit line is 4.5 px
    // wide.
    float unit;      // one point at the gizmo's scale
};

ImU32 handleColor(const DrawContext& dc, GizmoHandle handle, ImU32 base) {
    return dc.hot == handle ? kHighlightColor : base;
}

// A shaft from `from` to the base of the head, then a filled triangle; the head is 14 units long
// but never longer than the arrow, so a short arrow is all head, and under 1 px nothing is drawn.
void drawArrow(const DrawContext& dc, const glm::vec2& from, const glm::vec2& tip, ImU32 color) {
    const glm::vec2 d = tip - from;
    const float len = glm::length(d);
    if (len < 1.0f)
        return;
    // `side` is `dir` turned a quarter turn, used to spread the head 5.5 units to each side of the
    // shaft.
    const glm::vec2 dir = d / len, side(-dir.y, dir.x);
    const float head = std::min(14.0f * dc.unit, len);
    const glm::vec2 base = tip - dir * head;
    dc.list->AddLine(toIm(from), toIm(base), color, 3.0f * dc.unit);
    dc.list->AddTriangleFilled(toIm(tip), toIm(base + side * (5.5f * dc.unit)), toIm(base - side * (5.5f * dc.unit)),
                               color);
}

// Planes are drawn before the arrows and the disc so the arrows stay on top of the translucent
// squares.
void drawMove(const DrawContext& dc) {
    const GizmoLayout& l = dc.layout;
    // Plane k is the one perpendicular to axis k, so it takes axis k's colour and planeAlpha[k];
    // MoveYZ is therefore drawn in the X colour.
    const GizmoHandle planes[3] = {GizmoHandle::MoveYZ, GizmoHandle::MoveZX, GizmoHandle::MoveXY};
    for (int k = 0; k < 3; ++k) {
        const float alpha = l.planeAlpha[k];
        if (alpha <= 0.0f)
            continue;
        const bool hot = dc.hot == planes[k];
        const ImU32 color = handleColor(dc, planes[k], kAxisColors[k]);
        const auto& q = l.planeQuad[k];
        // The fill uses 0.3 of the plane's alpha, or 0.6 while hot; the outline uses the full
        // plane alpha.
        dc.list->AddQuadFilled(toIm(q[0]), toIm(q[1]), toIm(q[2]), toIm(q[3]),
                               withAlpha(color, alpha * (hot ? 0.6f : 0.3f)));
        dc.list->AddQuad(toIm(q[0]), toIm(q[1]), toIm(q[2]), toIm(q[3]), withAlpha(color, alpha), 1.5f * dc.unit);
    }
    const GizmoHandle axes[3] = {GizmoHandle::MoveX, GizmoHandle::MoveY, GizmoHandle::MoveZ};
    for (int i = 0; i < 3; ++i)
        if (l.axisAlpha[i] > 0.0f)
            drawArrow(dc, l.axisStart[i], l.axisEnd[i],
                      withAlpha(handleColor(dc, axes[i], kAxisColors[i]), l.axisAlpha[i]));

    // The disc radius follows the gizmo size; only a hot disc gets the translucent filled
    // highlight underneath its outline.
    const float r = kGizmoDiscRadius * l.sizePx;
    if (dc.hot == GizmoHandle::MoveScreen)
        dc.list->AddCircleFilled(toIm(l.originScreen), r, withAlpha(kHighlightColor, 0.5f));
    dc.list->AddCircle(toIm(l.originScreen), r, handleColor(dc, GizmoHandle::MoveScreen, kScreenColor), 0,
                       2.0f * dc.unit);
}

void drawRotate(const DrawContext& dc) {
    const GizmoLayout& l = dc.layout;
    const GizmoHandle rings[3] = {GizmoHandle::RotateX, GizmoHandle::RotateY, GizmoHandle::RotateZ};
    for (int k = 0; k < 3; ++k) {
        if (l.ringAlpha[k] <= 0.0f)
            continue;
        const ImU32 color = withAlpha(handleColor(dc, rings[k], kAxisColors[k]), l.ringAlpha[k]);
        const float thickness = (dc.hot == rings[k] ? 3.5f : 2.5f) * dc.unit;
        // Only the half facing the viewer, as runs of consecutive front segments.
        bool open = false;
        // Segment s joins ring points s and s + 1, so each ring holds kGizmoRingSegments + 1
        // points; with front flags T,T,F,T over 4 segments, the path 0-1-2 is stroked and then 3-4
        // is stroked separately.
        for (int s = 0; s < kGizmoRingSegments; ++s) {
            if (!l.ringFront[k][s])
                continue;
            if (!open)
                dc.list->PathLineTo(toIm(l.ring[k][s]));
            dc.list->PathLineTo(toIm(l.ring[k][s + 1]));
            // The path stays open only while the next segment also faces the viewer, and the last
            // segment always ends it.
            open = s + 1 < kGizmoRingSegments && l.ringFront[k][s + 1];
            if (!open)
                dc.list->PathStroke(color, 0, thickness);
        }
    }
    const float screenRadius = kGizmoScreenRing * l.sizePx;
    dc.list->AddCircle(toIm(l.originScreen), screenRadius, handleColor(dc, GizmoHandle::RotateScreen, kScreenColor),
                       kGizmoRingSegments, (dc.hot == GizmoHandle::RotateScreen ? 3.0f : 2.0f) * dc.unit);
    dc.list->AddCircleFilled(toIm(l.originScreen), 2.5f * dc.unit, kScreenColor);

    // The swept angle while turning, as a fan of thin triangles (it may exceed a half turn).
    if (gizmoHandleOperation(dc.drag.handle) == GizmoOperation::Rotate && dc.drag.angle != 0.0f) {
        // The fan's radius in world units: the full axis length for an axis ring, scaled by the
        // screen ring's ratio for a view rotation.
        const float radius = l.worldLength * (dc.drag.handle == GizmoHandle::RotateScreen ? kGizmoScreenRing : 1.0f);
        // About 64 steps per full turn, plus one so a tiny angle still gets a step, capped at 512;
        // a half turn (3.1416 rad) gives int(32.0) + 1 = 33 steps.
        const int steps = std::clamp(int(std::abs(dc.drag.angle) / 6.2831853f * 64.0f) + 1, 1, 512);
        glm::vec2 previous;
        bool havePrevious = false;
        // Without anti-aliasing, neighbouring triangles of the fan leave no seams.
        const ImDrawListFlags flags = dc.list->Flags;
        dc.list->Flags &= ~ImDrawListFlags_AntiAliasedFill;
        for (int s = 0; s <= steps; ++s) {
            const float a = dc.drag.angle * float(s) / float(steps);
            // Turns the drag's start vector by a fraction of the swept angle about the plane
            // normal, so each fan point lies on the world circle before it is projected.
            const glm::vec3 dir = glm::mat3(glm::rotate(glm::mat4(1.0f), a, dc.drag.planeNormal)) * dc.drag.startVector;
            glm::vec2 p;
            // A point that fails to project cannot serve as the previous point, so the fan skips
            // the triangles on both sides of it instead of joining across the gap.
            const bool ok = gizmoProject(dc.camera, l.origin + dir * radius, &p);
            if (ok && havePrevious)
                dc.list->AddTriangleFilled(toIm(l.originScreen), toIm(previous), toIm(p),
                                           withAlpha(kHighlightColor, 0.25f));
            previous = p;
            havePrevious = ok;
        }
        // Restores the caller's draw list flags, which were changed only for the fan.
        dc.list->Flags = flags;
    }
}

// Each axis line ends in a square; while a scale drag runs, the end is projected again at
// worldLength times the live factor, so a factor of 2 draws the axis twice as long.
void drawScale(const DrawContext& dc) {
    const GizmoLayout& l = dc.layout;
    const GizmoHandle axes[3] = {GizmoHandle::ScaleX, GizmoHandle::ScaleY, GizmoHandle::ScaleZ};
    // True for any handle whose operation is Scale, including ScaleUniform.
    const bool scaling = gizmoHandleOperation(dc.drag.handle) == GizmoOperation::Scale;
    for (int i = 0; i < 3; ++i) {
        if (l.axisAlpha[i] <= 0.0f)
            continue;
        // The axis stretches with the factor being applied.
        glm::vec2 end = l.axisEnd[i];
        if (scaling && dc.drag.scale[i] != 1.0f)
            gizmoProject(dc.camera, l.origin + l.axes[i] * (l.worldLength * dc.drag.scale[i]), &end);
        const ImU32 color = withAlpha(handleColor(dc, axes[i], kAxisColors[i]), l.axisAlpha[i]);
        dc.list->AddLine(toIm(l.axisStart[i]), toIm(end), color, 3.0f * dc.unit);
        const ImVec2 half(5.0f * dc.unit, 5.0f * dc.unit);
        dc.list->AddRectFilled(ImVec2(end.x - half.x, end.y - half.y), ImVec2(end.x + half.x, end.y + half.y), color);
    }
    // The uniform centre disc is filled at 0.35 of the screen colour, or at 0.7 of the highlight
    // while hot, with an outline drawn over it.
    const float r = kGizmoDiscRadius * l.sizePx;
    const bool hot = dc.hot == GizmoHandle::ScaleUniform;
    dc.list->AddCircleFilled(toIm(l.originScreen), r,
                             withAlpha(hot ? kHighlightColor : kScreenColor, hot ? 0.7f : 0.35f));
    dc.list->AddCircle(toIm(l.originScreen), r, handleColor(dc, GizmoHandle::ScaleUniform, kScreenColor), 0,
                       2.0f * dc.unit);
}

// What the drag is doing, in numbers, next to the gizmo.
void drawDragText(const DrawContext& dc) {
    const GizmoDrag& d = dc.drag;
    if (d.handle == GizmoHandle::None)
        return;
    const int axis = gizmoHandleAxis(d.handle);
    char text[96];
    switch (gizmoHandleOperation(d.handle)) {
    case GizmoOperation::Rotate:
        std::snprintf(text, sizeof text, "%s %.1f deg", axis >= 0 ? kAxisNames[axis] : "View", d.angle * kRadToDeg);
        break;
    case GizmoOperation::Scale:
        std::snprintf(text, sizeof text, "%s %.3f", axis >= 0 ? kAxisNames[axis] : "XYZ",
                      axis >= 0 ? d.scale[axis] : d.scale.x);
        break;
    default:
        // axes[axis] is the direction recorded in the drag, so the dot product is the distance
        // along the axis that was grabbed.
        if (d.handle == GizmoHandle::MoveX || d.handle == GizmoHandle::MoveY || d.handle == GizmoHandle::MoveZ)
            std::snprintf(text, sizeof text, "%s %.3f", kAxisNames[axis], glm::dot(d.delta, d.axes[axis]));
        else
            std::snprintf(text, sizeof text, "X %.3f  Y %.3f  Z %.3f", d.delta.x, d.delta.y, d.delta.z);
        break;
    }
    // The text sits 16 units right of and below the gizmo's origin, with a black copy 1 px off as
    // a shadow.
    const ImVec2 pos(dc.layout.originScreen.x + 16.0f * dc.unit, dc.layout.originScreen.y + 16.0f * dc.unit);
    dc.list->AddText(ImVec2(pos.x + 1.0f, pos.y + 1.0f), IM_COL32(0, 0, 0, 200), text);
    dc.list->AddText(pos, IM_COL32(255, 255, 255, 255), text);
}

// Clips to the view rectangle, intersected with the current clip, and dispatches on the layout's
// operation; any operation other than Rotate or Scale draws as Move.
void drawGizmo(const DrawContext& dc) {
    const GizmoLayout& l = dc.layout;
    dc.list->PushClipRect(toIm(l.rectMin), toIm(l.rectMax), true);
    switch (l.operation) {
    case GizmoOperation::Rotate:
        drawRotate(dc);
        break;
    case GizmoOperation::Scale:
        drawScale(dc);
        break;
    default:
        drawMove(dc);
        break;
    }
    drawDragText(dc);
    dc.list->PopClipRect();
}

} // namespace

//-----------------------------------------------------------------------------
// [SECTION] TransformGizmo
//-----------------------------------------------------------------------------

void TransformGizmo::beginFrame() {
    // Clears the hover every frame, and drops a drag whose button is no longer down; a release
    // during frames in which manipulate never ran is caught here.
    if (!ImGui::GetCurrentContext())
        return;
    GizmoState& state = gizmoState();
    state.hovered = GizmoHandle::None;
    if (state.drag.handle != GizmoHandle::None && !ImGui::IsMouseDown(ImGuiMouseButton_Left))
        state.drag = GizmoDrag{};
}

bool TransformGizmo::isOver() {
    if (!ImGui::GetCurrentContext())
        return false;
    const GizmoState& state = gizmoState();
    // A hover counts only when it was recorded in this frame.
    const bool hovered = state.hovered != GizmoHandle::None && state.hoveredFrame == ImGui::GetFrameCount();
    return hovered || state.drag.handle != GizmoHandle::None;
}

// Also needs the button to be down, so it reads false right after a release even though the state
// still holds the drag until the next beginFrame or manipulate.
bool TransformGizmo::isUsing() {
    return ImGui::GetCurrentContext() && gizmoState().drag.handle != GizmoHandle::None &&
           ImGui::IsMouseDown(ImGuiMouseButton_Left);
}

// Points into the static state; the next beginFrame or manipulate may reset the drag behind it.
GizmoDrag* TransformGizmo::activeDrag() {
    if (!isUsing())
        return nullptr;
    return &gizmoState().drag;
}

bool TransformGizmo::manipulate(const EditorSettings& settings, const glm::mat4& view, const glm::mat4& projection,
                                bool orthographic, const glm::vec2& rectPos, const glm::vec2& rectSize,
                                glm::mat4* matrix, const Aim& aim) {
    if (!matrix || !ImGui::GetCurrentContext())
        return false;
    GizmoState& state = gizmoState();
    const ImGuiIO& io = ImGui::GetIO();
    const ImGuiStyle& style = ImGui::GetStyle();
    // 100 points times the font scales: at FontScaleMain 1 and FontScaleDpi 1.5 the gizmo is 150
    // px.
    const float sizePx = kGizmoSizePoints * style.FontScaleMain * style.FontScaleDpi;
    GizmoCamera camera;
    camera.view = view;
    camera.projection = projection;
    camera.orthographic = orthographic;
    camera.rectPos = rectPos;
    camera.rectSize = rectSize;
    // With no valid mouse position, NAN is handed on to picking and drag updates.
    const glm::vec2 mouse = ImGui::IsMousePosValid() ? glm::vec2(io.MousePos.x, io.MousePos.y) : glm::vec2(NAN);

    // A drag: the result comes from the press and the mouse now, never from the previous frame. A
    // gizmo drawn elsewhere while another one is dragged only shows itself.
    const ImGuiID id = ImGui::GetID("##transform_gizmo");
    bool changed = false;
    // The same release check as beginFrame, so a frame without beginFrame still ends the drag
    // here.
    if (state.drag.handle != GizmoHandle::None && !ImGui::IsMouseDown(ImGuiMouseButton_Left))
        state.drag = GizmoDrag{};
    // An idle drag for a call that does not own the drag in progress, so that gizmo draws without
    // hot handles or numbers.
    static const GizmoDrag kNoDrag;
    // GetID hashes the label with the window's ID stack, so gizmos in different windows or under
    // different pushed IDs get different owners.
    const bool owned = state.drag.handle != GizmoHandle::None && state.owner == id;
    const bool busyElsewhere = state.drag.handle != GizmoHandle::None && !owned;
    const GizmoDrag& drag = owned ? state.drag : kNoDrag;
    if (owned) {
        glm::mat4 result;
        // The result is built from the drag's start and the current mouse; `matrix` is written
        // only when the result differs, so `changed` stays false while the mouse rests.
        if (updateGizmoDrag(&state.drag, camera, mouse, gizmoSnapStep(settings, state.drag.handle), &result) &&
            result != *matrix) {
            *matrix = result;
            changed = true;
        }
        // Aim runs after the mouse result and before the layout, so the gizmo and its numbers are
        // drawn at the aimed matrix; the drag record itself is passed by reference too.
        if (aim) {
            glm::mat4 aimed = *matrix;
            aim(state.drag, aimed);
            if (aimed != *matrix) {
                *matrix = aimed;
                changed = true;
            }
        }
    }

    // While dragging, the gizmo keeps showing the dragged operation even if the settings change.
    const bool dragging = drag.handle != GizmoHandle::None;
    // A drag fixes the operation to its handle's, whatever the settings now say.
    const GizmoOperation operation = dragging ? gizmoHandleOperation(drag.handle) : settings.gizmoOperation;
    const GizmoLayout layout =
        computeGizmoLayout(camera, operation, settings.gizmoOrientation == GizmoOrientation::Local, sizePx, *matrix);

    GizmoHandle hot = drag.handle;
    // Picking and starting a drag happen only while no drag exists anywhere; otherwise `hot` stays
    // the owned drag's handle, or None for a gizmo that does not own it.
    if (!dragging && !busyElsewhere) {
        // No hover while the window is not hovered or another widget is active.
        const bool blocked = !ImGui::IsWindowHovered() || ImGui::IsAnyItemActive();
        hot = blocked ? GizmoHandle::None : pickGizmoHandle(layout, mouse);
        if (hot != GizmoHandle::None) {
            state.hovered = hot;
            state.hoveredFrame = ImGui::GetFrameCount();
        }
        GizmoDrag started;
        // A left click with Alt held is ignored, and beginGizmoDrag may still refuse, in which
        // case no drag starts.
        if (hot != GizmoHandle::None && ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !io.KeyAlt &&
            beginGizmoDrag(layout, camera, hot, mouse, *matrix, &started)) {
            state.drag = started;
            // Ties the new drag to this call's ID, which later frames compare against.
            state.owner = id;
        }
    }

    // An invisible layout draws nothing, although the mouse handling above has already run.
    if (layout.visible) {
        // unit is sizePx / 100, the same font scale used for sizePx.
        const DrawContext dc{ImGui::GetWindowDrawList(), layout, camera, drag, hot, sizePx / kGizmoSizePoints};
        drawGizmo(dc);
    }
    return changed;
}

} // namespace orva
