#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <imgui.h>

#include "document/document.h"

// The editor's keyboard shortcuts as one table: the shortcut handler (editor/shortcuts.cpp)
// dispatches from it and the shortcut overlay lists it, so a chord added here is both handled and
// shown. Chords match their modifiers exactly (Ctrl+Z is not Ctrl+Shift+Z); ImGui's Ctrl is the
// Command key on macOS.
namespace orva {

// Where a shortcut works: anywhere in the window, over the 3D view, or over the 3D view in one mode.
enum class ShortcutScope { Anywhere, Viewport, ObjectMode, EditMode };

// What a shortcut does; the handler runs it.
enum class ShortcutCommand : uint8_t {
    NewProject,
    OpenProject,
    Save,
    SaveAs,
    Undo,
    Redo,
    BuildAndRun,
    Quit,
    ShortcutOverlay, // handled by the overlay itself (handleShortcutOverlayKeys)
    ToggleEditMode,
    GizmoMove,
    GizmoRotate,
    GizmoScale,
    SelectAll,
    DeselectAll,
    Delete,
    FrameAll,
    FrameSelected,
    ViewFront,
    ViewRight,
    ViewTop,
    ViewBack,
    ViewLeft,
    ViewBottom,
    ToggleProjection,
    ToggleWireframe,
    ToggleXray,
    Duplicate,
    VertexSelect,
    EdgeSelect,
    FaceSelect,
    Extrude,
    MergeAtCenter,
    InsetFaces,
    BevelEdges,
    LoopCut,
    Fill,
    Dissolve,
    InvertSelection,
    SelectLinked,
    SelectLinkedUnderMouse,
    GrowSelection,
    ShrinkSelection,
};

// One key of the table. Consecutive entries with the same `action` text and scope make one row of
// the overlay ("G / R / S   Move / rotate / scale gizmo").
struct ShortcutInfo {
    ImGuiKeyChord chord; // 0 when the shortcut is a typed character instead
    ShortcutCommand command;
    ShortcutScope scope;
    const char* action;          // what the row does, as the overlay shows it
    const char* typed = nullptr; // with chord 0: the character, wherever the keyboard layout puts it
};

// Every keyboard shortcut the editor handles, in the order the overlay lists them and the handler
// tries them.
std::span<const ShortcutInfo> shortcutTable();

// True when the shortcut works in `mode`.
bool shortcutApplies(const ShortcutInfo& shortcut, InteractionMode mode);

// The keys as the user presses them: "Ctrl+Shift+Z", "Numpad 1", "Delete", or the typed character.
// "Ctrl" is "Cmd" on macOS.
std::string shortcutKeyLabel(const ShortcutInfo& shortcut);

// One line of the overlay: the keys of consecutive table entries that share an action, joined with
// " / "; a key whose words before the last are those of the key before it is shortened to its last
// word ("Numpad 1 / 3 / 7"). Modifiers are not words: "Ctrl+L / L" stays as it is.
struct ShortcutRow {
    std::string keys;
    const char* action = "";
    ShortcutScope scope = ShortcutScope::Anywhere;
};

// The overlay's rows for `mode`: the rows of shortcuts that apply there, in table order.
std::vector<ShortcutRow> shortcutRows(InteractionMode mode);

} // namespace orva
