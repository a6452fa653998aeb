/*
 * Drives the editor's 3D view panel each frame: it renders the document's scene into a texture
 * sized to the panel, shows it as an image, and layers a transform gizmo, a toolbar, an axis
 * indicator and an optional adjust-last-operation panel over it. Viewport::draw fixes the order:
 * the gizmo first so its hot state can keep presses from selection, then an invisible input
 * button, then the overlays, then either the loop-cut tool or camera and selection input. Mouse
 * positions are kept relative to panelPos and turned back into screen positions only for drawing.
 * The drag field is shared by camera and selection input, so only one of those drags runs at a
 * time. Gizmo drags are tracked apart from it and bracketed by the document's beginInteraction and
 * endInteraction.
 */
#include "editor/viewport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "document/document.h"
#include "editor/editor_settings.h"
#include "document/snapping.h"
#include "editor/commands/command_widgets.h"
#include "editor/gizmo_math.h"
#include "editor/icons.h"
#include "editor/transform_gizmo.h"
#include "editor/ui_scale.h"
#include "render/renderer.h"
#include "render/viewport_render_params.h"

// [SECTION] Selection rules
// [SECTION] Axis indicator geometry
// [SECTION] Panel
// [SECTION] Gizmo
// [SECTION] Toolbar
// [SECTION] Adjust Last Operation
// [SECTION] Axis indicator
// [SECTION] Camera and selection input
// [SECTION] Picking
// [SECTION] Framing

namespace orva {

namespace {

// A press that moves less than this (interface points) before the release is a click, not a box.
constexpr float kBoxThreshold = 4.0f;
// Screen distance, in interface points before scaled(), within which a click picks an object,
// vertex or edge; the edge and vertex lookups under the mouse use the same radius.
constexpr float kPickRadius = 12.0f;
constexpr float kSnapRadius = 16.0f; // how near the mouse a snap target must be on screen

// Radius of the disc around the indicator centre: the mouse anywhere inside it counts as over the
// indicator, so no selection starts there, even between the dots.
constexpr float kIndicatorRadius = 42.0f;                        // hover disc
// At scale 1 this is 42 * 0.78 = 32.76 points from the centre to the dot of an axis lying flat in
// the view plane; axes pointing toward or away from the viewer land nearer the centre.
constexpr float kIndicatorAxisLength = kIndicatorRadius * 0.78f; // centre to a dot
constexpr float kIndicatorDotRadius = 8.0f;                      // also the click radius
// Only the drawn size of the negative dots: hovering and clicking use kIndicatorDotRadius for all
// six.
constexpr float kIndicatorNegativeDotRadius = 6.4f;

// Conversions between glm and ImGui 2D vectors, used wherever panel-relative maths meets ImGui
// calls.
inline ImVec2 toIm(const glm::vec2& v) { return ImVec2(v.x, v.y); }
inline glm::vec2 fromIm(const ImVec2& v) { return glm::vec2(v.x, v.y); }

} // namespace

// [SECTION] Selection rules

SelectOp clickSelectOp(bool shift, bool ctrl) {
    // Shift wins over Ctrl, so Shift+Ctrl+click toggles. Ctrl alone removes, and no modifier
    // replaces the selection.
    if (shift)
        return SelectOp::Toggle;
    return ctrl ? SelectOp::Remove : SelectOp::Replace;
}

// Like clickSelectOp except that Shift adds instead of toggling, so a Shift box over items that
// are already selected never deselects them.
SelectOp boxSelectOp(bool shift, bool ctrl) {
    if (shift)
        return SelectOp::Add;
    return ctrl ? SelectOp::Remove : SelectOp::Replace;
}

// [SECTION] Axis indicator geometry

std::array<AxisIndicatorEntry, 6> axisIndicatorEntries(const glm::mat4& view, const glm::vec2& center,
                                                       float scale) {
    // Positive axes carry a label and are drawn with a line. Negative axes are darker, unlabelled
    // and flagged positive = false.
    std::array<AxisIndicatorEntry, 6> entries{{
        {glm::vec3(1, 0, 0), IM_COL32(230, 70, 80, 255), "X", true},
        {glm::vec3(0, 1, 0), IM_COL32(120, 200, 60, 255), "Y", true},
        {glm::vec3(0, 0, 1), IM_COL32(70, 130, 235, 255), "Z", true},
        {glm::vec3(-1, 0, 0), IM_COL32(150, 60, 70, 255), "", false},
        {glm::vec3(0, -1, 0), IM_COL32(90, 140, 55, 255), "", false},
        {glm::vec3(0, 0, -1), IM_COL32(60, 95, 160, 255), "", false},
    }};
    for (AxisIndicatorEntry& e : entries) {
        // w = 0 applies only the view's rotation part, not the camera's translation.
        const glm::vec3 v = glm::vec3(view * glm::vec4(e.axis, 0.0f));
        // Screen y grows downward, hence -v.y. Example: with an identity view, scale 1 and centre
        // (100,100), X lands at (132.76, 100), Y at (100, 67.24), and Z, pointing straight at the
        // viewer, sits on the centre.
        e.dot = center + scale * kIndicatorAxisLength * glm::vec2(v.x, -v.y);
        e.depth = v.z;
    }
    // Ascending view-space z puts the entries with larger z last, so drawAxisIndicator draws them
    // over the rest. The sort is stable, so equal depths keep table order: with an identity view,
    // X, Y, −X and −Y all have z 0 and stay in that order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const AxisIndicatorEntry& a, const AxisIndicatorEntry& b) { return a.depth < b.depth; });
    return entries;
}

// Returns (yaw, pitch) in degrees for setView. The first component beyond 0.5 in magnitude
// decides, checked in the order x, y, z. Anything else, including a zero vector, falls through to
// the −Z view at yaw 180. The Y axes keep the current yaw and stop at ±89.5 pitch; for example, −Y
// at yaw 30 gives (30, −89.5).
glm::vec2 axisIndicatorView(const glm::vec3& axis, float currentYaw) {
    if (axis.x > 0.5f)
        return {90.0f, 0.0f};
    if (axis.x < -0.5f)
        return {-90.0f, 0.0f};
    if (axis.y > 0.5f)
        return {currentYaw, 89.5f};
    if (axis.y < -0.5f)
        return {currentYaw, -89.5f};
    if (axis.z > 0.5f)
        return {0.0f, 0.0f};
    return {180.0f, 0.0f};
}

// [SECTION] Panel

Viewport::Viewport(Document& document, Renderer& renderer, EditorSettings& settings)
    : document_(document), renderer_(renderer), settings_(settings) {}

// Camera matrices and panel size used for picking, snapping and projecting points. The max with 1
// keeps the aspect division finite for a zero-height panel.
PickView Viewport::pickView() const {
    PickView view;
    view.view = document_.camera.view();
    view.proj = document_.camera.projection(panelSize.x / std::max(panelSize.y, 1.0f));
    view.size = panelSize;
    return view;
}

void Viewport::setView(float yawDeg, float pitchDeg) { document_.camera.setView(yawDeg, pitchDeg); }

// Runs once per frame. The order of the steps below decides which part owns the mouse.
void Viewport::draw(ImGuiWindowFlags extraFlags) {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                   ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse | extraFlags;
    // End must be called on both paths whatever Begin returns, as ImGui requires.
    const bool visible = ImGui::Begin("Viewport", nullptr, flags);
    ImGui::PopStyleVar();
    if (!visible) {
        hovered = false;
        inputHovered = false;
        // Nothing of the panel runs while it is hidden: close an open gizmo drag so the document is
        // not left inside an interaction, and drop a selection or camera drag.
        if (gizmoDragging)
            finishGizmoDrag();
        drag = DragNone;
        boxSelecting = false;
        ImGui::End();
        return;
    }

    const ImGuiIO& io = ImGui::GetIO();
    // Top-left of the content area. Every mouse position this class keeps is relative to it.
    panelPos = fromIm(ImGui::GetCursorScreenPos());
    // Clamped to at least one point on each axis, so the aspect ratios and render sizes below
    // never use zero.
    panelSize = glm::max(fromIm(ImGui::GetContentRegionAvail()), glm::vec2(1.0f));

    // Render the scene at the panel's pixel size.
    const OrbitCamera& camera = document_.camera;
    const DocumentState& state = document_.state;
    ViewportRenderParams params;
    params.scene = &state.scene;
    // Render target in framebuffer pixels: an 800x600 point panel at a framebuffer scale of 2
    // renders at 1600x1200.
    params.width = std::max(1, int(panelSize.x * io.DisplayFramebufferScale.x));
    params.height = std::max(1, int(panelSize.y * io.DisplayFramebufferScale.y));
    params.view = camera.view();
    params.proj = camera.projection(panelSize.x / panelSize.y);
    params.cameraPos = camera.position();
    params.orthographic = camera.orthographic;
    params.pixelRatio = io.DisplayFramebufferScale.y;
    params.activeObject = state.selection.active;
    // Object mode passes the object selection. Edit mode passes the edited object and its vertex
    // selection, but only when an edit mesh exists; otherwise neither is set.
    if (state.mode == InteractionMode::Object) {
        params.selection = &state.selection.ids;
    } else if (document_.editMesh()) {
        params.editObject = state.editObjectId;
        params.editSelection = &state.vertexSelection;
        params.componentMode = state.componentType;
    }
    params.showGrid = settings_.showGrid;
    params.showWireframe = settings_.showWireframe;
    params.xray = settings_.xray;
    renderer_.render(params);

    // The image: framebuffer rows run bottom-up, so V is flipped.
    const uint32_t texture = renderer_.colorTexture();
    // With a zero texture id a Dummy of the same size stands in, so the hover check below still
    // has an item covering the panel.
    if (texture != 0) {
        ImGui::PushStyleVar(ImGuiStyleVar_ImageBorderSize, 0.0f);
        ImGui::Image(ImTextureRef(ImTextureID(texture)), toIm(panelSize), ImVec2(0, 1), ImVec2(1, 0));
        ImGui::PopStyleVar();
    } else {
        ImGui::Dummy(toIm(panelSize));
    }
    // AllowWhenBlockedByActiveItem keeps this true while another item is active, such as the input
    // button during a drag.
    hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);

