// The keyboard shortcuts, handled once per frame before the menu bar, dispatched from the shortcut
// table (editor/shortcut_table.h) that the shortcut overlay lists.

#include "editor/editor.h"
#include "editor/shortcut_table.h"
#include "editor/uv_editor.h"
#include "editor/viewport.h"

#include <string>

#include <imgui.h>

namespace orva {

void Editor::handleShortcuts() {
    // Keys typed into a text field are text, and an open menu or modal owns the keyboard.
    if (ImGui::GetIO().WantTextInput ||
        ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
        return;
    const std::span<const ShortcutInfo> table = shortcutTable();
    const auto pressed = [](const ShortcutInfo& shortcut) {
        return shortcut.chord != 0 && ImGui::IsKeyChordPressed(shortcut.chord);
    };

    // Global chords, wherever the mouse is.
    for (const ShortcutInfo& shortcut : table)
        if (shortcut.scope == ShortcutScope::Anywhere && pressed(shortcut))
            runShortcut(shortcut.command);

    // Viewport chords: only over the 3D view (as of the last frame), and not during a left drag.
    if (!viewportHovered() || ImGui::IsMouseDown(ImGuiMouseButton_Left))
        return;
    if (panels_.viewport && panels_.viewport->loopCut.active())
        return; // its digits and Escape belong to the loop cut
    // The mode as it was before these keys: Tab entering Edit Mode does not make E extrude in the
    // same frame.
    const InteractionMode mode = document_.state.mode;
    for (const ShortcutInfo& shortcut : table)
        if (shortcut.scope != ShortcutScope::Anywhere && shortcutApplies(shortcut, mode) && pressed(shortcut))
            runShortcut(shortcut.command);
}

void Editor::runShortcut(ShortcutCommand command) {
    using enum ShortcutCommand;
    switch (command) {
    case NewProject:
        commandNewProject();
        break;
    case OpenProject:
        commandOpenProject();
        break;
    case Save:
        commandSave();
        break;
    case SaveAs:
        commandSaveAs(PendingAction::None);
        break;
    case Quit:
        requestQuit();
        break;
    case BuildAndRun:
        commandBuildWeb(true);
        break;
    // A UV-editor drag in progress is cancelled first (its UVs go back to where it started), so
    // undo takes back the step before it.
    case Undo:
        if (panels_.uvEditor)
            panels_.uvEditor->cancelModal();
        document_.undo();
        break;
    case Redo:
        if (panels_.uvEditor)
            panels_.uvEditor->cancelModal();
        document_.redo();
        break;
    case ShortcutOverlay:
        break; // the overlay reads its own keys
    case ToggleEditMode:
        commandToggleEditMode();
        break;
    case GizmoMove:
        settings_.gizmoOperation = GizmoOperation::Move;
        break;
    case GizmoRotate:
        settings_.gizmoOperation = GizmoOperation::Rotate;
        break;
    case GizmoScale:
        settings_.gizmoOperation = GizmoOperation::Scale;
        break;
    case Delete:
        commandDelete();
        break;
    case SelectAll:
        commands_.selectAll(true);
        break;
    case DeselectAll:
        commands_.selectAll(false);
        break;
    case FrameSelected:
        viewportFrameSelected();
        break;
    case FrameAll:
        viewportFrameAll();
        break;
    // Yaw and pitch in degrees; the Ctrl variants look from the opposite side.
    case ViewFront:
        viewportSetView(0.0f, 0.0f);
        break;
    case ViewRight:
        viewportSetView(90.0f, 0.0f);
        break;
    case ViewTop:
        viewportSetView(0.0f, 89.5f);
        break;
    case ViewBack:
        viewportSetView(180.0f, 0.0f);
        break;
    case ViewLeft:
        viewportSetView(-90.0f, 0.0f);
        break;
    case ViewBottom:
        viewportSetView(0.0f, -89.5f);
        break;
    case ToggleProjection:
        document_.camera.orthographic = !document_.camera.orthographic;
        break;
    case ToggleWireframe:
        settings_.showWireframe = !settings_.showWireframe;
        break;
    case ToggleXray:
        settings_.xray = !settings_.xray;
        break;
    case Duplicate:
        commands_.duplicateSelection();
        break;
    case VertexSelect:
        document_.setComponentType(ComponentType::Vertex);
        break;
    case EdgeSelect:
        document_.setComponentType(ComponentType::Edge);
        break;
    case FaceSelect:
        document_.setComponentType(ComponentType::Face);
        break;
    case Extrude:
        commands_.extrude(settings_.extrudeDistance);
        break;
    case MergeAtCenter:
        commands_.mergeAtCenter();
        break;
    case InvertSelection:
        document_.invertComponentSelection();
        break;
    case LoopCut:
        if (panels_.viewport) {
            panels_.viewport->loopCut.start(settings_.loopCutCount);
            status("Loop Cut: hover an edge, wheel or 1-9 for the number of cuts, click, slide, click (Esc cancels)");
        }
        break;
    case InsetFaces:
        commands_.insetFaces(settings_.insetThickness, settings_.insetDepth, settings_.insetIndividual);
        break;
    case BevelEdges:
        commands_.bevelEdges(settings_.bevelWidth, settings_.bevelSegments);
        break;
    case Fill:
        commands_.fillFaces();
        break;
    case Dissolve:
        commands_.dissolve();
        break;
    case SelectLinked:
        commands_.selectLinked();
        break;
    case SelectLinkedUnderMouse:
        if (panels_.viewport)
            if (const auto vertex = panels_.viewport->vertexUnderMouse())
                document_.selectLinkedFrom(*vertex);
        break;
    case GrowSelection:
        commands_.growSelection(true);
        break;
    case ShrinkSelection:
        commands_.growSelection(false);
        break;
    }
}

} // namespace orva
