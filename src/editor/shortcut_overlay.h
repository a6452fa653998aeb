#pragma once

#include <span>

#include "document/document.h"

// The keyboard shortcut overlay: a compact card over the editor listing the shortcuts of the
// current mode. F1 (or "?" when no text field has the keyboard) opens it; Esc or the same key
// closes it.
namespace orva {

// Where a shortcut works.
enum class ShortcutScope { Anywhere, Viewport, ObjectMode, EditMode };

// One row of the shortcut table: the keys as the user presses them and what they do.
struct ShortcutInfo {
    const char* keys;   // "Ctrl+Z" style; "Ctrl" is the primary modifier ("Cmd" on macOS)
    const char* action;
    ShortcutScope scope;
};

// Every keyboard shortcut the editor handles (editor/shortcuts.cpp), in the order the overlay
// shows them.
std::span<const ShortcutInfo> shortcutTable();

// True when the shortcut works in `mode`.
bool shortcutApplies(const ShortcutInfo& shortcut, InteractionMode mode);

struct ShortcutOverlayState {
    bool open = false;
};

// Opens or closes the overlay on F1, "?" and Esc. Call once a frame before the shortcuts are
// handled; it leaves the keys alone while a text field has the keyboard or a popup is open.
void handleShortcutOverlayKeys(ShortcutOverlayState& state);

// Draws the overlay while it is open, centred on the window.
void drawShortcutOverlay(ShortcutOverlayState& state, InteractionMode mode);

} // namespace orva