    // The loop cut owns the mouse while it runs: no gizmo, camera or selection input.
    if (loopCut.active())
        gizmoHot_ = false;
    else
        handleGizmo();

    // The input area under everything drawn later. Over the gizmo it exists only to keep a running
    // drag alive, so a press there belongs to the gizmo.
    const bool selectionPossible = !gizmoHot_;
    bool inputButtonHovered = false;
    // While a camera or selection drag runs, the button is submitted even over the gizmo, so ImGui
    // keeps it as the active item until release.
    if (selectionPossible || drag != DragNone) {
        ImGui::SetCursorScreenPos(toIm(panelPos));
        // Allowing overlap lets the toolbar and the other items submitted later over the same area
        // take the mouse instead.
        ImGui::SetNextItemAllowOverlap();
        ImGui::InvisibleButton("##viewport_input", toIm(panelSize),
                               ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                                   ImGuiButtonFlags_MouseButtonMiddle);
        inputButtonHovered = ImGui::IsItemHovered();
    }

    // Reset every frame. The toolbar and its popups set it again while the mouse is on them.
    toolbarHovered = false;
    drawToolbar();
    // True whenever the mouse is inside the indicator disc, not only when it is on a dot.
    const bool indicatorHovered = drawAxisIndicator();
    if (!loopCut.active())
        drawLastOperationPanel();

    // A selection may start only when the mouse is on the input button itself and not on the
    // gizmo, the indicator or the toolbar. An open child window, such as the last-operation panel,
    // already takes hover away from the button.
    inputHovered = inputButtonHovered && selectionPossible && !indicatorHovered && !toolbarHovered;

    if (loopCut.active()) {
        runLoopCut(inputButtonHovered);
    } else {
        // Camera input runs first: a middle or Alt+left press sets drag, so the selection check
        // that follows sees a drag in progress and stays out.
        handleCameraInput();
        handleSelectionInput(inputHovered);
    }

    // The rectangle follows the live mouse from the press point, converted back to screen space.
    // The min/max pairs make drags in any direction work.
    if (boxSelecting && ImGui::IsMousePosValid()) {
        ImDrawList* list = ImGui::GetWindowDrawList();
        const ImVec2 a = toIm(panelPos + dragStart);
        const ImVec2 b = io.MousePos;
        const ImVec2 lo(std::min(a.x, b.x), std::min(a.y, b.y));
        const ImVec2 hi(std::max(a.x, b.x), std::max(a.y, b.y));
        list->AddRectFilled(lo, hi, IM_COL32(255, 255, 255, 0x19));
        list->AddRect(lo, hi, IM_COL32(255, 255, 255, 0xA0), 0.0f, 0, 1.0f);
    }
    ImGui::End();
}

// [SECTION] Gizmo

bool Viewport::computeGizmoMatrix(glm::mat4* matrix) {
    // handleGizmo treats a false return as nothing to manipulate.
    return orva::computeGizmoMatrix(document_, settings_.gizmoOrientation, matrix, settings_.gizmoOperation,
                                    settings_.pivotPoint);
}

