/*
 * Holds the editor's shortcuts as one constant array and turns its entries into the text the
 * overlay shows. shortcutTable returns the array and shortcutApplies filters it by interaction
 * mode. shortcutKeyLabel spells out a chord as modifiers plus a key name. shortcutRows walks the
 * table in order and merges consecutive entries that share a scope and action text into one row,
 * shortening keys that share leading words.
 */
#include "editor/shortcut_table.h"

#include <cstring>

#include "editor/shortcut_label.h"

namespace orva {

std::span<const ShortcutInfo> shortcutTable() {
    using enum ShortcutScope;
    using enum ShortcutCommand;
    // Action texts used by more than one entry are named once, so every entry of a row carries the
    // same wording.
    static constexpr const char* kRedo = "Redo";
    static constexpr const char* kHelp = "Show or hide these shortcuts";
    static constexpr const char* kGizmo = "Move / rotate / scale gizmo";
    static constexpr const char* kSelectAll = "Select all / deselect all";
    static constexpr const char* kDelete = "Delete";
    static constexpr const char* kViews = "Front / right / top view";
    static constexpr const char* kBackViews = "Back / left / bottom view";
    static constexpr const char* kDisplay = "Wireframe overlay / X-ray";
    static constexpr const char* kComponents = "Vertex / edge / face select";
    static constexpr const char* kLinked = "Select linked (all / under the mouse)";
    static constexpr const char* kGrow = "Grow / shrink selection";
    // static constexpr gives the array static storage, so the span handed to callers never
    // dangles. Order matters: consecutive entries with the same scope and action become one
    // overlay row.
    static constexpr ShortcutInfo kTable[] = {
        {ImGuiMod_Ctrl | ImGuiKey_N, NewProject, Anywhere, "New project"},
        {ImGuiMod_Ctrl | ImGuiKey_O, OpenProject, Anywhere, "Open project"},
        {ImGuiMod_Ctrl | ImGuiKey_S, Save, Anywhere, "Save scene"},
        {ImGuiMod_Ctrl | ImGuiMod_Shift | ImGuiKey_S, SaveAs, Anywhere, "Save scene as"},
        {ImGuiMod_Ctrl | ImGuiKey_Q, Quit, Anywhere, "Quit"},
        {ImGuiKey_F5, BuildAndRun, Anywhere, "Build and run the web game"},
        {ImGuiMod_Ctrl | ImGuiKey_Z, Undo, Anywhere, "Undo"},
        {ImGuiMod_Ctrl | ImGuiMod_Shift | ImGuiKey_Z, Redo, Anywhere, kRedo},
        {ImGuiMod_Ctrl | ImGuiKey_Y, Redo, Anywhere, kRedo},
        {ImGuiKey_F1, ShortcutOverlay, Anywhere, kHelp},
        {0, ShortcutOverlay, Anywhere, kHelp, "?"},

        {ImGuiKey_Tab, ToggleEditMode, Viewport, "Object Mode / Edit Mode"},
        {ImGuiKey_G, GizmoMove, Viewport, kGizmo},
        {ImGuiKey_R, GizmoRotate, Viewport, kGizmo},
        {ImGuiKey_S, GizmoScale, Viewport, kGizmo},
        {ImGuiKey_A, SelectAll, Viewport, kSelectAll},
        {ImGuiMod_Alt | ImGuiKey_A, DeselectAll, Viewport, kSelectAll},
        {ImGuiKey_X, Delete, Viewport, kDelete},
        {ImGuiKey_Delete, Delete, Viewport, kDelete},
        {ImGuiKey_Home, FrameAll, Viewport, "Frame all"},
        {ImGuiKey_Keypad1, ViewFront, Viewport, kViews},
        {ImGuiKey_Keypad3, ViewRight, Viewport, kViews},
        {ImGuiKey_Keypad7, ViewTop, Viewport, kViews},
        {ImGuiMod_Ctrl | ImGuiKey_Keypad1, ViewBack, Viewport, kBackViews},
        {ImGuiMod_Ctrl | ImGuiKey_Keypad3, ViewLeft, Viewport, kBackViews},
        {ImGuiMod_Ctrl | ImGuiKey_Keypad7, ViewBottom, Viewport, kBackViews},
        {ImGuiKey_Keypad5, ToggleProjection, Viewport, "Perspective / orthographic"},
        {ImGuiKey_KeypadDecimal, FrameSelected, Viewport, "Frame selected"},
        {ImGuiKey_Z, ToggleWireframe, Viewport, kDisplay},
        {ImGuiMod_Alt | ImGuiKey_Z, ToggleXray, Viewport, kDisplay},

        {ImGuiKey_F, FrameSelected, ObjectMode, "Frame selected"},
        {ImGuiMod_Shift | ImGuiKey_D, Duplicate, ObjectMode, "Duplicate"},

        {ImGuiKey_1, VertexSelect, EditMode, kComponents},
        {ImGuiKey_2, EdgeSelect, EditMode, kComponents},
        {ImGuiKey_3, FaceSelect, EditMode, kComponents},
        {ImGuiKey_E, Extrude, EditMode, "Extrude"},
        {ImGuiKey_M, MergeAtCenter, EditMode, "Merge at center"},
        {ImGuiMod_Ctrl | ImGuiKey_I, InvertSelection, EditMode, "Invert selection"},
        {ImGuiMod_Ctrl | ImGuiKey_R, LoopCut, EditMode, "Loop cut"},
        {ImGuiKey_I, InsetFaces, EditMode, "Inset faces"},
        {ImGuiMod_Ctrl | ImGuiKey_B, BevelEdges, EditMode, "Bevel edges"},
        {ImGuiKey_F, Fill, EditMode, "Fill"},
        {ImGuiMod_Ctrl | ImGuiKey_X, Dissolve, EditMode, "Dissolve"},
        {ImGuiMod_Ctrl | ImGuiKey_L, SelectLinked, EditMode, kLinked},
        {ImGuiKey_L, SelectLinkedUnderMouse, EditMode, kLinked},
        {ImGuiMod_Ctrl | ImGuiKey_KeypadAdd, GrowSelection, EditMode, kGrow},
        {ImGuiMod_Ctrl | ImGuiKey_KeypadSubtract, ShrinkSelection, EditMode, kGrow},
    };
    return kTable;
}

// Anywhere and Viewport entries apply in both modes; whether the mouse is over the 3D view is not
// checked here. A scope outside the enum applies in no mode.
bool shortcutApplies(const ShortcutInfo& shortcut, InteractionMode mode) {
    switch (shortcut.scope) {
    case ShortcutScope::Anywhere:
    case ShortcutScope::Viewport:
        return true;
    case ShortcutScope::ObjectMode:
        return mode == InteractionMode::Object;
    case ShortcutScope::EditMode:
        return mode == InteractionMode::Edit;
    }
    return false;
}

namespace {

// Keypad keys get "Numpad" names, so they read differently from the digits and signs on the main
// row. Every other key uses ImGui's own name.
const char* keyName(ImGuiKey key) {
    switch (key) {
    case ImGuiKey_Keypad0: return "Numpad 0";
    case ImGuiKey_Keypad1: return "Numpad 1";
    case ImGuiKey_Keypad2: return "Numpad 2";
    case ImGuiKey_Keypad3: return "Numpad 3";
    case ImGuiKey_Keypad4: return "Numpad 4";
    case ImGuiKey_Keypad5: return "Numpad 5";
    case ImGuiKey_Keypad6: return "Numpad 6";
    case ImGuiKey_Keypad7: return "Numpad 7";
    case ImGuiKey_Keypad8: return "Numpad 8";
    case ImGuiKey_Keypad9: return "Numpad 9";
    case ImGuiKey_KeypadDecimal: return "Numpad .";
    case ImGuiKey_KeypadAdd: return "Numpad +";
    case ImGuiKey_KeypadSubtract: return "Numpad -";
    case ImGuiKey_KeypadMultiply: return "Numpad *";
    case ImGuiKey_KeypadDivide: return "Numpad /";
    case ImGuiKey_KeypadEnter: return "Numpad Enter";
    default: return ImGui::GetKeyName(key);
    }
}

// The label up to its last word: "Ctrl+Numpad " of "Ctrl+Numpad +", "Numpad " of "Numpad 1", and
// "" of "Ctrl+Z" or "G". A modifier is no word: "Ctrl+L / L" are two different keys.
std::string_view head(std::string_view label) {
    // A label shorter than two characters has no room for a space followed by a last word.
    if (label.size() < 2)
        return {};
    // The search starts at the second-to-last character, so the last character is never the cut
    // and the last word has at least one character. For "Numpad 1" (8 bytes), the search starts at
    // index 6, finds the space there, and the head is "Numpad ".
    const size_t cut = label.find_last_of(' ', label.size() - 2);
    // With no space the whole label is one word. "Ctrl+Z" gives an empty head because modifiers
    // are joined with '+' and not with spaces.
    return cut == std::string_view::npos ? std::string_view() : label.substr(0, cut + 1);
}

} // namespace

// A chord of 0 marks a typed character: the label is its text, or empty when typed is null.
std::string shortcutKeyLabel(const ShortcutInfo& shortcut) {
    if (shortcut.chord == 0)
        return shortcut.typed ? shortcut.typed : "";
    std::string label;
    // Modifiers are always written in the order Ctrl, Shift, Alt, Super, whatever order the table
    // ORs them in. shortcutLabel("") contributes just "Ctrl+" or "Cmd+".
    if (shortcut.chord & ImGuiMod_Ctrl)
        label += shortcutLabel("");
    if (shortcut.chord & ImGuiMod_Shift)
        label += "Shift+";
    if (shortcut.chord & ImGuiMod_Alt)
        label += "Alt+";
    if (shortcut.chord & ImGuiMod_Super)
        label += "Super+";
    // Masking off ImGuiMod_Mask_ leaves the bare key. For example, Ctrl | Keypad1 becomes Keypad1,
    // which is named "Numpad 1".
    label += keyName(ImGuiKey(shortcut.chord & ~ImGuiMod_Mask_));
    return label;
}

// Worked example for Viewport: Keypad1, Keypad3 and Keypad7 give "Numpad 1", then " / 3" because
// the head "Numpad " matches, then " / 7", making "Numpad 1 / 3 / 7". Ctrl+L followed by L gives
// "Ctrl+L / L", because the head of "L" is empty.
std::vector<ShortcutRow> shortcutRows(InteractionMode mode) {
    std::vector<ShortcutRow> rows;
    std::string previous; // the last key label of the current row
    for (const ShortcutInfo& shortcut : shortcutTable()) {
        // Entries outside the mode are skipped without touching previous, so they neither start a
        // row nor split one.
        if (!shortcutApplies(shortcut, mode))
            continue;
        const std::string label = shortcutKeyLabel(shortcut);
        // Only the last row can grow. Entries with the same action but separated by an entry with
        // another action therefore make two rows.
        ShortcutRow* row = rows.empty() ? nullptr : &rows.back();
        if (row && row->scope == shortcut.scope && std::strcmp(row->action, shortcut.action) == 0) {
            const std::string_view common = head(label);
            row->keys += " / ";
            // The shortened form is used only when the previous key has the same non-empty head.
            // For example, Ctrl+Keypad1 and Ctrl+Keypad3 give "Ctrl+Numpad 1 / 3", or "Cmd+Numpad
            // 1 / 3" on macOS.
            row->keys += !common.empty() && head(previous) == common ? label.substr(common.size()) : label;
        } else {
            rows.push_back({label, shortcut.action, shortcut.scope});
        }
        // previous is updated even when a new row starts, so the next comparison is always against
        // the key just before it.
        previous = label;
    }
    return rows;
}

} // namespace orva
