// The keyboard shortcuts, handled once per frame before the menu bar. Chords match their
// modifiers exactly (Ctrl+Z is not Ctrl+Shift+Z); ImGui's Ctrl is the Command key on macOS.

#include "editor/editor.h"
#include "editor/shortcut_overlay.h"
#include "editor/uv_editor.h"
#include "editor/viewport.h"

#include <string>

#include <imgui.h>

namespace orva {

// The keys handleShortcuts reacts to, for the shortcut overlay; a chord added there is added here.
std::span<const ShortcutInfo> shortcutTable() {
    using enum ShortcutScope;
    static constexpr ShortcutInfo kTable[] = {
        {"Ctrl+N", "New project", Anywhere},
        {"Ctrl+O", "Open project", Anywhere},
        {"Ctrl+S", "Save scene", Anywhere},
        {"Ctrl+Shift+S", "Save scene as", Anywhere},
        {"Ctrl+Z", "Undo", Anywhere},
        {"Ctrl+Shift+Z / Ctrl+Y", "Redo", Anywhere},
        {"F5", "Build and run the web game", Anywhere},
        {"Ctrl+Q", "Quit", Anywhere},
        {"F1 / ?", "Show or hide these shortcuts", Anywhere},
        {"Tab", "Object Mode / Edit Mode", Viewport},
        {"G / R / S", "Move / rotate / scale gizmo", Viewport},
        {"A / Alt+A", "Select all / deselect all", Viewport},
        {"X / Delete", "Delete", Viewport},
        {"Home", "Frame all", Viewport},
        {"Numpad 1 / 3 / 7", "Front / right / top view (Ctrl: opposite)", Viewport},
        {"Numpad 5", "Perspective / orthographic", Viewport},
        {"Numpad .", "Frame selected", Viewport},
        {"Z / Alt+Z", "Wireframe overlay / X-ray", Viewport},
        {"F", "Frame selected", ObjectMode},
        {"Shift+D", "Duplicate", ObjectMode},
        {"1 / 2 / 3", "Vertex / edge / face select", EditMode},
        {"E", "Extrude", EditMode},
        {"M", "Merge at center", EditMode},
        {"I", "Inset faces", EditMode},
        {"Ctrl+B", "Bevel edges", EditMode},
        {"Ctrl+R", "Loop cut", EditMode},
        {"F", "Fill", EditMode},
        {"Ctrl+X", "Dissolve", EditMode},
        {"Ctrl+I", "Invert selection", EditMode},
        {"Ctrl+L / L", "Select linked (all / under the mouse)", EditMode},
        {"Ctrl+Numpad + / -", "Grow / shrink selection", EditMode},
    };
    return kTable;
}

void Editor::handleShortcuts() {
    // Keys typed into a text field are text, and an open menu or modal owns the keyboard.
    if (ImGui::GetIO().WantTextInput ||
        ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
        return;
    auto pressed = [](ImGuiKeyChord chord) { return ImGui::IsKeyChordPressed(chord); };

    // Global chords, wherever the mouse is.
    if (pressed(ImGuiMod_Ctrl | ImGuiKey_N))
        commandNewProject();
    if (pressed(ImGuiMod_Ctrl | ImGuiKey_O))
        commandOpenProject();
    if (pressed(ImGuiMod_Ctrl | ImGuiKey_S))
        commandSave();
    if (pressed(ImGuiMod_Ctrl | ImGuiMod_Shift | ImGuiKey_S))
        commandSaveAs(PendingAction::None);
    if (pressed(ImGuiMod_Ctrl | ImGuiKey_Q))
        requestQuit();
    if (pressed(ImGuiKey_F5))
        commandBuildWeb(true);
    // A UV-editor drag in progress is cancelled first (its UVs go back to where it started), so
    // undo takes back the step before it.
    if (pressed(ImGuiMod_Ctrl | ImGuiKey_Z)) {
        if (uvEditor_)
            uvEditor_->cancelModal();
        document_.undo();
    }
    if (pressed(ImGuiMod_Ctrl | ImGuiMod_Shift | ImGuiKey_Z) || pressed(ImGuiMod_Ctrl | ImGuiKey_Y)) {
        if (uvEditor_)
            uvEditor_->cancelModal();
        document_.redo();
    }

    // Viewport chords: only over the 3D view (as of the last frame), and not during a left drag.
    if (!viewportHovered() || ImGui::IsMouseDown(ImGuiMouseButton_Left))
        return;
    // The mode as it was before these keys: Tab entering Edit Mode does not make E extrude in the
    // same frame.
    const bool edit = document_.state.mode == InteractionMode::Edit;
    if (viewport_ && viewport_->loopCut.active())
        return; // its digits and Escape belong to the loop cut
    if (pressed(ImGuiKey_Tab))
        commandToggleEditMode();
    if (pressed(ImGuiKey_G))
        settings_.gizmoOperation = GizmoOperation::Move;
    if (pressed(ImGuiKey_R))
        settings_.gizmoOperation = GizmoOperation::Rotate;
    if (pressed(ImGuiKey_S))
        settings_.gizmoOperation = GizmoOperation::Scale;
    if (pressed(ImGuiKey_X) || pressed(ImGuiKey_Delete))
        commandDelete();
    if (pressed(ImGuiKey_A))
        commands_.selectAll(true);
    if (pressed(ImGuiMod_Alt | ImGuiKey_A))
        commands_.selectAll(false);
    // In Edit Mode F fills; Keypad . still frames.
    if ((pressed(ImGuiKey_F) && !edit) || pressed(ImGuiKey_KeypadDecimal))
        viewportFrameSelected();
    if (pressed(ImGuiKey_Home))
        viewportFrameAll();
    struct ViewKey {
        ImGuiKey key;
        float yaw, pitch;         // plain key
        float backYaw, backPitch; // with Ctrl: the opposite side
    };
    static constexpr ViewKey kViewKeys[] = {
        {ImGuiKey_Keypad1, 0.0f, 0.0f, 180.0f, 0.0f},
        {ImGuiKey_Keypad3, 90.0f, 0.0f, -90.0f, 0.0f},
        {ImGuiKey_Keypad7, 0.0f, 89.5f, 0.0f, -89.5f},
    };
    for (const ViewKey& v : kViewKeys) {
        if (pressed(v.key))
            viewportSetView(v.yaw, v.pitch);
        if (pressed(ImGuiMod_Ctrl | v.key))
            viewportSetView(v.backYaw, v.backPitch);
    }
    if (pressed(ImGuiKey_Keypad5))
        document_.camera.orthographic = !document_.camera.orthographic;
    if (pressed(ImGuiKey_Z))
        settings_.showWireframe = !settings_.showWireframe;
    if (pressed(ImGuiMod_Alt | ImGuiKey_Z))
        settings_.xray = !settings_.xray;
    if (edit) {
        if (pressed(ImGuiKey_1))
            document_.setComponentType(ComponentType::Vertex);
        if (pressed(ImGuiKey_2))
            document_.setComponentType(ComponentType::Edge);
        if (pressed(ImGuiKey_3))
            document_.setComponentType(ComponentType::Face);
        if (pressed(ImGuiKey_E))
            commands_.extrude(settings_.extrudeDistance);
        if (pressed(ImGuiKey_M))
            commands_.mergeAtCenter();
        if (pressed(ImGuiMod_Ctrl | ImGuiKey_I))
            document_.invertComponentSelection();
        if (pressed(ImGuiMod_Ctrl | ImGuiKey_R) && viewport_) {
            viewport_->loopCut.start(settings_.loopCutCount);
            status("Loop Cut: hover an edge, wheel or 1-9 for the number of cuts, click, slide, click (Esc cancels)");
        }
        if (pressed(ImGuiKey_I))
            commands_.insetFaces(settings_.insetThickness, settings_.insetDepth, settings_.insetIndividual);
        if (pressed(ImGuiMod_Ctrl | ImGuiKey_B))
            commands_.bevelEdges(settings_.bevelWidth, settings_.bevelSegments);
        if (pressed(ImGuiKey_F))
            commands_.fillFaces();
        if (pressed(ImGuiMod_Ctrl | ImGuiKey_X))
            commands_.dissolve();
        if (pressed(ImGuiMod_Ctrl | ImGuiKey_L))
            commands_.selectLinked();
        if (pressed(ImGuiKey_L) && viewport_) {
            if (const auto vertex = viewport_->vertexUnderMouse())
                document_.selectLinkedFrom(*vertex);
        }
        if (pressed(ImGuiMod_Ctrl | ImGuiKey_KeypadAdd))
            commands_.growSelection(true);
        if (pressed(ImGuiMod_Ctrl | ImGuiKey_KeypadSubtract))
            commands_.growSelection(false);
    } else if (pressed(ImGuiMod_Shift | ImGuiKey_D)) {
        commands_.duplicateSelection();
    }
}

} // namespace orva