void Viewport::handleGizmo() {
    // Cleared first, so each early return leaves the gizmo cold and lets selection through.
    gizmoHot_ = false;
    glm::mat4 fresh(1.0f);
    // The matrix is recomputed from the document only between drags. During a drag, gizmoCurrent,
    // the previous frame's result, is fed back in.
    const bool hasFresh = !gizmoDragging && computeGizmoMatrix(&fresh);
    if (!gizmoDragging && !hasFresh) {
        snapPoint.reset();
        return;
    }
    glm::mat4 matrix = gizmoDragging ? gizmoCurrent : fresh;

    // Ctrl held during a drag turns snapping the other way (on when the toggle is off, off when it
    // is on) for as long as it is held. A move aiming at mesh points leaves the step out: it follows
    // the mouse freely until a point comes near.
    EditorSettings gizmoSettings = settings_;
    // Example: snap on in the settings with Ctrl held gives false, and snap off with Ctrl held
    // gives true. The copy leaves settings_ untouched.
    gizmoSettings.snap = settings_.snap != ImGui::GetIO().KeyCtrl;
    const bool aimAtPoints = gizmoSettings.snap && (settings_.snapTarget == SnapTarget::Vertex ||
                                                    settings_.snapTarget == SnapTarget::EdgeMidpoint ||
                                                    settings_.snapTarget == SnapTarget::FaceCentre);
    if (aimAtPoints)
        gizmoSettings.snapMove = 0.0f;

    // A running move aims at the snap target nearest the mouse before the gizmo draws, so that the
    // gizmo and its numbers sit where the drag really goes.
    snapPoint.reset();
    // Handed to TransformGizmo::manipulate with its drag state and matrix. It acts only inside a
    // running drag with a point target.
    const auto aim = [&](GizmoDrag& drag, glm::mat4& aimed) {
        if (gizmoDragging && aimAtPoints)
            snapMoveToPoint(&drag, &aimed);
    };
    const OrbitCamera& camera = document_.camera;
    // The aspect divides by panelSize.y, which draw keeps at one point or more.
    TransformGizmo::manipulate(gizmoSettings, camera.view(), camera.projection(panelSize.x / panelSize.y),
                               camera.orthographic, panelPos, panelSize, &matrix, aim);
    const bool inUse = TransformGizmo::isUsing();
    gizmoHot_ = inUse || TransformGizmo::isOver();

    // First frame of use: the drag starts from the matrix computed this frame (gizmoDragging was
    // false, so fresh is set). The document opens an interaction, the starting state is recorded,
    // and the snap caches are emptied so they refill lazily.
    if (inUse && !gizmoDragging) {
        gizmoStart = fresh;
        gizmoCurrent = fresh;
        gizmoDragging = true;
        gizmoChanged = false;
        document_.beginInteraction();
        dragRecord = recordGizmoDrag(document_);
        snapPoints_.clear();
        snapPointsReady_ = false;
    }
    if (gizmoDragging) {
        // Only a changed matrix re-applies the drag. applyGizmoDrag always gets the start matrix
        // and the current one, not a per-frame step.
        const bool changed = matrix != gizmoCurrent;
        gizmoCurrent = matrix;
        if (changed) {
            gizmoChanged = true;
            applyGizmoDrag(document_, dragRecord, settings_.gizmoOperation, gizmoStart, gizmoCurrent,
                           settings_.pivotPoint);
        }
        // Release shows up as isUsing turning false while gizmoDragging is still set.
        if (!inUse)
            finishGizmoDrag();
    }
    // Called every frame. It draws nothing while snapPoint is empty.
    drawSnapMarker();
}

namespace {

// What a drag moves, left out of its snap targets and of the surfaces that hide them.
SnapExclusion snapExclusionOf(const Document& document, const GizmoDragRecord& record) {
    // In edit mode this excludes the edited object and points at the live vertex selection. In
    // object mode it lists every object in the drag record.
    SnapExclusion exclude;
    if (record.editMode) {
        exclude.editObject = document.state.editObjectId;
        exclude.movingVertices = &document.state.vertexSelection;
    } else {
        for (const auto& [id, world] : record.objects)
            exclude.objects.push_back(id);
    }
    return exclude;
}

} // namespace

// Aims the running move drag at the snap target nearest the mouse, if one lies within the radius.
bool Viewport::snapMoveToPoint(GizmoDrag* drag, glm::mat4* matrix) {
    // Only the move handles snap to points. Rotate, scale, a null drag or an invalid mouse return
    // false and leave the matrix as the gizmo made it.
    if (!drag || gizmoHandleOperation(drag->handle) != GizmoOperation::Move || !ImGui::IsMousePosValid())
        return false;
    // Targets are gathered once per drag, on the first frame a move needs them; finishGizmoDrag
    // clears them again.
    if (!snapPointsReady_) {
        gatherSnapPoints(document_.state.scene, settings_.snapTarget, snapExclusionOf(document_, dragRecord),
                         &snapPoints_);
        snapOccluders_.clear();
        snapOccludersReady_ = false;
        snapPointsReady_ = true;
    }
    const glm::vec2 mouse = fromIm(ImGui::GetIO().MousePos) - panelPos;
    const PickView view = pickView();
    const float radius = scaled(kSnapRadius);
    // A mouse with no target near needs no surfaces; the first time one is near, the still surfaces
    // are gathered for the rest of the drag and hidden targets are passed over. With X-ray on they
    // are taken, as hidden vertices are for selection.
    std::optional<uint32_t> nearest = nearestSnapPoint(snapPoints_, view, mouse, radius);
    if (nearest && !settings_.xray) {
        if (!snapOccludersReady_) {
            gatherSnapOccluders(document_.state.scene, snapExclusionOf(document_, dragRecord), &snapOccluders_);
            snapOccludersReady_ = true;
        }
        // The second search passes the occluders, so it may settle on a farther target that is not
        // hidden, or on none.
        nearest = nearestSnapPoint(snapPoints_, view, mouse, radius, &snapOccluders_);
    }
    // snapGizmoMoveTo can still refuse the target. snapPoint then stays empty and no marker shows.
    if (!nearest || !snapGizmoMoveTo(drag, snapPoints_[*nearest], matrix))
        return false;
    snapPoint = snapPoints_[*nearest];
    return true;
}

// A ring with a dot on the snap target, drawn over the gizmo.
void Viewport::drawSnapMarker() {
    glm::vec2 screen;
    // Nothing is drawn when there is no target, or when project reports that the point cannot be
    // placed on screen.
    if (!snapPoint || !pickView().project(*snapPoint, screen))
        return;
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 at = toIm(panelPos + screen);
    // A wide dark ring under a thinner yellow one, both of radius 7, so the marker shows against
    // light and dark backgrounds alike.
    list->AddCircle(at, 7.0f, IM_COL32(20, 20, 20, 200), 20, 4.0f);
    list->AddCircle(at, 7.0f, IM_COL32(255, 214, 10, 255), 20, 2.0f);
    list->AddCircleFilled(at, 2.5f, IM_COL32(255, 214, 10, 255), 12);
}

void Viewport::finishGizmoDrag() {
    // The undo label follows the current operation; any operation other than rotate or scale is
    // named Move.
    const char* label = settings_.gizmoOperation == GizmoOperation::Rotate  ? "Rotate"
                        : settings_.gizmoOperation == GizmoOperation::Scale ? "Scale"
                                                                            : "Move";
    // gizmoChanged tells the document whether anything moved during the drag.
    document_.endInteraction(label, gizmoChanged);
    gizmoDragging = false;
    gizmoChanged = false;
    // Clearing the record and every snap cache makes the next drag gather its own targets from the
    // scene as it then stands.
    dragRecord = GizmoDragRecord{};
    snapPoints_.clear();
    snapOccluders_.clear();
    snapOccludersReady_ = false;
    snapPointsReady_ = false;
    snapPoint.reset();
}

