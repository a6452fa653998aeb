#pragma once

#include "document/document.h"

// The keyboard shortcut overlay: a compact card over the editor listing the shortcuts of the
// current mode (editor/shortcut_table.h). F1 (or "?" when no text field has the keyboard) opens it;
// Esc or the same key closes it.
namespace orva {

struct ShortcutOverlayState {
    bool open = false;
};

// Opens or closes the overlay on F1, "?" and Esc. Call once a frame before the shortcuts are
// handled; it leaves the keys alone while a text field has the keyboard or a popup is open.
void handleShortcutOverlayKeys(ShortcutOverlayState& state);

// Draws the overlay while it is open, centred on the window.
void drawShortcutOverlay(ShortcutOverlayState& state, InteractionMode mode);

} // namespace orva