// [SECTION] Toolbar

float toolbarIconButtonWidth(const char* label) {
    // With hide-after-"##" set to true, CalcTextSize measures only the icon before "##". The
    // frame-height floor keeps every button at least square.
    const float text = ImGui::CalcTextSize(label, nullptr, true).x + 2.0f * ImGui::GetStyle().FramePadding.x;
    return std::max(text, ImGui::GetFrameHeight());
}

float toolbarModeComboWidth() {
    const float preview = std::max(ImGui::CalcTextSize(ORVA_ICON_OBJECT_MODE " Object Mode").x,
                                   ImGui::CalcTextSize(ORVA_ICON_EDIT_MODE " Edit Mode").x);
    // 1.6 frame heights on top of the wider preview leave room for the combo's arrow and padding,
    // whichever mode is shown.
    return ImGui::GetFrameHeight() * 1.6f + preview;
}

void Viewport::drawToolbar() {
    const ImGuiStyle& style = ImGui::GetStyle();
    DocumentState& state = document_.state;
    const bool editMode = state.mode == InteractionMode::Edit;
    OrbitCamera& camera = document_.camera;

    // The items in drawing order; the last four form the right-aligned block.
    enum Item {
        Mode,
        Vertex,
        Edge,
        Face,
        Move,
        Rotate,
        Scale,
        Orientation,
        Pivot,
        Snap,
        SnapTo,
        Play,
        Grid,
        Wireframe,
        XRay,
        Projection
    };
    struct Entry {
        Item item;
        const char* label;
        float gap;
    };
    // Sixteen slots fit the edit-mode set exactly: thirteen items always, plus Vertex, Edge and
    // Face.
    Entry entries[16];
    size_t count = 0;
    // Icon buttons are labelled "icon##Name": the name keeps their ids (and the tests' lookups) stable.
    entries[count++] = {Mode, "##mode", 0.0f};
    if (editMode) {
        entries[count++] = {Vertex, ORVA_ICON_VERTEX "##Vertex", 12.0f};
        entries[count++] = {Edge, ORVA_ICON_EDGE "##Edge", 4.0f};
        entries[count++] = {Face, ORVA_ICON_FACE "##Face", 4.0f};
    }
    entries[count++] = {Move, ORVA_ICON_MOVE "##Move", 12.0f};
    entries[count++] = {Rotate, ORVA_ICON_ROTATE "##Rotate", 4.0f};
    entries[count++] = {Scale, ORVA_ICON_SCALE "##Scale", 4.0f};
    entries[count++] = {Orientation,
                        settings_.gizmoOrientation == GizmoOrientation::Local ? ORVA_ICON_LOCAL "##Local"
                                                                              : ORVA_ICON_WORLD "##World",
                        12.0f};
    const bool individualOrigins = settings_.pivotPoint == PivotPoint::IndividualOrigins;
    entries[count++] = {Pivot, individualOrigins ? ORVA_ICON_PIVOT_INDIVIDUAL "##Pivot" : ORVA_ICON_PIVOT_MEDIAN "##Pivot",
                        4.0f};
    entries[count++] = {Snap, ORVA_ICON_SNAP "##Snap", 4.0f};
    entries[count++] = {SnapTo, "##snap_to", 0.0f}; // the arrow next to "Snap" opening the target menu
    entries[count++] = {Play, ORVA_ICON_PLAY "##Play", 12.0f};
    // Index of the first right-aligned item: 9 in Object Mode, 12 in Edit Mode.
    const size_t blockFirst = count;
    entries[count++] = {Grid, ORVA_ICON_GRID "##Grid", 12.0f};
    entries[count++] = {Wireframe, ORVA_ICON_WIREFRAME "##Wireframe", 4.0f};
    entries[count++] = {XRay, ORVA_ICON_XRAY "##X-Ray", 4.0f};
    entries[count++] = {Projection,
                        camera.orthographic ? ORVA_ICON_ORTHOGRAPHIC "##Orthographic"
                                            : ORVA_ICON_PERSPECTIVE "##Perspective",
                        4.0f};

    const float comboWidth = toolbarModeComboWidth();
    ToolbarLayoutInput& input = toolbarInput_;
    input.items.clear();
    for (size_t i = 0; i < count; ++i) {
        // Each width matches what its item draws: the combo uses comboWidth, the snap arrow is a
        // square ArrowButton of frame height, and icon buttons use the same width the buttons
        // below pass to ImGui::Button.
        const float width = entries[i].item == Mode     ? comboWidth
                            : entries[i].item == SnapTo ? ImGui::GetFrameHeight()
                                                        : toolbarIconButtonWidth(entries[i].label);
        // Widths and gaps are in scaled points. layoutToolbar turns them into one position per
        // item, in the same order, which the drawing loop reads by index.
        input.items.push_back({width, scaled(entries[i].gap)});
    }
    input.rightBlockFirst = blockFirst;
    input.blockGap = scaled(12.0f);
    // The toolbar sits 8 scaled points inside the panel's top-left corner and stops 8 points short
    // of its right edge. The row step given to layoutToolbar is one frame height plus 4.
    input.origin = panelPos + glm::vec2(scaled(8.0f));
    input.right = panelPos.x + panelSize.x - scaled(8.0f);
    input.lineAdvance = ImGui::GetFrameHeight() + scaled(4.0f);
    layoutToolbar(input, toolbarPositions_);
    const std::vector<glm::vec2>& positions = toolbarPositions_;

    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, scaled(ImVec2(4.0f, 4.0f)));
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.16f, 0.16f, 0.17f, 0.88f));
    // Active counts as well as hovered, so a button held down keeps toolbarHovered set and the
    // press reaches neither camera nor selection input. An empty tooltip shows nothing.
    const auto noteHover = [&](const char* tooltip) {
        if (ImGui::IsItemHovered() || ImGui::IsItemActive())
            toolbarHovered = true;
        if (tooltip[0] != 0 && ImGui::IsItemHovered(ImGuiHoveredFlags_DelayShort))
            ImGui::SetTooltip("%s", tooltip);
    };
    // A button that is on borrows the header colours. Both pushed colours are popped right after
    // the button, so later items are unaffected.
    const auto toggle = [&](const char* label, bool on, const char* tooltip) {
        if (on) {
            ImGui::PushStyleColor(ImGuiCol_Button, style.Colors[ImGuiCol_Header]);
            ImGui::PushStyleColor(ImGuiCol_ButtonHovered, style.Colors[ImGuiCol_HeaderHovered]);
        }
        const bool clicked = ImGui::Button(label, ImVec2(toolbarIconButtonWidth(label), 0.0f));
        if (on)
            ImGui::PopStyleColor(2);
        noteHover(tooltip);
        return clicked;
    };

    // A toolbar button of a command: ticked while the command is checked, greyed while it cannot
    // run, its tooltip the command's text with its keys.
    const auto commandToggle = [&](const char* label, const char* id, bool highlight) {
        const Command* command = commandTable ? commandTable->find(id) : nullptr;
        ImGui::BeginDisabled(!command || !CommandRegistry::available(*command));
        const bool clicked = toggle(label, highlight, "");
        ImGui::EndDisabled();
        // Disabled items do not report plain hover, which is what toggle's own check asks for.
        // AllowWhenDisabled still marks the toolbar as hovered over a greyed button.
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
            toolbarHovered = true;
        if (command)
            ui::commandTooltip(*commandTable, *command);
        if (clicked && command)
            commandTable->run(*command);
    };
    // False when there is no command table or no such command.
    const auto checkedCommand = [&](const char* id) {
        const Command* command = commandTable ? commandTable->find(id) : nullptr;
        return command && CommandRegistry::checked(*command);
    };
    const auto runCommand = [&](const char* id) {
        if (commandTable)
            commandTable->run(id);
    };
    // "Perspective (Numpad 5 for Orthographic)": `text`, then the keys of command `id` and `after`
    // in parentheses (nothing when the command has no keys).
    const auto withKeys = [&](const char* text, const char* id, const char* after) {
        const Command* command = commandTable ? commandTable->find(id) : nullptr;
        const std::string keys = command ? commandTable->shortcutText(*command) : std::string();
        return keys.empty() ? std::string(text) : std::string(text) + " (" + keys + after + ")";
    };
    // A choice of a popup: a selectable ticked while its command is checked.
    const auto commandSelectable = [&](const char* text, const char* id) {
        const Command* command = commandTable ? commandTable->find(id) : nullptr;
        if (ImGui::Selectable(text, command && CommandRegistry::checked(*command)) && command)
            commandTable->run(*command);
    };

    for (size_t i = 0; i < count; ++i) {
        ImGui::SetCursorScreenPos(toIm(positions[i]));
        switch (entries[i].item) {
        case Mode: {
            ImGui::SetNextItemWidth(comboWidth);
            // The preview shows the current mode. The tooltip string built by withKeys lives until
            // the end of the full expression, which includes the noteHover call that reads it.
            const bool open =
                ImGui::BeginCombo("##mode", editMode ? ORVA_ICON_EDIT_MODE " Edit Mode" : ORVA_ICON_OBJECT_MODE " Object Mode");
            // The text is only made while the tooltip shows: an idle frame makes no strings.
            noteHover(ImGui::IsItemHovered(ImGuiHoveredFlags_DelayShort)
                          ? withKeys("Interaction mode", "object.toggle_edit_mode", "").c_str()
                          : "");
            if (open) {
                toolbarHovered = true;
                const Command* toggleMode = commandTable ? commandTable->find("object.toggle_edit_mode") : nullptr;
                const bool canToggle = toggleMode && CommandRegistry::available(*toggleMode);
                // Choosing the mode already in use does nothing. The other choice runs the single
                // toggle command, and only when it exists and can run.
                if (ImGui::Selectable("Object Mode", !editMode) && editMode && canToggle)
                    commandTable->run(*toggleMode);
                // Edit Mode is greyed only in Object Mode when the toggle cannot run. Object Mode
                // is never greyed.
                ImGui::BeginDisabled(!editMode && !canToggle);
                if (ImGui::Selectable("Edit Mode", editMode) && !editMode && canToggle)
                    commandTable->run(*toggleMode);
                ImGui::EndDisabled();
                ImGui::EndCombo();
            }
            break;
        }
        case Vertex:
            commandToggle(entries[i].label, "mesh.vertex_select", checkedCommand("mesh.vertex_select"));
            break;
        case Edge:
            commandToggle(entries[i].label, "mesh.edge_select", checkedCommand("mesh.edge_select"));
            break;
        case Face:
            commandToggle(entries[i].label, "mesh.face_select", checkedCommand("mesh.face_select"));
            break;
        case Move:
            // Move stays lit for any operation other than rotate and scale.
            commandToggle(entries[i].label, "tools.move",
                          !checkedCommand("tools.rotate") && !checkedCommand("tools.scale"));
            break;
        case Rotate:
            commandToggle(entries[i].label, "tools.rotate", checkedCommand("tools.rotate"));
            break;
        case Scale:
            commandToggle(entries[i].label, "tools.scale", checkedCommand("tools.scale"));
            break;
        case Orientation: {
            const bool local = checkedCommand("tools.local_orientation");
            // A click runs the opposite orientation command: local switches to global, global to
            // local.
            if (ImGui::Button(entries[i].label, ImVec2(toolbarIconButtonWidth(entries[i].label), 0.0f)))
                runCommand(local ? "tools.global_orientation" : "tools.local_orientation");
            noteHover(local ? "Local orientation (click for World)" : "World orientation (click for Local)");
            break;
        }
        case Pivot: {
            if (ImGui::Button(entries[i].label, ImVec2(toolbarIconButtonWidth(entries[i].label), 0.0f)))
                ImGui::OpenPopup("##pivot_menu");
            noteHover(individualOrigins
                          ? "Pivot: Individual Origins (each object rotates and scales about its own origin; "
                            "Edit Mode uses the selection's centre)"
                          : "Pivot: Median Point (several objects rotate and scale about their centre)");
            // Places the popup 2 points below the button's bottom-left corner. It must come before
            // BeginPopup to take effect.
            ImGui::SetNextWindowPos(ImVec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y + 2.0f));
            if (ImGui::BeginPopup("##pivot_menu")) {
                toolbarHovered = true;
                commandSelectable(ORVA_ICON_PIVOT_MEDIAN " Median Point", "tools.pivot_median");
                commandSelectable(ORVA_ICON_PIVOT_INDIVIDUAL " Individual Origins", "tools.pivot_individual");
                ImGui::EndPopup();
            }
            break;
        }
        case Play:
            commandToggle(entries[i].label, "game.build_and_run", false);
            break;
        case Snap:
            commandToggle(entries[i].label, "tools.snap", settings_.snap);
            break;
        case SnapTo: {
            if (ImGui::ArrowButton("##snap_to", ImGuiDir_Down))
                ImGui::OpenPopup("##snap_to_menu");
            char tip[96];
            // snprintf cuts the text at 95 characters if the target's label makes it longer.
            std::snprintf(tip, sizeof(tip), "Snap to: %s (Ctrl while dragging turns snapping on or off)",
                          snapTargetLabel(settings_.snapTarget));
            noteHover(tip);
            const ImVec2 below(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y + 2.0f);
            ImGui::SetNextWindowPos(below);
            if (ImGui::BeginPopup("##snap_to_menu")) {
                toolbarHovered = true;
                // The four targets in menu order, each selectable ticked by its command's checked
                // state.
                for (const auto& [target, id] : {std::pair{SnapTarget::Grid, "tools.snap_to_grid"},
                                                 std::pair{SnapTarget::Vertex, "tools.snap_to_vertex"},
                                                 std::pair{SnapTarget::EdgeMidpoint, "tools.snap_to_edge_midpoint"},
                                                 std::pair{SnapTarget::FaceCentre, "tools.snap_to_face_centre"}})
                    commandSelectable(snapTargetLabel(target), id);
                ImGui::EndPopup();
            }
            break;
        }
        case Grid:
            commandToggle(entries[i].label, "view.grid", settings_.showGrid);
            break;
        case Wireframe:
            commandToggle(entries[i].label, "view.wireframe", settings_.showWireframe);
            break;
        case XRay:
            commandToggle(entries[i].label, "view.xray", settings_.xray);
            break;
        case Projection:
            // The icon shows the projection in use; the tooltip says what a click gives.
            if (ImGui::Button(entries[i].label, ImVec2(toolbarIconButtonWidth(entries[i].label), 0.0f)))
                runCommand("view.orthographic");
            // As with the mode combo, the string is built only while the tooltip shows. Its
            // c_str() stays valid through the noteHover call in the same expression.
            noteHover(!ImGui::IsItemHovered(ImGuiHoveredFlags_DelayShort) ? ""
                      : camera.orthographic ? withKeys("Orthographic", "view.orthographic", " for Perspective").c_str()
                                            : withKeys("Perspective", "view.orthographic", " for Orthographic").c_str());
            break;
        }
    }
    // Matches the one colour and one style variable pushed before the loop. The toggles and popups
    // pop their own.
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
}

// [SECTION] Adjust Last Operation

// A child window over the image: the mouse over it belongs to its controls, not to the view.
void Viewport::drawLastOperationPanel() {
    // Both callbacks must be set, and canAdjustLastOperation must return true this frame.
    if (!canAdjustLastOperation || !drawLastOperation || !canAdjustLastOperation())
        return;
    // At most 18 font heights wide, and never wider than the panel less an 8-point margin on each
    // side.
    const float width = std::min(18.0f * ImGui::GetFontSize(), std::max(panelSize.x - 16.0f, 1.0f));
    // Anchored 8 points above the panel's bottom using last frame's measured height, but never
    // higher than 8 points below its top. Example: a panel at y 0, 600 high, with a last height of
    // 200 gives top = max(8, 392) = 392.
    const float top = std::max(panelPos.y + 8.0f, panelPos.y + panelSize.y - 8.0f - lastOperationPanelHeight_);
    ImGui::SetCursorScreenPos(ImVec2(panelPos.x + 8.0f, top));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0.11f, 0.11f, 0.12f, 0.92f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8.0f, 6.0f));
    const ImGuiChildFlags flags =
        ImGuiChildFlags_Borders | ImGuiChildFlags_AutoResizeY | ImGuiChildFlags_AlwaysUseWindowPadding;
    // EndChild is called whether or not BeginChild returns true, as ImGui requires.
    if (ImGui::BeginChild("##last_operation", ImVec2(width, 0.0f), flags, ImGuiWindowFlags_NoScrollbar)) {
        if (ImGui::CollapsingHeader("Adjust Last Operation", ImGuiTreeNodeFlags_DefaultOpen)) {
            // A negative width stretches fields to 7 font heights short of the right edge, which
            // leaves room for their labels.
            ImGui::PushItemWidth(-7.0f * ImGui::GetFontSize());
            drawLastOperation();
            ImGui::PopItemWidth();
        }
    }
    ImGui::EndChild();
    // After EndChild the child is the last item of the viewport window. Its height is used next
    // frame, so a change in size shows one frame late.
    lastOperationPanelHeight_ = ImGui::GetItemRectSize().y;
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
}

// [SECTION] Axis indicator

bool Viewport::drawAxisIndicator() {
    const ImGuiIO& io = ImGui::GetIO();
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float scale = uiScale();
    // The centre sits 56 points left of the panel's right edge and 90 points below its top, both
    // scaled.
    const glm::vec2 center(panelPos.x + panelSize.x - 56.0f * scale, panelPos.y + 90.0f * scale);
    const bool mouseValid = ImGui::IsMousePosValid();
    // An invalid mouse is placed far away, so every distance test fails.
    const glm::vec2 mouse = mouseValid ? fromIm(io.MousePos) : glm::vec2(-1e30f);
    const bool near = mouseValid && glm::distance(mouse, center) <= kIndicatorRadius * scale;

    if (near)
        list->AddCircleFilled(toIm(center), kIndicatorRadius * scale, IM_COL32(255, 255, 255, 0x12), 48);

    // A click turns the view only when the panel is hovered, no camera or selection drag runs and
    // the gizmo is not hot.
    const bool canClick = hovered && drag == DragNone && !gizmoHot_ && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
    const auto entries = axisIndicatorEntries(document_.camera.view(), center, scale);
    const AxisIndicatorEntry* clicked = nullptr;
    for (const AxisIndicatorEntry& e : entries) {
        const bool dotHovered = mouseValid && glm::distance(mouse, e.dot) <= kIndicatorDotRadius * scale;
        if (e.positive) {
            list->AddLine(toIm(center), toIm(e.dot), e.color, 2.0f * scale);
            list->AddCircleFilled(toIm(e.dot), kIndicatorDotRadius * scale, e.color);
        } else {
            list->AddCircleFilled(toIm(e.dot), kIndicatorNegativeDotRadius * scale, e.color, 20);
        }
        if (dotHovered)
            list->AddCircle(toIm(e.dot), 9.5f * scale, IM_COL32(255, 255, 255, 0xDC), 0, 1.5f * scale);
        if (e.positive) {
            const ImVec2 size = ImGui::CalcTextSize(e.label);
            list->AddText(ImVec2(e.dot.x - size.x * 0.5f, e.dot.y - size.y * 0.5f), IM_COL32(20, 20, 20, 255), e.label);
        }
        // Drawn last means nearest the viewer: it wins where dots overlap.
        if (canClick && dotHovered)
            clicked = &e;
    }
    if (clicked) {
        // Only the view angles change. The Y axes keep the current yaw; the others use fixed
        // angles.
        const glm::vec2 angles = axisIndicatorView(clicked->axis, document_.camera.yawDeg);
        setView(angles.x, angles.y);
    }
    // near covers the whole disc, so draw keeps a selection from starting anywhere inside it.
    return near;
}

// [SECTION] Camera and selection input

void Viewport::handleCameraInput() {
    const ImGuiIO& io = ImGui::GetIO();
    OrbitCamera& camera = document_.camera;
    // New camera drags and wheel zoom start only over the panel, off the toolbar, with no drag
    // running and the gizmo not in use.
    if (drag == DragNone && hovered && !toolbarHovered && !TransformGizmo::isUsing()) {
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Middle) ||
            (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && io.KeyAlt)) {
            // Modifiers pick the drag: Shift pans, Ctrl zooms, and neither orbits. Shift wins when
            // both are held. A right press always pans.
            drag = io.KeyShift ? DragPan : io.KeyCtrl ? DragZoom : DragOrbit;
            // Only an Alt+left press in Edit Mode with a valid mouse can become a loop selection.
            // Ctrl at the press asks for a ring, and the press point is kept panel-relative.
            altClickPending_ = ImGui::IsMouseClicked(ImGuiMouseButton_Left) && io.KeyAlt &&
                               document_.state.mode == InteractionMode::Edit && ImGui::IsMousePosValid();
            altClickRing_ = io.KeyCtrl;
            altClickStart_ = fromIm(io.MousePos) - panelPos;
        } else if (ImGui::IsMouseClicked(ImGuiMouseButton_Right))
            drag = DragPan;
        if (io.MouseWheel != 0.0f)
            camera.zoom(io.MouseWheel);
    }
    // Selection drags and frames with no drag stop here.
    if (drag != DragOrbit && drag != DragPan && drag != DragZoom)
        return;
    // The drag ends only when all three buttons are up, so releasing one while another is held
    // keeps it going.
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Middle) && !ImGui::IsMouseDown(ImGuiMouseButton_Right) &&
        !ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        drag = DragNone;
        // Released without moving: an Alt+click, which selects the loop (ring with Ctrl) there.
        if (altClickPending_)
            loopSelectAt(altClickStart_, altClickRing_, io.KeyShift ? SelectOp::Add : SelectOp::Replace);
        // Cleared on every release, so a later drag never inherits a pending click.
        altClickPending_ = false;
        return;
    }
    if (altClickPending_) {
        // Moving more than kBoxThreshold from the press turns the pending Alt+click into a real
        // camera drag. Until then the camera does not move.
        if (!ImGui::IsMousePosValid() || glm::length(fromIm(io.MousePos) - panelPos - altClickStart_) <= scaled(kBoxThreshold))
            return; // not a drag yet: the camera stays
        altClickPending_ = false;
    }
    const float dx = io.MouseDelta.x, dy = io.MouseDelta.y;
    // Example: a 10-point move right passes -4 as the first orbit argument, and a 10-point zoom
    // drag downward passes -0.3 to zoom.
    if (drag == DragOrbit)
        camera.orbit(-0.4f * dx, 0.4f * dy);
    else if (drag == DragPan)
        camera.pan(dx, dy, panelSize.y);
    else
        camera.zoom(-0.03f * dy);
}

void Viewport::handleSelectionInput(bool inputHoveredNow) {
    const ImGuiIO& io = ImGui::GetIO();
    const bool mouseValid = ImGui::IsMousePosValid();
    const glm::vec2 p = fromIm(io.MousePos) - panelPos;

    // A selection drag starts only on a left press over the input area with a valid mouse. Alt
    // presses are left to the camera and the loop selection.
    if (drag == DragNone && inputHoveredNow && mouseValid && ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
        !io.KeyAlt) {
        drag = DragSelection;
        dragStart = p;
        boxSelecting = false;
    }
    if (drag != DragSelection)
        return;
    // Once past the threshold the drag stays a box, even if the mouse comes back near the start.
    if (mouseValid && glm::length(p - dragStart) > scaled(kBoxThreshold))
        boxSelecting = true;
    // While the button is held, only the box rectangle drawn by draw follows the mouse.
    if (ImGui::IsMouseDown(ImGuiMouseButton_Left))
        return;

    // Released. Without a mouse position (it left the window) there is nothing to select with.
    if (mouseValid) {
        if (boxSelecting)
            boxSelect(dragStart, p, boxSelectOp(io.KeyShift, io.KeyCtrl));
        else
            clickSelect(p, clickSelectOp(io.KeyShift, io.KeyCtrl));
    }
    // Reset on every release, including one made outside the window.
    drag = DragNone;
    boxSelecting = false;
}

// [SECTION] Picking

MeshPickContext Viewport::editPickContext() {
    // The world matrix is looked up only when an edit mesh exists. xray decides whether hidden
    // components can be picked.
    MeshPickContext ctx;
    ctx.mesh = document_.editMesh();
    if (ctx.mesh)
        ctx.world = document_.state.scene.worldMatrix(document_.state.editObjectId);
    ctx.xray = settings_.xray;
    return ctx;
}

void Viewport::clickSelect(const glm::vec2& point, SelectOp op) {
    const PickView view = pickView();
    DocumentState& state = document_.state;
    if (state.mode == InteractionMode::Object) {
        // Picks the nearest object within the scaled radius. A miss clears the selection only for
        // Replace, so a Shift or Ctrl click on empty space changes nothing.
        const uint32_t id = pickObject(state.scene, view, point, scaled(kPickRadius), &pickCache_);
        if (id != kInvalidObject)
            document_.selectObjects({id}, op);
        else if (op == SelectOp::Replace)
            document_.selectObjects({}, SelectOp::Replace);
        return;
    }

    const MeshPickContext ctx = editPickContext();
    if (!ctx.mesh)
        return;
    std::vector<uint32_t> picked;
    // Edit-mode selection is kept per vertex: an edge contributes its two end vertices and a face
    // all of its corner indices, and op is applied to that list.
    switch (state.componentType) {
    case ComponentType::Vertex:
        if (const auto v = pickVertex(ctx, view, point, scaled(kPickRadius), &pickCache_))
            picked.push_back(*v);
        break;
    case ComponentType::Edge:
        if (const auto e = pickEdge(ctx, view, point, scaled(kPickRadius), &pickCache_))
            picked = {e->a, e->b};
        break;
    case ComponentType::Face:
        // The index check skips a face number beyond the mesh's faces.
        if (const auto f = pickFace(ctx, view, point, &pickCache_); f && *f < ctx.mesh->faces.size())
            picked = std::vector<uint32_t>(ctx.mesh->faces[*f].indices);
        break;
    }
    // A miss with Replace deselects every component. Other ops leave the selection as it is.
    if (!picked.empty())
        document_.selectVertices(picked, op);
    else if (op == SelectOp::Replace)
        document_.selectAllComponents(false);
}

// Tries the pick radius first. Over a face with no edge near, the radius grows to the panel's
// larger side (800 in an 800x600 panel), so the nearest edge is still found. Off every face there
// is no edge.
std::optional<Edge> Viewport::edgeAt(const glm::vec2& point) {
    const MeshPickContext ctx = editPickContext();
    if (!ctx.mesh)
        return std::nullopt;
    const PickView view = pickView();
    if (const auto e = pickEdge(ctx, view, point, scaled(kPickRadius), &pickCache_))
        return e;
    // Over a face but away from its edges (face mode, large faces): the face's side nearest the point.
    const auto f = pickFace(ctx, view, point, &pickCache_);
    if (!f || *f >= ctx.mesh->faces.size())
        return std::nullopt;
    return pickEdge(ctx, view, point, std::max(panelSize.x, panelSize.y), &pickCache_);
}

std::optional<Edge> Viewport::edgeUnderMouse() {
    if (!ImGui::IsMousePosValid())
        return std::nullopt;
    // Converts the mouse to panel coordinates for edgeAt.
    return edgeAt(fromIm(ImGui::GetIO().MousePos) - panelPos);
}

// Same fallback as edgeAt but for vertices: with no vertex near and the mouse over a face, the
// face's first index is returned.
std::optional<uint32_t> Viewport::vertexUnderMouse() {
    const MeshPickContext ctx = editPickContext();
    if (!ctx.mesh || !ImGui::IsMousePosValid())
        return std::nullopt;
    const glm::vec2 point = fromIm(ImGui::GetIO().MousePos) - panelPos;
    const PickView view = pickView();
    if (const auto v = pickVertex(ctx, view, point, scaled(kPickRadius), &pickCache_))
        return v;
    const auto f = pickFace(ctx, view, point, &pickCache_);
    if (!f || *f >= ctx.mesh->faces.size() || ctx.mesh->faces[*f].indices.empty())
        return std::nullopt;
    return ctx.mesh->faces[*f].indices.front();
}

void Viewport::runLoopCut(bool inputHoveredNow) {
    LoopCutTool::FrameInput input;
    input.document = &document_;
    input.view = pickView();
    input.panelPos = panelPos;
    input.mouseValid = ImGui::IsMousePosValid();
    input.mouse = fromIm(ImGui::GetIO().MousePos) - panelPos;
    input.hovered = inputHoveredNow;
    // The edge lookup runs only in the Preview phase with the mouse over the input area. Otherwise
    // this code does not set it.
    if (loopCut.phase() == LoopCutTool::Phase::Preview && inputHoveredNow)
        input.edgeUnderMouse = edgeUnderMouse();
    loopCut.frame(input, onLoopCut);
    const std::vector<glm::vec2> lines = loopCut.screenLines(input);
    ImDrawList* list = ImGui::GetWindowDrawList();
    // Points are taken in pairs as line ends and drawn without adding panelPos. A final unpaired
    // point is skipped, and i + 1 < size cannot underflow on an empty list.
    for (size_t i = 0; i + 1 < lines.size(); i += 2)
        list->AddLine(toIm(lines[i]), toIm(lines[i + 1]), IM_COL32(255, 214, 10, 255), 2.0f);
}

void Viewport::loopSelectAt(const glm::vec2& point, bool ring, SelectOp op) {
    const auto edge = edgeAt(point);
    // With no edge at the point, Replace clears the component selection. Other ops change nothing.
    if (!edge) {
        if (op == SelectOp::Replace)
            document_.selectAllComponents(false);
        return;
    }
    if (ring)
        document_.selectEdgeRing(*edge, op);
    else
        document_.selectEdgeLoop(*edge, op);
}

// a and b are opposite corners in panel coordinates, in either order.
void Viewport::boxSelect(const glm::vec2& a, const glm::vec2& b, SelectOp op) {
    const PickView view = pickView();
    DocumentState& state = document_.state;
    if (state.mode == InteractionMode::Edit) {
        const MeshPickContext ctx = editPickContext();
        if (!ctx.mesh)
            return;
        // Edit mode hands op, Replace included, straight to selectVertices with the vertices
        // inside the rectangle.
        document_.selectVertices(verticesInRect(ctx, view, a, b, &pickCache_), op);
        return;
    }
    const std::vector<uint32_t> ids = objectsInRect(state.scene, view, a, b);
    // Object-mode Replace is a clear followed by an Add of the boxed ids, so an empty box leaves
    // nothing selected.
    if (op == SelectOp::Replace) {
        document_.selectObjects({}, SelectOp::Replace);
        document_.selectObjects(ids, SelectOp::Add);
    } else {
        document_.selectObjects(ids, op);
    }
}

// [SECTION] Framing

namespace {

// Widens box on every axis just enough to contain p.
void grow(AABB& box, const glm::vec3& p) {
    box.min = glm::min(box.min, p);
    box.max = glm::max(box.max, p);
}

// frameSelected and frameAll treat a box failing this test as having no content and fall back.
bool isValid(const AABB& box) { return box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z; }

} // namespace

void Viewport::frameSelected() {
    DocumentState& state = document_.state;
    AABB box;
    if (state.mode == InteractionMode::Edit) {
        if (const Mesh* mesh = document_.editMesh()) {
            const glm::mat4 world = state.scene.worldMatrix(state.editObjectId);
            // In Edit Mode with no vertex selected, every vertex of the mesh is framed.
            const bool any = document_.selectedVertexCount() > 0;
            for (size_t i = 0; i < mesh->vertices.size(); ++i)
                if (!any || state.vertexSelection[i])
                    grow(box, glm::vec3(world * glm::vec4(mesh->vertices[i].position, 1.0f)));
        }
    } else {
        const auto growObject = [&](const SceneObject& object) {
            const glm::mat4 world = state.scene.worldMatrix(object.id);
            // An object without mesh vertices counts as a one-unit cube around its world origin:
            // one at (3,0,0) spans (2.5,-0.5,-0.5) to (3.5,0.5,0.5).
            if (object.mesh && !object.mesh->vertices.empty()) {
                for (const Vertex& v : object.mesh->vertices)
                    grow(box, glm::vec3(world * glm::vec4(v.position, 1.0f)));
            } else {
                const glm::vec3 origin(world[3]);
                grow(box, origin - glm::vec3(0.5f));
                grow(box, origin + glm::vec3(0.5f));
            }
        };
        for (uint32_t id : state.selection.ids) {
            const SceneObject* object = state.scene.find(id);
            if (!object)
                continue;
            // A group is what it holds: framing its origin alone would zoom in on empty space.
            bool holdsAny = false;
            if (object->type == ObjectType::Group) {
                for (const auto& other : state.scene.objects) {
                    // Every non-group object below the group in the hierarchy is framed. A group
                    // with none falls back to its own origin cube.
                    if (other->type != ObjectType::Group && state.scene.isAncestor(id, other->id)) {
                        growObject(*other);
                        holdsAny = true;
                    }
                }
            }
            if (!holdsAny)
                growObject(*object);
        }
    }
    // If nothing usable was selected, the whole scene is framed instead.
    if (isValid(box))
        document_.camera.frame(box);
    else
        frameAll();
}

void Viewport::frameAll() {
    const Scene& scene = document_.state.scene;
    AABB box;
    // Unlike frameSelected, a meshless object adds only its origin point, so a scene holding a
    // single such object frames a zero-size box at that point.
    for (const auto& object : scene.objects) {
        const glm::mat4 world = scene.worldMatrix(object->id);
        if (object->mesh && !object->mesh->vertices.empty()) {
            for (const Vertex& v : object->mesh->vertices)
                grow(box, glm::vec3(world * glm::vec4(v.position, 1.0f)));
        } else {
            grow(box, glm::vec3(world[3]));
        }
    }
    // With no objects, a 4-unit cube around the world origin is framed.
    if (!isValid(box)) {
        box.min = glm::vec3(-2.0f);
        box.max = glm::vec3(2.0f);
    }
    document_.camera.frame(box);
}

} // namespace orva
